// Popups: the menus that show one menu of a bar's item table (drop-down,
// rectangular and circular), the two selection lists and the screen-capture
// popup. Each is a control without parent, id 999 unless given one, in a
// top-level window of its own; it is released when that window closes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"
#include "tarnw/MenuMgr.h"

enum : MSGID {
  MSG_CtlPopupDone = 0x4125,      // a command of the menu was chosen: the menus close
  MSG_CtlSubmenuClosed = 0x4126,  // from a submenu to its parent
  MSG_CtlScrnCapSize = 0x412E,    // const MSGS_CtlScrnCapSize*
  MSG_CtlPopupSelDone = 0x4137,   // MSGS_CtlPopupSelDone* or MSGS_CtlPopupSelDone2*, to the answer object
  MSG_CtlSelAddItem = 0x414F,     // const MSGS_CtlSelAddItem*
  MSG_CtlSetPopupTitle = 0x4151,  // wide text: the current value of a selection list
  MSG_CtlScrnCapDone = 0x415B,    // MSGS_CtlScrnCapDone*, to the owner
  MSG_CtlScrnCapRetake = 0x415C,
  // To the owner of a rectangular or circular menu: the menu or link number.
  MSG_DocFileMenuNote = 26462,
};
static_assert(MSG_CtlPopupSelDone == 16695 && MSG_CtlScrnCapSize == 16686 && MSG_CtlScrnCapDone == 16731 &&
              MSG_CtlScrnCapRetake == 16732);

// The menus show at most this many items of one menu; the rest are not shown.
constexpr int32_t POPUP_MAX_ITEMS = 64;
// The circular menu's ring: the centre and 16 sectors.
constexpr int32_t POPUPC_SECTORS = 16;
// A selection list's current value holds this many characters with its terminator.
constexpr int32_t POPUPSEL_VALUE_CHARS = 262;

// The answer of CPopupSelR: choice is 1-based, 0 when nothing was chosen.
struct MSGS_CtlPopupSelDone {
  int32_t choice;
  void* data1;
  void* data2;
  int32_t id;
};
static_assert(sizeof(MSGS_CtlPopupSelDone) == 32 && offsetof(MSGS_CtlPopupSelDone, data1) == 8 &&
              offsetof(MSGS_CtlPopupSelDone, data2) == 16 && offsetof(MSGS_CtlPopupSelDone, id) == 24);

// The answer of CPopupSelR2: row is 1-based among the items after the title.
struct MSGS_CtlPopupSelDone2 {
  int32_t row;
  const char16_t* text;
  void* value;
  int32_t id;
};
static_assert(sizeof(MSGS_CtlPopupSelDone2) == 32 && offsetof(MSGS_CtlPopupSelDone2, text) == 8 &&
              offsetof(MSGS_CtlPopupSelDone2, value) == 16 && offsetof(MSGS_CtlPopupSelDone2, id) == 24);

// An item of CPopupSelR2; the texts are copied, the image gets a reference.
struct MSGS_CtlSelAddItem {
  const char16_t* text;
  const char16_t* tooltip;
  IImage* image;
  void* value;
};
static_assert(sizeof(MSGS_CtlSelAddItem) == 32 && offsetof(MSGS_CtlSelAddItem, tooltip) == 8 &&
              offsetof(MSGS_CtlSelAddItem, image) == 16 && offsetof(MSGS_CtlSelAddItem, value) == 24);

struct MSGS_CtlScrnCapSize {
  int32_t width;
  int32_t height;
};
static_assert(sizeof(MSGS_CtlScrnCapSize) == 8 && offsetof(MSGS_CtlScrnCapSize, height) == 4);

// What the screen-capture popup answers its owner.
enum SCRNWINRTN : int32_t {
  SCRNCAP_CANCELLED = 0,
  SCRNCAP_IMAGE = 1,  // value: a new IImage, owned by the receiver
  SCRNCAP_RECT = 3,   // value: int32_t[4] left, top, right, bottom, both edges included
};

struct MSGS_CtlScrnCapDone {
  int32_t result;  // SCRNWINRTN
  void* value;
};
static_assert(sizeof(MSGS_CtlScrnCapDone) == 16 && offsetof(MSGS_CtlScrnCapDone, value) == 8);

// The menus: (x, y) in the client coordinates of the owner's window, or on
// the screen without owner. Null when the menu has nothing to show.
TARNW_API IControl* MakePopupMenuD(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu,
                                   uint32_t level);
TARNW_API IControl* MakePopupMenuR(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu,
                                   uint32_t level);
// The rectangular menu whose middle row reads "Continue".
TARNW_API IControl* MakePopupMenuRC(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu,
                                    uint32_t level);
// The ring centred on (x, y).
TARNW_API IControl* MakePopupMenuC(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu,
                                   uint32_t level);

// A list of texts (each ending with a zero, the list with an empty text; the
// caller keeps them alive) centred on (x, y) of the reference control's
// window. Null without answer object or texts.
TARNW_API IControl* MakePopupSelR(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                                  const char16_t* texts, void* data1, void* data2);
// A titled list filled with MSG_CtlSelAddItem (the first item is the title)
// and shown by MSG_CtlShow. The reference control may be null.
TARNW_API IControl* MakePopupSelR2(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y);

// Covers the screen with the still image (taken over) and lets the user pick
// a rectangle; the owner hears MSG_CtlScrnCapDone exactly once.
TARNW_API IControl* MakePopupScrnCap(SCRNWINRTN kind, IMObject* owner, bool magnifier, IImage* screen);

// The menu-mode state of a menu bar control: which top-level item is hot,
// which menu is open in which drop-down, and where the items were drawn.
class TARNW_API CMenuMode {
 public:
  explicit CMenuMode(int32_t bar) : m_bar(bar) {}
  ~CMenuMode();
  CMenuMode(const CMenuMode&) = delete;
  CMenuMode& operator=(const CMenuMode&) = delete;

  // Draws the bar's top-level items into the control.
  void DrawBar(IControl* bar);
  // Opens menu n under the hot item; nothing when n is already open.
  void OpenMenu(IControl* bar, int32_t n);
  // Ends the open drop-down.
  void CloseMenu(IControl* bar);
  // Forgets the drop-down, which closes by itself, and gives the keyboard
  // back to the bar's window.
  void LeaveMenuMode(IControl* bar);
  // The top-level item drawn under x, or -1.
  int32_t ItemAt(int32_t x) const;

  int32_t Bar() const { return m_bar; }
  int32_t HotItem() const { return m_hot; }
  void SetHotItem(int32_t i) { m_hot = i; }
  int32_t OpenMenuNumber() const { return m_openMenu; }
  IControl* DropDown() const { return m_dropDown; }
  int32_t ItemCount() const { return m_count; }
  int32_t ItemX(int32_t i) const { return i >= 0 && i < m_count ? m_x[i] : 0; }
  int32_t ItemWidth(int32_t i) const { return i >= 0 && i < m_count ? m_w[i] : 0; }
  // The bar's top-level records shown, in table order (at most 64).
  const MENUITEM* Item(int32_t i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  bool Flag() const { return m_flag; }
  void SetFlag(bool f) { m_flag = f; }

 private:
  void Collect();

  int32_t m_bar;
  int32_t m_hot = -1;
  int32_t m_openMenu = 0;
  IControl* m_dropDown = nullptr;  // not referenced: the drop-down's window holds it
  int32_t m_count = 0;
  const MENUITEM* m_items[POPUP_MAX_ITEMS] = {};
  int32_t m_x[POPUP_MAX_ITEMS] = {};
  int32_t m_w[POPUP_MAX_ITEMS] = {};
  bool m_flag = false;
};
