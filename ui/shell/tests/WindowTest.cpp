// The framework window: kinds, drawing lock, closing, maximising, stacking
// by layer and the frame drag.
#include "TestDocImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace window_test {

using namespace shelltest;

namespace {

// Makes framework windows of different kinds, sends messages to them or to the window manager, and
// compares the answers with the headless platform's own state: rectangles, stacking order, cursor
// and active window. Make takes a position and a size. The platform's rectangles exclude their
// right and bottom, while the framework's RECT includes them, so expected values differ by one
// between the two. A window that has closed is released, so tests keep its platform handle for
// later checks.
class Window : public ShellTest {};

TEST_F(Window, KindsGiveTheirLayerAndFrame) {
  struct Case {
    WINTYPE kind;
    int32_t layer;
    bool sysFrame;
    bool layeredPopup;
  };
  // A lower layer stands nearer the top: embedded dialogs at 3 stay above documents at 6. Popups,
  // drop-downs and dialogs share layer 2, but only the last two are layered popups.
  const Case cases[] = {{WINTYPE_DOCUMENT, 6, true, false}, {WINTYPE_POPUP, 2, false, false},
                        {WINTYPE_TOOLTIP, 1, false, false}, {WINTYPE_TOPMOST, 1, false, false},
                        {WINTYPE_DROPDOWN, 2, false, true}, {WINTYPE_DIALOG, 2, false, true},
                        {WINTYPE_EMBEDDED, 3, true, false}};
  for (const Case& c : cases) {
    CWindowM* w = Make(c.kind, 50, 50, 200, 100);
    ASSERT_NE(w, nullptr) << c.kind;
    EXPECT_EQ(AsInt(w->Msg(MSG_WinGetLayer, 0)), c.layer) << c.kind;
    EXPECT_EQ(AsBool(w->Msg(MSG_WinHasSysFrame, 0)), c.sysFrame) << c.kind;
    EXPECT_EQ(AsBool(w->Msg(MSG_WinIsLayeredPopup, 0)), c.layeredPopup) << c.kind;
    EXPECT_EQ(AsU32(w->Msg(MSG_DbOType, 0)), CTLTYPE_WINDOW);
    EXPECT_EQ(w->Msg(MSG_CtlGetWindow, 0), static_cast<void*>(w));
    w->Msg(MSG_WinClose, 0);
  }
}

// The drawing context draws on the back buffer and follows its remakes; when
// a remake fails (an empty client area) it has nothing left to draw on.
TEST_F(Window, DrawingContextFollowsTheBackBuffer) {
  CWindowM* w = Make(WINTYPE_DOCUMENT, 50, 50, 200, 100);
  ASSERT_NE(w, nullptr);
  auto* draw = static_cast<IDraw*>(w->Msg(MSG_CtlGetDraw, 0));
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->GetImage(), static_cast<IImage*>(w->BackBuffer()));
  // Inclusive edges: 0 to 299 is 300 pixels wide. The buffer grows first and then shrinks to 10 by
  // 10, so a context still holding the old size or pixels would show up in either direction.
  const RECT sizes[] = {{0, 0, 299, 149}, {0, 0, 9, 9}};
  for (const RECT& rc : sizes) {
    ASSERT_TRUE(w->BackBuffer()->ImgResize(&rc));
    draw->SetFillColor(0xFF0000FFu);
    // The rectangle is larger than the buffer and must be clipped to it. The first and last pixels
    // together show that the fill used the new size.
    draw->FillRect(0, 0, 1000, 1000);
    IMGRASTER* r = w->BackBuffer()->ImgGetRaster();
    ASSERT_EQ(r->width, rc.right + 1);
    // The raster's byte order is the reverse of the colour's: the low byte 0xFF of the fill colour
    // arrives in bits 16 to 23 of the pixel.
    EXPECT_EQ(r->pixels[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(r->pixels[r->width * r->height - 1] & 0xFFFFFFu, 0xFF0000u);
  }
  // With inclusive edges a right of -1 means a width of 0.
  const RECT empty{0, 0, -1, -1};
  EXPECT_FALSE(w->BackBuffer()->ImgResize(&empty));
  draw->FillRect(0, 0, 1000, 1000);  // the freed pixels stay untouched (sanitizer build)
  EXPECT_EQ(draw->GetPixel(0, 0), 0u);
}

TEST_F(Window, DrawLockCountsDown) {
  CWindowM* w = Make(WINTYPE_DOCUMENT, 50, 50, 200, 100);
  ASSERT_NE(w, nullptr);
  // Each false adds a lock and each true takes one away: two locks and one release leave one, so
  // the window stays undrawable until the second release.
  w->Msg(MSG_CtlCanDraw, MpBool(false));
  w->Msg(MSG_CtlCanDraw, MpBool(false));
  w->Msg(MSG_CtlCanDraw, MpBool(true));
  EXPECT_FALSE(AsBool(w->Msg(MSG_CtlIsDrawable, 0)));
  w->Msg(MSG_CtlCanDraw, MpBool(true));
  EXPECT_TRUE(AsBool(w->Msg(MSG_CtlIsDrawable, 0)));
}

TEST_F(Window, CloseReleasesTheWindowUnlessItsDocumentAsks) {
  Recorder app;
  Put(hApplication, &app);
  TestDoc doc(nullptr);
  CWindowM* w = Make(WINTYPE_DOCUMENT, 50, 50, 200, 100);
  ASSERT_NE(w, nullptr);
  const wplat::WinId id = w->Handle();
  w->Msg(MSG_CtlSetDoc, MpPtr(&doc));
  doc.asks = true;
  w->Msg(MSG_WinClose, 0);
  EXPECT_EQ(doc.askCount, 1);
  EXPECT_FALSE(AsBool(w->Msg(MSG_WinIsClosed, 0)));
  // While a window is open, the platform's user data holds the pointer to its object; it reads 0
  // once the window has gone.
  EXPECT_EQ(plat->UserData(id), reinterpret_cast<uintptr_t>(w));
  doc.asks = false;
  w->Msg(MSG_WinClose, 0);
  // Counted after both attempts, so a count of 1 also shows that the close held up by the document
  // sent the application nothing.
  EXPECT_EQ(app.Count(MSG_WinClose), 1);
  EXPECT_EQ(plat->UserData(id), 0u);
  EXPECT_TRUE(GPObj<IDbObject>(hControlList)->DbSLEmpty());
}

TEST_F(Window, EmbeddedDialogWithoutOwnFrameIgnoresFrameMouse) {
  CWindowM* w = Make(WINTYPE_EMBEDDED, 50, 50, 200, 100);
  ASSERT_NE(w, nullptr);
  // The press is at client point (1, 1), right in the corner, and is still left unhandled.
  MOUSEPKT p{MOUSE_LDOWN, 1, 1, 0, AsControl(w), AsControl(w), 0, 51, 51};
  MSGS_WinFrameMouse r{&p, 7};
  EXPECT_FALSE(AsBool(w->Msg(MSG_WinFrameMouse, MpPtr(&r))));
}

TEST_F(Window, FrameDragResizesByTheDraggedEdge) {
  CWindowM* w = Make(WINTYPE_DIALOG, 100, 100, 300, 200);
  ASSERT_NE(w, nullptr);
  w->Msg(MSG_WinEnableFrameDrag, 0);
  // Takes screen coordinates and derives the client ones from the origin (100, 100). That holds
  // only while the drag leaves the left and top edges where they are.
  auto frame = [&](int32_t kind, int32_t sx, int32_t sy) {
    MOUSEPKT p{kind, sx - 100, sy - 100, 0, AsControl(w), AsControl(w), 0, sx, sy};
    MSGS_WinFrameMouse r{&p, 7};
    return AsBool(w->Msg(MSG_WinFrameMouse, MpPtr(&r)));
  };
  EXPECT_FALSE(frame(MOUSE_MOVE, 250, 200));  // well inside: not the frame's
  // The window spans 100 to 400 across, so 397 lies 3 pixels inside its right edge.
  EXPECT_TRUE(frame(MOUSE_MOVE, 397, 200));   // on the right edge: the cursor for it
  EXPECT_EQ(plat->CurrentCursor(), plat->SystemCursor(wplat::kCursorSizeWE));
  EXPECT_TRUE(frame(MOUSE_LDOWN, 397, 200));
  EXPECT_TRUE(frame(MOUSE_LDRAG, 447, 230));
  EXPECT_TRUE(frame(MOUSE_LUP, 447, 230));
  wplat::Rect r;
  ASSERT_TRUE(plat->GetRect(w->Handle(), &r));
  // The pointer went from 397 to 447, so the right edge moves by 50, from 400 to 450. The 30
  // pixels downwards change nothing, because only the right edge was grabbed.
  EXPECT_EQ(r, (wplat::Rect{100, 100, 450, 300}));
  EXPECT_FALSE(frame(MOUSE_MOVE, 250, 200));  // the drag is over
}

TEST_F(Window, MaximiseFillsTheWorkAreaAndRestoreGoesBack) {
  // The work area is 40 pixels shorter than the monitor, so the test can tell which of the two a
  // maximised window fills.
  plat->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}});
  CWindowM* w = Make(WINTYPE_DOCUMENT, 100, 120, 300, 200);
  ASSERT_NE(w, nullptr);
  wplat::Rect r;
  w->Msg(MSG_WinSetMaximized, MpBool(true));
  ASSERT_TRUE(plat->GetRect(w->Handle(), &r));
  EXPECT_EQ(r, (wplat::Rect{0, 0, 1920, 1040}));
  EXPECT_TRUE(AsBool(w->Msg(MSG_WinIsMaximized, 0)));
  w->Msg(MSG_WinSetMaximized, MpBool(false));
  ASSERT_TRUE(plat->GetRect(w->Handle(), &r));
  EXPECT_EQ(r, (wplat::Rect{100, 120, 400, 320}));
}

TEST_F(Window, RestackKeepsEmbeddedDialogsAboveDocuments) {
  CWindowM* doc1 = Make(WINTYPE_DOCUMENT, 10, 10, 200, 200);
  CWindowM* doc2 = Make(WINTYPE_DOCUMENT, 30, 30, 200, 200);
  ASSERT_TRUE(doc1 && doc2);
  auto order = [&] {
    std::vector<wplat::WinId> z;
    plat->ZOrder(&z);
    return z;
  };
  // Only document windows, the raised one already on top: nothing changes.
  plat->PlaceBelow(doc2->Handle(), 0);
  const auto before = order();
  MSGS_WMgrWinInt raise{doc2->AsWindow(), RAISE_ACTIVATE};
  Send(MSG_WMgrRaiseWindow, MpPtr(&raise));
  EXPECT_EQ(order(), before);

  CWindowM* dlg = Make(WINTYPE_EMBEDDED, 50, 50, 100, 100);
  ASSERT_NE(dlg, nullptr);
  plat->PlaceBelow(dlg->Handle(), doc1->Handle());  // below a document window
  raise = {doc1->AsWindow(), RAISE_ACTIVATE};
  Send(MSG_WMgrRaiseWindow, MpPtr(&raise));
  const auto z = order();
  // The platform lists its windows from the top down, so a smaller index is nearer the top.
  auto pos = [&](CWindowM* w) { return std::find(z.begin(), z.end(), w->Handle()) - z.begin(); };
  EXPECT_LT(pos(dlg), pos(doc1));
  EXPECT_LT(pos(doc1), pos(doc2));
  EXPECT_EQ(Send(MSG_WMgrGetTopWindow), static_cast<void*>(dlg));
  // Reason 7 changes nothing.
  raise = {doc2->AsWindow(), RAISE_NONE};
  Send(MSG_WMgrRaiseWindow, MpPtr(&raise));
  // doc2 was the lowest of the three, so a raise carried out by mistake would change the order.
  EXPECT_EQ(order(), z);
}

TEST_F(Window, MainWindowIsTheTopmostOpenDocumentOrDialog) {
  EXPECT_EQ(Send(MSG_WMgrGetMainWindow), nullptr);
  CWindowM* tip = Make(WINTYPE_TOOLTIP, 10, 10, 50, 20);
  CWindowM* doc = Make(WINTYPE_DOCUMENT, 10, 10, 200, 200);
  CWindowM* dlg = Make(WINTYPE_DIALOG, 20, 20, 100, 100);
  ASSERT_TRUE(tip && doc && dlg);
  // The order is changed on the platform directly, without the window manager, so its answer has
  // to follow the current stack and not the order of creation.
  plat->PlaceBelow(doc->Handle(), 0);
  EXPECT_EQ(Send(MSG_WMgrGetMainWindow), static_cast<void*>(doc));
  plat->PlaceBelow(dlg->Handle(), 0);
  EXPECT_EQ(Send(MSG_WMgrGetMainWindow), static_cast<void*>(dlg));
}

TEST_F(Window, ActivateBringsTheMainWindowForward) {
  CWindowM* a = Make(WINTYPE_DOCUMENT, 10, 10, 200, 200);
  CWindowM* b = Make(WINTYPE_DOCUMENT, 30, 30, 200, 200);
  ASSERT_TRUE(a && b);
  plat->Activate(b->Handle());
  // The answer tells whether an activation took place, so asking for the window that is already
  // active gives false.
  EXPECT_FALSE(AsBool(Send(MSG_WMgrActivate, MpPtr(b))));  // already active
  EXPECT_TRUE(AsBool(Send(MSG_WMgrActivate, MpPtr(a))));
  EXPECT_EQ(plat->ActiveWin(), a->Handle());
}

}  // namespace

namespace {

// A control that accepts each drop and keeps a copy of its record, so the test can read the
// position after the call has returned. Other messages go on to TestControl.
class DropTarget : public TestControl {
 public:
  using TestControl::TestControl;
  std::vector<MSGS_WinDrop> drops;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WinDrop) {
      drops.push_back(*reinterpret_cast<const MSGS_WinDrop*>(mp));
      return RtnBool(true);
    }
    return TestControl::Msg(idMsg, mp);
  }
};

TEST_F(Window, DropGoesToTheControlThereElseTheApplication) {
  Recorder app, data;
  Put(hApplication, &app);
  CWindowM* w = Make(WINTYPE_DOCUMENT, 100, 100, 300, 200);
  ASSERT_NE(w, nullptr);
  auto* target = new DropTarget(AsControl(w), 3, {10, 10, 60, 60});
  w->Msg(MSG_WinLayout, 0);
  // Drops arrive in screen coordinates: (120, 130) less the window's origin is (20, 30), inside
  // the control's 10 to 60. The control gets that point relative to the window, not to its own
  // corner, which would be (10, 20).
  MSGS_WinDrop onControl{120, 130, &data};
  EXPECT_TRUE(AsBool(w->Msg(MSG_WinDrop, MpPtr(&onControl))));
  ASSERT_EQ(target->drops.size(), 1u);
  EXPECT_EQ(target->drops[0].x, 20);
  EXPECT_EQ(target->drops[0].y, 30);
  EXPECT_EQ(target->drops[0].data, &data);
  // This is client point (200, 150), where no control lies. The application hears of it, and its
  // count of 1 shows that the first drop never reached it.
  MSGS_WinDrop bare{300, 250, &data};
  EXPECT_FALSE(AsBool(w->Msg(MSG_WinDrop, MpPtr(&bare))));
  EXPECT_EQ(app.Count(MSG_WinDrop), 1);
}

TEST_F(Window, CloseAnimatedWithoutAnimatorTellsTheTargetAtOnce) {
  Recorder target;
  CWindowM* w = Make(WINTYPE_DIALOG, 100, 100, 300, 200);
  ASSERT_NE(w, nullptr);
  w->Msg(MSG_WinCloseAnimated, MpPtr(&target));
  EXPECT_EQ(target.Count(MSG_WinCloseDone), 1);
  // The window can still be asked after the notice: it reports that it is closing, but this call
  // has not released it.
  EXPECT_TRUE(AsBool(w->Msg(MSG_CtlAskClosing, 0)));
}

}  // namespace

}  // namespace window_test
