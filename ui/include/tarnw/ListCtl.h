// The list box: a scrolling list of named items, in one column or flowing
// in several, whose order the user may change by dragging when allowed. It
// reports the user's choice to its notify target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"
#include "tarnw/TreeList.h"

class IIndex;

enum : MSGID {
  MSG_ListAddItem = 19457,       // MSGS_ListAddItem*
  MSG_ListGetSel = 19458,        // the selected index, or -1
  MSG_ListValueAt = 19459,       // index: the store's value
  MSG_ListNameAt = 19460,        // index: the name
  MSG_ListIndexOfValue = 19462,  // value: the index, or -1
  MSG_ListIndexOfName = 19463,   // name: the index, or -1
  MSG_ListClear = 19464,
  MSG_ListSetSel = 19465,        // index
  MSG_ListSetColumns = 19466,    // column width; 0 for one column
  MSG_ListSetItemValue = 19469,  // MSGS_ListSetItemValue*: 1, or 0 outside the items
  MSG_ListReset = 19470,
  MSG_ListSetReorder = 19471,
  MSG_ListGetValueIndex = 19472,  // the store's value index (IIndex*)
  MSG_ListChosen = 19473,         // to the notify target: MSGS_ItemChoice*
  MSG_ListDblClick = 19474,       // to the notify target: MSGS_ItemChoice*
};

constexpr uint32_t CTLTYPE_LIST = 0x3000E;

struct MSGS_ListAddItem {
  const char16_t* name;
  void* value;
};
static_assert(sizeof(MSGS_ListAddItem) == 16 && offsetof(MSGS_ListAddItem, value) == 8);

struct MSGS_ListSetItemValue {
  int32_t index;
  void* value;
};
static_assert(sizeof(MSGS_ListSetItemValue) == 16 && offsetof(MSGS_ListSetItemValue, value) == 8);

class IListCtl : public IControl {
 public:
  void ListAdd(const char16_t* name, void* value = nullptr) {
    MSGS_ListAddItem r{name, value};
    Msg(MSG_ListAddItem, MpPtr(&r));
  }
  int32_t ListGetSel() { return AsInt(Msg(MSG_ListGetSel, 0)); }
  void ListSetSel(int32_t i) { Msg(MSG_ListSetSel, static_cast<MPPTR>(static_cast<uint32_t>(i))); }
  const char16_t* ListNameAt(int32_t i) {
    return static_cast<const char16_t*>(Msg(MSG_ListNameAt, static_cast<MPPTR>(static_cast<uint32_t>(i))));
  }
};

// A new empty list with one reference, already a child of the parent.
TARNW_API IListCtl* MakeListCtl(IControl* parent, uint32_t id, const CTRLLOC* loc);
