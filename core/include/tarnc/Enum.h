// Named enumerations give the values of an enumerated setting their texts:
// a name, a list of value names in the double-zero form and an optional
// table of the values they stand for (ended by a negative entry; without
// it a name's value is its position). The lists are kept by pointer and must
// outlive the enumeration; normally they are static text.
//
// The enumeration manager (slot hEnumMgr) keeps enumerations by name.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_EnumRegister = 0x2E00,
  MSG_EnumFind = 0x2E01,
  MSG_EnumGetLists = 0x2E0A,
  MSG_EnumSetLists = 0x2E0B,
  MSG_EnumName = 0x2E14,
  MSG_EnumNameIndex = 0x2E15,
  MSG_EnumValueName = 0x2E16,
  MSG_EnumAltName = 0x2E1E,
  MSG_EnumAltNameIndex = 0x2E1F,
  MSG_EnumAltValueName = 0x2E20,
};

// Argument records.
struct MSGS_EnumGetLists {
  const char16_t** names;
  const char16_t** altNames;
  const int32_t** values;
};
struct MSGS_EnumSetLists {
  const char16_t* names;
  const char16_t* altNames;
  const int32_t* values;
};
struct MSGS_EnumRegister {
  const char16_t* name;
  const char16_t* names;
  const int32_t* values;
};
static_assert(sizeof(MSGS_EnumGetLists) == 24 && offsetof(MSGS_EnumGetLists, values) == 16);
static_assert(sizeof(MSGS_EnumSetLists) == 24 && offsetof(MSGS_EnumSetLists, values) == 16);
static_assert(sizeof(MSGS_EnumRegister) == 24 && offsetof(MSGS_EnumRegister, values) == 16);

class TARNC_API IEnum : public IMObject {
 public:
  void EnumGetLists(const char16_t** names, const char16_t** altNames, const int32_t** values) {
    MSGS_EnumGetLists r{names, altNames, values};
    Msg(MSG_EnumGetLists, MpPtr(&r));
  }
  void EnumSetLists(const char16_t* names, const char16_t* altNames, const int32_t* values) {
    MSGS_EnumSetLists r{names, altNames, values};
    Msg(MSG_EnumSetLists, MpPtr(&r));
  }
  const char16_t* EnumName() { return static_cast<const char16_t*>(Msg(MSG_EnumName, 0)); }
  // 1-based, ignoring case; 0 when absent.
  uint32_t EnumNameIndex(const char16_t* text) { return AsU32(Msg(MSG_EnumNameIndex, MpPtr(text))); }
  const char16_t* EnumValueName(int32_t value) {
    return static_cast<const char16_t*>(Msg(MSG_EnumValueName, MpU32(static_cast<uint32_t>(value))));
  }
  const char16_t* EnumAltName() { return static_cast<const char16_t*>(Msg(MSG_EnumAltName, 0)); }
  uint32_t EnumAltNameIndex(const char16_t* text) { return AsU32(Msg(MSG_EnumAltNameIndex, MpPtr(text))); }
  const char16_t* EnumAltValueName(int32_t value) {
    return static_cast<const char16_t*>(Msg(MSG_EnumAltValueName, MpU32(static_cast<uint32_t>(value))));
  }
};

class TARNC_API IEnumMgr : public IMObject {
 public:
  // The new enumeration, owned by the manager; one registered before under
  // the same name is released. Null when no memory was left.
  IEnum* EnumRegister(const char16_t* name, const char16_t* names, const int32_t* values) {
    MSGS_EnumRegister r{name, names, values};
    return static_cast<IEnum*>(Msg(MSG_EnumRegister, MpPtr(&r)));
  }
  IEnum* EnumFind(const char16_t* name) { return static_cast<IEnum*>(Msg(MSG_EnumFind, MpPtr(name))); }
};

// An enumeration whose second lists start as the first ones; null when no
// memory was left.
TARNC_API IEnum* MakeEnum(const char16_t* name, const char16_t* names, const int32_t* values);
// The enumeration manager, stored in slot hEnumMgr until it ends; null when
// no memory was left.
TARNC_API IEnumMgr* MakeEnumMgr();
