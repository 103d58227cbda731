// Where document windows go: the default place at the mouse, fitting onto a
// monitor, the place of an existing window, four tiled views, and the
// current canvas.
#include "DocFixtureImpl.h"

namespace doc_windows_test {

using namespace doctest;
namespace {

using wplat::Monitor;
using wplat::Rect;

// Gives the shell a chosen set of monitors, sends placement messages to the document manager and
// compares the rectangles that come back; the later tests do the same with the slot of the current
// canvas. Monitors has to run before a placement is fitted, since the result depends on the set in
// force. Fit passes one placement through the manager. TestCanvas is the control that the canvas
// lookups must find, next to a plain test control that they must pass over.
class DocWindows : public DocTest {
 protected:
  void Monitors(const std::vector<Rect>& areas) {
    std::vector<Monitor> mons;
    // The same rectangle goes into both areas of a Monitor, so a result cannot depend on which of
    // them is read.
    for (const Rect& r : areas) mons.push_back(Monitor{r, r, 0});
    plat->SetMonitors(mons);
    // Comes after SetMonitors, so that no table built from the earlier monitors serves the next
    // placement.
    CWinMgr::ResetMonitorTable();
  }
  // p is taken by value because the manager writes the fitted place into the struct it is given;
  // the caller's table entry stays as it was.
  WINPLACE Fit(WINPLACE p) {
    Send(MSG_DMgrFitWinPlace, &p);
    return p;
  }
};

TEST_F(DocWindows, PlacementsAreFittedOntoAMonitor) {
  // Two monitors side by side, and a narrow one below the first.
  Monitors({{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}, {0, 1080, 800, 1680}});
  struct Case {
    const char* what;
    WINPLACE in;
    int32_t x, y, w, h;
  };
  // The corner picks the monitor first: 1500, 80 with width 1060 has its centre at x 2030 on the
  // second monitor, yet stays on the first and moves to 1920 - 1060 = 860. The centre counts when
  // the corner is on no monitor: -200 + 530 = 330 and -100 + 422 = 322 lie on the first. In the
  // last case x + width exceeds 32 bits; the place goes to 100, 100, the width is clipped to 1920,
  // and that pushes x back to 0.
  const Case cases[] = {
      {"inside stays", {nullptr, 100, 80, 1060, 844, 0}, 100, 80, 1060, 844},
      {"over the right edge ends flush with it", {nullptr, 1500, 80, 1060, 844, 0}, 860, 80, 1060, 844},
      {"over the bottom edge ends flush with it", {nullptr, 100, 600, 1060, 844, 0}, 100, 236, 1060, 844},
      {"corner on the second monitor stays there", {nullptr, 3000, 500, 1060, 844, 0}, 2780, 356, 1060, 844},
      {"corner off-screen, centre on a monitor", {nullptr, -200, -100, 1060, 844, 0}, 0, 0, 1060, 844},
      {"narrower monitor clips the width", {nullptr, 10, 1100, 1060, 400, 0}, 0, 1100, 800, 400},
      {"on no monitor: to 100, 100 of the first", {nullptr, -5000, -5000, 1060, 844, 0}, 100, 100, 1060, 844},
      {"larger than the monitor is clipped", {nullptr, 0, 0, 2500, 1500, 0}, 0, 0, 1920, 1080},
      {"edges included: the corner at the last pixel", {nullptr, 1919, 1079, 10, 10, 0}, 1910, 1070, 10, 10},
      {"sums that would overflow", {nullptr, INT32_MAX - 5, 0, INT32_MAX, 10, 0}, 0, 100, 1920, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WINPLACE out = Fit(c.in);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
  }
}

TEST_F(DocWindows, DefaultPlaceIsCentredOnTheMouseAndNoWindowWhileASetLoads) {
  Monitors({{0, 0, 1920, 1080}});
  CWindowM* cover = Make(WINTYPE_DOCUMENT, 0, 0, 1920, 1080);
  ASSERT_NE(cover, nullptr);
  new shelltest::TestControl(AsControl(cover), 1, {0, 0, 1900, 1000});
  cover->Msg(MSG_WinLayout, 0);
  MOUSEPKT move{6, 1800, 500, 0, AsControl(cover), AsControl(cover), 0, 0, 0};
  ShellTest::Send(MSG_WMgrMouse, MpPtr(&move));
  WINPLACE p{};
  // The mouse is at 1800, 500. Centring 1060 by 844 there gives x 1270 and y 78. The right edge
  // would be at 2330, so x moves to 860, while the bottom at 922 fits and y stays.
  EXPECT_EQ(AsInt(Send(MSG_DMgrDefWinPlace, &p)), 0);
  EXPECT_EQ(p.x, 1920 - 1060);
  EXPECT_EQ(p.y, 500 - 422);
  EXPECT_EQ(p.width, 1060);
  EXPECT_EQ(p.height, 844);

  // A document window at a given place, and with none while a set loads.
  TestDoc doc(nullptr, u"w.tdoc");
  WINPLACE at{nullptr, 50, 60, 400, 300, 0};
  MSGS_DMgrMakeDocWindow r{&at, reinterpret_cast<IDocFile*>(&doc)};
  auto* win = static_cast<IWindow*>(Send(MSG_DMgrMakeDocWindow, &r));
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->Msg(MSG_CtlGetDoc, 0), &doc);
  WINPLACE back{};
  MSGS_DMgrCtlWinPlace where{win, &back};
  Send(MSG_DMgrCtlWinPlace, &where);
  EXPECT_EQ(back.x, 50);
  EXPECT_EQ(back.y, 60);
  EXPECT_EQ(back.width, 400);
  EXPECT_EQ(back.height, 300);
  // Closed while doc, a local that the window names as its document, is still alive.
  win->WinClose();

  // While the set is read the document asks for its window and gets none.
  struct Asker : TestOwner {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_DMgrOwnerCreate) {
        MSGS_DMgrMakeDocWindow w{nullptr, nullptr};
        // Asked from inside the owner's handling of the create request, that is, while the manager
        // is still reading the set.
        window = pgp[hDocMgr]->Msg(MSG_DMgrMakeDocWindow, MpPtr(&w));
        asked = true;
      }
      return TestOwner::Msg(idMsg, mp);
    }
    // Starts non-null, so that the null checked later can only be the manager's answer.
    void* window = reinterpret_cast<void*>(1);
    bool asked = false;
  } asker;
  AddType(&asker, u".ask");
  MRef<IStr> set2(MakeStr((u"LOADDOC \"" + Path("y.ask") + u"\"\n").c_str()));
  EXPECT_EQ(AsInt(Send(MSG_DMgrLoadDocSet, set2.get())), 1);
  EXPECT_TRUE(asker.asked);
  EXPECT_EQ(asker.window, nullptr);
  // The flag is down again once the set is read, or later documents would get no window either.
  EXPECT_FALSE(Dm()->NoWindows());
}

// A view whose window stands at P gets three more of its size, 4 pixels
// apart: right, below, and right and below.
TEST_F(DocWindows, FourViewsAreTiledBesideTheFirst) {
  Monitors({{0, 0, 3840, 2160}});
  CWindowM* win = Make(WINTYPE_DOCUMENT, 100, 50, 600, 400);
  ASSERT_NE(win, nullptr);
  std::vector<std::pair<int32_t, WINPLACE>> opened;
  Recorder doc;
  doc.answer = [&opened](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DocFileIsDrawing) return RtnInt(1);
    if (id == MSG_DocFileOpenView) {
      const auto* v = reinterpret_cast<const MSGS_DMgrAddView*>(mp);
      // Stores a copy of the placement, since the pointer in the message need not stay valid after
      // the call.
      opened.emplace_back(v->kind, *v->placement);
    }
    return nullptr;
  };
  Recorder view;
  int32_t kind = 0;
  view.answer = [&doc, &kind, win](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_ViewSetKind) kind = reinterpret_cast<const MSGS_ViewSetKind*>(mp)->kind;
    if (id == MSG_ViewGetDoc) return &doc;
    if (id == MSG_ViewGetCanvas) return AsControl(win);
    return nullptr;
  };
  Send(MSG_DMgrTileViews, &view);
  ASSERT_EQ(opened.size(), 3u);
  // Kind, x and y. The window's right edge is 100 + 600 = 700 and its lower edge 50 + 400 = 450;
  // with the gap of 4 the new views start at 704 and 454.
  const int32_t want[3][3] = {{7, 704, 50}, {5, 100, 454}, {4, 704, 454}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(opened[i].first, want[i][0]);
    EXPECT_EQ(opened[i].second.x, want[i][1]);
    EXPECT_EQ(opened[i].second.y, want[i][2]);
    EXPECT_EQ(opened[i].second.width, 600);
    EXPECT_EQ(opened[i].second.height, 400);
  }
  // The first view is not opened again: it stays in its window and is given kind 1, once.
  ASSERT_EQ(view.Count(MSG_ViewSetKind), 1);
  EXPECT_EQ(kind, 1);

  // Not a drawing: nothing.
  opened.clear();
  // view holds doc by reference, so it still hands out the same document, which no longer says
  // that it is a drawing.
  doc.answer = [](MSGID, MPPTR) -> void* { return nullptr; };
  Send(MSG_DMgrTileViews, &view);
  EXPECT_TRUE(opened.empty());
}

class TestCanvas : public CControl {
 public:
  explicit TestCanvas(IControl* parent) : CControl(parent, 77) {}
  void* Msg(MSGDISPATCH) override {
    // This answer is what makes the control a canvas; everything else is left to CControl.
    if (idMsg == MSG_DbOType) return RtnU32(CTLTYPE_CANVAS);
    return CControl::Msg(idMsg, mp);
  }
};

TEST_F(DocWindows, CanvasOfAWindowChangesOnlyWhenTheWindowDoes) {
  CWindowM* a = Make(WINTYPE_DOCUMENT, 10, 10, 300, 200);
  CWindowM* b = Make(WINTYPE_DOCUMENT, 400, 10, 300, 200);
  ASSERT_TRUE(a && b);
  auto* canvasA = new TestCanvas(AsControl(a));
  auto* other = new shelltest::TestControl(AsControl(a), 5, RECT{0, 0, 10, 10});
  auto* canvasB = new TestCanvas(AsControl(b));
  // other is no canvas itself: the manager goes from it to its window and takes the canvas found
  // there.
  Send(MSG_DMgrCanvasOfWin, other);
  EXPECT_EQ(pgp[hCurCanvas], canvasA);
  Send(MSG_DMgrSetCurCanvas, nullptr);
  Send(MSG_DMgrCanvasOfWin, canvasA);  // the same window: nothing
  // Window a is still the last one seen, so the slot stays null: the manager compares windows and
  // not the content of the slot.
  EXPECT_EQ(pgp[hCurCanvas], nullptr);
  Send(MSG_DMgrCanvasOfWin, canvasB);
  EXPECT_EQ(pgp[hCurCanvas], canvasB);
  Send(MSG_DMgrCanvasOfCtl, other);
  EXPECT_EQ(pgp[hCurCanvas], canvasA);
}

// A closed window takes its canvas out of the current-canvas slot, so that
// setting no current document afterwards reads nothing freed.
TEST_F(DocWindows, ClosedWindowLeavesNoCurrentCanvas) {
  CWindowM* a = Make(WINTYPE_DOCUMENT, 0, 0, 200, 200);
  CWindowM* b = Make(WINTYPE_DOCUMENT, 300, 0, 200, 200);
  ASSERT_TRUE(a && b);
  auto* canvasA = new TestCanvas(AsControl(a));
  new TestCanvas(AsControl(b));
  Send(MSG_DMgrSetCurCanvas, canvasA);
  b->Msg(MSG_WinClose, 0);
  Pump();
  // Closing b must not clear the slot, as the canvas in it belongs to a.
  EXPECT_EQ(pgp[hCurCanvas], canvasA);
  a->Msg(MSG_WinClose, 0);
  Pump();
  EXPECT_EQ(pgp[hCurCanvas], nullptr);
  Send(MSG_DMgrSetCurDoc, nullptr);
  EXPECT_EQ(pgp[hCurDoc], nullptr);
}

}  // namespace

}  // namespace doc_windows_test
