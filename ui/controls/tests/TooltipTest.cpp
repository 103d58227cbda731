// The tooltip on the headless shell: where and how large its window opens,
// wrapping, the display time on the time manager's clock, keeping, one
// tooltip at a time, and hover help through injected mouse input.
#include <string>

#include "controls/TooltipImpl.h"
#include "tarnc/TimeMgr.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace tooltip_test {

namespace {

using shelltest::ShellTest;
using shelltest::TestControl;

class TooltipTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    Send(MSG_WMgrLoadPackResources);
    Settings()->ttShowMs = 500;
    host = Make(WINTYPE_DOCUMENT, 100, 80, 600, 400);
    ASSERT_NE(host, nullptr);
    ctl = new TestControl(host->Ctl(), 5, {20, 30, 200, 60});
    host->Msg(MSG_WinLayout, 0);
  }
  static SESSSETTINGS* Settings() {
    return static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
  }
  static CTooltip* Current() { return dynamic_cast<CTooltip*>(pgp[hTooltip]); }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) pgp[hTimeMgr]->Msg(MSG_TimeTick, 0);
  }
  // The text's size in the UI font, as the tooltip measures it.
  SIZE Extent(const char16_t* text) {
    IMObject* draw = ctl->Ctl()->CtlGetDraw();
    Send(MSG_WMgrSetDefaultFont, MpPtr(draw));
    SIZE s{0, 0};
    MSGS_DrawTextExtent r{text, &s};
    draw->Msg(MSG_DrawTextExtent, MpPtr(&r));
    return s;
  }
  wplat::Rect PlatformRect(CTooltip* tip) {
    wplat::Rect r{};
    EXPECT_TRUE(plat->GetRect(static_cast<wplat::WinId>(tip->Window()->WinGetHwnd()), &r));
    return r;
  }
  // Delivers the platform's events and the posted work, but not the ticks
  // that the time manager's own timer posted in real time.
  void QuietPump() {
    MSGS_MQCancel ticks{pgp[hTimeMgr], MSG_TimeTick};
    IMObject* q = pgp[hMsgQueue];
    q->Msg(MSG_MQCancel, MpPtr(&ticks));
    wplat::Event e;
    while (plat->WaitEvent(&e, 0)) {
      q->Msg(MSG_MQCancel, MpPtr(&ticks));
      shell::DispatchOne(e);
    }
    q->Msg(MSG_MQCancel, MpPtr(&ticks));
    shell::DrainMainQueue();
  }
  static bool DisplayTimerOf(IMObject* tip) {
    struct Finder : IMObject {
      void* Msg(MSGDISPATCH) override {
        const auto* t = reinterpret_cast<const MSGS_TimeEnumItem*>(mp);
        if (idMsg == MSG_TimeEnumItem && t->id == TOOLTIP_TIMER) target = t->target;
        return RtnInt(1);
      }
      IMObject* target = nullptr;
    } f;
    pgp[hTimeMgr]->Msg(MSG_TimeEnum, MpPtr(&f));
    return f.target == tip;
  }

  CWindowM* host = nullptr;
  TestControl* ctl = nullptr;
};

TEST_F(TooltipTest, WindowSizeAndWrapping) {
  const std::u16string longText =
      u"A tooltip whose text runs on well past three hundred pixels, so that it has to wrap "
      u"onto a second line and more";
  struct Case {
    const char* name;
    std::u16string text;
    bool wraps;
  };
  const Case cases[] = {
      {"one line", u"Zoom in", false},
      {"wider than 300 pixels", longText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SIZE ext = Extent(c.text.c_str());
    ASSERT_EQ(ext.cx > TOOLTIP_WRAP_WIDTH, c.wraps) << "the fixture's text is wide enough";
    ASSERT_NE(MakeTooltip(ctl->Ctl(), 40, 50, c.text.c_str()), nullptr);
    CTooltip* tip = Current();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::u16string(tip->Text()->StrPtr()), c.text);
    EXPECT_EQ(tip->Wraps(), c.wraps);
    int32_t h = ext.cy;
    if (c.wraps) {
      IMObject* draw = ctl->Ctl()->CtlGetDraw();
      MSGS_DrawTextRunExtent run{TOOLTIP_WRAP_WIDTH, c.text.c_str()};
      h = AsInt(draw->Msg(MSG_DrawTextRunExtent, MpPtr(&run))) + 4;
      EXPECT_EQ(tip->Width(), 316);
    } else {
      EXPECT_EQ(tip->Width(), ext.cx + 16);
    }
    EXPECT_EQ(tip->Height(), 4 + static_cast<int32_t>(1.3 * h));
    // On the screen: the point in the host's client area, the window 4
    // pixels up and left of it.
    int32_t pt[2] = {40, 50};
    MSGS_WMgrPoint conv{ctl->Ctl(), pt};
    Send(MSG_WMgrToScreen, MpPtr(&conv));
    EXPECT_EQ(tip->X(), pt[0]);
    EXPECT_EQ(tip->Y(), pt[1]);
    const wplat::Rect r = PlatformRect(tip);
    EXPECT_EQ(r.left, pt[0] - 4);
    EXPECT_EQ(r.top, pt[1] - 4);
    EXPECT_EQ(r.Width(), tip->Width());
    EXPECT_EQ(r.Height(), tip->Height());
    EXPECT_EQ(tip->Window()->WinGetKind(), WINTYPE_TOOLTIP);
    EXPECT_EQ(tip->Window()->WinGetLayer(), 2);
    EXPECT_TRUE(plat->IsVisible(static_cast<wplat::WinId>(tip->Window()->WinGetHwnd())));
    EXPECT_EQ(tip->Ctl()->CtlFindXY(3, 3), tip->Ctl()) << "the whole tooltip is one target";
    EXPECT_EQ(AsU32(tip->Msg(MSG_DbOType, 0)), CTLTYPE_TOOLTIP);
    EXPECT_EQ(tip->Ctl()->DbId(), 999u);
    tip->Msg(MSG_CtlHideTooltip, 0);
    EXPECT_EQ(pgp[hTooltip], nullptr);
  }
}

TEST_F(TooltipTest, DisplayTimeAndKeeping) {
  struct Case {
    const char* name;
    int32_t showMs;
    bool keep;
    bool endHoverFirst;  // the window manager ends hover help while kept
  };
  const Case cases[] = {
      {"hides after the display time", 500, false, false},
      {"kept until the display time is over", 500, true, false},
      {"kept through the end of hover help", 300, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings()->ttShowMs = c.showMs;
    ASSERT_NE(MakeTooltip(ctl->Ctl(), 10, 10, u"Snap"), nullptr);
    CTooltip* tip = Current();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(DisplayTimerOf(tip));
    if (c.keep) {
      tip->Msg(MSG_CtlKeepTooltip, 0);
      tip->Msg(MSG_CtlHideTooltip, 0);
      EXPECT_EQ(Current(), tip) << "a kept tooltip stays";
    }
    if (c.endHoverFirst) {
      Send(MSG_WMgrEndTooltip);
      EXPECT_EQ(Current(), tip);
      EXPECT_TRUE(DisplayTimerOf(tip)) << "its display time still runs";
    }
    // The clock moves only by these ticks: nothing is pumped in between.
    Ticks(c.showMs / 10 - 1);
    EXPECT_TRUE(DisplayTimerOf(tip)) << "shown until the display time is over";
    Ticks(1);
    EXPECT_FALSE(DisplayTimerOf(tip)) << "the display time ran once";
    EXPECT_EQ(Current(), tip) << "the hide goes through the main queue";
    Pump();
    EXPECT_EQ(pgp[hTooltip], nullptr);
  }
}

TEST_F(TooltipTest, OneTooltipAtATime) {
  struct Case {
    const char* name;
    bool keepFirst;
  };
  for (const Case& c : {Case{"the first ends", false}, Case{"a kept first one ends too", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(MakeTooltip(ctl->Ctl(), 10, 10, u"First"), nullptr);
    CTooltip* first = Current();
    const auto firstWin = static_cast<wplat::WinId>(first->Window()->WinGetHwnd());
    if (c.keepFirst) first->Msg(MSG_CtlKeepTooltip, 0);
    ASSERT_NE(MakeTooltip(ctl->Ctl(), 30, 10, u"Second"), nullptr);
    CTooltip* second = Current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::u16string(second->Text()->StrPtr()), u"Second");
    EXPECT_FALSE(plat->IsVisible(firstWin)) << "the first one's window is gone";
    EXPECT_TRUE(DisplayTimerOf(second));
    Ticks(50);
    Pump();
    EXPECT_EQ(pgp[hTooltip], nullptr);
  }
}

TEST_F(TooltipTest, GoesWithTheWindowItWasShownFor) {
  CWindowM* other = Make(WINTYPE_DOCUMENT, 300, 300, 200, 100);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(MakeTooltip(other->Ctl(), 10, 10, u"Away"), nullptr);
  CTooltip* tip = Current();
  tip->Msg(MSG_CtlKeepTooltip, 0);
  const auto tipWin = static_cast<wplat::WinId>(tip->Window()->WinGetHwnd());
  other->Msg(MSG_WinClose, 0);
  Pump();
  EXPECT_EQ(pgp[hTooltip], nullptr);
  EXPECT_FALSE(plat->IsVisible(tipWin));
  Ticks(60);
  Pump();
}

TEST_F(TooltipTest, WhatMakesNoTooltip) {
  EXPECT_EQ(MakeTooltip(nullptr, 1, 1, u"x"), nullptr);
  EXPECT_EQ(MakeTooltip(ctl->Ctl(), 1, 1, nullptr), nullptr);
  EXPECT_EQ(MakeTooltip(ctl->Ctl(), 1, 1, u""), nullptr);
  // The control base: no text, nothing; a text shows 12 right and 23 below
  // the hover point.
  CTLHOVER hover{ctl->Ctl(), 100, 50};
  ctl->Ctl()->CtlTooltip(&hover);
  EXPECT_EQ(pgp[hTooltip], nullptr);
  ctl->Ctl()->CtlSetTooltip(u"Zoom in");
  ctl->Ctl()->CtlTooltip(&hover);
  CTooltip* tip = Current();
  ASSERT_NE(tip, nullptr);
  int32_t pt[2] = {112, 73};
  MSGS_WMgrPoint conv{ctl->Ctl(), pt};
  Send(MSG_WMgrToScreen, MpPtr(&conv));
  EXPECT_EQ(tip->X(), pt[0]);
  EXPECT_EQ(tip->Y(), pt[1]);
  // A control without a window shows nothing.
  CControl lone(nullptr, 1);
  lone.Ctl()->CtlSetTooltip(u"x");
  lone.Ctl()->CtlTooltip(&hover);
  EXPECT_EQ(Current(), tip);
}

// Real input: the mouse rests on the control, the hover delay passes and the
// tooltip opens; it goes at the next move or after its display time.
TEST_F(TooltipTest, HoverHelpFromInjectedInput) {
  ctl->Ctl()->CtlSetTooltip(u"Hover help");
  int32_t at[2] = {60, 40};
  MSGS_WMgrPoint conv{host->Ctl(), at};
  Send(MSG_WMgrToScreen, MpPtr(&conv));
  plat->InjectMove(at[0], at[1]);
  QuietPump();
  plat->InjectMove(at[0] + 1, at[1]);
  QuietPump();
  ASSERT_FALSE(ctl->packets.empty()) << "the mouse reached the control";
  // The hover timer fires inside a tick; a margin of two ticks covers any
  // real tick that the pumps above let through.
  const int32_t waitTicks = Settings()->ttWaitMs / 10;
  Ticks(waitTicks - 3);
  EXPECT_EQ(Current(), nullptr) << "not before the hover delay";
  Ticks(4);
  CTooltip* tip = Current();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::u16string(tip->Text()->StrPtr()), u"Hover help");
  plat->InjectMove(at[0] + 5, at[1] + 2);
  QuietPump();
  EXPECT_EQ(pgp[hTooltip], nullptr) << "a move hides it";
}

}  // namespace

}  // namespace tooltip_test
