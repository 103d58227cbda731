// Selection sets: building a set entity by entity. Every addition first looks
// the object up (an object is never in a set twice through MSG_SSAdd); the set
// keeps its positions in an index, and the peer beside it is the plain scan of
// the entries that the lookup would otherwise be.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tarnc.h"

namespace {

// An entity as enumerators see one.
class Ent : public CDbObject {
 public:
  Ent(IMObject* pParent, uint32_t id) : CDbObject(pParent, id) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(DBOT_LISTED + 1);
    MSGFWDBASE(CDbObject);
  }
};

// The world: n database objects, outside any list.
std::vector<CDbObject*> MakeWorld(size_t n) {
  std::vector<CDbObject*> v;
  v.reserve(n);
  for (size_t i = 0; i < n; ++i) v.push_back(new Ent(nullptr, static_cast<uint32_t>(i + 1)));
  return v;
}

void FreeWorld(std::vector<CDbObject*>& v) {
  for (CDbObject* p : v) p->Release();
  v.clear();
}

void BM_SelSetAdd(benchmark::State& state) {
  std::vector<CDbObject*> world = MakeWorld(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    MRef<ISelSet> s(MakeSelSet(nullptr));
    for (CDbObject* p : world) s->SSAdd(p);
    benchmark::DoNotOptimize(s->SSCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  FreeWorld(world);
}
BENCHMARK(BM_SelSetAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer: the same entries in a block grown by 1024, with the scan for an
// earlier entry of the object before each append.
void BM_ScanAdd(benchmark::State& state) {
  std::vector<CDbObject*> world = MakeWorld(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    uint32_t count = 0, cap = 1024;
    auto** items = static_cast<IMObject**>(std::malloc(cap * sizeof(IMObject*)));
    for (CDbObject* p : world) {
      if (count == cap) {
        cap += 1024;
        items = static_cast<IMObject**>(std::realloc(items, cap * sizeof(IMObject*)));
      }
      for (uint32_t i = 0; i < count; ++i)
        if (items[i] == p) {
          items[i] = nullptr;
          break;
        }
      items[count++] = p;
    }
    benchmark::DoNotOptimize(items);
    std::free(items);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  FreeWorld(world);
}
BENCHMARK(BM_ScanAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Taking the selected objects of a list, as a command's selection does.
void BM_SelSetAddSelected(benchmark::State& state) {
  GetGPAdr();
  InitGPPtrs();
  MakeMasterLists();
  IDbList* list = DbMakeList(GPObj(hDocumentList), 0x20099, u"bench");
  for (int64_t i = 0; i < state.range(0); ++i) new Ent(list, static_cast<uint32_t>(i + 1));
  for (auto _ : state) {
    state.PauseTiming();
    list->DbSetSelectedSL(true);
    state.ResumeTiming();
    MRef<ISelSet> s(MakeSelSet(nullptr));
    s->SSAddSelected(list->DbGetEnum());
    benchmark::DoNotOptimize(s->SSCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  FreeMasterLists();
  InitGPPtrs();
}
BENCHMARK(BM_SelSetAddSelected)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
