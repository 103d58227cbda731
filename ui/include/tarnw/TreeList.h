// The tree lists: lists of items that may nest. Each item has a text, a
// user value, an optional image, a level and an expanded flag; a collapsed
// item hides the deeper items that follow it. CTreeList paints its rows
// itself; CTreeList2 paints them through the UI style and adds tooltips,
// removal, text replacement and lookup by user value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

class IImage;
class IStr;

enum : MSGID {
  MSG_TreeClear = 17921,
  MSG_TreeAddItem = 17922,      // MSGS_TreeAddItem*
  MSG_TreeRemoveItem = 17923,   // index
  MSG_TreeSetItemText = 17924,  // MSGS_TreeSetItemText*
  MSG_TreeSetSel = 17925,       // index
  MSG_TreeGetSel = 17926,
  MSG_TreeFindText = 17927,     // text: the index
  MSG_TreeSelected = 17928,     // to the notify target: MSGS_ItemChoice*
  MSG_TreeGetItemText = 17929,  // index: the text, or null
  MSG_TreeGetItem = 17930,      // index: the user value, or null
  MSG_TreeListGone = 17931,     // to the notify target: the control id
  MSG_TreeListOpening = 17932,  // from a combo box: the drop-down list
  MSG_TreeFindData = 17933,     // value: the index, or -1
  MSG_TreeItemClick = 17934,    // to the notify target: MSGS_TreeItemClick*
  MSG_TreeSetItemTip = 17935,   // MSGS_TreeSetItemTip*
};

constexpr uint32_t CTLTYPE_TREELIST = 0x3001F;

struct MSGS_TreeAddItem {
  const char16_t* text;
  void* value;
  IImage* image;  // not owned; may be null
  int32_t level;
  uint32_t expanded;
};
static_assert(sizeof(MSGS_TreeAddItem) == 32 && offsetof(MSGS_TreeAddItem, level) == 24 &&
              offsetof(MSGS_TreeAddItem, expanded) == 28);

struct MSGS_TreeSetItemText {
  const char16_t* text;
  int32_t index;
};
static_assert(sizeof(MSGS_TreeSetItemText) == 16 && offsetof(MSGS_TreeSetItemText, index) == 8);

struct MSGS_TreeSetItemTip {
  int32_t index;
  IStr* text;  // the tree owns it from now on
};
static_assert(sizeof(MSGS_TreeSetItemTip) == 16 && offsetof(MSGS_TreeSetItemTip, text) == 8);

// The item choice of MSG_TreeSelected, MSG_ListChosen and MSG_ListDblClick.
struct MSGS_ItemChoice {
  int32_t id;
  IControl* control;
  int32_t index;
};
static_assert(sizeof(MSGS_ItemChoice) == 24 && offsetof(MSGS_ItemChoice, control) == 8 &&
              offsetof(MSGS_ItemChoice, index) == 16);

struct MSGS_TreeItemClick {
  int32_t id;
  IControl* tree;
  int32_t index;
  int32_t kind;  // the mouse packet's kind
};
static_assert(sizeof(MSGS_TreeItemClick) == 24 && offsetof(MSGS_TreeItemClick, index) == 16 &&
              offsetof(MSGS_TreeItemClick, kind) == 20);

class ITreeCtl : public IControl {
 public:
  void TreeClear() { Msg(MSG_TreeClear, 0); }
  void TreeAdd(const char16_t* text, void* value = nullptr, int32_t level = 0, bool expanded = false,
               IImage* image = nullptr) {
    MSGS_TreeAddItem r{text, value, image, level, expanded ? 1u : 0u};
    Msg(MSG_TreeAddItem, MpPtr(&r));
  }
  void TreeSetSel(int32_t index) { Msg(MSG_TreeSetSel, static_cast<MPPTR>(static_cast<uint32_t>(index))); }
  int32_t TreeGetSel() { return AsInt(Msg(MSG_TreeGetSel, 0)); }
  int32_t TreeFindText(const char16_t* text) { return AsInt(Msg(MSG_TreeFindText, MpPtr(text))); }
  const char16_t* TreeItemText(int32_t index) {
    return static_cast<const char16_t*>(
        Msg(MSG_TreeGetItemText, static_cast<MPPTR>(static_cast<uint32_t>(index))));
  }
};

// New tree lists with one reference, already children of the parent.
TARNW_API ITreeCtl* MakeTreeList(IControl* parent, uint32_t id, const CTRLLOC* loc);
TARNW_API ITreeCtl* MakeTreeList2(IControl* parent, uint32_t id, const CTRLLOC* loc);
