// The script manager (slot hScriptMgr): plays script text into the program
// as if the user typed it, one character per MSG_ScriptKey to the command
// manager (or to a target set with MSG_ScriptSetTarget), through the main
// queue; and keeps the named script variables.
//
// Outside quotes ';' is fed as Enter (13) and '|' as Esc (27); '/' and ':'
// begin a comment to the end of the line; '\' passes the next character on
// unchanged; CR and LF are dropped. "$(LIVE)" or "^D;" pauses for the user's
// input, "$(LIVE=text)" or "^Dtext;" does so with a preset text (slot
// pLiveText); MSG_ScriptResume goes on. A script started while another runs
// is fed completely before the rest of the first.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IStr;
class INameTree;

enum : MSGID {
  MSG_ScriptRunText = MSGC_SCRIPT | 0x01,    // wide text; an empty text is ignored
  MSG_ScriptRunFile = MSGC_SCRIPT | 0x02,    // path; 1, or 0 when it can't be read or run
  MSG_ScriptEnter = MSGC_SCRIPT | 0x03,      // Enter to a waiting script, else runs ";"
  MSG_ScriptFeed = MSGC_SCRIPT | 0x04,       // posted by the manager to itself
  MSG_ScriptIsRunning = MSGC_SCRIPT | 0x05,  // 1 while a script is current
  MSG_ScriptCmdEnded = MSGC_SCRIPT | 0x06,   // sent by commands as they end; ignored
  MSG_ScriptKey = MSGC_SCRIPT | 0x07,        // character by value, to the receiver
  MSG_ScriptSetTarget = MSGC_SCRIPT | 0x08,  // IMObject* or null for the command manager
  MSG_ScriptStart = MSGC_SCRIPT | 0x09,      // to the command manager as a script starts
  MSG_ScriptTypedLine = MSGC_SCRIPT | 0x0A,  // wide text, to the application object
  MSG_ScriptResume = MSGC_SCRIPT | 0x0C,     // a waiting script goes on, unless held
  MSG_ScriptHold = MSGC_SCRIPT | 0x0D,       // bool
  MSG_ScriptPop = MSGC_SCRIPT | 0x0E,        // ends the current script
  MSG_ScriptAbortAll = MSGC_SCRIPT | 0x0F,   // ends every script
  MSG_ScriptSetVar = MSGC_SCRIPT | 0x10,     // MSGS_ScriptSetVar*; 1 when it existed, else 0
  MSG_ScriptGetVar = MSGC_SCRIPT | 0x11,     // name; the variable's IStr, or null
  MSG_ScriptClearVars = MSGC_SCRIPT | 0x12,
  MSG_ScriptExpandVar = MSGC_SCRIPT | 0x13,   // "$(name)"; the value's text, or 0
  MSG_ScriptGetVarTree = MSGC_SCRIPT | 0x14,  // the variables' INameTree
  MSG_ScriptGoto = MSGC_SCRIPT | 0x15,        // label; 1 when found
  MSG_ScriptSetRaw = MSGC_SCRIPT | 0x16,      // bool
};
// What the script manager sends the window manager and the command manager.
enum : MSGID {
  MSG_KeyBreakPending = MSGC_KEY | 0x00,  // to the window manager: non-zero when Esc is pending
  MSG_KeyScriptLive = MSGC_KEY | 0x0A,    // to the command manager: prompt again for live input
  MSG_KeyScriptBreak = MSGC_KEY | 0x0B,   // to the command manager: the user broke the scripts
};
static_assert(MSG_KeyBreakPending == 16384 && MSG_KeyScriptBreak == 16395);
static_assert(MSG_ScriptRunText == 0x6101 && MSG_ScriptResume == 24844 && MSG_ScriptSetRaw == 0x6116);

// Fixed sizes: the nesting depth of scripts and the typed line's length
// (terminator included). A script started beyond the depth is refused; typed
// characters beyond the line are dropped.
constexpr int32_t SCRIPT_MAX_DEPTH = 63;
constexpr uint32_t SCRIPT_TYPED_LINE = 255;

struct MSGS_ScriptSetVar {
  const char16_t* name;
  const char16_t* value;
};
static_assert(sizeof(MSGS_ScriptSetVar) == 16 && offsetof(MSGS_ScriptSetVar, value) == 8);

class IScriptMgr : public IMObject {};

// Makes the script manager and registers it in slot hScriptMgr; null when
// memory ran out.
TARNC_API IScriptMgr* MakeScriptMgr();
