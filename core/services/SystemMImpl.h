// The system object behind ISystem.
#pragma once

#include <pthread.h>

#include <span>
#include <thread>

#include "tarnc.h"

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

 private:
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

  void* m_hInstance;
  pthread_t m_mainThread{};
  uint32_t m_mainThreadId = 0;
  std::thread::id m_thread;  // for telling the main thread from others
  bool m_debugPaths = false;
  uint32_t m_timerPeriod = 0;  // ms
  uint32_t m_timerWanted = 10;
  bool m_stopLoop = false;
};
