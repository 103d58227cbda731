// The drawing toolbar: a control along one side of a drawing window whose
// buttons are drawing entities. It shows a private copy of the object that
// carries the named toolbar attribute (in the current document or the tools
// document) and hands the mouse to the running command as a canvas does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne/Export.h"
#include "tarnw/Control.h"

// The tools manager's answer about a named toolbar (MSG_CmdToolsGetSize).
struct TOOLBARSIZE {
  IMObject* object;     // the object with the toolbar attribute
  IMObject* attribute;  // its toolbar attribute
  int32_t width;        // the window size the attribute asks for
  int32_t height;
  uint8_t wider;      // wider than tall
  uint8_t none;       // the current document says "none" for "toolbar"
  uint8_t inCurrent;  // found in the current document, not the tools document
  uint8_t pad[5];
};
static_assert(sizeof(TOOLBARSIZE) == 32 && offsetof(TOOLBARSIZE, width) == 16 &&
              offsetof(TOOLBARSIZE, wider) == 24 && offsetof(TOOLBARSIZE, inCurrent) == 26);

enum : MSGID { MSG_CmdToolsGetSize = 3573 };  // MSGS_CmdToolsGetSize*; 0 when nothing was found

struct MSGS_CmdToolsGetSize {
  const char16_t* name;
  TOOLBARSIZE* answer;
};
static_assert(sizeof(MSGS_CmdToolsGetSize) == 16 && offsetof(MSGS_CmdToolsGetSize, answer) == 8);

// The template keyword's control kind.
constexpr uint32_t GTOOLBAR_TEMPLATE_KIND = 4122;

// A new toolbar in the parent on the given side (a CTRLLOC mode), showing
// the toolbar of that name; null when no memory was left.
TARNE_API IControl* MakeGToolbar(IControl* parent, uint32_t id, int32_t side, const char16_t* name);
// The template form: the id, the side ("OUTSIDE", "LEFT", "TOP", "RIGHT",
// "BOTTOM") and the quoted name behind "GTOOLBAR"; null when the line
// cannot be read.
TARNE_API IControl* MakeGToolbar(const char16_t** cursor, IControl** parent);
