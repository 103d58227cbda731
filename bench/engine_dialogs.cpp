// Opening the document's drawing pages on the headless shell, to the first
// painted frame: the "Layers" page over 1,000 layers, and the "Fill Styles"
// page over 500 styles whose thumbnails the renderer draws. Beside each, the
// same frame built without the page: the same host and sheet with the data
// grid filled directly with the same 1,000 rows of six cells, and the
// thumbnail control filled directly with the same 500 styles. The
// difference is what the pages themselves cost. Closing is not measured.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogShellImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnc/Subscribe.h"
#include "tarne.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/SessionMgr.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace {

// Doc answers kLayerEnum and kLayerGetCur. It sends kLayerVisit and kFSEnumItem itself, one per
// layer or style, to the object that asked for the list.
enum : MSGID {
  kLayerEnum = 13574,
  kLayerVisit = 13575,
  kLayerGetCur = 13576,
  kFSEnumItem = 14083,
};

// The platform starts in the initialiser list because the body already needs pgp[hMakeMgr]. The
// thumbnail kind has to be registered before a template line naming GTHUMBNAILS is made into a
// control.
struct Shell {
  wplat::IHeadlessPlatform* plat;
  Shell() : plat(benchdlg::StartDialogShell()) {
    const MSGS_MakeRegister r{GTHUMBNAILS_TEMPLATE_KIND, u"GTHUMBNAILS", MakeGThumbnails};
    pgp[hMakeMgr]->Msg(MSG_MakeRegister, MpPtr(&r));
  }
  void Pump() { shelltest::PumpWaiting(plat); }
};
// Built at the first call and kept for the process, so the benchmarks share one shell and the
// thumbnail kind is registered once.
Shell& Sh() {
  static Shell s;
  return s;
}

// A style that draws a hatch of 16 lines into its thumbnail.
class Style : public IMObject {
 public:
  explicit Style(uint32_t id) : m_id(id), m_name(MakeStr()) {
    // Names repeat every 26 styles, so only the id tells them apart: id 2000 gives 'Y' (2000 % 26
    // = 24) and id 2002 gives 'A'.
    m_name->StrSet((u"Style " + std::u16string(1, static_cast<char16_t>(u'A' + id % 26))).c_str());
  }
  ~Style() override { m_name->Release(); }
  // Doc owns the styles through unique_ptr, so a Release from a page or control must not delete
  // one.
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbId:
        return RtnU32(m_id);
      case MSG_EntGetNameStr:  // the name
        return m_name;
      case MSG_ThumbGetColor:
        return RtnU32(mp == 4 ? 0xFFFFFFFFu : 0xFF000000u);
      case MSG_ThumbItemDraw: {
        const auto* d = MPARMPTR(const MSGS_ThumbItemDraw*);
        // Parallel diagonals between the two axes of the unit square: i = 8 runs from (0.5, 0) to
        // (0, 0.5), while i = 0 shrinks to a point at the origin.
        for (int i = 0; i < 16; ++i) {
          GLINE2D l{{i / 16.0, 0.0}, {0.0, i / 16.0}};
          d->proc->Msg(MSG_GPLine2, MpPtr(&l));
        }
        return nullptr;
      }
    }
    return nullptr;
  }

 private:
  uint32_t m_id;
  IStr* m_name;
};

class Layer : public IMObject {
 public:
  explicit Layer(uint32_t id) : m_name(MakeStr()) {
    m_name->StrSet((u"Layer " + std::u16string(1, static_cast<char16_t>(u'A' + id % 26))).c_str());
    // The record borrows the string; the layer holds the one reference and releases it in its
    // destructor, so the record must not be used after that.
    rec.name = m_name;
    rec.id = id;
    // Levels cycle through 0 to 2: ids 100, 101 and 102 get 1, 2 and 0.
    rec.level = static_cast<int32_t>(id % 3);
  }
  ~Layer() override { m_name->Release(); }
  void Release() override {}
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_DbId ? RtnU32(rec.id) : nullptr; }
  LAYERREC rec{};

 private:
  IStr* m_name;
};

// Stands in for the document with 1,000 layers (ids 100 to 1099) and 500 styles (ids 2000 to
// 2499), ranges that do not overlap. It derives only from IMObject, so pages get their data
// through Msg, and a message without a case there yields null.
class Doc : public IMObject {
 public:
  Doc() : subs(MakeSubscribe(this)) {
    for (uint32_t i = 0; i < 1000; ++i) layers.push_back(std::make_unique<Layer>(100 + i));
    for (uint32_t i = 0; i < 500; ++i) styles.push_back(std::make_unique<Style>(2000 + i));
  }
  ~Doc() override { subs->Release(); }
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_SubAdd:
      case MSG_SubRemove:
        return subs->Msg(idMsg, mp);
      case kLayerEnum:
        // mp is the asking object. It is called back in list order before this message returns,
        // and gets the address of the layer's record, not the layer itself.
        for (auto& l : layers) reinterpret_cast<IMObject*>(mp)->Msg(kLayerVisit, MpPtr(&l->rec));
        return nullptr;
      case kLayerGetCur:
        // The second layer is current; the direct grid marks its row 2 to match.
        return layers[1].get();
      case MSG_FSEnum:
        for (auto& s : styles) reinterpret_cast<IMObject*>(mp)->Msg(kFSEnumItem, MpPtr(s.get()));
        return nullptr;
      case MSG_FSGetCur:
        return styles[0].get();
    }
    return nullptr;
  }
  std::vector<std::unique_ptr<Layer>> layers;
  std::vector<std::unique_ptr<Style>> styles;
  ISubscribe* subs;
};

constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Styles and Settings\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

// 4001 is the id of the PSHEET line in kSheetDialog; the two must change together.
IPSheetCtl* SheetOf(IDlgCtl* host) {
  return reinterpret_cast<IPSheetCtl*>(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(4001))));
}

// A plain page that holds one control made from a template line.
class Page : public CControl {
 public:
  Page(IPSheetCtl* sheet, const char16_t* line) : CControl(sheet, 1) {
    // The sheet is given the address of m_rec, so the record is a member and its fields are filled
    // before PSAddPage.
    m_rec.page = reinterpret_cast<IPSPage*>(Ctl());
    m_rec.title = u"Page";
    sheet->PSAddPage(&m_rec);
    MSGS_MakeFromTemplate r{Ctl(), line};
    pgp[hMakeMgr]->Msg(MSG_MakeFromTemplate, MpPtr(&r));
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_PSGetPageRec:
        return &m_rec;
      case MSG_PSActivate:
        Ctl()->CtlSetDraw(MPARMPTR(IMObject*));
        return nullptr;
      case MSG_PSDeactivate:
        return nullptr;
    }
    return CControl::Msg(idMsg, mp);
  }
  IControl* Child(uint32_t id) {
    return AsControl(static_cast<IMObject*>(Msg(MSG_DbFindChildId, MpU32(id))));
  }
  PSPAGEHEAD m_rec{};
};

template <class Open>
void Run(benchmark::State& state, Open open) {
  // Fetched before the loop so that starting the shell is not timed.
  Shell& sh = Sh();
  for (auto _ : state) {
    DlgSetNextPos(nullptr);
    IDlgCtl* host = MakeDlgCtl(nullptr, kSheetDialog, nullptr);
    IPSheetCtl* sheet = host ? SheetOf(host) : nullptr;
    // SkipWithError does not leave the loop by itself, hence the return.
    if (!sheet) return state.SkipWithError("the sheet was not made");
    IPSPage* page = open(sheet);
    if (!page) return state.SkipWithError("the page was not made");
    sheet->PSShowPage(page->PSGetPageRec());
    host->CtlChanged(true);
    benchmark::DoNotOptimize(page->PSGetPageRec());
    // Closing the dialog and pumping what it left waiting stay off the clock, and happen before
    // timing resumes so that they do not count towards the next iteration.
    state.PauseTiming();
    host->DlgEnd(0);
    sh.Pump();
    state.ResumeTiming();
  }
}

void BM_LayersPage1000(benchmark::State& state) {
  Doc doc;
  Run(state, [&](IPSheetCtl* sheet) { return MakeLayersPSPage(reinterpret_cast<IDocFile*>(&doc), sheet); });
}
BENCHMARK(BM_LayersPage1000)->Unit(benchmark::kMillisecond);

// The same 1,000 rows of six cells written into a data grid directly.
void BM_GridDirect1000(benchmark::State& state) {
  Doc doc;
  Run(state, [&](IPSheetCtl* sheet) -> IPSPage* {
    auto* page = new Page(sheet, u"DATAGRID,801,PARENT,10,50,-10,-10,0\nEND\n");
    IControl* g = page->Child(801);
    // The meaning of the pair depends on the message: position and count for insertions, row and
    // value for indent and expansion.
    auto span = [&](MSGID id, int32_t a, int32_t b) {
      MSGS_GrdSpan r{a, b};
      g->Msg(id, MpPtr(&r));
    };
    auto text = [&](int32_t r, int32_t c, const char16_t* t) {
      MSGS_GrdText q{r, c, t};
      g->Msg(MSG_GrdSetCellText, MpPtr(&q));
    };
    span(MSG_GrdInsCols, 0, 6);
    // Row 0 stays blank; the layers start at row 1, so layers[0] lands in row 1 and layers[1] in
    // row 2.
    span(MSG_GrdInsRows, 0, 1);
    int32_t row = 0;
    for (auto& l : doc.layers) {
      // Position -1 adds the row at the end, which keeps row equal to the index of the newest one.
      span(MSG_GrdInsRows, -1, 1);
      ++row;
      text(row, 0, l->rec.name->StrPtr());
      text(row, 1, row == 2 ? u"current" : u"");
      text(row, 2, u"");
      text(row, 3, u"");
      text(row, 4, u"print");
      text(row, 5, u"100");
      span(MSG_GrdSetRowIndent, row, l->rec.level);
      span(MSG_GrdSetRowExpanded, row, 1);
    }
    return reinterpret_cast<IPSPage*>(page->Ctl());
  });
}
BENCHMARK(BM_GridDirect1000)->Unit(benchmark::kMillisecond);

void BM_FillStylesPage500(benchmark::State& state) {
  Doc doc;
  Run(state, [&](IPSheetCtl* sheet) { return MakeFStylesPSPage(reinterpret_cast<IDocFile*>(&doc), sheet); });
}
BENCHMARK(BM_FillStylesPage500)->Unit(benchmark::kMillisecond);

// The same 500 styles added to a thumbnail control directly.
void BM_ThumbsDirect500(benchmark::State& state) {
  Doc doc;
  Run(state, [&](IPSheetCtl* sheet) -> IPSPage* {
    auto* page = new Page(sheet, u"GTHUMBNAILS,1410,PARENT,10,44,-10,-10,0\nEND\n");
    IControl* t = page->Child(1410);
    // The control receives only the object; name, colours and hatch come from Style::Msg when
    // asked for.
    for (auto& s : doc.styles) t->Msg(MSG_ThumbAdd, MpPtr(s.get()));
    // The same style that Doc reports as current to the real page.
    t->Msg(MSG_ThumbSetCur, MpPtr(doc.styles[0].get()));
    return reinterpret_cast<IPSPage*>(page->Ctl());
  });
}
BENCHMARK(BM_ThumbsDirect500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
