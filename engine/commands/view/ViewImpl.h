// The view commands: zooming, panning and turning what a drawing window
// shows, without touching the drawing or its undo history. Invariants:
// - A drag turns by the mouse's whole travel since the mode began: every
//   rotation starts from the axes kept then, never from the last step.
// - Every view command but "MOVEWIN" and "MOVEOBJWIN" runs above the
//   current command and gives control back when it ends.
#pragma once

#include "tarne/Cmd.h"
#include "tarne/GeoProc.h"

namespace viewcmd {

// The modes of a "DYNPAN" drag.
enum : int32_t { kPan = 0, kZoom = 1, kRoll = 2, kPitch = 3, kYaw = 4 };

// What a drag changes, worked out from the view as it was when the mode
// began; tested without windows.
struct DragStart {
  GVIEW view;       // the record when the mode began
  GPVIEWINFO info;  // its view information
  POINT mouse;      // the mouse then
  POINT centre;     // the window centre, for rolling
};
// The view after the mouse moved to `mouse` in the mode.
GVIEW DragView(int32_t mode, const DragStart& start, POINT last, POINT mouse, const GVIEW& current);
// The zoom factor of a drag from y0 to y: 64 pixels down double the size.
double DragZoomFactor(int32_t y0, int32_t y);

// The keys of a dragging view command: Enter, Esc and '~' end it; every
// key is taken, so typed text does not reach the command below.
void* DragKey(IMObject* cmd, uint32_t key);
// The wheel: the processor zooms about the mouse, in (0.707) for a value
// above 0, else out (1.414), and the canvas is drawn again.
void WheelZoom(IGeoProc* gp, IMObject* canvas, const MOUSEPKT* p);

// The canvas's view takes the record its processor now holds, so that the
// view's own regeneration keeps what a view command changed.
void KeepView(IMObject* canvas, IGeoProc* gp);

// "RTPAN": the part of the back image (three times the canvas's inner
// size w by h each way) under the canvas after a drag of (dx, dy); and the
// view after the drop, moved by the drag at `pixel` world units a pixel.
RECT RtPanShown(int32_t w, int32_t h, int32_t dx, int32_t dy);
GVIEW RtPanDropped(const GVIEW& view, double pixel, int32_t dx, int32_t dy);

}  // namespace viewcmd

// Registers the zoom and pan keywords in the transparent table and
// "MOVEWIN" and "MOVEOBJWIN" in the command table.
void RegisterViewCommands(INameTree* commands, INameTree* transparent);
