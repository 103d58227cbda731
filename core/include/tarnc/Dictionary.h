// The dictionary: section name, then key name, to a pointer-sized value, in
// the manner of a settings file. Lookups ignore case at both levels, and
// sections and keys come out sorted by name.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/NameTree.h"

enum : MSGID {
  MSG_DictIsDict = 0x2464,
  MSG_DictSet = 0x2465,
  MSG_DictGet = 0x2466,
  MSG_DictRemove = 0x2467,
  MSG_DictRemoveSection = 0x2468,
  MSG_DictNextSection = 0x2469,
  MSG_DictNextKey = 0x246A,
};

// Argument records.
struct MSGS_DictSet {
  const char16_t* section;
  const char16_t* key;
  void* value;
};
struct MSGS_DictGet {  // also of MSG_DictRemove
  const char16_t* section;
  const char16_t* key;
};
struct MSGS_DictNextSection {
  uint32_t* cursor;
  char16_t** name;  // out; null at the end
};
struct MSGS_DictNextKey {
  uint32_t* cursor;
  INameTree** tree;  // filled when the cursor is 0
  const char16_t* section;
  char16_t** key;  // out; null at the end
  void** value;    // out; null at the end
};
static_assert(sizeof(MSGS_DictSet) == 24 && offsetof(MSGS_DictSet, value) == 16);
static_assert(sizeof(MSGS_DictGet) == 16 && offsetof(MSGS_DictGet, key) == 8);
static_assert(sizeof(MSGS_DictNextSection) == 16 && offsetof(MSGS_DictNextSection, name) == 8);
static_assert(sizeof(MSGS_DictNextKey) == 40 && offsetof(MSGS_DictNextKey, section) == 16 &&
              offsetof(MSGS_DictNextKey, key) == 24 && offsetof(MSGS_DictNextKey, value) == 32);

class TARNC_API IDictionary : public IMObject {
 public:
  bool DictIsDict() { return AsBool(Msg(MSG_DictIsDict, 0)); }
  // As MSG_NameAdd on the section's keys: 0 for a new key, else the old
  // value (0 in an owning dictionary, which releases it); NAME_REFUSED when
  // nothing was stored, in which case the value stays the caller's.
  void* DictSet(const char16_t* section, const char16_t* key, void* value) {
    MSGS_DictSet r{section, key, value};
    return Msg(MSG_DictSet, MpPtr(&r));
  }
  void* DictGet(const char16_t* section, const char16_t* key) {
    MSGS_DictGet r{section, key};
    return Msg(MSG_DictGet, MpPtr(&r));
  }
  void* DictRemove(const char16_t* section, const char16_t* key) {
    MSGS_DictGet r{section, key};
    return Msg(MSG_DictRemove, MpPtr(&r));
  }
  void DictRemoveSection(const char16_t* section) { Msg(MSG_DictRemoveSection, MpPtr(section)); }
  // Start with *cursor = 0 and call until false.
  bool DictNextSection(uint32_t* cursor, char16_t** name) {
    MSGS_DictNextSection r{cursor, name};
    return AsBool(Msg(MSG_DictNextSection, MpPtr(&r)));
  }
  // Start with *cursor = 0 for each section and call until false; *tree is
  // the dictionary's to fill.
  bool DictNextKey(uint32_t* cursor, INameTree** tree, const char16_t* section, char16_t** key,
                   void** value) {
    MSGS_DictNextKey r{cursor, tree, section, key, value};
    return AsBool(Msg(MSG_DictNextKey, MpPtr(&r)));
  }
};

// With ownsValues the values are objects the dictionary releases when they
// are replaced or removed and when it ends. Null when no memory was left.
TARNC_API IDictionary* MakeDictionary(bool ownsValues);
