// One round of the main loop: hot keys, the wake-up, the drain of the main
// queue after each event and the time manager's tick of a host-owned loop; the close list.
#include <thread>

#include "draw/EventPumpImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace main_loop_test {

using namespace shelltest;

namespace {

class MainLoop : public ShellTest {
 protected:
  Recorder target, timeMgr;

  void PostToTarget() {
    MSGS_MQPost r{&target, 0x7005, 0, nullptr};
    pgp[hMsgQueue]->Msg(MSG_MQPost, MpPtr(&r));
  }
  bool WakeWaits() {
    wplat::Event e;
    return plat->PeekEvent(wplat::kEvWake, 0, &e);
  }
};

// Each round runs the work its event posted, even with more events waiting
// (here the wake-up of the post itself): the next event meets that work done.
TEST_F(MainLoop, HostRoundsDrainAfterEachEvent) {
  Put(hTimeMgr, &timeMgr);
  Pump();
  struct Case {
    uint32_t type;
    int32_t id;
    bool drains;
  };
  const Case cases[] = {
      {wplat::kEvHotKey, 0x12345, false}, {wplat::kEvTimer, 1, true}, {wplat::kEvPaint, 0, true}};
  for (const Case& c : cases) {
    target.got.clear();
    timeMgr.got.clear();
    wplat::Event e;
    while (plat->WaitEvent(&e, 0)) {
    }
    PostToTarget();
    ASSERT_TRUE(WakeWaits());
    wplat::Event ev;
    ev.type = c.type;
    ev.id = c.id;
    EXPECT_EQ(RunWinLib(&ev), 0);
    EXPECT_EQ(target.Count(0x7005), c.drains ? 1 : 0) << c.type;
    EXPECT_EQ(timeMgr.Count(MSG_TimeTick), c.drains ? 1 : 0) << c.type;
    shell::DrainMainQueue();
  }
}

TEST_F(MainLoop, PostDuringDispatchWakesNothingAndIsDeliveredWhenIdle) {
  Pump();
  wplat::Event e;
  while (plat->WaitEvent(&e, 0)) {
  }
  shell::LoopState().inDispatch = true;
  std::thread worker([&] { PostToTarget(); });
  worker.join();
  EXPECT_FALSE(WakeWaits());
  shell::LoopState().inDispatch = false;
  EXPECT_EQ(target.Count(0x7005), 0);
  wplat::Event paint;
  paint.type = wplat::kEvPaint;
  RunWinLib(&paint);
  EXPECT_EQ(target.Count(0x7005), 1);
  // Outside a dispatch a post wakes the loop.
  std::thread again([&] { PostToTarget(); });
  again.join();
  EXPECT_TRUE(WakeWaits());
  Pump();
  EXPECT_EQ(target.Count(0x7005), 2);
}

// A long task (a print job) pumps between its steps: waiting input and
// posted work run, a quit request stays for the main loop. Without the
// shell's pump only the posted work runs.
TEST_F(MainLoop, TheDrawingSurfacesPumpRunsWaitingEventsAndKeepsTheQuit) {
  Pump();
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "shell's pump" : "no pump");
    draw::SetEventPump(installed ? &shell::PumpPending : nullptr);
    CWindowM* win = Make(WINTYPE_DOCUMENT, 100, 100, 200, 150);
    ASSERT_NE(win, nullptr);
    const wplat::WinId id = win->Handle();
    Pump();
    target.got.clear();
    plat->InjectClose(id);
    PostToTarget();
    plat->PostQuit(7);
    draw::PumpEvents();
    EXPECT_EQ(target.Count(0x7005), 1);
    EXPECT_EQ(plat->UserData(id) == 0, installed);
    wplat::Event e;
    bool quit = false;
    while (plat->WaitEvent(&e, 0)) {
      if (e.type == wplat::kEvQuit) {
        quit = e.id == 7;
        continue;
      }
      shell::DispatchOne(e);
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(plat->UserData(id), 0u);
  }
  draw::SetEventPump(nullptr);
}

// ---------------------------------------------------------------------------
// The close list

class CloseList : public ShellTest {
 protected:
  void Pair(MSGID id, IMObject* owner, IMObject* item) {
    MSGS_WMgrPair r{owner, item};
    Send(id, MpPtr(&r));
  }
  IMObject* Owner() { return &owner; }
  Recorder owner;
};

class Counted : public IMObject {
 public:
  int releases = 0;
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override { ++releases; }
};

TEST_F(CloseList, PairsAreUniqueAndClosedOnce) {
  Counted item, other;
  Pair(MSG_WMgrCloseListAdd, Owner(), &item);
  Pair(MSG_WMgrCloseListAdd, Owner(), &item);
  Pair(MSG_WMgrCloseListAdd, &other, &item);  // a second owner of the same item
  Send(MSG_WMgrCloseOwned, MpPtr(Owner()));
  EXPECT_EQ(item.releases, 1);
  Send(MSG_WMgrCloseOwned, MpPtr(Owner()));  // nothing left of that owner
  EXPECT_EQ(item.releases, 1);
  MSGS_WMgrPair r{&other, &item};
  EXPECT_TRUE(AsBool(Send(MSG_WMgrCloseListRemove, MpPtr(&r))));
  EXPECT_FALSE(AsBool(Send(MSG_WMgrCloseListRemove, MpPtr(&r))));
  Send(MSG_WMgrCloseOwned, MpPtr(&other));
  EXPECT_EQ(item.releases, 1);
}

TEST_F(CloseList, WindowsAreClosedAndMayCloseTheirOwn) {
  CWindowM* w1 = Make(WINTYPE_DIALOG, 10, 10, 100, 100);
  CWindowM* w2 = Make(WINTYPE_DIALOG, 20, 20, 100, 100);
  ASSERT_TRUE(w1 && w2);
  auto* inside = new TestControl(AsControl(w1), 5, {1, 1, 10, 10});
  Counted plain;
  // No window for a control without one.
  Recorder lone;
  MSGS_WMgrPair noWin{Owner(), &lone};
  EXPECT_FALSE(AsBool(Send(MSG_WMgrCloseListAddWin, MpPtr(&noWin))));
  // The control inside w1 registers w1; w1 itself owns w2.
  MSGS_WMgrPair byCtl{Owner(), inside};
  EXPECT_TRUE(AsBool(Send(MSG_WMgrCloseListAddWin, MpPtr(&byCtl))));
  Pair(MSG_WMgrCloseListAdd, Owner(), &plain);
  Pair(MSG_WMgrCloseListAdd, w1, w2);
  const wplat::WinId h1 = w1->Handle(), h2 = w2->Handle();
  Send(MSG_WMgrCloseOwned, MpPtr(w1));  // closes w2 only
  EXPECT_EQ(plat->UserData(h2), 0u);
  EXPECT_NE(plat->UserData(h1), 0u);
  Send(MSG_WMgrCloseOwned, MpPtr(Owner()));
  EXPECT_EQ(plat->UserData(h1), 0u);
  EXPECT_EQ(plain.releases, 1);
}

// A window that closed on its own leaves no pair behind, as owner or as
// item: closing the owner's items later reaches no freed window.
TEST_F(CloseList, ClosedWindowsAreForgotten) {
  CWindowM* item = Make(WINTYPE_DIALOG, 10, 10, 100, 100);
  CWindowM* owner = Make(WINTYPE_DIALOG, 20, 20, 100, 100);
  CWindowM* owned = Make(WINTYPE_DIALOG, 30, 30, 100, 100);
  ASSERT_TRUE(item && owner && owned);
  Pair(MSG_WMgrCloseListAdd, Owner(), item);
  Pair(MSG_WMgrCloseListAdd, owner, owned);
  item->Msg(MSG_WinClose, 0);
  owner->Msg(MSG_WinClose, 0);
  Pump();
  Send(MSG_WMgrCloseOwned, MpPtr(Owner()));
  MSGS_WMgrPair r{owner, owned};
  EXPECT_FALSE(AsBool(Send(MSG_WMgrCloseListRemove, MpPtr(&r))));
  const wplat::WinId h = owned->Handle();
  EXPECT_NE(plat->UserData(h), 0u);
  owned->Msg(MSG_WinClose, 0);
}

}  // namespace

}  // namespace main_loop_test
