// The popups on X11: an Xvfb server, real clicks from xdotool, and the
// screen capture read from the server's root window.
#include <chrono>
#include <functional>

#include "PopupFixtureImpl.h"
#include "Xvfb.h"
#include "tarnw_testkit/MenuWindowX11Impl.h"

namespace popup_xvfb_test {

using namespace popuptest;

namespace {

// Runs the popups against a real X server, with input from xdotool instead of packets handed
// straight to the control. SetUp starts the shell with the shared test bar, adds a recording owner
// to the host window and waits for its layout. Each test then opens a popup, moves and clicks the
// pointer, and pumps messages until the owner or the script recorder shows the result.
class PopupOnX11 : public shelltest::MenuWindowOnX11 {
 protected:
  OwnerCtl* owner = nullptr;

  void SetUp() override {
    Start(kBar);
    // A fatal failure inside Start returns only from Start, so SetUp has to stop itself before it
    // uses host.
    if (HasFatalFailure()) return;
    owner = new OwnerCtl(host->Ctl());
    PumpUntil([&] { return owner->Ctl()->CtlGetRect()->right > 0; }, 100);
    pgp[hActiveWin] = host;
  }
};

TEST_F(PopupOnX11, ClickAnItemOfADropDown) {
  auto* d = As<CPopupMenuD>(MakePopupMenuD(owner->Ctl(), 10, 20, 7, 2, 0));
  ASSERT_NE(d, nullptr);
  d->Ctl()->CtlSetDelNotify(owner);
  owner->onMsg = [&](MSGID id, MPPTR) {
    // The drop-down reports the choice and the owner ends it, as a real owner would.
    if (id == MSG_CtlPopupDone) d->Msg(MSG_CtlEndPopup, 0);
  };
  PumpUntil([] { return true; }, 300);
  // The second row, "Save", on the screen.
  const int32_t x = d->X() + 25, y = d->Y() + 3 + d->RowHeight() + d->RowHeight() / 2;
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  // Waits for the move to arrive, so that the click lands on a row already hot.
  PumpUntil([&] { return d->HotRow() == 1; });
  EXPECT_EQ(d->HotRow(), 1);
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([&] { return scripts.Count(MSG_ScriptRunText) > 0; });
  ASSERT_EQ(scripts.Count(MSG_ScriptRunText), 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(scripts.Args(MSG_ScriptRunText)[0])), u"SAVE;");
  // Only the pointer's value is compared, as d may already be released.
  EXPECT_TRUE(owner->Deleted(d)) << "the drop-down closed";
}

TEST_F(PopupOnX11, CaptureARectangleOfTheRootWindow) {
  // Paint the host window a known colour, then capture part of it.
  IBkImage* back = host->BackBuffer();
  IMGRASTER* r = back->ImgGetRaster();
  for (uint32_t* p = r->pixels; p < r->end; ++p) *p = 0xFF2040C0u;
  host->Msg(MSG_WinRefresh, 0);
  PumpUntil([] { return true; }, 300);
  // Taken after the refresh has been pumped, since the colour must be on the server before the
  // root window is read.
  IBkImage* screen = MakeScreenCapture();
  ASSERT_NE(screen, nullptr) << "the root window could not be read";
  EXPECT_EQ(screen->ImgGetRaster()->width, 1024);
  IImage* got = nullptr;
  owner->onMsg = [&](MSGID id, MPPTR mp) {
    auto* done = reinterpret_cast<MSGS_CtlScrnCapDone*>(mp);
    // The value is read as an image only when the result says it is one.
    if (id == MSG_CtlScrnCapDone && done->result == SCRNCAP_IMAGE) got = static_cast<IImage*>(done->value);
  };
  IControl* cap = MakePopupScrnCap(SCRNCAP_IMAGE, owner, false, screen);
  ASSERT_NE(cap, nullptr);
  PumpUntil([] { return true; }, 300);
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", "150", "150"}));
  PumpUntil([] { return true; }, 100);
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([] { return true; }, 100);
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", "189", "169"}));
  PumpUntil([] { return true; }, 100);
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([&] { return got != nullptr; });
  ASSERT_NE(got, nullptr);
  const IMGRASTER* g = got->ImgGetRaster();
  // Both corners belong to the capture: 150 to 189 is 40 columns, and 150 to 169 is 20 rows.
  EXPECT_EQ(g->width, 40);
  EXPECT_EQ(g->height, 20);
  // The mask drops the top byte, leaving only the colour to compare.
  EXPECT_EQ(g->pixels[0] & 0xFFFFFFu, 0x2040C0u) << "the host window's colour, read back from the server";
  got->Release();
}

}  // namespace

}  // namespace popup_xvfb_test
