// The object-number registry: small positive numbers for objects, handed out
// round-robin and mapped back, so that objects can name each other without
// holding references. Number 0 is never handed out and stands for none.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_RefAdd = 0x2F00,     // object pointer; answers its new number, 0 when none is free
  MSG_RefGet = 0x2F01,     // number; answers the pointer, 0 when out of range
  MSG_RefRemove = 0x2F02,  // number; frees it when in range
};

// Numbers of the registry the system keeps in slot hRefList.
constexpr uint32_t REF_SYSTEM_COUNT = 0x100000;

class TARNC_API IRefList : public IMObject {
 public:
  uint32_t RefAdd(void* p) { return AsU32(Msg(MSG_RefAdd, MpPtr(p))); }
  void* RefGet(uint32_t n) { return Msg(MSG_RefGet, MpU32(n)); }
  void RefRemove(uint32_t n) { Msg(MSG_RefRemove, MpU32(n)); }
};

// A registry of n numbers (1 to n - 1 usable), or null when no memory was left.
TARNC_API IRefList* MakeRefList(uint32_t n);
// The registry of slot hRefList, with REF_SYSTEM_COUNT numbers; the maker
// registers it in the slot.
TARNC_API IMObject* MakeSysRefList();
