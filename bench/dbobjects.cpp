// Database objects: the cost of a message through a chain of base classes,
// and of undoing and redoing one step over a large object world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "MallocCount.h"
#include "tarnc.h"

namespace {

constexpr MSGID kLevel1 = 0x7701, kLevel2 = 0x7702, kLevel3 = 0x7703;

// A class of the chain: answers its own message and passes every other one
// to its base.
template <class Base, MSGID kOwn, uint32_t kAnswer>
class Level : public Base {
 public:
  using Base::Base;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case kOwn:
        return RtnU32(kAnswer);
    }
    MSGFWDBASE(Base);
  }
};
using Level1 = Level<CDbObject, kLevel1, 1>;
using Level2 = Level<Level1, kLevel2, 2>;
using Level3 = Level<Level2, kLevel3, 3>;

// A message that three classes pass down before the database object
// answers it, with an argument record on the stack.
void BM_MsgThroughThreeLevels(benchmark::State& state) {
  MRef<IDbObject> pObj(new Level3(nullptr, 42));
  IDbObject* p = pObj.get();
  const uint64_t nBefore = mallocs::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(p->DbId());
    benchmark::DoNotOptimize(p->DbFindChild(0x10000, 0xFFFF0000));
  }
  state.counters["allocs/msg"] = static_cast<double>(mallocs::Count() - nBefore) / (2.0 * state.iterations());
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_MsgThroughThreeLevels);

// The peer: the same two messages answered by the database object itself.
void BM_MsgDirect(benchmark::State& state) {
  MRef<IDbObject> pObj(new CDbObject(nullptr, 42));
  IDbObject* p = pObj.get();
  const uint64_t nBefore = mallocs::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(p->DbId());
    benchmark::DoNotOptimize(p->DbFindChild(0x10000, 0xFFFF0000));
  }
  state.counters["allocs/msg"] = static_cast<double>(mallocs::Count() - nBefore) / (2.0 * state.iterations());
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

// Selecting every object of the world, then clearing the selection, as a
// select all and its cancel do; the peer sends each object a query of the
// same flag, the least a walk that sends each one a message costs.
void BM_SelectAllThenClear100k(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    int sent = 0;
    for (IDbObject* p = w.ml->DbNext(); p; p = p->DbNext(), ++sent) p->DbSetSelected(true);
    int n = 0;
    for (IDbObject* p = w.ml->DbNext(); p; p = p->DbNext()) {
      n += p->DbIsSelected();
      p->DbSetSelected(false);
    }
    if (n != sent) state.SkipWithError("not every object was selected");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SelectAllThenClear100k)->Unit(benchmark::kMillisecond);

void BM_QueryTwiceEach100k(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    int n = 0;
    for (IDbObject* p = w.ml->DbNext(); p; p = p->DbNext()) n += p->DbIsSelected();
    for (IDbObject* p = w.ml->DbNext(); p; p = p->DbNext()) n += p->DbIsErased();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_QueryTwiceEach100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
