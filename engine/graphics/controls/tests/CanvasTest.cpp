// The canvas with stand-ins for its document, view, drawing processor, grid
// and the command system: the cursor context, mouse routing, right clicks,
// hit areas, tooltips and drops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "tarne.h"
#include "tarne/Attributes.h"
#include "tarne/Canvas.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace canvas_test {

namespace {

// Message numbers the canvas sends to its partners, written out here so the stubs can recognise
// them. They must equal the values the canvas uses, or the stubs will answer null and the counts
// stay at 0.
enum : MSGID {
  kViewGetGDraw = 26626,
  kViewGetGrid = 26637,
  kGridSnap = 13353,
  kGridSnapPt3 = 13354,
  kCmdTakesRightClick = 3338,
  kCmdShowsTooltips = 3358,
  kCmdEntOpHitTest = 3408,
  kCmdModifyPt = 3414,
  kCmdMgrPromptAtMouse = 15389,
};

// Answers through a function; records the ids of the thread that made it
// (one in the window manager's slot also hears the timer thread's wake-up).
class Stub : public IMObject {
 public:
  std::function<void*(MSGID, MPPTR)> answer;
  std::vector<MSGID> ids;
  std::vector<MOUSEPKT> packets;
  const std::thread::id owner = std::this_thread::get_id();
  void* Msg(MSGDISPATCH) override {
    // The vectors have no lock, so a message from another thread is answered with null before
    // anything is recorded.
    if (std::this_thread::get_id() != owner) return nullptr;
    ids.push_back(idMsg);
    // Copied by value, because the sender's packet may be gone by the time a test looks at it.
    if (idMsg == MSG_CtlMouse && mp) packets.push_back(*reinterpret_cast<const MOUSEPKT*>(mp));
    return answer ? answer(idMsg, mp) : nullptr;
  }
  // Stubs are members or locals of the tests, so a release must not delete them.
  void Release() override {}
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (MSGID i : ids) n += i == id;
    return n;
  }
};

// Builds a real canvas of 200 by 100 pixels and replaces everything around it with stubs. Tests
// steer it by changing a stub's answer and judge it by the messages the stubs recorded.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    // The stubs go in before the canvas is made, so messages sent during its creation are counted
    // too. A std::map keeps its elements at fixed addresses, so the pointers stored in the slots
    // remain valid when further stubs are added.
    for (uint32_t slot : {hDocMgr, hCmdMgr, hCurCmd, hWinMgr}) Put(slot, &stubs[slot]);
    // The processor maps a device point to (x / 10, -y / 10, 0.5) and the
    // plane projection drops z; the grid snaps to whole units.
    gdraw.answer = [](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_GPDevToWorld3) {
        const auto* r = reinterpret_cast<const MSGS_GPDevToWorld3*>(mp);
        *r->out = GPOINT3D{r->in->x / 10.0, -r->in->y / 10.0, 0.5};
        return RtnBool(true);
      }
      if (id == MSG_GPToXYPlane) reinterpret_cast<GPOINT3D*>(mp)->z = 0;
      return nullptr;
    };
    grid.answer = [](MSGID id, MPPTR mp) -> void* {
      auto* p = reinterpret_cast<double*>(mp);
      if (id == kGridSnap || id == kGridSnapPt3) {
        p[0] = std::round(p[0]);
        p[1] = std::round(p[1]);
      }
      return nullptr;
    };
    view.answer = [this](MSGID id, MPPTR) -> void* {
      // Reads the flag at each call, so a test can take the processor away in the middle.
      if (id == kViewGetGDraw) return withGDraw ? static_cast<IMObject*>(&gdraw) : nullptr;
      if (id == kViewGetGrid) return &grid;
      return nullptr;
    };
    canvas = MakeCanvas(nullptr, 7);
    ASSERT_NE(canvas, nullptr);
    CTRLLOC loc{CTRLLOC_PARENT, 0, 0, 199, 99, 0};
    canvas->CtlSetLoc(&loc);
    RECT r{0, 0, 199, 99};
    canvas->CtlResize(&r);
    canvas->Msg(MSG_CtlSetDoc, MpPtr(&doc));
    canvas->Msg(MSG_CnvSetView, MpPtr(&view));
  }
  void TearDown() override {
    canvas->Msg(MSG_DocFileViewClosed, 0);  // the view closed
    canvas->Release();
    // Restored in reverse, so a slot replaced twice gets its first value back. This has to precede
    // the shutdown, which should meet the real objects and not the stubs.
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) pgp[it->first] = it->second;
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  // Remembers the old slot value for TearDown. Tests should replace slots through this rather than
  // by direct assignment, or the stub would stay behind.
  void Put(uint32_t slot, IMObject* o) {
    swapped.emplace_back(slot, pgp[slot]);
    pgp[slot] = o;
  }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{kind, x, y, 0, nullptr, nullptr, 0, 0, 0};
    canvas->CtlMouse(&p);
  }
  // These slots hold the address of a point, not of an object, hence the cast.
  static const GPOINT3D& Pt(uint32_t slot) { return *reinterpret_cast<const GPOINT3D*>(pgp[slot]); }

  std::map<uint32_t, Stub> stubs;
  Stub doc, view, gdraw, grid;
  bool withGDraw = true;
  IControl* canvas = nullptr;
  std::vector<std::pair<uint32_t, IMObject*>> swapped;
};

TEST_F(CanvasTest, MoveSetsTheCursorContext) {
  // Device point (14, 26) becomes (1.4, -2.6, 0.5) in world units. Snapping gives (1, -3) and
  // leaves z at 0.5; only the final cursor point is projected, so its z is 0.
  Mouse(MOUSE_MOVE, 14, 26);
  EXPECT_EQ(pgp[hCsrDoc], &doc);
  EXPECT_EQ(pgp[hCsrView], &view);
  EXPECT_EQ(pgp[hCsrGDraw], &gdraw);
  EXPECT_EQ(pgp[hCsrGrid], &grid);
  EXPECT_EQ(pgp[hEditDoc], &doc);
  const struct {
    uint32_t slot;
    GPOINT3D want;
  } cases[] = {
      {ppt3CsrRaw, {1.4, -2.6, 0.5}},
      {ppt3CsrNoGrid, {1.4, -2.6, 0.5}},
      {ppt3CsrGrid, {1, -3, 0.5}},
      {ppt3Csr, {1, -3, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Pt(c.slot).x, c.want.x, 1e-12) << c.slot;
    EXPECT_NEAR(Pt(c.slot).y, c.want.y, 1e-12) << c.slot;
    EXPECT_NEAR(Pt(c.slot).z, c.want.z, 1e-12) << c.slot;
  }
  // The packet goes on to the command manager with the canvas put in.
  ASSERT_EQ(stubs[hCmdMgr].packets.size(), 1u);
  EXPECT_EQ(stubs[hCmdMgr].packets[0].target, canvas);
  EXPECT_EQ(stubs[hCmdMgr].Count(kCmdMgrPromptAtMouse), 1u);
}

TEST_F(CanvasTest, NoProcessorLeavesThePointsAndAModifierStopsTheGrid) {
  Mouse(MOUSE_MOVE, 10, 10);
  // The first move gives (1, -1). The second, at (55, 77), would give (6, -8) if it were
  // converted, so unchanged values show that the points were left alone although the view slot was
  // still set.
  const GPOINT3D before = Pt(ppt3Csr);
  withGDraw = false;
  Mouse(MOUSE_MOVE, 55, 77);
  EXPECT_EQ(pgp[hCsrView], &view);
  EXPECT_EQ(Pt(ppt3Csr).x, before.x);
  EXPECT_EQ(Pt(ppt3Csr).y, before.y);

  withGDraw = true;
  Stub mod;
  // With a modifier in the slot the canvas asks it about the point and skips the snap, so x stays
  // 1.4 where the grid would have made it 1.
  Put(hReqMod, &mod);
  Mouse(MOUSE_MOVE, 14, 26);
  EXPECT_EQ(mod.Count(kCmdModifyPt), 1u);
  EXPECT_NEAR(Pt(ppt3CsrGrid).x, 1.4, 1e-12);
  EXPECT_NEAR(Pt(ppt3Csr).y, -2.6, 1e-12);
}

TEST_F(CanvasTest, RightPressOpensTheWindowMenuUnlessTheCommandWantsIt) {
  Mouse(MOUSE_RDOWN, 5, 6);
  EXPECT_EQ(stubs[hWinMgr].Count(MSG_WMgrContextMenu), 1u);
  EXPECT_TRUE(stubs[hCmdMgr].packets.empty());
  // The command now claims the right button. The menu count must stay at the 1 from the first
  // press, and the packet reaches the command manager instead.
  stubs[hCurCmd].answer = [](MSGID id, MPPTR) -> void* { return RtnBool(id == kCmdTakesRightClick); };
  Mouse(MOUSE_RDOWN, 5, 6);
  EXPECT_EQ(stubs[hWinMgr].Count(MSG_WMgrContextMenu), 1u);
  ASSERT_EQ(stubs[hCmdMgr].packets.size(), 1u);
  EXPECT_EQ(stubs[hCmdMgr].packets[0].kind, MOUSE_RDOWN);
}

TEST_F(CanvasTest, LeavingAndWheel) {
  Stub app, notify;
  Put(hApplication, &app);
  // Leaving erases the cursor and tells the application, but the command manager hears nothing of
  // it.
  Mouse(MOUSE_LEAVE, 1, 1);
  EXPECT_EQ(doc.Count(MSG_DocFileEraseCsr), 1u);
  EXPECT_EQ(app.packets.size(), 1u);
  EXPECT_TRUE(stubs[hCmdMgr].packets.empty());
  canvas->CtlSetNotify(&notify);
  // The wheel goes to the control's notify target and does not move the prompt.
  Mouse(MOUSE_WHEEL, 1, 1);
  EXPECT_EQ(notify.packets.size(), 1u);
  EXPECT_EQ(stubs[hCmdMgr].Count(kCmdMgrPromptAtMouse), 0u);
}

TEST_F(CanvasTest, KeysAreNotTakenAndEdgesAreOutside) {
  // An unused key has to be reported as not taken, so that the caller can offer it elsewhere.
  EXPECT_FALSE(canvas->CtlKey(27));
  const struct {
    int32_t x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {198, 98, true}, {199, 50, false}, {50, 99, false}, {-1, 5, false}};
  // The right and bottom edges of the rectangle 0..199 by 0..99 do not count as inside: 198 hits,
  // 199 misses.
  for (const auto& c : cases) {
    IControl* hit = canvas->CtlFindXY(c.x, c.y);
    EXPECT_EQ(hit == canvas, c.inside) << c.x << "," << c.y;
  }
  // One message comes from creation and one from each of the two hits; the three misses must send
  // none.
  EXPECT_EQ(stubs[hDocMgr].Count(MSG_DMgrSetCurCanvas), 3u);  // made, and found twice
  canvas->CtlShow(false);
  EXPECT_EQ(canvas->CtlFindXY(5, 5), nullptr);
}

TEST_F(CanvasTest, TooltipOfTheEntityUnderTheCursor) {
  Stub ent;
  ent.answer = [](MSGID id, MPPTR) -> void* { return RtnBool(id == MSG_CtlTooltip); };
  // Two answers are needed for a tooltip: the command must allow tooltips, and its hit test must
  // name an entity, which is then asked itself.
  stubs[hCurCmd].answer = [&](MSGID id, MPPTR) -> void* {
    if (id == kCmdShowsTooltips) return RtnBool(true);
    if (id == kCmdEntOpHitTest) return &ent;
    return nullptr;
  };
  CTLHOVER h{canvas, 3, 4};
  EXPECT_TRUE(AsBool(canvas->Msg(MSG_CtlTooltip, MpPtr(&h))));
  EXPECT_EQ(ent.Count(MSG_CtlTooltip), 1u);
  // An empty function makes the stub answer null to everything, so no tooltip is allowed and no
  // entity is found.
  stubs[hCurCmd].answer = nullptr;
  EXPECT_FALSE(AsBool(canvas->Msg(MSG_CtlTooltip, MpPtr(&h))));
}

TEST_F(CanvasTest, DropsGoToTheDocument) {
  doc.answer = [](MSGID id, MPPTR) -> void* { return RtnBool(id == MSG_WinDrop); };
  MSGS_WinDrop d{20, 30, nullptr};
  EXPECT_TRUE(AsBool(canvas->Msg(MSG_WinDrop, MpPtr(&d))));
  // Device x 20 is world 2.0, which shows that a drop sets the cursor points as a mouse move does.
  EXPECT_NEAR(Pt(ppt3CsrRaw).x, 2.0, 1e-12);
  EXPECT_EQ(AsU32(canvas->Msg(MSG_DbOType, 0)), CTLTYPE_CANVAS);
}

}  // namespace

namespace {

// The template keyword "CANVAS" with the control factory: the id follows
// the keyword; a line without one makes nothing.
TEST(CanvasTemplate, MadeFromTemplateText) {
  GetGPAdr();
  InitGPPtrs();
  ASSERT_NE(InitConApp(), nullptr);
  IMObject* maker = MakeMakeMgr();
  ASSERT_NE(maker, nullptr);
  RegisterCanvasTemplate();
  IControl* parent = MakeCanvas(nullptr, 1);
  MSGS_MakeFromTemplate good{parent, u"CANVAS,42\nEND\n"};
  auto* made = static_cast<IControl*>(maker->Msg(MSG_MakeFromTemplate, MpPtr(&good)));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(AsU32(made->Msg(MSG_DbOType, 0)), CTLTYPE_CANVAS);
  EXPECT_EQ(made->DbParent(), parent);
  // The comma is there but no number follows, so the id cannot be read and the result must be
  // null.
  MSGS_MakeFromTemplate bad{parent, u"CANVAS,\nEND\n"};
  EXPECT_EQ(maker->Msg(MSG_MakeFromTemplate, MpPtr(&bad)), nullptr);
  parent->Release();
  maker->Release();
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
}

}  // namespace

namespace {

// On the headless back end nobody can be asked: the trust gate refuses, the
// action does nothing and no dialog opens.
TEST(TrustGateHeadless, RefusesWithoutAsking) {
  shelltest::StartHeadlessShell();
  TrustGateReset();
  // An assertion rather than an expectation: on another back end the checks below could open a
  // dialog and wait for an answer, so the test stops here.
  ASSERT_STREQ(WinAppPlatformName(), "headless");
  class Receiver : public IMObject {
   public:
    int allowed = 0;
    void* Msg(MSGDISPATCH) override {
      allowed += idMsg == MSG_TrustAllowed;
      return nullptr;
    }
  };
  // Made on the heap because it is reference counted; the release at the end drops the one
  // reference the test holds.
  auto* r = new Receiver;
  for (int32_t kind : {TRUST_RUN_PROGRAM, TRUST_SHELL_OPEN, TRUST_RUN_SCRIPT})
    EXPECT_EQ(TrustGateCheck(kind, nullptr, u"/bin/true", r, nullptr), TRUST_REFUSED);
  // The refusal must show in two ways: the return value for each kind, and no MSG_TrustAllowed
  // reaching the receiver.
  EXPECT_EQ(r->allowed, 0);
  EXPECT_EQ(r->RefCount(), 1) << "the gate keeps nothing of a refused question";
  r->Release();
  shelltest::StopShell();
}

}  // namespace

}  // namespace canvas_test
