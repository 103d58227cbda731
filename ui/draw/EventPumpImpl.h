// The drawing surface sits below the shell, yet a print job must keep the
// user interface alive while it renders. The shell hands its event pump down
// at start-up; without one only the main queue's posted work runs.
#pragma once

namespace draw {

using EventPump = void (*)();
void SetEventPump(EventPump pump) noexcept;
// Runs every pending event of the thread and the main queue's posted work.
void PumpEvents();

}  // namespace draw
