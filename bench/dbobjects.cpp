// Database objects: the cost of a message through a chain of base classes,
// and of undoing and redoing one step over a large object world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "tarnc.h"

// Every allocation of the process is counted, so a benchmark can show that
// its loop allocates nothing. The replacements pair malloc with free, which
// the compiler cannot see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
uint64_t g_nNews = 0;
}  // namespace

void* operator new(std::size_t n) {
  ++g_nNews;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++g_nNews;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr MSGID kLevel1 = 0x7701, kLevel2 = 0x7702, kLevel3 = 0x7703;

class Level1 : public CDbObject {
 public:
  Level1() : CDbObject(nullptr, 42) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case kLevel1:
        return RtnU32(1);
    }
    MSGFWDBASE(CDbObject);
  }
};

class Level2 : public Level1 {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case kLevel2:
        return RtnU32(2);
    }
    MSGFWDBASE(Level1);
  }
};

class Level3 : public Level2 {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case kLevel3:
        return RtnU32(3);
    }
    MSGFWDBASE(Level2);
  }
};

// A message that three classes pass down before the database object
// answers it, with an argument record on the stack.
void BM_MsgThroughThreeLevels(benchmark::State& state) {
  MRef<IDbObject> pObj(new Level3);
  IDbObject* p = pObj.get();
  const uint64_t nBefore = g_nNews;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(p->DbId());
    benchmark::DoNotOptimize(p->DbFindChild(0x10000, 0xFFFF0000));
  }
  state.counters["allocs/msg"] = static_cast<double>(g_nNews - nBefore) / (2.0 * state.iterations());
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_MsgThroughThreeLevels);

// The peer: the same two messages answered by the database object itself.
void BM_MsgDirect(benchmark::State& state) {
  MRef<IDbObject> pObj(new CDbObject(nullptr, 42));
  IDbObject* p = pObj.get();
  const uint64_t nBefore = g_nNews;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(p->DbId());
    benchmark::DoNotOptimize(p->DbFindChild(0x10000, 0xFFFF0000));
  }
  state.counters["allocs/msg"] = static_cast<double>(g_nNews - nBefore) / (2.0 * state.iterations());
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_MsgDirect);

// An undoable entity that keeps an id table up to date, as drawing entities do.
class Entity : public CDbObject {
 public:
  Entity(IMObject* pParent, uint32_t id, int* pInTable) : CDbObject(pParent, id), m_pInTable(pInTable) {
    m_wFlags |= DBF_UNDOABLE;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x10001);
      case MSG_DbMLNotifyErased:
        --*m_pInTable;
        return IM_RTN_NOTHING;
      case MSG_DbMLNotifyUnerased:
        ++*m_pInTable;
        return IM_RTN_NOTHING;
    }
    MSGFWDBASE(CDbObject);
  }

 private:
  int* m_pInTable;
};

constexpr int kWorld = 100000;

// 100,000 undoable objects, then one step that makes one more.
struct World {
  World() {
    GetGPAdr();
    InitGPPtrs();
    ml = MakeMasterLists();
    IMObject* pList = pgp[hDocumentList];
    for (int i = 0; i < kWorld; ++i) new Entity(pList, static_cast<uint32_t>(i), &inTable);
    ml->DbMLMarkUndo();
    new Entity(pList, kWorld, &inTable);
  }
  ~World() {
    FreeMasterLists();
    InitGPPtrs();
  }
  IDbMasterList* ml = nullptr;
  int inTable = 0;
};

enum class Timed { kUndo, kRedo };

void UndoRedo(benchmark::State& state, Timed timed) {
  World w;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    w.ml->DbMLUndo();
    const auto t1 = Clock::now();
    w.ml->DbMLRedo();
    const auto t2 = Clock::now();
    const auto d = timed == Timed::kUndo ? t1 - t0 : t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(d).count());
  }
  state.counters["objects"] = kWorld + 1;
}

void BM_UndoOneMark100k(benchmark::State& state) { UndoRedo(state, Timed::kUndo); }
void BM_RedoOneMark100k(benchmark::State& state) { UndoRedo(state, Timed::kRedo); }
BENCHMARK(BM_UndoOneMark100k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoOneMark100k)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: walking the same chain by its links, sending each object one message.
void BM_WalkChain100k(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    int n = 0;
    for (IDbObject* p = w.ml->DbNext(); p; p = p->DbNext()) n += p->DbIsUndoable();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkChain100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
