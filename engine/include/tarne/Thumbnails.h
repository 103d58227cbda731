// The thumbnail strip: a control that shows items as a scrolling grid of
// equal cells, each drawn by the engine's renderer. Items are objects that
// draw themselves (line and fill styles, symbols) or, in entity mode,
// drawing entities fitted into the cell. The owner (notify target) hears
// which item was picked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne/Export.h"
#include "tarnw/Control.h"

class IGeoProc;

enum : MSGID {
  // To the control.
  MSG_ThumbSetCellSize = MSGC_THUMB | 0x00,  // MSGS_ThumbCellSize*
  MSG_ThumbSetGap = MSGC_THUMB | 0x01,       // pixels, by value
  MSG_ThumbAdd = MSGC_THUMB | 0x02,          // item
  MSG_ThumbSetCur = MSGC_THUMB | 0x03,       // item
  MSG_ThumbGetCur = MSGC_THUMB | 0x04,       // answers the current item
  MSG_ThumbEntMode = MSGC_THUMB | 0x05,      // the items are entities from now on
  MSG_ThumbClear = MSGC_THUMB | 0x06,
  MSG_ThumbShowCur = MSGC_THUMB | 0x07,  // the next paint scrolls the current item into view
  MSG_ThumbRefresh = MSGC_THUMB | 0x0B,  // passed to the owner, then the control redraws
  // To the owner.
  MSG_ThumbPicked = MSGC_THUMB | 0x0A,     // item (left press)
  MSG_ThumbItemMouse = MSGC_THUMB | 0x0C,  // MSGS_ThumbItemMouse* (right press)
  // To the items.
  MSG_ThumbItemDraw = MSGC_THUMB | 0x14,   // MSGS_ThumbItemDraw*
  MSG_ThumbItemTip = MSGC_THUMB | 0x15,    // answers the tooltip text
  MSG_ThumbEdit = MSGC_THUMB | 0x16,       // the control (double-click)
  MSG_ThumbGetWidth = MSGC_THUMB | 0x17,   // answers a pointer to a double, or null
  MSG_ThumbGetColor = MSGC_THUMB | 0x18,   // colour role; answers the colour
  MSG_ThumbGetHeight = MSGC_THUMB | 0x19,  // answers a pointer to a double, or null
};
static_assert(MSG_ThumbSetCellSize == 21248 && MSG_ThumbShowCur == 21255 && MSG_ThumbPicked == 21258 &&
              MSG_ThumbRefresh == 21259 && MSG_ThumbItemMouse == 21260 && MSG_ThumbItemDraw == 21268 &&
              MSG_ThumbGetWidth == 21271 && MSG_ThumbGetColor == 21272 && MSG_ThumbGetHeight == 21273);

struct MSGS_ThumbCellSize {
  int32_t width;
  int32_t height;
};
static_assert(sizeof(MSGS_ThumbCellSize) == 8);

struct MSGS_ThumbItemMouse {
  IMObject* item;
  const MOUSEPKT* packet;
};
static_assert(sizeof(MSGS_ThumbItemMouse) == 16 && offsetof(MSGS_ThumbItemMouse, packet) == 8);

struct MSGS_ThumbItemDraw {
  IGeoProc* proc;
  const RECT* cell;  // device pixels
};
static_assert(sizeof(MSGS_ThumbItemDraw) == 16 && offsetof(MSGS_ThumbItemDraw, cell) == 8);

// The template keyword's control kind.
constexpr uint32_t GTHUMBNAILS_TEMPLATE_KIND = 4119;

class IGThumbnailCtl : public IControl {};

// A new strip in the parent at loc, or null when no memory was left.
TARNE_API IGThumbnailCtl* MakeGThumbnails(IControl* parent, uint32_t id, const CTRLLOC* loc);
// The template form: the id and the location from the resource line behind
// "GTHUMBNAILS"; the cursor moves past them. Null when the line cannot be read.
TARNE_API IControl* MakeGThumbnails(const char16_t** cursor, IControl** parent);
