// What the window framework's dialogs, shell and popups send to the objects
// the engine and the plug-ins provide (entities, the running command, the
// command manager and its prompt, the tools manager), declared here so that
// the framework and the engine share one declaration. The rest of those
// protocols is tarne's (tarne/DbEntity.h, tarne/Cmd.h, tarne/ToolsMgr.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"

enum : MSGID {
  // To an entity.
  MSG_EntGetColor = 2563,  // int role: the colour of that role
  MSG_EntSetColor = 2564,  // MSGS_EntSetColor*
  MSG_EntGetDoc = 2568,    // its document
  MSG_EntIsReadOnly = 2832,
  MSG_EntGetTagValue = 2844,  // const char16_t* tag name

  // To the running command.
  MSG_CmdSetColor = 3340,  // MSGS_EntSetColor*
  MSG_CmdRestoreCsr = 3342,

  // To the tools manager.
  MSG_CmdToolsChanged = 3570,  // const char16_t*; not handled
  MSG_CmdToolsCancel = 3572,

  // To the command manager.
  MSG_CmdMgrScreenCap = 15367,
  MSG_CmdMgrFocus = 15381,
  MSG_CmdMgrHideTip = 15391,  // to the prompt object
  MSG_CmdMgrHidePrompt = 15397,
};

struct MSGS_EntSetColor {
  uint32_t color;
  int32_t role;  // 0 line, 1 fill, 3 text, 4 background
};
static_assert(sizeof(MSGS_EntSetColor) == 8 && offsetof(MSGS_EntSetColor, role) == 4);
