// The control base's own messages: state, colours, keys, drawing, the window
// and dialog requests, re-parenting, destruction and window dragging.
#include <algorithm>

#include "ControlTestUtil.h"
#include "shell/tests/TestDocImpl.h"

namespace control_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::Recorder;
using ctltest::SlotSwap;
using ctltest::SystemFixture;

class ControlTest : public SystemFixture {};

TEST_F(ControlTest, InitialStateAndSetters) {
  FakeWindow win;
  IControl* c = ctltest::NewControl(win.Ctl(), 42)->Ctl();
  EXPECT_EQ(c->DbId(), 42u);
  EXPECT_EQ(c->DbOType(), 0u);
  EXPECT_EQ(c->DbParent(), win.Ctl());
  EXPECT_EQ(c->CtlGetWindow(), win.Ctl());
  EXPECT_EQ(c->CtlGetFrameStyle(), 5);
  EXPECT_EQ(c->CtlGetBkColor(), 48u);
  EXPECT_FALSE(c->CtlIsHighlighted());
  const CTRLLOC* loc = c->CtlGetLoc();
  EXPECT_EQ(loc->mode, 0);
  EXPECT_EQ(loc->size, 0);

  Recorder a, b;
  EXPECT_EQ(c->CtlSetNotify(&a), nullptr);
  EXPECT_EQ(c->CtlSetNotify(&b), &a);
  EXPECT_EQ(c->CtlGetNotify(), &b);
  c->CtlSetFrameStyle(-3);
  EXPECT_EQ(c->CtlGetFrameStyle(), -3);

  // Colour 4 is the background; "which" 2 and others change nothing.
  struct Case {
    int32_t which;
    uint32_t bk;
  };
  const Case cases[] = {
      {4, 0xFF112233u}, {2, 0xFF112233u}, {0, 0xFF112233u}, {7, 0xFF112233u}, {-1, 0xFF112233u}};
  for (const Case& k : cases) {
    c->CtlSetColor(static_cast<int32_t>(0xFF112233u), k.which);
    EXPECT_EQ(c->CtlGetBkColor(), k.bk) << k.which;
    c->CtlSetBkColor(0xFF112233u);
  }
  c->CtlSetColor(5, 2);
  EXPECT_EQ(c->CtlGetBkColor(), 0xFF112233u);
}

// Esc takes the program's quit path: a modified document asks first and
// keeps the program running; otherwise every document writes its recovery
// copy and then the system is asked to quit. Other keys pass.
TEST_F(ControlTest, EscTakesTheQuitPath) {
  Recorder sys;
  SlotSwap s2(hSystemM, &sys);
  FakeWindow win;
  IControl* c = ctltest::NewControl(win.Ctl())->Ctl();
  auto* doc = new shelltest::TestDoc(pgp[hDocumentList]);
  struct Case {
    uint32_t key;
    bool asks;
    bool used;
    size_t quits;
    int asked, saved;  // what the document was asked for
  };
  const Case cases[] = {{27, false, true, 1, 1, 1},
                        {13, false, false, 0, 0, 0},
                        {0x1001B, false, true, 1, 1, 1},
                        {0xF001, false, false, 0, 0, 0},
                        {27, true, true, 0, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.key << (k.asks ? ", the document asks" : ""));
    doc->asks = k.asks;
    doc->askCount = doc->savePrior = 0;
    const size_t before = sys.Count(MSG_SysQuit);
    EXPECT_EQ(c->CtlKey(k.key), k.used);
    EXPECT_EQ(sys.Count(MSG_SysQuit) - before, k.quits);
    EXPECT_EQ(doc->askCount, k.asked);
    EXPECT_EQ(doc->savePrior, k.saved);
  }
  doc->Release();
}

// Showing, highlighting and drawing: nothing is drawn before the control is
// laid out or while hidden; drawing locks the window's image around the
// children.
TEST_F(ControlTest, DrawingNeedsLayoutAndShowing) {
  struct Image : IMObject {
    void* Msg(MSGDISPATCH) override {
      ids.push_back(idMsg);
      return nullptr;
    }
    std::vector<MSGID> ids;
  } image;
  FakeDraw draw;
  draw.image = &image;
  FakeWindow win;
  win.Ctl()->CtlSetDraw(&draw);
  IControl* parent = ctltest::NewControl(win.Ctl(), 1)->Ctl();
  struct Kid : CControl {
    explicit Kid(IControl* p) : CControl(p, 2) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_CtlDraw) ++draws;
      MSGFWDBASE(CControl);
    }
    int draws = 0;
  };
  auto* child = new Kid(parent);

  parent->CtlDraw();
  EXPECT_EQ(child->draws, 0) << "not laid out";
  RECT r{0, 0, 50, 50};
  parent->CtlResize(&r);
  parent->CtlDraw();
  EXPECT_EQ(child->draws, 1);
  // The parent and the child each lock the image around their children.
  EXPECT_EQ(image.ids,
            (std::vector<MSGID>{MSG_ImgLockPaint, MSG_ImgLockPaint, MSG_ImgUnlockPaint, MSG_ImgUnlockPaint}));
  parent->CtlHighlight();
  EXPECT_TRUE(parent->CtlIsHighlighted());
  EXPECT_EQ(child->draws, 2);
  parent->CtlShow(false);
  parent->CtlUnhighlight();
  EXPECT_FALSE(parent->CtlIsHighlighted());
  EXPECT_EQ(child->draws, 2) << "hidden";
  // Showing again draws at once (the child as it is shown, then as the
  // parent draws); showing twice changes nothing.
  parent->CtlShow(true);
  parent->CtlShow(true);
  EXPECT_EQ(child->draws, 4);
  // A hidden control is not resized and not hit.
  parent->CtlShow(false);
  RECT r2{0, 0, 10, 10};
  parent->CtlResize(&r2);
  EXPECT_EQ(*parent->CtlGetRect(), r);
}

// Refresh, update, change and closing go to the window; without one they do
// nothing, and a control without window counts as drawable.
TEST_F(ControlTest, WindowRequests) {
  FakeWindow win;
  IControl* mid = ctltest::NewControl(win.Ctl(), 1)->Ctl();
  IControl* c = ctltest::NewControl(mid, 2)->Ctl();
  RECT r{0, 0, 10, 10};
  win.Ctl()->CtlResize(&r);

  c->CtlRefresh();
  EXPECT_EQ(win.Count(MSG_WinRefresh), 1u);
  c->CtlUpdate();
  EXPECT_EQ(win.Count(MSG_WinRefresh), 2u);
  c->CtlCanDraw(true);
  ASSERT_EQ(win.Count(MSG_CtlCanDraw), 1u);
  EXPECT_EQ(win.log.back().arg, 1u);
  EXPECT_TRUE(c->CtlIsDrawable());
  win.drawable = false;
  EXPECT_FALSE(c->CtlIsDrawable());
  c->CtlChanged(true);
  EXPECT_EQ(win.Count(MSG_WinRefresh), 2u) << "window not drawable";
  win.drawable = true;
  c->CtlChanged(true);
  EXPECT_EQ(win.Count(MSG_WinRefresh), 3u);
  EXPECT_FALSE(c->CtlAskClosing());
  win.closed = true;
  EXPECT_TRUE(c->CtlAskClosing());
  c->Msg(MSG_WinClose, 0);
  EXPECT_EQ(win.Count(MSG_WinClose), 1u);

  CControl lone(nullptr, 3);
  EXPECT_TRUE(lone.Ctl()->CtlIsDrawable());
  EXPECT_FALSE(lone.Ctl()->CtlAskClosing());
  EXPECT_TRUE(lone.Ctl()->CtlSetClosing());
  EXPECT_TRUE(lone.Ctl()->CtlAskClosing());
  lone.Ctl()->CtlRefresh();
  lone.Msg(MSG_WinClose, 0);
  EXPECT_EQ(lone.Ctl()->CtlGetDraw(), nullptr);
  lone.Msg(MSG_ImgPaint, 0);
}

// The dialog requests reach the dialog host of the window through the queue,
// after the current message.
TEST_F(ControlTest, DialogRequestsArePosted) {
  struct Dialog : ctltest::TypedControl {
    explicit Dialog(IControl* p) : TypedControl(p, 900, CTLTYPE_DIALOG) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_DlgEnd) ++ends;
      if (idMsg == MSG_CtlReqDlgTab) {
        tab = *reinterpret_cast<const MSGS_CtlReqDlgTab*>(mp);
        return nullptr;
      }
      return TypedControl::Msg(idMsg, mp);
    }
    int ends = 0;
    MSGS_CtlReqDlgTab tab{};
  };
  FakeWindow win;
  auto* dlg = new Dialog(win.Ctl());
  IControl* btn = ctltest::NewControl(dlg->Ctl(), 898)->Ctl();
  btn->CtlReqDlgEnd();
  btn->CtlReqDlgTab();
  EXPECT_EQ(dlg->ends, 0);
  pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
  EXPECT_EQ(dlg->ends, 1);
  EXPECT_EQ(dlg->tab.id, 898);
  EXPECT_EQ(dlg->tab.control, btn);

  // Without an enclosing window nothing is posted.
  CControl lone(nullptr, 1);
  lone.Ctl()->CtlReqDlgEnd();
  pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
  EXPECT_EQ(dlg->ends, 1);
}

// A control moved to another parent forgets its window and drawing interface
// (and so do its children) and must be laid out again.
TEST_F(ControlTest, AttachToAnotherParent) {
  FakeDraw d1, d2;
  FakeWindow w1, w2;
  w1.Ctl()->CtlSetDraw(&d1);
  w2.Ctl()->CtlSetDraw(&d2);
  IControl* c = ctltest::NewControl(w1.Ctl(), 1)->Ctl();
  IControl* kid = ctltest::NewControl(c, 2)->Ctl();
  RECT r{0, 0, 9, 9};
  w1.Ctl()->CtlResize(&r);
  EXPECT_EQ(kid->CtlGetDraw(), &d1);
  EXPECT_EQ(kid->CtlGetWindow(), w1.Ctl());

  c->CtlDetach();
  EXPECT_TRUE(w1.Ctl()->DbSLEmpty());
  c->CtlAttach(w2.Ctl());
  EXPECT_EQ(c->DbParent(), w2.Ctl());
  EXPECT_EQ(w2.Ctl()->DbFirstSL(), c);
  EXPECT_EQ(kid->CtlGetWindow(), w2.Ctl());
  EXPECT_EQ(kid->CtlGetDraw(), &d2);
  kid->CtlDraw();  // not laid out since the move: nothing is asked of the image
  EXPECT_EQ(std::count(d2.ids.begin(), d2.ids.end(), MSG_DrawGetImage), 0);
  // Attaching a control into its own subtree is refused.
  c->CtlAttach(kid);
  EXPECT_EQ(c->DbParent(), w2.Ctl());
}

// The delete-notify target hears of the control while it is still in its
// parent's list; the window manager forgets it as a mouse target.
TEST_F(ControlTest, DestructionNotifies) {
  FakeWindow win;
  struct Watcher : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_CtlDeleted) {
        deleted = reinterpret_cast<IMObject*>(mp);
        stillListed = parent->DbFirstSL() == deleted;
      }
      return nullptr;
    }
    IControl* parent = nullptr;
    IMObject* deleted = nullptr;
    bool stillListed = false;
  } watcher;
  watcher.parent = win.Ctl();
  Recorder wmgr;
  SlotSwap slot(hWinMgr, &wmgr);
  CControl* c = ctltest::NewControl(win.Ctl(), 5);
  c->Ctl()->CtlSetDelNotify(&watcher);
  c->Ctl()->CtlSetTooltip(u"tip");
  c->Release();
  EXPECT_EQ(watcher.deleted, c);
  EXPECT_TRUE(watcher.stillListed);
  ASSERT_EQ(wmgr.Count(MSG_WMgrForgetTarget), 1u);
  EXPECT_TRUE(win.Ctl()->DbSLEmpty());
}

// The screen rectangle converts both corners through the window manager.
TEST_F(ControlTest, ScreenRectangle) {
  struct WMgr : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_WMgrToScreen) {
        auto* r = reinterpret_cast<MSGS_WMgrPoint*>(mp);
        r->point[0] += 1000;
        r->point[1] += 500;
      }
      return nullptr;
    }
  } wmgr;
  SlotSwap slot(hWinMgr, &wmgr);
  FakeWindow win;
  IControl* c = ctltest::NewControl(win.Ctl(), 5)->Ctl();
  CTRLLOC loc{18, 10, 20, 30, 40, 0};
  c->CtlSetLoc(&loc);
  RECT off{0, 0, 99, 99};
  c->CtlLocate(&off);
  RECT s{};
  c->CtlGetScreenRect(&s);
  EXPECT_EQ(s, (RECT{1010, 520, 1030, 540}));
}

// Press, drag and release move the window by the mouse's screen moves, with
// the capture taken and given back and the window see-through meanwhile. A
// drag or release that this control did not start moves nothing.
TEST_F(ControlTest, WindowDrag) {
  struct WMgr : IMObject {
    void* Msg(MSGDISPATCH) override {
      switch (idMsg) {
        case MSG_WMgrGetCaptureCtl:
          return capture;
        case MSG_WMgrCaptureCtl: {
          void* old = capture;
          capture = reinterpret_cast<IMObject*>(mp);
          return old;
        }
        case MSG_WMgrSetNoFrameHit:
          noFrameHit = mp != 0;
          return nullptr;
      }
      return nullptr;
    }
    IMObject* capture = nullptr;
    bool noFrameHit = false;
  } wmgr;
  SlotSwap slot(hWinMgr, &wmgr);
  Recorder earlier;
  wmgr.capture = &earlier;
  FakeWindow win;
  win.origin[0] = 300;
  win.origin[1] = 200;
  auto* bar = ctltest::NewControl(win.Ctl(), 5);
  auto pkt = [&](int32_t kind, int32_t sx, int32_t sy) {
    MOUSEPKT p{kind, 0, 0, 0, bar->Ctl(), win.Ctl(), 0, sx, sy};
    bar->DoWinDrag(&p);
  };
  pkt(MOUSE_LDRAG, 50, 50);
  pkt(MOUSE_LUP, 50, 50);
  EXPECT_EQ(win.origin[0], 300);
  EXPECT_EQ(wmgr.capture, &earlier) << "a release without press keeps the capture";

  pkt(MOUSE_LDOWN, 100, 100);
  EXPECT_EQ(wmgr.capture, bar);
  EXPECT_TRUE(wmgr.noFrameHit);
  pkt(MOUSE_LDRAG, 110, 105);
  pkt(MOUSE_LDRAG, 110, 105);  // no move: nothing sent
  pkt(MOUSE_LDRAG, 90, 120);
  EXPECT_EQ(win.origin[0], 290);
  EXPECT_EQ(win.origin[1], 220);
  EXPECT_EQ(win.Count(MSG_WinMove), 2u);
  pkt(MOUSE_LUP, 90, 120);
  EXPECT_EQ(wmgr.capture, &earlier);
  EXPECT_FALSE(wmgr.noFrameHit);
  std::vector<MPPTR> dims;
  for (const ctltest::Sent& s : win.log)
    if (s.id == MSG_WinSetDim) dims.push_back(s.arg);
  EXPECT_EQ(dims, (std::vector<MPPTR>{2, 0}));

  // The control that held the capture before the press goes away during the
  // drag: the release gives the capture to nobody rather than to it.
  auto* holder = ctltest::NewControl(win.Ctl(), 6);
  wmgr.capture = holder;
  pkt(MOUSE_LDOWN, 0, 0);
  holder->Release();
  pkt(MOUSE_LUP, 0, 0);
  EXPECT_EQ(wmgr.capture, nullptr);
}

}  // namespace

}  // namespace control_test
