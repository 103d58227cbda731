// The main loop's state, shared with the window manager's wake-up and the
// event translation. The in-dispatch flag is read by any thread that posts
// to the main queue; everything else belongs to the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Platform.h"

namespace shell {

struct LOOPSTATE {
  std::atomic<bool> inDispatch{false};
  uint32_t lastTime = 0;  // time of the last dispatched event, ms
  int32_t startState = 0;
};

LOOPSTATE& LoopState();

// One round of the loop for one event: a hot key goes to the window manager
// (answers false: no idle drain follows), a wake-up drains the main queue,
// anything else goes to its window.
bool DispatchOne(const wplat::Event& ev);
// Delivers what waits in the main queue.
void DrainMainQueue();
// Runs the events already waiting and the posted work, then returns.
void PumpPending();
// The first step of the quit path: every open document with unsaved changes
// may ask the user; true when one did, and the program then keeps running
// until the answer comes. A document that is going away is passed as except.
bool AnyDocumentAsks(IMObject* except = nullptr);
// The quit path once the display is gone: nobody is asked, every document
// writes its recovery copy, the set is kept and the system ends. False when
// a shut-down is already under way (or there is no system to end).
bool QuitForLostDisplay();
// The same when a signal (SIGTERM, SIGHUP) ends the program, told from the
// main loop.
bool QuitForEndSignal(int32_t sig);

}  // namespace shell
