// What the services need of threads beyond the standard library: kernel
// thread ids, the main thread, and a wake-up event that can also be polled.
#pragma once

#include <cstdint>

#include "tarnc/Export.h"

namespace vplat {

using ThreadId = uint64_t;

TARNC_API ThreadId CurrentThreadId();
// The thread recorded by SetMainThread; the process's initial thread until
// then.
TARNC_API ThreadId MainThreadId();
TARNC_API void SetMainThread();
TARNC_API bool IsMainThread();

// An auto-reset event: Signal from any thread, and the next Wait returns at
// once (signals that arrive before the Wait are not lost; several coalesce
// into one). Its descriptor becomes readable while it is signalled, so an
// event loop can poll it with its other descriptors.
class TARNC_API WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  bool Valid() const { return m_fd >= 0; }
  int32_t Fd() const { return m_fd; }
  void Signal();
  // Waits up to timeoutMs (-1: without limit); true when it was signalled.
  bool Wait(int64_t timeoutMs = -1);
  // Waits until the monotonic clock reads deadlineNs; true when signalled.
  bool WaitUntilNs(int64_t deadlineNs);
  void Reset();

 private:
  int32_t m_fd = -1;
};

}  // namespace vplat
