// The editing commands over a drawing of 100,000 lines of the drawing
// database's own code: MOVE and ERASE typed through the command manager
// (pick all with Ctrl+A, then the points), ROTATE's final step (the
// selection replaced by its turned copies, as MOVE's is by its moved ones),
// and the undo and redo of each one step. Beside each: the same change made
// directly (a replacing copy per entity, transformed, or an erasure with
// undo) in one undo step, and the interactive budget of one second that an
// edit of the whole drawing should stay under. Then the object cache's save
// with 10,000 entries of which 100 are images, beside the PNG encoding of
// the same images alone, which the save cannot avoid.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "MallocCount.h"
#include "doc/DocFileMsgs.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "tarne.h"

namespace {

constexpr int kEntities = 100000;
constexpr double kBudgetMs = 1000;

IMObject* MakeLine(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(veldb::kClassLine2, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

double RssMb() {
  long pages = 0, rss = 0;
  std::ifstream("/proc/self/statm") >> pages >> rss;
  return double(rss) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The document manager of a run without windows: its current document is
// the drawing.
class DocMgr final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_DMgrGetCurDoc ? doc : nullptr; }
  IMObject* doc = nullptr;
};

struct Drawing {
  DocMgr docmgr;
  IMObject* mgr = nullptr;
  veldb::CVelFile* doc = nullptr;

  Drawing() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    mgr = MakeCmdMgr();
    veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeLine);
    doc = new veldb::CVelFile();
    const std::u16string path = veldb::FromUtf8("/tmp/editcmds-bench-" + std::to_string(::getpid()) + ".vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    pgp[hCsrDoc] = pgp[hCurDoc] = docmgr.doc = doc;
    pgp[hDocMgr] = &docmgr;
    auto* md = GPObj<IMetadata>(hMetadata);
    for (int i = 0; i < kEntities; ++i) {
      MSGS_DocFileMakeEntity r{veldb::kClassLine2, nullptr};
      auto* e = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
      GPOINT2D p1{double(i % 1000), double(i / 1000)}, p2{p1.x + 0.5, p1.y + 0.5};
      md->MDMObjSetData(e, u"p1", &p1, ENTDATA_GPOINT2D);
      md->MDMObjSetData(e, u"p2", &p2, ENTDATA_GPOINT2D);
    }
  }
  void Type(const std::u16string& keys) {
    for (char16_t k : keys) mgr->Msg(MSG_CtlKey, k);
  }
  // The lines that are shown, and the sum of their first ends' x.
  std::pair<int, double> Shown() {
    int n = 0;
    double sum = 0;
    auto* md = GPObj<IMetadata>(hMetadata);
    MRef<IDbEnumObj> en(static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0)));
    while (IDbObject* o = en ? en->DbEnumNext() : nullptr) {
      GPOINT2D p{};
      if (md->MDMObjGetData(o, u"p1", &p, ENTDATA_GPOINT2D)) {
        ++n;
        sum += p.x;
      }
    }
    return {n, sum};
  }
  ISelSet* All() {
    ISelSet* s = MakeSelSet(Doc());
    MRef<IDbEnumObj> en(static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0)));
    while (IDbObject* o = en ? en->DbEnumNext() : nullptr) s->SSAdd(o);
    return s;
  }
  IDocFile* Doc() { return reinterpret_cast<IDocFile*>(static_cast<IMObject*>(doc)); }
  void Undo() { GPObj<IDbMasterList>(hDbMasterList)->DbMLUndo(); }
  void Redo() { GPObj<IDbMasterList>(hDbMasterList)->DbMLRedo(); }
};

Drawing& TheDrawing() {
  static Drawing d;
  return d;
}

enum Op { kMove, kRotate, kErase, kDirectMove, kDirectErase };

void RunOp(Drawing& d, Op op) {
  switch (op) {
    case kMove:
      d.Type(u"MOVE\r\x01\r0,0\r3,4\r");
      break;
    case kErase:
      d.Type(u"ERASE\r\x01\r");
      break;
    case kRotate: {
      ISelSetEx* set = MakeSelSetEx(d.Doc(), d.All());
      TMATD m;
      TMIdentity(&m);
      TMRotXY(&m, 0.5);
      GPObj<IDbMasterList>(hDbMasterList)->DbMLMarkUndo();
      set->Msg(MSG_SSMoveAll, MpPtr(&m));
      set->Release();
      break;
    }
    case kDirectMove: {
      TMATD m;
      TMIdentity(&m);
      TMTran(&m, 3, 4, 0);
      GPObj<IDbMasterList>(hDbMasterList)->DbMLMarkUndo();
      ISelSet* all = d.All();
      all->SSRestart();
      while (IMObject* e = all->SSNext()) {
        IEntity* c = AsEntity(e)->EntCopy(true, nullptr);
        if (c) c->Msg(MSG_EntTransform, MpPtr(&m));
      }
      all->Release();
      break;
    }
    case kDirectErase: {
      GPObj<IDbMasterList>(hDbMasterList)->DbMLMarkUndo();
      ISelSet* all = d.All();
      all->SSRestart();
      while (IMObject* e = all->SSNext()) static_cast<IDbObject*>(e)->DbErase(true);
      all->Release();
      break;
    }
  }
}

// One figure: the op, its undo or its redo, each iteration leaving the
// drawing as it found it.
enum Phase { kDo, kUndo, kRedo };

void BM_Edit(benchmark::State& state, Op op, Phase phase) {
  Drawing& d = TheDrawing();
  const auto before = d.Shown();
  double rss = 0;
  uint64_t blocks = 0;
  for (auto _ : state) {
    if (phase != kDo) {
      state.PauseTiming();
      RunOp(d, op);
      if (phase == kRedo) d.Undo();
      state.ResumeTiming();
    }
    const double r0 = RssMb();
    const uint64_t b0 = mallocs::Count();
    switch (phase) {
      case kDo:
        RunOp(d, op);
        break;
      case kUndo:
        d.Undo();
        break;
      case kRedo:
        d.Redo();
        break;
    }
    blocks = mallocs::Count() - b0;
    rss = std::max(rss, RssMb() - r0);
    state.PauseTiming();
    const auto after = d.Shown();
    benchmark::DoNotOptimize(after);
    const bool took = phase == kUndo ? after == before : after != before;
    if (took && phase != kUndo) d.Undo();
    state.ResumeTiming();
    if (!took) {
      state.SkipWithError("the edit did not take effect");
      break;
    }
  }
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["rss_growth_MB"] = rss;
  state.counters["heap_blocks"] = double(blocks);
  state.counters["entities"] = kEntities;
}

#define EDIT_BENCH(name, op)                                                                        \
  BENCHMARK_CAPTURE(BM_Edit, name##_do, op, kDo)->Unit(benchmark::kMillisecond)->Iterations(3);     \
  BENCHMARK_CAPTURE(BM_Edit, name##_undo, op, kUndo)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK_CAPTURE(BM_Edit, name##_redo, op, kRedo)->Unit(benchmark::kMillisecond)->Iterations(3)
EDIT_BENCH(move_typed, kMove);
EDIT_BENCH(move_direct_peer, kDirectMove);
EDIT_BENCH(rotate_set_step, kRotate);
EDIT_BENCH(erase_typed, kErase);
EDIT_BENCH(erase_direct_peer, kDirectErase);

// ---- the object cache

constexpr int kCacheEntries = 10000;
constexpr int kImages = 100;
constexpr uint32_t kImageSide = 96;

std::vector<IImage*>& Images() {
  static std::vector<IImage*> images = [] {
    std::vector<IImage*> v;
    for (int i = 0; i < kImages; ++i) {
      IImage* img = MakeImage(kImageSide, kImageSide);
      IMGRASTER* r = img->ImgGetRaster();
      for (uint32_t p = 0; p < kImageSide * kImageSide; ++p)
        r->pixels[p] = 0xff000000u | ((p * 2654435761u + uint32_t(i)) & 0x00ffffffu) >> (p % 7);
      v.push_back(img);
    }
    return v;
  }();
  return images;
}

IObjCache* Cache() {
  static IObjCache* cache = [] {
    TheDrawing();
    IObjCache* c = MakeObjCache(nullptr, RECTYPE_OBJCACHE);
    for (int i = 0; i < kCacheEntries; ++i) {
      const std::u16string name = u"entry " + veldb::FromUtf8(std::to_string(i));
      IMObject* payload = nullptr;
      if (i % (kCacheEntries / kImages) == 0) {
        payload = MakeImage(Images()[size_t(i / (kCacheEntries / kImages))]);
      } else {
        payload = MakeStr((u"cached text of " + name).c_str());
      }
      MSGS_OCAdd a{payload, name.c_str(), u"second", uint32_t(i), 1};
      c->Msg(MSG_OCAdd, MpPtr(&a));
    }
    return c;
  }();
  return cache;
}

void BM_ObjCacheSave(benchmark::State& state) {
  IObjCache* c = Cache();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    const uint32_t n = AsU32(c->Msg(MSG_OCSave, 0));
    out.resize(n);
    c->Msg(MSG_OCCopyOut, MpPtr(out.data()));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["record_MB"] = double(out.size()) / (1 << 20);
  state.counters["entries"] = kCacheEntries;
  state.counters["images"] = kImages;
  if (out.size() < 16) state.SkipWithError("no record");
}
BENCHMARK(BM_ObjCacheSave)->Unit(benchmark::kMillisecond);

// The part of the save that is the images' PNG encoding alone.
void BM_PngEncodeSameImages(benchmark::State& state) {
  uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (IImage* img : Images()) {
      void* png = nullptr;
      bytes += SavePngMem(img, &png);
      std::free(png);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["png_MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_PngEncodeSameImages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
