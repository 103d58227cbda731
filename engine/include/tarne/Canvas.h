// The canvas: the control that shows a drawing document's view in a window.
// The mouse over a canvas becomes the cursor context of the global pointer
// table (document, view, shown sheet, drawing processor, grid and the four
// cursor points) that commands and requests read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne/Export.h"
#include "tarnw/Control.h"

class IDocView;

enum : MSGID {
  MSG_CnvSetDevice = 16898,  // to the view: MSGS_CnvSetDevice*
  MSG_CnvSetView = 16899,    // IDocView*
  MSG_CnvGetView = 16900,
  MSG_CnvGetGDraw = 16902,  // the view's drawing processor
};
static_assert((MSG_CnvSetView & MSGC_MASK) == MSGC_CNV);

// The template keyword's control kind.
constexpr uint32_t CANVAS_TEMPLATE_KIND = 4109;

struct MSGS_CnvSetDevice {
  IMObject* device;  // the drawing interface
  RECT* rect;
};
static_assert(sizeof(MSGS_CnvSetDevice) == 16 && offsetof(MSGS_CnvSetDevice, rect) == 8);

// A new canvas in the parent, or null when no memory was left.
TARNE_API IControl* MakeCanvas(IControl* parent, uint32_t id);
// Registers the template keyword "CANVAS" with the control factory.
TARNE_API void RegisterCanvasTemplate();
