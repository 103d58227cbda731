// Building and showing the document properties dialog ("Styles and
// Settings") on the headless shell: the template is built, the dialog runs,
// six pages are added (one of them the e-mail account's Tag/Value page with
// its grid), and the first paint rebuilds the sheet and shows the first
// page. Beside it, the same work for a host of the same size and template
// path without the sheet and its pages, so that the difference is what the
// sheet and its pages cost. Closing each dialog is not measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DialogShellImpl.h"
#include "MallocCount.h"
#include "tarnc/PackMgr.h"
#include "tarnw/Font.h"
#include "tarnw/PropSheet.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/TagValue.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace {

struct Shell {
  wplat::IHeadlessPlatform* plat;
  Shell() : plat(benchdlg::StartDialogShell()) {}
  void Pump() { shelltest::PumpWaiting(plat); }
  // Whether the font registry opens the session's default face: without it
  // the dialogs would draw no text, and the figures would measure less.
  bool DrawsText() const {
    IMObject* fonts = pgp[hIntFontMgr];
    IMObject* sess = pgp[hSessionMgr];
    if (!fonts || !sess) return false;
    const auto* face = static_cast<const char16_t*>(sess->Msg(MSG_SessGetDefaultFont, 0));
    auto* f = static_cast<IMObject*>(fonts->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(face)));
    if (!f) return false;
    f->Release();
    return true;
  }
};
Shell& Sh() {
  static Shell s;
  return s;
}

// A plain page: adds itself, and paints its background when drawn.
class Page : public CControl {
 public:
  Page(IPSheetCtl* sheet, const char16_t* title) : CControl(sheet, 1) {
    m_rec.page = reinterpret_cast<IPSPage*>(Ctl());
    m_rec.title = title;
    sheet->PSAddPage(&m_rec);
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_PSPAGE);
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

 private:
  PSPAGEHEAD m_rec{};
};

// A document that answers its path.
class Doc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    return idMsg == MSG_DocFileGetPath ? const_cast<char16_t*>(u"/home/user/plans/house.vmdwg") : nullptr;
  }
  void Release() override {}
};

void BM_DocPropsDialog(benchmark::State& state) {
  Shell& sh = Sh();
  if (!sh.DrawsText())
    return state.SkipWithError("no font registry with the default face: no text would be drawn");
  Doc doc;
  static const char16_t* const kTitles[] = {u"Properties", u"Fonts", u"Fill Styles", u"Line Styles",
                                            u"Grids"};
  for (auto _ : state) {
    IDialog* d = MakeDlgDocProps(reinterpret_cast<IDocFile*>(static_cast<IMObject*>(&doc)), u"EMail Account");
    if (!d) {
      state.SkipWithError("the document properties dialog was not made");
      return;
    }
    auto* sheet = static_cast<IPSheetCtl*>(d->Msg(MSG_DlgGetSheet, 0));
    MakeEMAcctPSPage(nullptr, sheet);
    for (const char16_t* t : kTitles) new Page(sheet, t);
    IDlgCtl* host = d->DlgGetCtl();
    host->CtlChanged(true);
    benchmark::DoNotOptimize(sheet->Msg(MSG_TreeGetSel, 0));
    state.PauseTiming();
    host->DlgEnd(0);
    sh.Pump();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocPropsDialog)->Unit(benchmark::kMicrosecond);

// The same host, 740 x 420 from a template, run and painted, with no sheet.
void BM_EmptyHostSameSize(benchmark::State& state) {
  Shell& sh = Sh();
  if (!sh.DrawsText())
    return state.SkipWithError("no font registry with the default face: no text would be drawn");
  static constexpr char16_t kTemplate[] =
      u"DIALOG2,4000,740,420,\"Styles and Settings\",NONMODAL\n{\n}\nEND\n";
  for (auto _ : state) {
    DlgSetNextPos(nullptr);
    IDlgCtl* host = MakeDlgCtl(nullptr, kTemplate, nullptr);
    if (!host) {
      state.SkipWithError("the host was not made");
      return;
    }
    host->DlgSetTitle(u"Document Properties: /home/user/plans/house.vmdwg");
    host->CtlChanged(true);
    benchmark::DoNotOptimize(host->CtlGetRect());
    state.PauseTiming();
    host->DlgEnd(0);
    sh.Pump();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EmptyHostSameSize)->Unit(benchmark::kMicrosecond);

// A dialog of 100 controls of the common kinds (labels, edits, buttons,
// check boxes, radio buttons) built from its template, run and painted.
// Arg 1 first frees a few large blocks, as a long session does, which moves
// the C library's threshold between heap and mapped blocks: the figure must
// not depend on it. Reports the blocks and bytes taken per control.
std::u16string Dialog100() {
  std::string t = "DIALOG2,4100,700,560,\"One hundred\",NONMODAL\n{\n";
  static const char* const kKinds[] = {
      "LABEL2,%d,PARENT,%d,%d,120,20,0,\"Label\",WRAP", "EDIT,%d,PARENT,%d,%d,120,20,0,\"text\"",
      "PUSHBUTTON,%d,PARENT,%d,%d,120,20,0,\"Push\",NONE", "CHECKBOX,%d,PARENT,%d,%d,120,20,0,\"Check\",NONE",
      "RADIOBTN,%d,PARENT,%d,%d,120,20,0,0,\"Radio\",\"\",NONE"};
  for (int i = 0; i < 100; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, kKinds[i % 5], 1000 + i, 10 + (i % 5) * 135, 30 + (i / 5) * 26);
    t += line;
    t += "\n";
  }
  t += "}\nEND\n";
  return std::u16string(t.begin(), t.end());
}

void BM_Dialog100FromTemplate(benchmark::State& state) {
  Shell& sh = Sh();
  if (!sh.DrawsText())
    return state.SkipWithError("no font registry with the default face: no text would be drawn");
  if (state.range(0) == 1)
    for (size_t size : {size_t(1) << 20, size_t(4) << 20, size_t(16) << 20}) {
      void* p = std::malloc(size);
      benchmark::DoNotOptimize(p);
      std::free(p);
    }
  const std::u16string text = Dialog100();
  uint64_t blocks = 0, bytes = 0;
  for (auto _ : state) {
    const uint64_t c0 = mallocs::Count(), b0 = mallocs::Bytes();
    DlgSetNextPos(nullptr);
    IDlgCtl* host = MakeDlgCtl(nullptr, text.c_str(), nullptr);
    if (!host) return state.SkipWithError("the dialog was not made");
    host->CtlChanged(true);
    benchmark::DoNotOptimize(host->CtlGetRect());
    blocks += mallocs::Count() - c0;
    bytes += mallocs::Bytes() - b0;
    state.PauseTiming();
    host->DlgEnd(0);
    sh.Pump();
    state.ResumeTiming();
  }
  const double n = double(state.iterations()) * 100;
  state.counters["blocks_per_control"] = double(blocks) / n;
  state.counters["bytes_per_control"] = double(bytes) / n;
}
BENCHMARK(BM_Dialog100FromTemplate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
