// Drawing a drop-down menu of 64 items in each built-in UI style, on the
// headless back end: one draw is every row (image column, label, state)
// through the UI style into the popup's back buffer. Beside it, filling the
// same rows as plain rectangles with the same drawing interface, the floor
// that any row drawing pays.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/popups/PopupImpl.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace {

constexpr int kItems = 64;
constexpr const char16_t* kStyles[] = {u"Default", u"Dark Gradients", u"Light Blue"};

// Bar 7: menu 1 opens menu 2, which holds 64 commands.
std::u16string MenuBar() {
  std::u16string bar = u"7 bench bar\n1,-2,0,File,,\n";
  for (int i = 0; i < kItems; ++i) {
    const std::u16string n = [&] {
      std::string s = std::to_string(i + 1);
      return std::u16string(s.begin(), s.end());
    }();
    bar += u"2,0,0,Command number " + n + u",,CMD" + n + u";\n";
  }
  return bar;
}

// The headless framework with a document window and a 64-item drop-down.
struct Shell {
  wplat::IHeadlessPlatform* plat;
  IWindow* host = nullptr;
  CPopupMenuD* menu = nullptr;

  Shell() : plat(shelltest::StartHeadlessShell()) {
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    LoadDefaultResources();
    const std::u16string bar = MenuBar();
    GPObj<IMenuMgr>(hMenuMgr)->MenuParse(bar.c_str());
    host = MakeWindow(WINTYPE_DOCUMENT, nullptr, 20, 20, 600, 400, true, false);
    host->Msg(MSG_WinLayout, 0);
    pgp[hActiveWin] = host;
    IControl* c = MakePopupMenuD(AsControl(host), 10, 10, 7, 2, 0);
    menu = c ? dynamic_cast<CPopupMenuD*>(static_cast<IMObject*>(c)) : nullptr;
    Pump();
  }
  ~Shell() { shelltest::StopShell(); }
  void Pump() { shelltest::PumpWaiting(plat); }
};

Shell& TheShell() {
  static Shell s;
  return s;
}

void BM_DrawMenu64(benchmark::State& st) {
  Shell& s = TheShell();
  if (!s.menu || s.menu->ItemCount() != kItems) {
    st.SkipWithError("the 64-item drop-down did not open");
    return;
  }
  pgp[hUIStyleMgr]->Msg(MSG_UIStyleSelect, MpPtr(kStyles[st.range(0)]));
  const std::u16string name = kStyles[st.range(0)];
  st.SetLabel(std::string(name.begin(), name.end()));
  IMObject* draw = s.menu->Ctl()->CtlGetDraw();
  for (auto _ : st) {
    s.menu->Msg(MSG_CtlDraw, 0);
    benchmark::DoNotOptimize(draw);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kItems);
}
BENCHMARK(BM_DrawMenu64)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The floor: the same 64 rows filled as rectangles through the same drawing
// interface and back buffer.
void BM_FillRows64(benchmark::State& st) {
  Shell& s = TheShell();
  if (!s.menu) {
    st.SkipWithError("the 64-item drop-down did not open");
    return;
  }
  IMObject* draw = s.menu->Ctl()->CtlGetDraw();
  const int32_t rowH = s.menu->RowHeight(), w = s.menu->W();
  for (auto _ : st) {
    for (int32_t r = 0; r < kItems; ++r) {
      RECT row{4, 4 + r * rowH, w - 5, 4 + (r + 1) * rowH - 1};
      draw->Msg(MSG_DrawSetFillColor, r & 1 ? 0xFF303030u : 0xFF404040u);
      draw->Msg(MSG_DrawFillRect, MpPtr(&row));
    }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kItems);
}
BENCHMARK(BM_FillRows64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
