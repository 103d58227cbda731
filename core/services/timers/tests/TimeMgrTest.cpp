#include <functional>

#include "services/system/tests/SysTestSupport.h"
#include "services/timers/TimeMgrImpl.h"

namespace {

constexpr MSGID kFired = MSG_TimeFired;

// Records on which tick each of its timers fired and answers as told.
class Target : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != kFired) return nullptr;
    fired.push_back({tick, static_cast<uint32_t>(mp)});
    if (onFire) onFire(static_cast<uint32_t>(mp));
    return again ? RtnU32(1) : nullptr;
  }
  struct Fire {
    int tick;
    uint32_t id;
    bool operator==(const Fire&) const = default;
  };
  int tick = 0;
  bool again = true;
  std::vector<Fire> fired;
  std::function<void(uint32_t)> onFire;
};

// A manager without its own tick: the test delivers the ticks.
class TimeMgrTest : public ::testing::Test {
 public:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
  }
  void TearDown() override { InitGPPtrs(); }
  void Make(uint32_t startClock = 0) { m_mgr.reset(new CTimeMgr(false, startClock)); }
  uint32_t Add(Target* t, uint32_t interval, uint32_t id = 0) {
    MSGS_TimeAdd r{t, kFired, interval, id};
    return AsU32(m_mgr->Msg(MSG_TimeAdd, MpPtr(&r)));
  }
  void Ticks(int n, std::initializer_list<Target*> targets) {
    for (int i = 0; i < n; ++i) {
      ++m_tick;
      for (Target* t : targets) t->tick = m_tick;
      m_mgr->Msg(MSG_TimeTick, 0);
    }
  }
  std::vector<int> FiredTicks(const Target& t) {
    std::vector<int> v;
    for (const Target::Fire& f : t.fired) v.push_back(f.tick);
    return v;
  }
  MRef<CTimeMgr> m_mgr;
  int m_tick = 0;
};

// The clock wraps after 49.7 days; a timer must fire on time across it.
TEST_F(TimeMgrTest, FiresEveryIntervalAlsoAcrossTheClocksWrap) {
  for (uint32_t start : {0u, 0xFFFFFFFFu - 100, 0xFFFFFFFFu - 245, 0x7FFFFFF0u, 0xFFFFFFF6u}) {
    Make(start);
    m_tick = 0;
    Target t;
    Add(&t, 250);
    Ticks(100, {&t});
    EXPECT_EQ(FiredTicks(t), (std::vector<int>{25, 50, 75, 100})) << std::hex << start;
    EXPECT_EQ(m_mgr->Clock(), start + 1000) << std::hex << start;
  }
}

TEST_F(TimeMgrTest, IdsAddingAndReplacing) {
  Make();
  Target a, b;
  EXPECT_EQ(Add(&a, 100), 0xF000u);
  EXPECT_EQ(Add(&a, 100), 0xF001u);
  // An id that exists: the old timer goes, the new one takes its place.
  EXPECT_EQ(Add(&b, 30, 0xF000), 0xF000u);
  EXPECT_EQ(Add(&b, 50, 7), 7u);
  struct Lister : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_TimeEnumItem) items.push_back(*MPARMPTR(const MSGS_TimeEnumItem*));
      return nullptr;
    }
    std::vector<MSGS_TimeEnumItem> items;
  } lister;
  m_mgr->Msg(MSG_TimePause, 7);
  m_mgr->Msg(MSG_TimeEnum, MpPtr(&lister));
  ASSERT_EQ(lister.items.size(), 3u);
  struct Want {
    uint32_t id;
    IMObject* target;
    uint32_t interval;
    uint32_t paused;
  } want[] = {{0xF001, &a, 100, 0}, {0xF000, &b, 30, 0}, {7, &b, 50, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lister.items[i].id, want[i].id);
    EXPECT_EQ(lister.items[i].target, want[i].target);
    EXPECT_EQ(lister.items[i].msg, kFired);
    EXPECT_EQ(lister.items[i].interval, want[i].interval);
    EXPECT_EQ(lister.items[i].paused, want[i].paused);
  }
  // Unknown ids change nothing.
  m_mgr->Msg(MSG_TimeRemove, 99);
  m_mgr->Msg(MSG_TimePause, 99);
  m_mgr->Msg(MSG_TimeResume, 99);
  MSGS_TimeRestart rs{99, 5};
  m_mgr->Msg(MSG_TimeRestart, MpPtr(&rs));
  lister.items.clear();
  m_mgr->Msg(MSG_TimeEnum, MpPtr(&lister));
  EXPECT_EQ(lister.items.size(), 3u);
}

TEST_F(TimeMgrTest, TimersEndPauseResumeAndRestart) {
  struct Case {
    const char* name;
    std::function<void(TimeMgrTest&, uint32_t id, Target& t)> act;  // after 5 ticks
    std::vector<int> fired;                                         // over 20 ticks
  } cases[] = {
      {"runs", [](TimeMgrTest&, uint32_t, Target&) {}, {3, 6, 9, 12, 15, 18}},
      {"answers 0", [](TimeMgrTest&, uint32_t, Target& t) { t.again = false; }, {3, 6}},
      {"removed", [](TimeMgrTest& f, uint32_t id, Target&) { f.m_mgr->Msg(MSG_TimeRemove, id); }, {3}},
      {"paused", [](TimeMgrTest& f, uint32_t id, Target&) { f.m_mgr->Msg(MSG_TimePause, id); }, {3}},
      // Resumed one interval after the clock of the moment.
      {"paused and resumed",
       [](TimeMgrTest& f, uint32_t id, Target& t) {
         f.m_mgr->Msg(MSG_TimePause, id);
         f.Ticks(4, {&t});
         f.m_mgr->Msg(MSG_TimeResume, id);
       },
       {3, 12, 15, 18}},
      {"restarted with 0 keeps the interval",
       [](TimeMgrTest& f, uint32_t id, Target&) {
         MSGS_TimeRestart r{id, 0};
         f.m_mgr->Msg(MSG_TimeRestart, MpPtr(&r));
       },
       {3, 8, 11, 14, 17, 20}},
      {"restarted with a new interval",
       [](TimeMgrTest& f, uint32_t id, Target&) {
         f.m_mgr->Msg(MSG_TimePause, id);
         MSGS_TimeRestart r{id, 70};
         f.m_mgr->Msg(MSG_TimeRestart, MpPtr(&r));
       },
       {3, 12, 19}},
  };
  for (const Case& c : cases) {
    Make();
    m_tick = 0;
    Target t;
    const uint32_t id = Add(&t, 30);
    Ticks(5, {&t});
    c.act(*this, id, t);
    Ticks(20 - m_tick, {&t});
    EXPECT_EQ(FiredTicks(t), c.fired) << c.name;
  }
}

TEST_F(TimeMgrTest, NullTargetIsRemovedAtItsExpiry) {
  Make();
  Target after;
  Add(nullptr, 20);
  Add(&after, 20);
  Ticks(2, {&after});
  EXPECT_EQ(FiredTicks(after), std::vector<int>{2});  // the one behind it still fires in that tick
  int count = 0;
  struct Counter : IMObject {
    int* n;
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_TimeEnumItem) ++*n;
      return nullptr;
    }
  } counter;
  counter.n = &count;
  m_mgr->Msg(MSG_TimeEnum, MpPtr(&counter));
  EXPECT_EQ(count, 1);
}

// The repeat timer (id 1) waits while a left-button release is queued, then
// catches up one interval a tick.
TEST_F(TimeMgrTest, RepeatTimerWaitsForTheButtonAndCatchesUp) {
  static bool s_leftUp = false;
  TimeSetLeftUpPeek([] { return s_leftUp; });
  Make();
  Target repeat, other;
  Add(&repeat, 30, TIME_ID_REPEAT);
  Add(&other, 30);
  s_leftUp = true;
  Ticks(12, {&repeat, &other});  // overdue by three intervals
  s_leftUp = false;
  Ticks(12, {&repeat, &other});
  TimeSetLeftUpPeek(nullptr);
  EXPECT_EQ(FiredTicks(other), (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24}));
  // Due 30, 60, 90, 120 by tick 12; then once a tick until due passes the clock.
  EXPECT_EQ(FiredTicks(repeat), (std::vector<int>{13, 14, 15, 16, 17, 18, 21, 24}));
}

// Targets that change the list while it is walked: what they add waits for
// the next tick, and what they remove does not disturb the others.
TEST_F(TimeMgrTest, TargetsChangingTheListDuringATick) {
  Make();
  Target self, next, added;
  const uint32_t selfId = Add(&self, 10);
  Add(&next, 10);
  self.onFire = [&](uint32_t id) {
    if (self.fired.size() != 1) return;
    m_mgr->Msg(MSG_TimeRemove, id);  // ends itself, yet answers non-zero
    Add(&added, 0);
  };
  Ticks(3, {&self, &next, &added});
  EXPECT_EQ(FiredTicks(self), std::vector<int>{1});
  EXPECT_EQ(FiredTicks(next), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(FiredTicks(added), (std::vector<int>{2, 3}));
  EXPECT_EQ(self.fired[0].id, selfId);

  // A target that replaces its own timer under the same id keeps the new one as made.
  Target replacer;
  const uint32_t rid = Add(&replacer, 10);
  replacer.onFire = [&](uint32_t id) {
    if (replacer.fired.size() == 1) Add(&replacer, 50, id);
  };
  m_tick = 0;
  Ticks(12, {&replacer});
  EXPECT_EQ(FiredTicks(replacer), (std::vector<int>{1, 6, 11}));
  EXPECT_EQ(replacer.fired[2].id, rid);
}

// The whole road: the tick thread on a clock the test drives posts to the
// main queue, and the delivered ticks move the manager's clock.
class TimeMgrTicks : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    CSystemM::SetTimerClock(&m_clock);
    Start();
    ASSERT_NE(pgp[hTimeMgr], nullptr);
  }
  void TearDown() override {
    SysFixture::TearDown();
    CSystemM::SetTimerClock(nullptr);
  }
  // Moves the timer clock on by ms and lets the timer thread post what
  // fell due; the main thread does not deliver.
  void Pass(int ms) {
    ASSERT_TRUE(m_clock.WaitForSleepers(1));
    m_clock.Advance(int64_t{ms} * 1000000);
    ASSERT_TRUE(m_clock.WaitForSleepers(1));  // it has posted
  }
  void Deliver() { pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0); }
  // The manager's clock moves only when a wake-up is delivered.
  uint32_t Clock() { return static_cast<CTimeMgr*>(pgp[hTimeMgr])->Clock(); }
  uint32_t Add(Target* t, uint32_t interval) {
    MSGS_TimeAdd r{t, kFired, interval, 0};
    return AsU32(pgp[hTimeMgr]->Msg(MSG_TimeAdd, MpPtr(&r)));
  }
  vplat::ManualClock m_clock{0};
};

// The program sleeps until a timer falls due, however far off: no wake-up
// comes before, one comes at the due time, and none for a paused timer.
TEST_F(TimeMgrTicks, SleepsUntilTheNextTimerFallsDue) {
  Target t;
  t.again = false;
  const uint32_t id = Add(&t, 1000);
  for (int i = 0; i < 99; ++i) {
    Pass(10);
    Deliver();
  }
  EXPECT_EQ(Clock(), 0u) << "woken before the timer fell due";
  Pass(10);
  Deliver();
  EXPECT_EQ(Clock(), 1000u);
  EXPECT_EQ(t.fired.size(), 1u);

  // A paused timer waits for nothing; resumed, it runs its interval again.
  t.again = true;
  const uint32_t second = Add(&t, 500);
  pgp[hTimeMgr]->Msg(MSG_TimePause, MpU32(second));
  Pass(2000);
  Deliver();
  EXPECT_EQ(Clock(), 1000u) << "woken for a paused timer";
  pgp[hTimeMgr]->Msg(MSG_TimeResume, MpU32(second));  // the clock reads 3000 now
  Pass(499);
  Deliver();
  EXPECT_EQ(t.fired.size(), 1u);
  Pass(1);
  Deliver();
  EXPECT_EQ(Clock(), 3500u);
  EXPECT_EQ(t.fired.size(), 2u);
  pgp[hTimeMgr]->Msg(MSG_TimeRemove, MpU32(second));
  Pass(5000);
  Deliver();
  EXPECT_EQ(Clock(), 3500u) << "woken with no timer left";
  (void)id;
}

// A nearer timer added while a far one is awaited is woken for on time;
// the far one still fires at its own time, late never early.
TEST_F(TimeMgrTicks, ANearerTimerIsWokenForOnTime) {
  Target far, near;
  far.again = near.again = false;
  Add(&far, 1000);
  Pass(100);
  Deliver();
  Add(&near, 50);  // due at 150
  Pass(49);
  Deliver();
  EXPECT_TRUE(near.fired.empty());
  Pass(1);
  Deliver();
  EXPECT_EQ(near.fired.size(), 1u);
  EXPECT_EQ(Clock(), 150u);
  Pass(849);
  Deliver();
  EXPECT_TRUE(far.fired.empty());
  Pass(1);
  Deliver();
  EXPECT_EQ(far.fired.size(), 1u);
  EXPECT_EQ(Clock(), 1000u);
}

// A repeating timer whose wake-ups wait while the main thread is busy fires
// late, never early, and catches up one interval a wake-up.
TEST_F(TimeMgrTicks, BusyThreadMakesTimersLateNeverEarly) {
  Target t;
  Add(&t, 150);
  Pass(400);  // the main thread is busy meanwhile
  Deliver();
  EXPECT_EQ(Clock(), 400u);
  ASSERT_EQ(t.fired.size(), 1u);  // the one due at 150
  Pass(10);                       // the one due at 300 is already late: a tick later
  Deliver();
  EXPECT_EQ(t.fired.size(), 2u);
  Pass(10);  // the next is due at 450
  Deliver();
  EXPECT_EQ(t.fired.size(), 2u);
  Pass(30);
  Deliver();
  EXPECT_EQ(Clock(), 450u);
  EXPECT_EQ(t.fired.size(), 3u);
}

TEST_F(TimeMgrTicks, PendingTicksGoWithTheManager) {
  // A timer waits, so the tick runs.
  Target t;
  Add(&t, 10);
  for (int i = 0; i < 3; ++i) Pass(10);
  pgp[hTimeMgr]->Release();
  EXPECT_EQ(pgp[hTimeMgr], nullptr);
  Deliver();  // nothing is delivered to the manager that is gone
  m_clock.Advance(int64_t{100} * 1000000);
}

}  // namespace
