// Settings managers: a small file of sections and key=value lines, kept in
// memory and written back when the manager ends. The default one keeps
// "%UserAppData/settings.ini" in slot hSettingsMgr. Asking for a key that is
// missing adds it with the caller's default, so the file written back lists
// every setting the program asked for. Section and key names compare without
// regard to case; a null section, key or text counts as empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_SetStampApp = MSGC_SET | 0x00,
  MSG_SetGet = MSGC_SET | 0x01,
  MSG_SetGetInt = MSGC_SET | 0x02,
  MSG_SetGetIntAlt = MSGC_SET | 0x03,  // the same as MSG_SetGetInt
  MSG_SetGetInt64 = MSGC_SET | 0x04,
  MSG_SetGetInt64Alt = MSGC_SET | 0x05,  // the same as MSG_SetGetInt64
  MSG_SetGetDouble = MSGC_SET | 0x06,
  MSG_SetSet = MSGC_SET | 0x0B,
};

// MSG_SetGet answers the value text, owned by the manager and valid until
// the value changes. A name or value that the file could not hold (a line
// break anywhere, '=' in a key, ']' in a section) is not stored.
struct MSGS_SetGet {
  const char16_t* section;
  const char16_t* key;
  const char16_t* dflt;
};
// The typed getters answer 1 when the value reads as their number.
template <class T>
struct MSGS_SetGetNum {
  const char16_t* section;
  const char16_t* key;
  const char16_t* dflt;
  T* out;
};
using MSGS_SetGetInt = MSGS_SetGetNum<int32_t>;
using MSGS_SetGetInt64 = MSGS_SetGetNum<int64_t>;
using MSGS_SetGetDouble = MSGS_SetGetNum<double>;
struct MSGS_SetSet {
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
};
static_assert(sizeof(MSGS_SetGet) == 24 && offsetof(MSGS_SetGet, dflt) == 16);
static_assert(sizeof(MSGS_SetGetInt) == 32 && offsetof(MSGS_SetGetInt, out) == 24);
static_assert(sizeof(MSGS_SetGetDouble) == 32 && offsetof(MSGS_SetGetDouble, out) == 24);
static_assert(sizeof(MSGS_SetSet) == 24 && offsetof(MSGS_SetSet, value) == 16);

class ISettingsMgr : public IMObject {};

// The default manager on "%UserAppData/settings.ini", which stores itself in
// slot hSettingsMgr; null when it can't be allocated.
TARNC_API ISettingsMgr* MakeSettingsMgr();
// A manager on the file at path (path macros allowed); slot hSettingsMgr is
// left alone.
TARNC_API ISettingsMgr* MakeSettingsMgr(const char16_t* path);
