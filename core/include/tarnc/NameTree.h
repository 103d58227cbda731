// Name trees and name lists: names mapped to pointer-sized values, names
// compared without regard to case. A name tree keeps its entries sorted by
// name; in its object form it owns its values (objects it releases and
// copies). A name list keeps its entries in the order they were added and
// never owns its values. Both answer the same messages.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IIndex;

enum : MSGID {
  MSG_NameIsTree = 0x2400,
  MSG_NameDup = 0x2401,
  MSG_NameClear = 0x2402,
  MSG_NameCount = 0x2403,
  MSG_NameRemove = 0x2404,
  MSG_NameRemoveAt = 0x2405,
  MSG_NameAdd = 0x2406,
  MSG_NameFind = 0x2407,
  MSG_NameOfValue = 0x2408,
  MSG_NameValueAt = 0x2409,
  MSG_NameAt = 0x240A,
  MSG_NameIndex = 0x240B,
  MSG_NameIndexOfValue = 0x240C,
  MSG_NameSetValueAt = 0x240D,
  MSG_NameMove = 0x240E,
  MSG_NameValueIndex = 0x240F,
};

// The answer -1 of MSG_NameAdd and MSG_NameSetValueAt: nothing was stored.
constexpr uintptr_t NAME_REFUSED = UINTPTR_MAX;

// Argument records.
struct MSGS_NameAdd {
  const char16_t* name;
  void* value;
};
struct MSGS_NameSetValueAt {
  uint32_t position;
  void* value;
};
struct MSGS_NameMove {
  uint32_t from;
  uint32_t to;
};
static_assert(sizeof(MSGS_NameAdd) == 16 && offsetof(MSGS_NameAdd, value) == 8);
static_assert(sizeof(MSGS_NameSetValueAt) == 16 && offsetof(MSGS_NameSetValueAt, value) == 8);
static_assert(sizeof(MSGS_NameMove) == 8 && offsetof(MSGS_NameMove, to) == 4);

class TARNC_API INameTree : public IMObject {
 public:
  bool NameIsTree() { return AsBool(Msg(MSG_NameIsTree, 0)); }
  INameTree* NameDup() { return static_cast<INameTree*>(Msg(MSG_NameDup, 0)); }
  void NameClear() { Msg(MSG_NameClear, 0); }
  uint32_t NameCount() { return AsU32(Msg(MSG_NameCount, 0)); }
  void* NameRemove(const char16_t* name) { return Msg(MSG_NameRemove, MpPtr(name)); }
  void* NameRemoveAt(uint32_t position) { return Msg(MSG_NameRemoveAt, MpU32(position)); }
  // 0 for a new name; for a known one the old value (0 in an object tree,
  // which releases it); NAME_REFUSED when nothing was stored. An object tree
  // takes the caller's reference only when the value was stored.
  void* NameAdd(const char16_t* name, void* value) {
    MSGS_NameAdd r{name, value};
    return Msg(MSG_NameAdd, MpPtr(&r));
  }
  void* NameFind(const char16_t* name) { return Msg(MSG_NameFind, MpPtr(name)); }
  char16_t* NameOfValue(void* value) { return static_cast<char16_t*>(Msg(MSG_NameOfValue, MpPtr(value))); }
  void* NameValueAt(uint32_t position) { return Msg(MSG_NameValueAt, MpU32(position)); }
  // Valid until the next change.
  char16_t* NameAt(uint32_t position) { return static_cast<char16_t*>(Msg(MSG_NameAt, MpU32(position))); }
  int32_t NameIndex(const char16_t* name) { return AsInt(Msg(MSG_NameIndex, MpPtr(name))); }
  int32_t NameIndexOfValue(void* value) { return AsInt(Msg(MSG_NameIndexOfValue, MpPtr(value))); }
  void* NameSetValueAt(uint32_t position, void* value) {
    MSGS_NameSetValueAt r{position, value};
    return Msg(MSG_NameSetValueAt, MpPtr(&r));
  }
  bool NameMove(uint32_t from, uint32_t to) {
    MSGS_NameMove r{from, to};
    return AsBool(Msg(MSG_NameMove, MpPtr(&r)));
  }
  IIndex* NameValueIndex() { return static_cast<IIndex*>(Msg(MSG_NameValueIndex, 0)); }
};

// Factories; each answers null when no memory was left.
// A sorted tree that does not own its values.
TARNC_API INameTree* MakeNameTree();
// A sorted tree that owns its values.
TARNC_API INameTree* MakeObjNameTree();
// A list in the order of addition; its names can't be empty.
TARNC_API INameTree* MakeNameList();
