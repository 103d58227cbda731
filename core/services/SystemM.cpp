#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>

#include "SystemMImpl.h"

namespace {

// Library-wide state of the system object.
std::atomic<bool> g_shuttingDown{false};
std::atomic<int32_t> g_startState{0};

std::mutex g_quitLock;
bool g_quitPosted = false;
int32_t g_quitCode = 0;

constexpr MSGID kLogLine = MSGC_LOG | 0x06;
struct LogLineRec {
  const char16_t* text;
  const char16_t* text2;
};

IMObject* MakeMainQueue() { return MakeMsgQueue2(MQTYPE_MAIN); }
IMObject* MakeMasterListStep() { return MakeMasterLists(); }
IMObject* MakeEnumMgrStep() { return MakeEnumMgr(); }
IMObject* MakeGCurveStep() { return MakeGCurve(); }
IMObject* MakeServicesStep() { return MakeCServices(); }

// The finest and coarsest periods the timer thread can keep, in ms.
void TimerDevCaps(uint32_t* pMin, uint32_t* pMax) {
  timespec res{};
  *pMin = 1;
  *pMax = 1000000;
  if (clock_getres(CLOCK_MONOTONIC, &res) == 0) {
    const int64_t ns = int64_t{res.tv_sec} * 1000000000 + res.tv_nsec;
    const int64_t ms = (ns + 999999) / 1000000;
    if (ms > 1) *pMin = static_cast<uint32_t>(ms);
  }
}

// Gives back the system's hold on a slot's object. An object that did not
// take itself out of the table must not be reached through it any more.
void ReleaseSlot(uint32_t slot) {
  IMObject* p = pgp[slot];
  if (!p) return;
  p->Release();
  if (pgp[slot] == p) pgp[slot] = nullptr;
}

}  // namespace

// The managers, in the order they are made: each later one may log, the
// settings and the log need the named paths, the queue must exist before the
// time manager ticks, and the resource manager registers with the pack
// manager. A manager joins by putting its factory in its row.
const CSystemM::MakeStep CSystemM::kMakeSteps[] = {
    {hServices, &MakeServicesStep, nullptr},
    {kNoSlot, nullptr, &CSystemM::StepNamedPaths},
    {hSettingsMgr, nullptr, nullptr},  // CSettingsMgr with its default file
    {hLogMgr, nullptr, nullptr},       // CLogMgr: logging works from here on
    {kNoSlot, nullptr, &CSystemM::StepLogDebugPaths},
    {kNoSlot, nullptr, &CSystemM::StepMainThread},
    {hDbMasterList, &MakeMasterListStep, nullptr},  // with the system lists, hControlList..hUIStyleList
    {kNoSlot, nullptr, &CSystemM::StepThreadTest},
    {hMsgQueue, &MakeMainQueue, nullptr},
    {hXPMgr, nullptr, nullptr},       // CXPMgr, which also clears hCurCmd and hRootCmd
    {hPaletteMgr, nullptr, nullptr},  // CPaletteMgr
    {hEnumMgr, &MakeEnumMgrStep, nullptr},
    {hGCurve, &MakeGCurveStep, nullptr},
    {hAtrMgr, &MakeAtrMgr, nullptr},
    {hPackMgr, nullptr, nullptr},     // CPackMgr
    {hRscMgr, nullptr, nullptr},      // CRscMgr
    {hMetadata, []() -> IMObject* { return MakeMetadata(); }, nullptr},  // CMetadata
    {hCodeTools, nullptr, nullptr},   // CCodeTools
    {hScriptMgr, nullptr, nullptr},   // CScriptMgr
    {hRefList, &MakeSysRefList, nullptr},
    {kNoSlot, nullptr, &CSystemM::StepTimerPeriod},
    {hTimeMgr, nullptr, nullptr},  // CTimeMgr, which starts its 10 ms tick
};

// What the shut-down releases, in this order: the managers that others
// still use go last.
const CSystemM::ReleaseStep CSystemM::kReleaseSteps[] = {
    {hSettingsMgr, kNoSlot}, {hApplication, kNoSlot}, {hGDrawSvc, kNoSlot},     {hWinMgr, hIntFaceList},
    {hTimeMgr, kNoSlot},     {hScriptMgr, kNoSlot},   {hPackMgr, kNoSlot},      {hRscMgr, kNoSlot},
    {hRefList, kNoSlot},     {hMetadata, kNoSlot},    {hCodeTools, kNoSlot},    {hAtrMgr, kNoSlot},
    {hLogMgr, kNoSlot},      {hGCurve, kNoSlot},      {hEnumMgr, kNoSlot},      {hPaletteMgr, kNoSlot},
    {hXPMgr, kNoSlot},       {hServices, kNoSlot},    {hDbMasterList, kNoSlot},
};

std::span<const CSystemM::MakeStep> CSystemM::MakeSteps() noexcept { return kMakeSteps; }
std::span<const CSystemM::ReleaseStep> CSystemM::ReleaseSteps() noexcept { return kReleaseSteps; }

ISystem* MakeCSystemM(void* hInstance) { return new (std::nothrow) CSystemM(hInstance); }

ISystem* InitConApp() { return new (std::nothrow) CSystemM(nullptr); }

void SysPostQuit(int32_t code) {
  std::lock_guard lk(g_quitLock);
  g_quitPosted = true;
  g_quitCode = code;
}

bool SysTakeQuit(int32_t* pCode) {
  std::lock_guard lk(g_quitLock);
  const bool posted = g_quitPosted;
  if (posted && pCode) *pCode = g_quitCode;
  g_quitPosted = false;
  return posted;
}

CSystemM::CSystemM(void* hInstance, ProbeFn probe) : m_hInstance(hInstance) {
  g_shuttingDown = false;
  g_startState = 0;
  pgp[hSystemM] = this;
  for (const MakeStep& step : kMakeSteps) {
    if (step.own) {
      (this->*step.own)();
      continue;
    }
    IMObject* p = probe ? probe(step.slot) : step.make ? step.make() : nullptr;
    // Some managers register themselves; the others are registered here.
    if (p && !pgp[step.slot]) pgp[step.slot] = p;
  }
}

CSystemM::~CSystemM() {
  // The queue ends itself once the delivery run in progress, if any, has
  // returned.
  if (IMObject* q = pgp[hMsgQueue]) {
    q->Msg(MSG_MQFreeBuffer, 0);
    pgp[hMsgQueue] = nullptr;
    q->Release();
  }
  if (m_hInstance) SysPostQuit(0);
  if (pgp[hSystemM] == this) pgp[hSystemM] = nullptr;
}

void* CSystemM::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SysQuit:
      return OnQuit();
    case MSG_SysIsShuttingDown:
      return OnIsShuttingDown();
    case MSG_SysGetMainThread:
      return OnGetMainThread();
    case MSG_SysGetMainThreadId:
      return OnGetMainThreadId();
    case MSG_SysGetInstance:
      return OnGetInstance();
    case MSG_SysSetStartState:
      return OnSetStartState(MPARMINT);
    case MSG_SysGetStartState:
      return OnGetStartState();
    case MSG_SysShutdownNow:
      return OnShutdownNow();
    case MSG_SysShutdownLib:
      return OnShutdownLib();
    case MSG_SysRunQueue:
      return OnRunQueue();
    case MSG_SysStopQueue:
      return OnStopQueue();
  }
  if ((idMsg & MSGC_MASK) == MSGC_LOG) return OnLog(idMsg, mp);
  return IM_RTN_IGNORED;
}

// ---------------------------------------------------------------------------
// Construction steps of the system object's own

void CSystemM::StepNamedPaths() { Msg(MSG_SysInitPaths, 0); }

void CSystemM::StepLogDebugPaths() {
  if (!m_debugPaths) return;
  LogLineRec r{u"Using debug paths.", u"\r\n"};
  Msg(kLogLine, MpPtr(&r));
}

void CSystemM::StepMainThread() {
  m_mainThread = pthread_self();
  m_mainThreadId = static_cast<uint32_t>(syscall(SYS_gettid));
}

void CSystemM::StepThreadTest() { m_thread = std::this_thread::get_id(); }

void CSystemM::StepTimerPeriod() {
  uint32_t lo = 0, hi = 0;
  TimerDevCaps(&lo, &hi);
  uint32_t period = m_timerWanted;
  if (period < lo) period = lo;
  if (period > hi) period = hi;
  m_timerPeriod = period;
}

// ---------------------------------------------------------------------------
// Messages

void* CSystemM::OnQuit() {
  if (g_shuttingDown) return IM_RTN_NOTHING;
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQPost r{this, MSG_SysShutdownNow, 0, nullptr};
    if (AsU32(q->Msg(MSG_MQPost, MpPtr(&r))) == MQPOST_OK) return IM_RTN_NOTHING;
  }
  return OnShutdownNow();
}

void* CSystemM::OnIsShuttingDown() { return RtnBool(g_shuttingDown); }

void* CSystemM::OnGetMainThread() { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_mainThread)); }

void* CSystemM::OnGetMainThreadId() { return RtnU32(m_mainThreadId); }

void* CSystemM::OnGetInstance() { return m_hInstance; }

void* CSystemM::OnSetStartState(int32_t state) {
  g_startState = state;
  return IM_RTN_NOTHING;
}

void* CSystemM::OnGetStartState() { return RtnInt(g_startState); }

void* CSystemM::OnShutdownNow() {
  if (g_shuttingDown.exchange(true)) return IM_RTN_NOTHING;
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  ReleaseSlot(hTooltip);

  for (uint32_t slot : {hCmdMgr, hWinMgr, hDocMgr})
    if (IMObject* p = pgp[slot]) p->Msg(MSG_SysShutdown, 0);
  if (IDbObject* xps = GPObj<IDbObject>(hXPList)) xps->DbSendImmediate(MSG_SysShutdown, nullptr);
  if (IMObject* app = pgp[hApplication]) app->Msg(MSG_SysShutdown, 0);

  for (const ReleaseStep& step : kReleaseSteps) {
    if (!pgp[step.slot]) continue;
    if (step.first != kNoSlot) ReleaseSlot(step.first);
    ReleaseSlot(step.slot);
  }
  Release();  // the object is gone from here on
  return IM_RTN_NOTHING;
}

void* CSystemM::OnShutdownLib() {
  m_hInstance = nullptr;
  return OnShutdownNow();
}

void* CSystemM::OnRunQueue() {
  m_stopLoop = false;
  for (;;) {
    IMObject* q = pgp[hMsgQueue];
    if (!q) return IM_RTN_NOTHING;
    q->Msg(MSG_MQWait, 0);
    // 1: the queue was closed, which the shut-down does as the system object
    // ends; neither may be touched again.
    if (q->Msg(MSG_MQDispatch, 0) != nullptr) return IM_RTN_NOTHING;
    if (m_stopLoop) return IM_RTN_NOTHING;
  }
}

void* CSystemM::OnStopQueue() {
  m_stopLoop = true;
  return IM_RTN_NOTHING;
}

void* CSystemM::OnLog(MSGID id, MPPTR mp) {
  if (IMObject* log = pgp[hLogMgr]) return log->Msg(id, mp);
  return IM_RTN_NOTHING;
}
