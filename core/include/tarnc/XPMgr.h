// The plug-in manager (slot hXPMgr): it loads the plug-in modules (".xp"),
// keeps them until the program ends, hands out module slots and talks to all
// plug-in objects at once.
//
// A plug-in binds itself while it is being loaded: it takes the global
// pointer table (GetGPAdr), makes its plug-in object as a child of the
// plug-in list (slot hXPList) with its fixed module id as object id, asks
// MSG_XPRegisterBase with that id and keeps the answer as its module slot
// (its resource ids are (slot << 16) | item), then registers what it offers.
//
// Modules are loaded only from the plug-in folder: the folder "velmora"
// beside the core library (<prefix>/lib/velmora installed, lib/velmora in
// the build tree). A file elsewhere, or a file or folder that group or others
// may write, is refused and the reason logged.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_XPLoad = MSGC_XP | 0x01,          // MSGS_XPLoad*; the module handle, or 0
  MSG_XPRegisterBase = MSGC_XP | 0x02,  // module id by value; the module slot, or -1
  MSG_XPFind = MSGC_XP | 0x03,          // object id by value; the plug-in object, or null
  MSG_XPGetNotice = MSGC_XP | 0x09,     // the manager's notice text
  MSG_XPGetBuildDate = MSGC_XP | 0x0A,  // the build date, wide
  MSG_XPBroadcast = MSGC_XP | 0x0B,     // message id by value: sent with 0 to every plug-in object
  MSG_XPQuery = MSGC_XP | 0x0C,         // MSGS_XPQuery*; 1 at the first plug-in object that answers non-zero
};
static_assert(MSG_XPLoad == 0x6201 && MSG_XPRegisterBase == 25090 && MSG_XPQuery == 0x620C);

// Flags of MSGS_XPLoad, as the folder walk reports its entries: only a file
// is loaded.
enum : uint32_t {
  XPLOAD_FOLDER = 0x4,
  XPLOAD_FILE = 0x8,
};

// The module slot of a module id that can't have one (the table is full).
constexpr int32_t XP_NO_SLOT = -1;
// Module slots are 16 to 255; below 16 are the framework's own tables.
constexpr uint32_t XP_FIRST_SLOT = 16;
constexpr uint32_t XP_SLOT_COUNT = 240;

// The argument of MSG_XPLoad: the leading fields of what the folder walk
// sends its receiver. A path without '/' names a file in the plug-in folder.
struct MSGS_XPLoad {
  const char16_t* path;
  uint32_t flags;  // XPLOAD_
};
static_assert(sizeof(MSGS_XPLoad) == 16 && offsetof(MSGS_XPLoad, flags) == 8);

// The argument of MSG_XPQuery; each plug-in object gets a copy of its own.
struct MSGS_XPQuery {
  void* p1;
  void* p2;
};
static_assert(sizeof(MSGS_XPQuery) == 16 && offsetof(MSGS_XPQuery, p2) == 8);

class IXPMgr : public IMObject {};

// Makes the plug-in manager, registers it in slot hXPMgr, clears the command
// slots hCurCmd and hRootCmd and empties the module-slot table. Null when
// memory ran out.
TARNC_API IXPMgr* MakeXPMgr();
