#include <unistd.h>

#include <atomic>

#include "tarnc/PlatThreads.h"

namespace vplat {
namespace {

std::atomic<ThreadId> g_mainThread{0};

}  // namespace

ThreadId CurrentThreadId() { return static_cast<ThreadId>(::gettid()); }

ThreadId MainThreadId() {
  ThreadId id = g_mainThread.load(std::memory_order_acquire);
  // The initial thread of a process has the process's id.
  return id != 0 ? id : static_cast<ThreadId>(::getpid());
}

void SetMainThread() { g_mainThread.store(CurrentThreadId(), std::memory_order_release); }

bool IsMainThread() { return CurrentThreadId() == MainThreadId(); }

}  // namespace vplat
