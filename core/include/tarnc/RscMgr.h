// The resource manager (slot hRscMgr): texts, reserved variables, images and
// data fetched by a 32-bit id, (table << 16) | item, as resource scripts
// store them. Table 0 to 15 are the framework's; a plug-in's table is its
// module slot, given by the plug-in manager for the module id that the
// plug-in and its script's "XPID" line share.
//
// A script is text, line by line: "//" comments and empty lines are skipped;
// "*item,text" stores a text; the keywords "END", "XPID n", "VAR item,size",
// "SVAR item,size,text", "MLTEXT item" (the lines up to the next line
// beginning with '*'), "IMAGE item,"file"" and "DATA item,"file"" do the
// rest. The first keyword line must be "XPID". Lines hold at most 4095
// characters; a longer one ends the parse. Texts are always stored with a
// terminator, an "SVAR" text cut to at most its size units, terminator
// included.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IImage;

enum : MSGID {
  MSG_RscLoadFile = 0x6301,
  MSG_RscLoadText = 0x6302,
  MSG_RscParse = 0x6303,
  MSG_RscGetText = 0x6304,
  MSG_RscGetObject = 0x6305,
  MSG_RscAlloc = 0x6306,
  MSG_RscInitAlertVars = 0x6307,
};

// Items of table 0 that MSG_RscInitAlertVars reserves.
constexpr uint32_t RSC_ALERT_TITLE = 700;  // 512 bytes
constexpr uint32_t RSC_ALERT_TEXT = 701;   // 1024 bytes
// The two path buffers answered for ids 0 and 1, in units.
constexpr uint32_t RSC_PATH_MAX = 260;

constexpr uint32_t RscId(uint32_t table, uint32_t item) { return table << 16 | (item & 0xFFFF); }

struct MSGS_RscAlloc {
  uint32_t id;
  uint32_t size;
};
static_assert(sizeof(MSGS_RscAlloc) == 8 && offsetof(MSGS_RscAlloc, size) == 4);

class TARNC_API IRscMgr : public IMObject {
 public:
  bool RscLoadFile(const char16_t* path) { return AsBool(Msg(MSG_RscLoadFile, MpPtr(path))); }
  bool RscLoadText(const char* utf8) { return AsBool(Msg(MSG_RscLoadText, MpPtr(utf8))); }
  bool RscParse(const char16_t* script) { return AsBool(Msg(MSG_RscParse, MpPtr(script))); }
  char16_t* RscGetText(uint32_t id) { return static_cast<char16_t*>(Msg(MSG_RscGetText, MpU32(id))); }
  IMObject* RscGetObject(uint32_t id) { return static_cast<IMObject*>(Msg(MSG_RscGetObject, MpU32(id))); }
  void* RscAlloc(uint32_t id, uint32_t size) {
    MSGS_RscAlloc r{id, size};
    return Msg(MSG_RscAlloc, MpPtr(&r));
  }
  void RscInitAlertVars() { Msg(MSG_RscInitAlertVars, 0); }
};

// What MSG_RscGetText answers for an id whose table or item is not stored.
inline constexpr char16_t RSC_MISSING_TEXT[] = u"*bad rsc*";

// Whether an answer of MSG_RscGetText stands for no text: null or the marker
// of a missing item. An empty stored text is a text.
TARNC_API bool RscTextMissing(const char16_t* text);
// The stored text of the id; the fallback when there is no resource
// manager, the item is not stored or its text is empty. Every helper that
// has a built-in text of its own fetches through this one.
TARNC_API const char16_t* RscTextOr(uint32_t id, const char16_t* fallback);

// Makes the resource manager, registers it in slot hRscMgr and has the pack
// manager, when there is one, offer it every pack registered so far. The
// manager clears the slot when it ends. Null when out of memory.
TARNC_API IRscMgr* MakeRscMgr();
