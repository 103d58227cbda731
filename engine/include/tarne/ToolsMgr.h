// The tools manager (slot hToolsMgr): opens and keeps track of tool windows,
// each showing one tool object of a drawing sized from its toolbar
// attribute; finds the tool-bar description files that drawing windows
// load; cancels the popup shown; passes cursor erasing on to its windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"
#include "tarne/GToolbar.h"
#include "tarnw.h"

enum : MSGID {
  MSG_CmdToolsLoadIni = 3568,  // MSGS_CmdToolsLoadIni*; 1 when a file was read
  MSG_CmdToolsOpen = 3569,     // const char16_t* tool name; the window, or null
  // MSG_CmdToolsChanged (3570) is the framework's: tarnw/AppMsgs.h
  MSG_CmdToolsClosed = 3571,  // IMObject* tool object
};
// MSG_CmdToolsGetSize with TOOLBARSIZE: in "tarne/GToolbar.h".

struct MSGS_CmdToolsLoadIni {
  const char16_t* name;
  IControl* target;
};
// What the tools manager asks the current document to open for a tool.
struct MSGS_DocFileNewViewWnd {
  IMObject* object;
  int32_t width;
  int32_t height;
  IMObject** view;  // the document writes the view inside the window here
};
static_assert(sizeof(MSGS_CmdToolsLoadIni) == 16 && offsetof(MSGS_CmdToolsLoadIni, target) == 8);
static_assert(sizeof(MSGS_DocFileNewViewWnd) == 24 && offsetof(MSGS_DocFileNewViewWnd, width) == 8 &&
              offsetof(MSGS_DocFileNewViewWnd, view) == 16);

// The manager, stored in slot hToolsMgr; null when memory ran out.
TARNE_API IMObject* MakeToolsMgr();
