// The menu manager (slot hMenuMgr): the menu bars of the user interface, read
// from menu files (".mnu"), each bar a flat table of item records that the
// menu bar and the popup menus draw from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_MenuLoad = MSGC_MENU | 0x01,       // const MSGS_SysOnFile*: a file of a folder walk
  MSG_MenuParse = MSGC_MENU | 0x02,      // wide menu text; 1 when every item line was complete
  MSG_MenuParseText = MSGC_MENU | 0x03,  // terminated 8-bit text, or UTF-16 with a byte-order mark
  MSG_MenuGetItems = MSGC_MENU | 0x04,   // bar number; the bar's first MENUITEM or null
  MSG_MenuFindCmd = MSGC_MENU | 0x08,    // const MSGS_MenuFindCmd*; 1 when a command ran
};
static_assert(MSG_MenuLoad == 0x6901 && MSG_MenuGetItems == 0x6904 && MSG_MenuFindCmd == 0x6908);

// Bars 1 to MENU_BAR_LAST exist.
constexpr int32_t MENU_BAR_LAST = 63;
// The bar of the main window shown while no document is open (minimal.mnu):
// File > New, Open and Exit, and their keys.
constexpr int32_t MENU_BAR_NO_DOCUMENT = 1;

// MENUITEM flags.
enum : uint16_t {
  MENUF_RSCIMAGE = 0x1,  // the image is a resource image, not owned by the menu
  MENUF_SHIFT = 0x2,
  MENUF_CTRL = 0x4,
  MENUF_ALT = 0x8,
};

// MENUITEM kinds.
enum : int32_t {
  MENUKIND_ITEM = 0,
  MENUKIND_NAVIGATION = 1,  // "Main...", "Back...": not shown by the bar and the drop-down menus
  MENUKIND_READONLY = 3,    // checked while the popup's object is read-only
};

// One item of a bar; a record with menu 0 ends the table. The texts point
// into the bar's own copy of its file and live as long as the bar.
struct MENUITEM {
  int32_t menu;    // 1: the bar's top level
  int32_t link;    // negative: opens menu -link; else the command runs
  int32_t kind;    // MENUKIND_
  uint16_t flags;  // MENUF_
  uint16_t key;    // accelerator key code, 0 without
  IImage* image;
  char16_t* imageText;  // the image name without extension when no image file was found
  char16_t* accelText;
  char16_t* label;    // null for a separator
  char16_t* command;  // null when the line ended before its command field
};
static_assert(sizeof(MENUITEM) == 56 && offsetof(MENUITEM, flags) == 12 && offsetof(MENUITEM, key) == 14 &&
              offsetof(MENUITEM, image) == 16 && offsetof(MENUITEM, imageText) == 24 &&
              offsetof(MENUITEM, accelText) == 32 && offsetof(MENUITEM, label) == 40 &&
              offsetof(MENUITEM, command) == 48);

struct MSGS_MenuFindCmd {
  int32_t bar;
  uint16_t key;
};
static_assert(sizeof(MSGS_MenuFindCmd) == 8 && offsetof(MSGS_MenuFindCmd, key) == 4);

class IMenuMgr : public IMObject {
 public:
  bool MenuParse(const char16_t* text) { return AsBool(Msg(MSG_MenuParse, MpPtr(text))); }
  const MENUITEM* MenuGetItems(int32_t bar) {
    return static_cast<const MENUITEM*>(
        Msg(MSG_MenuGetItems, static_cast<MPPTR>(static_cast<uint32_t>(bar))));
  }
  bool MenuFindCmd(int32_t bar, uint16_t key) {
    MSGS_MenuFindCmd r{bar, key};
    return AsBool(Msg(MSG_MenuFindCmd, MpPtr(&r)));
  }
};

// Makes the menu manager, which reads the menus of every pack registered so
// far; null when memory ran out.
TARNW_API IMObject* MakeMenuMgr();
