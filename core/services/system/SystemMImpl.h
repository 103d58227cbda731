// The system object behind ISystem.
#pragma once

#include <pthread.h>

#include <span>
#include <string>
#include <thread>

#include "tarnc.h"
#include "tarnc/Platform.h"

class CSystemM final : public ISystem {
 public:
  // Makes the manager of a slot in place of the built-in factories.
  using ProbeFn = IMObject* (*)(uint32_t slot);

  // Marks a construction step that is the system object's own.
  static constexpr uint32_t kNoSlot = 0xFFFFFFFF;

  // One construction step: a manager made by its factory and held in its
  // slot (a null factory leaves the slot empty: the manager is absent), or a
  // step of the system object's own.
  struct MakeStep {
    uint32_t slot;
    IMObject* (*make)();
    void (CSystemM::*own)();
  };
  // One shut-down release: the slot's object, after first releasing and
  // clearing `first` (kNoSlot for none) when the slot is filled.
  struct ReleaseStep {
    uint32_t slot;
    uint32_t first;
  };

  // The steps in the order they run.
  static std::span<const MakeStep> MakeSteps() noexcept;
  static std::span<const ReleaseStep> ReleaseSteps() noexcept;

  CSystemM(void* hInstance, ProbeFn probe = nullptr);
  ~CSystemM() override;

  void* Msg(MSGDISPATCH) override;

  // Library-wide stand-ins for tests: what the named paths are made from
  // (null: this process's own), the clock of the timers of MSG_SysSetTimer
  // (null: the monotonic clock) and the folder the network adapters are
  // listed from (null: the system's). Each must outlive its use.
  static void SetFolderEnv(const vplat::FolderEnv* env);
  static void SetTimerClock(vplat::Clock* clock);
  // The clock the timers run on: the one a test set, or the monotonic one.
  static vplat::Clock& TimerClock();
  // Ends the timer thread of MSG_SysSetTimer with every timer on it; the
  // next timer starts a new one.
  static void StopTimers();
  static void SetNetRoot(const char* folder);

 private:
  // The named paths, by their index less one.
  static constexpr uint32_t kNamedPathCount = 12;
  static const MakeStep kMakeSteps[];
  static const ReleaseStep kReleaseSteps[];

  void StepNamedPaths();
  void StepLogDebugPaths();
  void StepMainThread();
  void StepThreadTest();
  void StepTimerPeriod();

  void* OnQuit();
  void* OnIsShuttingDown();
  void* OnGetMainThread();
  void* OnGetMainThreadId();
  void* OnGetInstance();
  void* OnSetStartState(int32_t state);
  void* OnGetStartState();
  void* OnShutdownNow();
  void* OnShutdownLib();
  void* OnRunQueue();
  void* OnStopQueue();
  void* OnLog(MSGID id, MPPTR mp);

  // Facts about the process and the machine (SysInfo.cpp).
  void* OnGetVersion();
  void* OnGetTime(int64_t* out);
  void* OnGetTzBias(int64_t* out);
  void* OnAlloc(uintptr_t size);
  void* OnRealloc(const MSGS_SysRealloc* r);
  void* OnFree(void* block);
  void* OnMemStatus(SYSMEMSTATUS* out);
  void* OnGetTimerPeriod();
  void* OnSetInputCharset(int32_t charset);
  void* OnGetComputerName(char16_t* out);
  void* OnGetIPv4();
  void* OnGetUserInfo(const MSGS_SysGetUserInfo* r);
  void* OnGetMacAddrs(const MSGS_SysGetMacAddrs* r);
  void* OnPerfCounter(int64_t* out);
  void* OnPerfFrequency(int64_t* out);
  void* OnStartStopwatch();
  void* OnReadStopwatch();
  void* OnTestProductFlags(uint32_t mask);
  void* OnIsMainThread();
  void* OnKeyDown(uint32_t key);

  // The named paths (SysPaths.cpp).
  void* OnInitPaths();
  void* OnGetNamedPath(const MSGS_SysGetNamedPath* r);
  void* OnDumpPaths(IStr* out);

  // The console (SysConsole.cpp).
  void* OnConPutChar(char16_t ch);
  void* OnConGetChar(bool echo);
  void* OnConPrint(const char16_t* text);
  void* OnConGetLine(const MSGS_SysConGetLine* r);

  // Files and folders (SysFiles.cpp, SysFolders.cpp).
  void* OnFileExists(const char16_t* path);
  void* OnDeleteFile(const char16_t* path);
  void* OnGetFileSize(const char16_t* path);
  void* OnIsReadOnly(const char16_t* path);
  void* OnOpenFile(const char16_t* path, uint32_t flags);
  void* OnReadFile(const MSGS_SysFileIO* r);
  void* OnWriteFile(const MSGS_SysFileIO* r);
  void* OnSeekFile(const MSGS_SysSeekFile* r);
  void* OnCloseFile(intptr_t file);
  void* OnGetFileTime(const MSGS_SysFileTime* r);
  void* OnSetFileTime(const MSGS_SysFileTime* r);
  void* OnMoveFile(const MSGS_SysMoveFile* r);
  void* OnTempFileName(char16_t* out);
  void* OnGetCurDir();
  void* OnSetCurDir(const char16_t* folder);
  void* OnMakeDir(const char16_t* folder);
  void* OnRemoveDir(const char16_t* folder);
  void* OnEnumFiles(const MSGS_SysEnumFiles* r);
  void* OnIsDir(const char16_t* path);
  void* OnEnumDrives(IMObject* receiver);

  // Processes, modules and the environment (SysProcess.cpp).
  void* OnBroadcastUpdateCheck();
  void* OnLoadLibrary(const char16_t* path);
  void* OnFreeLibrary(void* module);
  void* OnRunProcess(const MSGS_SysRunProcess* r);
  void* OnGetEnv(const char16_t* name);
  void* OnGetArgv(int32_t* count);
  void* OnGetCmdLine();

  // The registry store (SysRegistry.cpp).
  void* OnRegKeyExists(const MSGS_SysRegKey* r);
  void* OnRegRead(const MSGS_SysRegRead* r);
  void* OnRegWrite(const MSGS_SysRegWrite* r);
  void* OnRegDelete(const MSGS_SysRegDelete* r);

  // Timers on the timer thread (SysTimers.cpp).
  void* OnSetTimer(const MSGS_SysSetTimer* r);
  void* OnKillTimer(void* timer);

  void* m_hInstance;
  int32_t m_inputCharset = 1;
  pthread_t m_mainThread{};
  uint32_t m_mainThreadId = 0;
  std::thread::id m_thread;  // for telling the main thread from others
  uint32_t m_ipv4 = 0;       // 0 until one was found
  bool m_debugPaths = false;
  char16_t m_paths[kNamedPathCount][SYS_MAX_PATH] = {};
  char16_t m_debugMarker[SYS_MAX_PATH] = {};
  uint32_t m_timerPeriod = 0;  // ms
  uint32_t m_timerWanted = 10;
  bool m_stopLoop = false;
};
