// The macro manager (slot hMacroMgr): named bodies of script text read from
// macro files (".mac"), run through the script manager when their name is
// run as a keyword; the keywords of the macro language; the macro error flag.
#pragma once

#include "tarnc.h"
#include "tarne/Export.h"

enum : MSGID {
  MSG_MacroAddText = 29185,      // const char16_t* definitions; 1 when read whole
  MSG_MacroLoadFile = 29186,     // const char16_t* path; 1 when the file was read
  MSG_MacroAddCmds = 29187,      // registers the macro-language keywords
  MSG_MacroRun = 29188,          // const char16_t* name; 1 when a macro ran
  MSG_MacroLoadDefault = 29189,  // the installation's "default.mac"; 1 when read
  MSG_MacroSetErr = 29190,       // bool by value
  MSG_MacroGetErr = 29191,       // 0 or 1
};
static_assert((MSG_MacroAddText & 0xFF00) == 0x7200);

// Makes the macro manager into slot hMacroMgr; null when memory ran out.
TARNE_API IMObject* MakeMacroMgr();
