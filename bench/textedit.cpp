// The code editors under typing and painting, with the built-in pack's
// monospaced faces drawn by the framework's rasteriser into back buffers:
// - one keystroke to the painted view in a 1 MB, 20,000-line C++ buffer
//   whose view starts at line 10,000 (insert, renumber, recolour, paint);
//   the frame budget it must stay under is printed beside it;
// - the undo history's memory after 10,000 typed characters, beside the
//   text's own cells;
// - one paint of a full 1920 x 1080 view of that buffer, beside filling the
//   same view once (the floor any paint of it pays);
// - one keystroke to the painted view in the code edit control holding a
//   10,000-line text.
#include <benchmark/benchmark.h>

#include <string>

#include "controls/CodeEditImpl.h"
#include "draw/text/TextEditImpl.h"
#include "draw/text/TxBfrImpl.h"
#include "shell/HostImpl.h"
#include "shell/WinMgrImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr double kFrameUs = 16000.0;

// 20,000 lines of about 50 units: 1 MB of text.
std::u16string Source(int lines) {
  const char16_t* text[] = {
      u"static int Count(const char* s) { return 0; } //..\n",
      u"  /* block comment of the usual kind here */ x++;\n",
      u"  if (n > 0) s = \"a string with \\\" inside\"; ;;\n",
      u"#include <vector>  // the standard containers ....\n",
  };
  std::u16string s;
  for (int i = 0; i < lines; ++i) s += text[i % 4];
  return s;
}

// The headless framework with the font registry, and a control that hands
// its children a drawing interface on a 1920 x 1080 back buffer.
struct Stage {
  IBkImage* image = nullptr;
  IDraw* draw = nullptr;
  CControl* parent = nullptr;
  Stage() {
    GetGPAdr();
    InitGPPtrs();
    shell::SetHost(wplat::MakeHeadlessPlatform());
    CWinMgr::ResetMonitorTable();
    InitConApp();
    MakeWinMgr();
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    if (auto* packs = GPObj<IPackMgr>(hPackMgr)) packs->PackAddMem(pack, size);
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
    image = MakeBkImage(kWidth, kHeight, nullptr, nullptr);
    draw = MakeDraw(image);
    parent = new CControl(nullptr, 1);
    parent->Ctl()->CtlSetDraw(draw);
  }
  ~Stage() {
    parent->Release();
    draw->Release();
    image->Release();
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    shell::DropHost();
  }
  void Place(IControl* c) {
    RECT r{0, 0, kWidth - 1, kHeight - 1};
    c->CtlResize(&r);
  }
};

Stage& TheStage() {
  static Stage s;
  return s;
}

CTextEdit* MakeEditor(Stage& s, const std::u16string& text) {
  static const CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 0};
  IMLTextCtl* e = MakeTextEdit(s.parent->Ctl(), 3, &loc);
  e->Msg(MSG_CtlSetDocPath, MpPtr(u"/tmp/bench.cpp"));
  MRef<IStr> t(MakeStr(text.c_str()));
  e->MLLoadText(t.get());
  s.Place(e);
  return static_cast<CTextEdit*>(static_cast<IMObject*>(e));
}

void BM_TextEditKeystrokeToPaint1MB(benchmark::State& state) {
  Stage& s = TheStage();
  const std::u16string text = Source(20000);
  CTextEdit* e = MakeEditor(s, text);
  e->Ml()->MLGotoIndex(static_cast<uint32_t>(text.size() / 2));
  e->Ctl()->CtlDraw();
  const int32_t first = e->FirstLine();
  const uint32_t at = static_cast<uint32_t>(text.size() / 2);
  for (auto _ : state) {
    e->Buffer()->TxSetCaret(static_cast<int32_t>(at));
    e->Ctl()->CtlKey('y');  // insert, renumber, recolour, redraw
    e->Ctl()->CtlDraw();
    benchmark::DoNotOptimize(s.image->ImgGetRaster()->pixels[kWidth * kHeight / 2]);
    state.PauseTiming();
    e->Ctl()->CtlKey(8);
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(e->Buffer()->TxCount());
  state.counters["first_line"] = first;
  state.counters["frame_budget_us"] = kFrameUs;
  e->Release();
}
BENCHMARK(BM_TextEditKeystrokeToPaint1MB)->Unit(benchmark::kMicrosecond);

void BM_TextEditUndoMemory10kKeys(benchmark::State& state) {
  Stage& s = TheStage();
  for (auto _ : state) {
    CTextEdit* e = MakeEditor(s, u"");
    for (int i = 0; i < 10000; ++i) e->Ctl()->CtlKey('x');
    auto* b = static_cast<CTxBfr*>(e->Buffer());
    const double bytes = b->UndoBytes() + 4.0 * b->UndoCount();
    state.counters["undo_bytes"] = bytes;
    state.counters["text_cell_bytes"] = 16.0 * b->TxCount();
    state.counters["undo_bytes_per_key"] = bytes / 10000;
    e->Release();
  }
}
BENCHMARK(BM_TextEditUndoMemory10kKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextEditPaintFullHD(benchmark::State& state) {
  Stage& s = TheStage();
  CTextEdit* e = MakeEditor(s, Source(20000));
  e->Ctl()->CtlDraw();
  for (auto _ : state) {
    e->Ctl()->CtlDraw();
    benchmark::DoNotOptimize(s.image->ImgGetRaster()->pixels[kWidth * 100 + 300]);
  }
  state.counters["rows"] = e->VisibleRows();
  e->Release();
}
BENCHMARK(BM_TextEditPaintFullHD)->Unit(benchmark::kMicrosecond);

// The floor: the same view filled once with the same drawing interface.
void BM_FillFullHD(benchmark::State& state) {
  Stage& s = TheStage();
  for (auto _ : state) {
    s.draw->SetFillColor(0xFFFFFFFFu);
    s.draw->FillRect(0, 0, kWidth - 1, kHeight - 1);
    benchmark::DoNotOptimize(s.image->ImgGetRaster()->pixels[kWidth * 100 + 300]);
  }
}
BENCHMARK(BM_FillFullHD)->Unit(benchmark::kMicrosecond);

void BM_CodeEditKeystrokeToPaint10kLines(benchmark::State& state) {
  Stage& s = TheStage();
  static const CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 0};
  IMLTextCtl* e = MakeCodeEdit(s.parent->Ctl(), 4, &loc);
  auto* c = static_cast<CCodeEdit*>(static_cast<IMObject*>(e));
  const std::u16string text = Source(10000);
  MRef<IStr> t(MakeStr(text.c_str()));
  e->Msg(MSG_MLCopyIn, MpPtr(t.get()));
  s.Place(e);
  e->CtlDraw();
  for (auto _ : state) {
    c->SetSel(10, 10, 10);
    e->CtlKey('y');  // insert, report, redraw
    e->CtlDraw();
    benchmark::DoNotOptimize(s.image->ImgGetRaster()->pixels[kWidth * 100 + 300]);
    state.PauseTiming();
    e->CtlKey(8);
    state.ResumeTiming();
  }
  state.counters["visual_lines"] = c->LineCount();
  state.counters["frame_budget_us"] = kFrameUs;
  e->Release();
}
BENCHMARK(BM_CodeEditKeystrokeToPaint10kLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
