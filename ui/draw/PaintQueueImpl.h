// Paints held while the main loop runs. A command or a script asks for many
// paints of the same windows in one go; each would copy the buffer to the
// screen at once. While paints are held, an image only widens its damaged
// rectangle and joins the queue; the loop flushes the queue when it has
// nothing left to do, so the screen gets each image's damage once.
// Invariants: an image is in the queue at most once and leaves it before it
// is destroyed; the queue is used on the user-interface thread only.
#pragma once

class CImageM;

namespace draw {

// On while the main loop runs; turning it off presents what waits.
void HoldPaints(bool on);
bool PaintsHeld();
// Presents every waiting image's damage and empties the queue.
void FlushPaints();

void QueuePaint(CImageM* image);
void DropPaint(CImageM* image);

}  // namespace draw
