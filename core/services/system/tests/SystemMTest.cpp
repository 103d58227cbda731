#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/TestSupport.h"
#include "services/system/SystemMImpl.h"
#include "tarnc.h"

namespace system_m_test {

namespace {

// What happened, in order: "make 28", "msg 24 0x502", "release 59", ...
std::vector<std::string> g_events;
std::set<uint32_t> g_failSlots;  // probe factories that answer null

// Gives lower-case digits without padding, the form the expected events are written in, such as
// "0x502".
std::string Hex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "0x%x", v);
  return b;
}

// A stand-in manager: records its messages and its end, and leaves its slot
// as a manager does.
class Probe : public IDbObject {
 public:
  explicit Probe(uint32_t slot) : m_slot(slot) {}
  ~Probe() override {
    g_events.push_back("release " + std::to_string(m_slot));
    // The slot is cleared only while it still holds this probe. The console loop test has a probe
    // that bears a slot number without being in the table, and its end must not empty another
    // manager's slot.
    if (pgp[m_slot] == this) pgp[m_slot] = nullptr;
  }
  // A list broadcast is logged as "immediate" with the message it carries, for example "immediate
  // 72 0x502"; it skips the hook and answers null. Anything else is logged under its own id, then
  // passed to onMsg if set, and gets the preset answer.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbSendImmediate) {
      const auto* r = MPARMPTR(const MSGS_DbSendMsg*);
      g_events.push_back("immediate " + std::to_string(m_slot) + " " + Hex(r->msg));
      return nullptr;
    }
    g_events.push_back("msg " + std::to_string(m_slot) + " " + Hex(idMsg));
    if (onMsg) onMsg(idMsg, mp);
    return answer;
  }
  // This is a plain function pointer, so a lambda given to it cannot capture; hooks reach their
  // data through statics or pgp.
  void (*onMsg)(MSGID, MPPTR) = nullptr;
  void* answer = nullptr;

 private:
  uint32_t m_slot;
};

// The master list owns the system lists, as the real one does; they go
// before it.
class MasterProbe : public Probe {
 public:
  // The lists go straight into their slots without passing through the factory, so they leave no
  // "make" events.
  MasterProbe() : Probe(hDbMasterList) {
    for (uint32_t s : kLists) pgp[s] = new Probe(s);
  }
  // This body runs before the base destructor, so the lists' releases are logged ahead of "release
  // 70". A list that was released earlier has emptied its slot and is skipped, as happens to slot
  // 79 when there is a window manager.
  ~MasterProbe() override {
    for (uint32_t s : kLists)
      if (pgp[s]) pgp[s]->Release();
  }
  // The order matters: the lists are released in it, and the shut-down test expects 71 to 75, then
  // 78, 79 and 80.
  static constexpr uint32_t kLists[] = {hControlList, hXPList,      hCommandList, hDocumentList,
                                        hImageList,   hIntFontList, hIntFaceList, hUIStyleList};
};

// Managers that register themselves; the system registers the rest.
const std::set<uint32_t> kSelfRegistering = {hSettingsMgr, hEnumMgr, hAtrMgr, hCodeTools, hDbMasterList};

uint32_t g_threadIdAtQueue = 0;
// 99 is neither of the expected answers, so reading 0 later shows that the question was really
// asked while managers were being made.
uint32_t g_shuttingDownDuringMake = 99;

// Logs the attempt before it can fail, so the make order reads the same whether or not a slot is
// set to fail. The message queue is the real one, because the tests rely on its posting and
// delivery; it therefore leaves no message or release events.
IMObject* ProbeFactory(uint32_t slot) {
  g_events.push_back("make " + std::to_string(slot));
  if (g_failSlots.count(slot)) return nullptr;
  if (IMObject* sys = pgp[hSystemM]) g_shuttingDownDuringMake = AsU32(sys->Msg(MSG_SysIsShuttingDown, 0));
  if (slot == hMsgQueue) {
    // This relies on the system object having entered its own slot before it asks for the queue.
    g_threadIdAtQueue = AsU32(pgp[hSystemM]->Msg(MSG_SysGetMainThreadId, 0));
    return MakeMsgQueue2(MQTYPE_MAIN);
  }
  IMObject* p = slot == hDbMasterList ? new MasterProbe : new Probe(slot);
  if (kSelfRegistering.count(slot)) pgp[slot] = p;
  return p;
}

// This is the exact order expected of the constructor. Failed makes appear in it too, since a
// failure does not stop the managers that follow.
const std::vector<uint32_t> kMakeOrder = {
    hServices, hSettingsMgr, hLogMgr, hDbMasterList, hMsgQueue,  hXPMgr,     hPaletteMgr, hEnumMgr, hGCurve,
    hAtrMgr,   hPackMgr,     hRscMgr, hMetadata,     hCodeTools, hScriptMgr, hRefList,    hTimeMgr};

// Builds expected log lines, for example "make 28" from the prefix "make " and slot 28.
std::vector<std::string> Events(const std::string& prefix, const std::vector<uint32_t>& slots) {
  std::vector<std::string> v;
  for (uint32_t s : slots) v.push_back(prefix + std::to_string(s));
  return v;
}

// Picks the events that start with the prefix and keeps their order. Asking rfind to start at
// position 0 lets it match only at the beginning.
std::vector<std::string> Only(const std::string& prefix) {
  std::vector<std::string> v;
  for (const std::string& e : g_events)
    if (e.rfind(prefix, 0) == 0) v.push_back(e);
  return v;
}

// Only queues the message; the target sees it when the queue is dispatched or when the shut-down
// delivers what is pending.
uint32_t Post(IMObject* target, MSGID msg) {
  MSGS_MQPost r{target, msg, 0, nullptr};
  return AsU32(pgp[hMsgQueue]->Msg(MSG_MQPost, MpPtr(&r)));
}

class SystemMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real managers keep their files in a folder of the test's own.
    m_env.home = m_tmp / "home";
    m_env.configHome = m_tmp / "config";
    m_env.programFile = m_tmp / "bin/velmora";
    // The environment is handed over by address, so TearDown withdraws it before m_env is
    // destroyed. It has to be set before a test makes its system object.
    CSystemM::SetFolderEnv(&m_env);
    GetGPAdr();
    InitGPPtrs();
    g_events.clear();
    g_failSlots.clear();
    // Drops a quit left over from an earlier test, which would otherwise be taken for this test's
    // own.
    SysTakeQuit(nullptr);
  }
  void TearDown() override {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    // The shut-down itself must have emptied the slot; this is checked before InitGPPtrs resets
    // the table and would hide a leftover.
    EXPECT_EQ(pgp[hSystemM], nullptr);
    InitGPPtrs();
    CSystemM::SetFolderEnv(nullptr);
  }
  static IMObject* Sys() { return pgp[hSystemM]; }
  // Callers may ignore the result: the object enters itself in pgp[hSystemM] and a shut-down
  // message ends it, so no test deletes it.
  static CSystemM* MakeProbed(void* hInstance = nullptr) { return new CSystemM(hInstance, &ProbeFactory); }

  vtest::TempDir m_tmp;
  vplat::FolderEnv m_env;
};

TEST_F(SystemMTest, TableIsAtRest) {
  GetGPAdr();
  // A second call must give the same table and leave its slots null.
  IMObject** a = GetGPAdr();
  EXPECT_EQ(a, pgp);
  for (uint32_t i = 0; i < GP_SLOT_COUNT; ++i) ASSERT_EQ(a[i], nullptr) << i;
}

TEST_F(SystemMTest, MakesTheManagersInOrder) {
  pgp[hCurCmd] = pgp[hRootCmd] = nullptr;
  CSystemM* sys = MakeProbed();
  EXPECT_EQ(sys->RefCount(), 1);
  EXPECT_EQ(Sys(), sys);
  EXPECT_EQ(g_events, Events("make ", kMakeOrder));
  for (uint32_t s :
       {1, 2, 4, 5, 6, 7, 11, 12, 23, 28, 30, 32, 34, 48, 57, 59, 70, 71, 72, 73, 74, 75, 78, 79, 80, 90})
    EXPECT_NE(pgp[s], nullptr) << "slot " << s;
  EXPECT_EQ(pgp[hCurCmd], nullptr);
  EXPECT_EQ(pgp[hRootCmd], nullptr);
  // The main thread is known before the queue is made; nothing shuts down yet.
  EXPECT_EQ(g_threadIdAtQueue, static_cast<uint32_t>(syscall(SYS_gettid)));
  EXPECT_EQ(g_shuttingDownDuringMake, 0u);
  EXPECT_EQ(Sys()->Msg(MSG_SysIsShuttingDown, 0), nullptr);
}

TEST_F(SystemMTest, AManagerThatCannotBeMadeIsAbsent) {
  // The slots cover the first and the last manager made, one in between, and the queue, without
  // which the shut-down has to manage as well.
  for (uint32_t failed : {hServices, hLogMgr, hMsgQueue, hTimeMgr}) {
    g_events.clear();
    g_failSlots = {failed};
    MakeProbed();
    EXPECT_EQ(g_events, Events("make ", kMakeOrder)) << failed;
    // Checks both directions: the failed slot is empty and each other one is filled.
    for (uint32_t s : kMakeOrder)
      EXPECT_EQ(pgp[s] == nullptr, s == failed) << "slot " << s << " failed " << failed;
    Sys()->Msg(MSG_SysShutdownNow, 0);
    EXPECT_EQ(Sys(), nullptr);
  }
}

// With the built-in factories, a manager's slot is filled exactly when its
// factory exists here.
TEST_F(SystemMTest, BuiltInTableFillsWhatExists) {
  // The instance is just a recognisable non-null value; it is never used as an address here and
  // must come back unchanged from MSG_SysGetInstance.
  ISystem* sys = MakeCSystemM(reinterpret_cast<void*>(0x400000));
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(Sys(), sys);
  for (const CSystemM::MakeStep& step : CSystemM::MakeSteps()) {
    if (step.own) continue;
    EXPECT_EQ(pgp[step.slot] != nullptr, step.make != nullptr) << "slot " << step.slot;
  }
  EXPECT_NE(pgp[hMsgQueue], nullptr);
  EXPECT_NE(pgp[hEnumMgr], nullptr);
  EXPECT_NE(pgp[hGCurve], nullptr);
  // The master list brings the system lists with it.
  for (uint32_t s : {hDbMasterList, hControlList, hXPList, hCommandList, hDocumentList, hImageList,
                     hIntFontList, hIntFaceList, hUIStyleList})
    EXPECT_NE(pgp[s], nullptr) << "slot " << s;
  EXPECT_EQ(sys->Msg(MSG_SysGetInstance, 0), reinterpret_cast<void*>(0x400000));
  sys->Msg(MSG_SysShutdownNow, 0);
  EXPECT_EQ(pgp[hSystemM], nullptr);
  EXPECT_EQ(pgp[hMsgQueue], nullptr);
  // Walks the whole range from 70 to 80, so it also covers 76 and 77, which the lists named above
  // do not use.
  for (uint32_t s = hDbMasterList; s <= hUIStyleList; ++s) EXPECT_EQ(pgp[s], nullptr) << "slot " << s;
  EXPECT_EQ(pgp[hEnumMgr], nullptr);
  EXPECT_EQ(pgp[hGCurve], nullptr);
}

// The higher layers that the shut-down tells, when present.
void FillHigherLayers(bool withWindowManager) {
  // Call this after the system object is made. The probes go directly into the table, and the
  // shut-down does not release those of hCmdMgr and hDocMgr, so the test has to.
  for (uint32_t s : {hApplication, hDocMgr, hTooltip, hCmdMgr, hGDrawSvc}) pgp[s] = new Probe(s);
  if (withWindowManager) pgp[hWinMgr] = new Probe(hWinMgr);
}

TEST_F(SystemMTest, ShutsDownInOrder) {
  struct Case {
    const char* name;
    bool windowManager;
    std::vector<std::string> releases;
  } cases[] = {
      {"with a window manager",
       true,
       {"release 14", "release 59", "release 0",  "release 35", "release 79", "release 3",  "release 30",
        "release 6",  "release 23", "release 5",  "release 90", "release 32", "release 57", "release 34",
        "release 28", "release 12", "release 48", "release 4",  "release 7",  "release 2",  "release 71",
        "release 72", "release 73", "release 74", "release 75", "release 78", "release 80", "release 70"}},
      // The font-face list goes with the window manager only; else with the master list.
      {"without one",
       false,
       {"release 14", "release 59", "release 0",  "release 35", "release 30", "release 6",  "release 23",
        "release 5",  "release 90", "release 32", "release 57", "release 34", "release 28", "release 12",
        "release 48", "release 4",  "release 7",  "release 2",  "release 71", "release 72", "release 73",
        "release 74", "release 75", "release 78", "release 79", "release 80", "release 70"}},
  };
  for (const Case& c : cases) {
    MakeProbed();
    FillHigherLayers(c.windowManager);
    Post(pgp[hPaletteMgr], 0x6001);  // pending work is delivered before anything goes
    // Clearing here drops the "make" events. The posted message is still waiting in the queue, so
    // its delivery will be the first event logged.
    g_events.clear();
    Sys()->Msg(MSG_SysShutdownNow, 0);

    // The start of the log is compared with messages and releases mixed: the pending message comes
    // first, then slot 14 goes, and only then do the 0x502 notices go out. The window manager's
    // notice falls between those of slots 24 and 8.
    std::vector<std::string> told = {"msg 4 0x6001", "release 14", "msg 24 0x502"};
    if (c.windowManager) told.push_back("msg 3 0x502");
    told.insert(told.end(), {"msg 8 0x502", "immediate 72 0x502", "msg 0 0x502"});
    std::vector<std::string> head(g_events.begin(), g_events.begin() + static_cast<long>(told.size()));
    EXPECT_EQ(head, told) << c.name;
    // With the messages filtered out, this compares the full release order on its own.
    EXPECT_EQ(Only("release"), c.releases) << c.name;
    // The command and document managers belong to the layers that made them.
    for (uint32_t s : {hCmdMgr, hDocMgr}) {
      ASSERT_NE(pgp[s], nullptr);
      pgp[s]->Release();
    }
    for (uint32_t s = 0; s < 256; ++s) EXPECT_EQ(pgp[s], nullptr) << c.name << " slot " << s;
  }
}

TEST_F(SystemMTest, QuitWaitsForThePostedWork) {
  MakeProbed();
  Probe* target = static_cast<Probe*>(pgp[hPaletteMgr]);
  // It is static because the hook below cannot capture, and it is cleared because a static
  // outlives one run of the test.
  static std::vector<uint32_t> seen;
  seen.clear();
  target->onMsg = [](MSGID, MPPTR) { seen.push_back(AsU32(pgp[hSystemM]->Msg(MSG_SysIsShuttingDown, 0))); };
  Post(target, 0x6001);
  EXPECT_EQ(Sys()->Msg(MSG_SysQuit, 0), nullptr);
  Post(target, 0x6002);
  EXPECT_NE(Sys(), nullptr);  // nothing happens before the queue is delivered
  EXPECT_EQ(Sys()->Msg(MSG_SysIsShuttingDown, 0), nullptr);
  IMObject* q = pgp[hMsgQueue];
  // The queue holds 0x6001, the quit and 0x6002. The first is delivered while the system still
  // answers 0; the quit then starts the shut-down, which delivers 0x6002 while the answer is 1,
  // hence the expected {0, 1}.
  EXPECT_EQ(q->Msg(MSG_MQDispatch, 0), RtnU32(1));  // the shut-down closed it
  EXPECT_EQ(Sys(), nullptr);
  // 0x6001 came before the quit; 0x6002 was delivered by the shut-down itself.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(Only("msg 4"), (std::vector<std::string>{"msg 4 0x6001", "msg 4 0x6002"}));
}

TEST_F(SystemMTest, SecondQuitDuringShutdownChangesNothing) {
  MakeProbed();
  FillHigherLayers(true);
  // Asks for the end again from inside the shut-down, once by the queued way and once directly, at
  // the moment the command manager is told.
  static_cast<Probe*>(pgp[hCmdMgr])->onMsg = [](MSGID id, MPPTR) {
    if (id != MSG_SysShutdown) return;
    EXPECT_EQ(pgp[hSystemM]->Msg(MSG_SysIsShuttingDown, 0), RtnU32(1));
    pgp[hSystemM]->Msg(MSG_SysQuit, 0);
    pgp[hSystemM]->Msg(MSG_SysShutdownNow, 0);
  };
  Sys()->Msg(MSG_SysQuit, 0);
  pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
  EXPECT_EQ(Sys(), nullptr);
  // One notice and one release show that the nested requests did not start a second pass.
  EXPECT_EQ(Only("msg 24"), (std::vector<std::string>{"msg 24 0x502"}));
  EXPECT_EQ(Only("release 59").size(), 1u);
  pgp[hCmdMgr]->Release();
  pgp[hDocMgr]->Release();
}

TEST_F(SystemMTest, QuitWithoutAQueueShutsDownAtOnce) {
  g_failSlots = {hMsgQueue};
  MakeProbed();
  // With no queue to post to, the quit cannot be put off, so the system object is already gone
  // when Msg returns.
  Sys()->Msg(MSG_SysQuit, 0);
  EXPECT_EQ(Sys(), nullptr);
  EXPECT_EQ(Only("release 70").size(), 1u);
}

TEST_F(SystemMTest, QuitMessageOnlyForAWindowProgram) {
  struct Case {
    const char* name;
    bool console;
    MSGID end;
    bool quit;
  } cases[] = {
      {"window program", false, MSG_SysShutdownNow, true},
      {"library mode", false, MSG_SysShutdownLib, false},
      {"console program", true, MSG_SysShutdownNow, false},
      {"console program quitting", true, MSG_SysQuit, false},
  };
  for (const Case& c : cases) {
    ISystem* sys = c.console ? InitConApp() : MakeCSystemM(reinterpret_cast<void*>(0x400000));
    sys->Msg(c.end, 0);
    // MSG_SysQuit only posts, so that case needs this dispatch to finish. After the other two
    // messages the queue is expected to be gone and the step is skipped.
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    EXPECT_EQ(Sys(), nullptr) << c.name;
    // Starting from -1 shows that the 0 checked below was written by SysTakeQuit.
    int32_t code = -1;
    EXPECT_EQ(SysTakeQuit(&code), c.quit) << c.name;
    if (c.quit) {
      EXPECT_EQ(code, 0) << c.name;
    }
  }
}

TEST_F(SystemMTest, LogBlockGoesToTheLogManager) {
  MakeProbed();
  auto* log = static_cast<Probe*>(pgp[hLogMgr]);
  // 77 differs from the null of an unhandled message, so it shows that the manager's own answer
  // comes back.
  log->answer = RtnU32(77);
  int rec = 0;
  // The ids test both sides of the block: 0x1801 to 0x18FF reach the log manager, while 0x17FF and
  // 0x1900 must leave no event and answer null.
  struct Case {
    MSGID id;
    bool forwarded;
  } cases[] = {{0x1801, true}, {0x1806, true},  {0x1851, true},
               {0x18FF, true}, {0x1900, false}, {0x17FF, false}};
  for (const Case& c : cases) {
    g_events.clear();
    void* answer = Sys()->Msg(c.id, MpPtr(&rec));
    EXPECT_EQ(answer, c.forwarded ? RtnU32(77) : nullptr) << Hex(c.id);
    EXPECT_EQ(g_events,
              c.forwarded ? std::vector<std::string>{"msg 28 " + Hex(c.id)} : std::vector<std::string>{})
        << Hex(c.id);
  }
  // With the slot empty, a log message must answer null. The probe is put back afterwards so that
  // the shut-down can release it.
  pgp[hLogMgr] = nullptr;
  EXPECT_EQ(Sys()->Msg(MSG_LogLine, MpPtr(&rec)), nullptr);
  pgp[hLogMgr] = log;
}

TEST_F(SystemMTest, StateMessages) {
  InitConApp();
  EXPECT_EQ(Sys()->Msg(MSG_SysGetInstance, 0), nullptr);
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysGetMainThreadId, 0)), static_cast<uint32_t>(syscall(SYS_gettid)));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Sys()->Msg(MSG_SysGetMainThread, 0)),
            static_cast<uintptr_t>(pthread_self()));
  EXPECT_EQ(Sys()->Msg(MSG_SysGetStartState, 0), nullptr);
  // The state must read back as it was set; it is then returned to 0, the value it started with.
  Sys()->Msg(MSG_SysSetStartState, 2);
  EXPECT_EQ(AsInt(Sys()->Msg(MSG_SysGetStartState, 0)), 2);
  Sys()->Msg(MSG_SysSetStartState, 0);
  EXPECT_EQ(Sys()->Msg(0x5FF, 0), nullptr);
}

// The console loop: it sleeps until something is posted, delivers, and ends
// on a stop or with the shut-down.
TEST_F(SystemMTest, ConsoleLoopRunsUntilStoppedOrShutDown) {
  InitConApp();
  IMObject* sys = Sys();
  // The slot number only labels this probe's events as "msg 4"; it never enters the table, where
  // the real palette manager's slot is left alone.
  Probe target(hPaletteMgr);
  std::thread poster([&] {
    // The pause gives the loop time to fall asleep on an empty queue, so that the post has to wake
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Post(&target, 0x6001);
    // The stop travels through the same queue behind 0x6001, so the work is delivered before the
    // loop ends.
    MSGS_MQPost stop{sys, MSG_SysStopQueue, 0, nullptr};
    pgp[hMsgQueue]->Msg(MSG_MQPost, MpPtr(&stop));
  });
  sys->Msg(MSG_SysRunQueue, 0);
  poster.join();
  EXPECT_EQ(Only("msg 4"), (std::vector<std::string>{"msg 4 0x6001"}));
  // A stop ends only the loop; the system object stays and can run it again.
  EXPECT_EQ(Sys(), sys);

  // This time the message is waiting before the loop starts, so the loop must also deliver what
  // was posted earlier.
  MSGS_MQPost quit{sys, MSG_SysQuit, 0, nullptr};
  pgp[hMsgQueue]->Msg(MSG_MQPost, MpPtr(&quit));
  sys->Msg(MSG_SysRunQueue, 0);  // returns once the system object is gone
  EXPECT_EQ(Sys(), nullptr);
  EXPECT_EQ(pgp[hMsgQueue], nullptr);
}

}  // namespace

}  // namespace system_m_test
