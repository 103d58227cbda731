/*
 * Builds the library's managers from a table, dispatches the system messages and tears the
 * managers down again. The constructor fills the global slots in table order, and Msg then unpacks
 * each message's parameter and calls its handler. A quit normally travels through the main queue
 * to OnShutdownNow, which notifies the managers, releases their slots in a second table's order
 * and drops the system object's own reference. The destructor stops the timers, closes the queue
 * and may post a quit code that SysTakeQuit collects. The slot table and the shutting-down flag
 * are shared state, so the order of these steps matters.
 */
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>

#include "services/system/SystemMImpl.h"

namespace {

// Library-wide state of the system object.
std::atomic<bool> g_shuttingDown{false};
std::atomic<int32_t> g_startState{0};

// Guards the flag and the code together, so a reader never pairs a new flag with an old code.
std::mutex g_quitLock;
bool g_quitPosted = false;
int32_t g_quitCode = 0;

// These wrappers give the factories the plain form that kMakeSteps stores: no arguments and an
// IMObject pointer as the result.
IMObject* MakeServicesStep() { return MakeCServices(); }
IMObject* MakeMainQueue() { return MakeMsgQueue2(MQTYPE_MAIN); }
IMObject* MakeMasterListStep() { return MakeMasterLists(); }
IMObject* MakeEnumMgrStep() { return MakeEnumMgr(); }
IMObject* MakeGCurveStep() { return MakeGCurve(); }
IMObject* MakeTimeMgrStep() { return MakeTimeMgr(); }
IMObject* MakeLogMgrStep() { return MakeLogMgr(); }
IMObject* MakeSettingsMgrStep() { return MakeSettingsMgr(); }

// The finest and coarsest periods the timer thread can keep, in ms.
void TimerDevCaps(uint32_t* pMin, uint32_t* pMax) {
  // The clock's resolution is rounded up to whole milliseconds: 1 ns gives 1 and leaves the
  // minimum alone, while 4000000 ns gives 4 and raises it. If the query fails, the defaults set
  // below stand.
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
  // The slot is read again after Release because the object may have cleared it on its way out.
  // From then on p is only compared, never followed, as the object may be gone.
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
    {hSettingsMgr, &MakeSettingsMgrStep, nullptr},  // CSettingsMgr with its default file
    {hLogMgr, &MakeLogMgrStep, nullptr},            // CLogMgr: logging works from here on
    {kNoSlot, nullptr, &CSystemM::StepLogDebugPaths},
    {kNoSlot, nullptr, &CSystemM::StepMainThread},
    {hDbMasterList, &MakeMasterListStep, nullptr},  // with the system lists, hControlList..hUIStyleList
    {kNoSlot, nullptr, &CSystemM::StepThreadTest},
    {hMsgQueue, &MakeMainQueue, nullptr},
    {hXPMgr, []() -> IMObject* { return MakeXPMgr(); }, nullptr},  // also clears hCurCmd and hRootCmd
    {hPaletteMgr, []() -> IMObject* { return MakePaletteMgr(); }, nullptr},
    {hEnumMgr, &MakeEnumMgrStep, nullptr},
    {hGCurve, &MakeGCurveStep, nullptr},
    {hAtrMgr, &MakeAtrMgr, nullptr},
    {hPackMgr, []() -> IMObject* { return MakePackMgr(); }, nullptr},
    {hRscMgr, []() -> IMObject* { return MakeRscMgr(); }, nullptr},
    {hMetadata, []() -> IMObject* { return MakeMetadata(); }, nullptr},
    {hCodeTools, &MakeCodeTools, nullptr},
    {hScriptMgr, []() -> IMObject* { return MakeScriptMgr(); }, nullptr},
    {hRefList, &MakeSysRefList, nullptr},
    {kNoSlot, nullptr, &CSystemM::StepTimerPeriod},
    {hTimeMgr, &MakeTimeMgrStep, nullptr},  // CTimeMgr, which starts its 10 ms tick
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

// The spans view static tables, so they stay valid without an instance of the class.
std::span<const CSystemM::MakeStep> CSystemM::MakeSteps() noexcept { return kMakeSteps; }
std::span<const CSystemM::ReleaseStep> CSystemM::ReleaseSteps() noexcept { return kReleaseSteps; }

// The constructor registers the object in its slot and makes the managers, so all of that has
// happened when this returns. Null means that the object could not be allocated.
ISystem* MakeCSystemM(void* hInstance) { return new (std::nothrow) CSystemM(hInstance); }

// Without an instance handle the destructor posts no quit code.
ISystem* InitConApp() { return new (std::nothrow) CSystemM(nullptr); }

// A later post replaces the code of one not yet taken: after posts of 0 and 3, a single take
// yields 3.
void SysPostQuit(int32_t code) {
  std::lock_guard lk(g_quitLock);
  g_quitPosted = true;
  g_quitCode = code;
}

// Taking clears the post, so a second call answers false. The caller's code is written only when a
// quit was pending.
bool SysTakeQuit(int32_t* pCode) {
  std::lock_guard lk(g_quitLock);
  const bool posted = g_quitPosted;
  if (posted && pCode) *pCode = g_quitCode;
  g_quitPosted = false;
  return posted;
}

// The flag and start state are library-wide and may hold values of an earlier system object, so
// they are reset first. The object enters its slot before the steps run, so that managers can
// already reach it while they are made. A probe, when given, replaces every factory but not the
// object's own steps.
CSystemM::CSystemM(void* hInstance, ProbeFn probe) : m_hInstance(hInstance) {
  g_shuttingDown = false;
  g_startState = 0;
  pgp[hSystemM] = this;
  for (const MakeStep& step : kMakeSteps) {
    if (step.own) {
      (this->*step.own)();
      continue;
    }
    // A factory that answers null does not stop the construction: its slot is left as it is and
    // the next step follows.
    IMObject* p = probe ? probe(step.slot) : step.make ? step.make() : nullptr;
    // Some managers register themselves; the others are registered here.
    if (p && !pgp[step.slot]) pgp[step.slot] = p;
  }
}

CSystemM::~CSystemM() {
  // Its threads end with it: nothing may call into the managers it leaves
  // behind, nor into a program that is ending.
  StopTimers();
  // The queue ends itself once the delivery run in progress, if any, has
  // returned.
  if (IMObject* q = pgp[hMsgQueue]) {
    q->Msg(MSG_MQFreeBuffer, 0);
    // The slot is emptied before the release, so nothing called during it finds the queue through
    // the table.
    pgp[hMsgQueue] = nullptr;
    q->Release();
  }
  // OnShutdownLib clears the handle beforehand, which is how a library shut-down ends without a
  // quit for the program.
  if (m_hInstance) SysPostQuit(0);
  // Another system object may have taken the slot since; its registration must stay.
  if (pgp[hSystemM] == this) pgp[hSystemM] = nullptr;
}

// The parameter has no type of its own: each case casts it to what its message carries, and the
// handlers receive null unchanged. A new message needs its case here, otherwise it ends as ignored
// or, in the log class, goes to the log manager.
void* CSystemM::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SysGetVersion:
      return OnGetVersion();
    case MSG_SysQuit:
      return OnQuit();
    case MSG_SysGetTime:
      return OnGetTime(MPARMPTR(int64_t*));
    case MSG_SysGetTzBias:
      return OnGetTzBias(MPARMPTR(int64_t*));
    case MSG_SysIsShuttingDown:
      return OnIsShuttingDown();
    case MSG_SysGetMainThread:
    // Both messages give the thread handle; the kernel's numeric id has its own message below.
    case MSG_SysGetThread:
      return OnGetMainThread();
    case MSG_SysGetMainThreadId:
      return OnGetMainThreadId();
    case MSG_SysInitPaths:
      return OnInitPaths();
    case MSG_SysAlloc:
      // The parameter is the byte count itself, not a pointer to it.
      return OnAlloc(mp);
    case MSG_SysRealloc:
      return OnRealloc(MPARMPTR(const MSGS_SysRealloc*));
    case MSG_SysFree:
      return OnFree(MPARMPTR(void*));
    case MSG_SysMemStatus:
      return OnMemStatus(MPARMPTR(SYSMEMSTATUS*));
    case MSG_SysSetTimer:
      return OnSetTimer(MPARMPTR(const MSGS_SysSetTimer*));
    case MSG_SysKillTimer:
      return OnKillTimer(MPARMPTR(void*));
    case MSG_SysGetTimerPeriod:
      return OnGetTimerPeriod();
    case MSG_SysGetEnv:
      return OnGetEnv(MPARMPTR(const char16_t*));
    case MSG_SysConPutChar:
      return OnConPutChar(static_cast<char16_t>(mp));
    case MSG_SysConGetChar:
      return OnConGetChar(MPARMBOOL);
    case MSG_SysConPrint:
      return OnConPrint(MPARMPTR(const char16_t*));
    case MSG_SysConGetLine:
      return OnConGetLine(MPARMPTR(const MSGS_SysConGetLine*));
    case MSG_SysShiftDown:
    case MSG_SysCtrlDown:
    case MSG_SysAltDown:
      // The message id itself names the key here; OnKeyDown turns it into a virtual-key code.
      return OnKeyDown(idMsg);
    case MSG_SysKeyDown:
      return OnKeyDown(static_cast<uint32_t>(mp));
    case MSG_SysIsMainThread:
      return OnIsMainThread();
    case MSG_SysFileExists:
      return OnFileExists(MPARMPTR(const char16_t*));
    case MSG_SysDeleteFile:
      return OnDeleteFile(MPARMPTR(const char16_t*));
    case MSG_SysGetFileSize:
      return OnGetFileSize(MPARMPTR(const char16_t*));
    case MSG_SysIsReadOnly:
      return OnIsReadOnly(MPARMPTR(const char16_t*));
    case MSG_SysOpenFile:
      return OnOpenFile(MPARMPTR(const char16_t*), vplat::kOpenRead | vplat::kOpenWrite);
    case MSG_SysOpenFileRead:
      return OnOpenFile(MPARMPTR(const char16_t*), vplat::kOpenRead);
    case MSG_SysCreateFile:
      // This case reads a member of the parameter before any handler runs, so null must be caught
      // here.
      return OnOpenFile(mp ? MPARMPTR(const MSGS_SysCreateFile*)->path : nullptr,
                        vplat::kOpenRead | vplat::kOpenWrite | vplat::kOpenCreate | vplat::kOpenTruncate);
    case MSG_SysReadFile:
      return OnReadFile(MPARMPTR(const MSGS_SysFileIO*));
    case MSG_SysWriteFile:
      return OnWriteFile(MPARMPTR(const MSGS_SysFileIO*));
    case MSG_SysSeekFile:
      return OnSeekFile(MPARMPTR(const MSGS_SysSeekFile*));
    case MSG_SysCloseFile:
      return OnCloseFile(static_cast<intptr_t>(mp));
    case MSG_SysGetFileTime:
      return OnGetFileTime(MPARMPTR(const MSGS_SysFileTime*));
    case MSG_SysSetFileTime:
      return OnSetFileTime(MPARMPTR(const MSGS_SysFileTime*));
    case MSG_SysMoveFile:
      return OnMoveFile(MPARMPTR(const MSGS_SysMoveFile*));
    case MSG_SysTempFileName:
      return OnTempFileName(MPARMPTR(char16_t*));
    case MSG_SysGetCurDir:
      return OnGetCurDir();
    case MSG_SysSetCurDir:
      return OnSetCurDir(MPARMPTR(const char16_t*));
    case MSG_SysMakeDir:
      return OnMakeDir(MPARMPTR(const char16_t*));
    case MSG_SysRemoveDir:
      return OnRemoveDir(MPARMPTR(const char16_t*));
    case MSG_SysEnumFiles:
      return OnEnumFiles(MPARMPTR(const MSGS_SysEnumFiles*));
    case MSG_SysIsDir:
      return OnIsDir(MPARMPTR(const char16_t*));
    case MSG_SysEnumDrives:
      return OnEnumDrives(MPARMPTR(IMObject*));
    case MSG_SysBroadcastUpdateCheck:
      return OnBroadcastUpdateCheck();
    case MSG_SysSetInputCharset:
      return OnSetInputCharset(MPARMINT);
    case MSG_SysGetComputerName:
      return OnGetComputerName(MPARMPTR(char16_t*));
    case MSG_SysRunQueue:
      return OnRunQueue();
    case MSG_SysStopQueue:
      return OnStopQueue();
    case MSG_SysLoadLibrary:
      return OnLoadLibrary(MPARMPTR(const char16_t*));
    case MSG_SysFreeLibrary:
      return OnFreeLibrary(MPARMPTR(void*));
    case MSG_SysRunProcess:
      return OnRunProcess(MPARMPTR(const MSGS_SysRunProcess*));
    case MSG_SysGetIPv4:
      return OnGetIPv4();
    case MSG_SysGetUserInfo:
      return OnGetUserInfo(MPARMPTR(const MSGS_SysGetUserInfo*));
    case MSG_SysGetArgv:
      return OnGetArgv(MPARMPTR(int32_t*));
    case MSG_SysGetMacAddrs:
      return OnGetMacAddrs(MPARMPTR(const MSGS_SysGetMacAddrs*));
    case MSG_SysGetNamedPath:
      return OnGetNamedPath(MPARMPTR(const MSGS_SysGetNamedPath*));
    case MSG_SysDumpPaths:
      return OnDumpPaths(MPARMPTR(IStr*));
    case MSG_SysGetCmdLine:
      return OnGetCmdLine();
    case MSG_SysRegKeyExists:
      return OnRegKeyExists(MPARMPTR(const MSGS_SysRegKey*));
    case MSG_SysRegRead:
      return OnRegRead(MPARMPTR(const MSGS_SysRegRead*));
    case MSG_SysRegWrite:
      return OnRegWrite(MPARMPTR(const MSGS_SysRegWrite*));
    case MSG_SysRegDelete:
      return OnRegDelete(MPARMPTR(const MSGS_SysRegDelete*));
    case MSG_SysGetInstance:
      return OnGetInstance();
    case MSG_SysPerfCounter:
      return OnPerfCounter(MPARMPTR(int64_t*));
    case MSG_SysPerfFrequency:
      return OnPerfFrequency(MPARMPTR(int64_t*));
    case MSG_SysStartStopwatch:
      return OnStartStopwatch();
    case MSG_SysReadStopwatch:
      return OnReadStopwatch();
    case MSG_SysSetStartState:
      return OnSetStartState(MPARMINT);
    case MSG_SysGetStartState:
      return OnGetStartState();
    case MSG_SysShutdownNow:
      return OnShutdownNow();
    case MSG_SysTestProductFlags:
      return OnTestProductFlags(static_cast<uint32_t>(mp));
    case MSG_SysShutdownLib:
      return OnShutdownLib();
  }
  // Log messages are recognised by their class bits, so the log manager can gain messages without
  // a case in the switch.
  if ((idMsg & MSGC_MASK) == MSGC_LOG) return OnLog(idMsg, mp);
  return IM_RTN_IGNORED;
}

// ---------------------------------------------------------------------------
// Construction steps of the system object's own

void CSystemM::StepNamedPaths() { Msg(MSG_SysInitPaths, 0); }

// Must run after StepNamedPaths, which sets m_debugPaths, and after the log manager's row, or the
// line would be dropped.
void CSystemM::StepLogDebugPaths() {
  if (!m_debugPaths) return;
  MSGS_LogLine r{u"Using debug paths.", u"\r\n"};
  Msg(MSG_LogLine, MpPtr(&r));
}

// Whichever thread constructs the system object becomes the main thread. Both its pthread handle
// and its kernel thread id are recorded.
void CSystemM::StepMainThread() {
  m_mainThread = pthread_self();
  m_mainThreadId = static_cast<uint32_t>(syscall(SYS_gettid));
}

// OnIsMainThread compares against this id, so it too means the constructing thread.
void CSystemM::StepThreadTest() { m_thread = std::this_thread::get_id(); }

// Clamps the wanted period into the range of TimerDevCaps: a wish for 1 ms with a minimum of 4
// gives 4. Its row stands before the time manager's, so the period is settled when that manager is
// made.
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
  // Posting lets the shut-down run from the queue instead of inside the sender's call. Only
  // without a queue, or when the post is not accepted, does it run at once, and then this object
  // may be gone on return.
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
  // The exchange tests and sets the flag in one step, so a second request, even one raised by a
  // manager during the shut-down, returns here.
  if (g_shuttingDown.exchange(true)) return IM_RTN_NOTHING;
  // Messages still waiting are dispatched while the managers they may need exist.
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  ReleaseSlot(hTooltip);

  // The notices go out before the table's releases, so a manager can still use the others while it
  // closes down.
  for (uint32_t slot : {hCmdMgr, hWinMgr, hDocMgr})
    if (IMObject* p = pgp[slot]) p->Msg(MSG_SysShutdown, 0);
  if (IDbObject* xps = GPObj<IDbObject>(hXPList)) xps->DbSendImmediate(MSG_SysShutdown, nullptr);
  if (IMObject* app = pgp[hApplication]) app->Msg(MSG_SysShutdown, 0);

  for (const ReleaseStep& step : kReleaseSteps) {
    // An empty slot skips its whole row: hIntFaceList is released here only when hWinMgr is
    // filled, and then before it. The queue has no row, because the destructor closes it.
    if (!pgp[step.slot]) continue;
    if (step.first != kNoSlot) ReleaseSlot(step.first);
    ReleaseSlot(step.slot);
  }
  Release();  // the object is gone from here on
  return IM_RTN_NOTHING;
}

void* CSystemM::OnShutdownLib() {
  // Cleared first because the destructor, which may run inside the next call, posts a quit when
  // the handle is set.
  m_hInstance = nullptr;
  return OnShutdownNow();
}

void* CSystemM::OnRunQueue() {
  // Reset on entry, so a stop sent before the loop starts has no effect on it.
  m_stopLoop = false;
  for (;;) {
    // The slot is read anew on each turn, because a handler may have closed the queue and emptied
    // it.
    IMObject* q = pgp[hMsgQueue];
    if (!q) return IM_RTN_NOTHING;
    q->Msg(MSG_MQWait, 0);
    // 1: the queue was closed, which the shut-down does as the system object
    // ends; neither may be touched again.
    if (q->Msg(MSG_MQDispatch, 0) != nullptr) return IM_RTN_NOTHING;
    // Tested after the dispatch result, since the flag is a member of an object that may no longer
    // exist.
    if (m_stopLoop) return IM_RTN_NOTHING;
  }
}

void* CSystemM::OnStopQueue() {
  // This only sets the flag and does not wake a waiting queue: the loop sees it after its next
  // dispatch, so a stop sent from a handler takes effect once that dispatch returns.
  m_stopLoop = true;
  return IM_RTN_NOTHING;
}

void* CSystemM::OnLog(MSGID id, MPPTR mp) {
  // Log messages sent before the log manager is made, or after the shut-down has released it, are
  // dropped without an error.
  if (IMObject* log = pgp[hLogMgr]) return log->Msg(id, mp);
  return IM_RTN_NOTHING;
}
