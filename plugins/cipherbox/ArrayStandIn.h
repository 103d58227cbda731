// Stand-in until the core's arrays are in this tree: the least of them that
// the cipher service uses. It speaks the arrays' own messages, and the
// service reaches every array (the caller's and its own) only through those
// messages, so replacing this file by tarnc's IArray and MakeArray changes
// no behaviour: ArObj becomes an upcast, MakeByteArray becomes
// MakeArray(1, growBy, 0).
#pragma once

#include <cstdint>

#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_ArIsArray = MSGC_AR | 0x00,
  MSG_ArCount = MSGC_AR | 0x03,
  MSG_ArSetCount = MSGC_AR | 0x04,
  MSG_ArGrow = MSGC_AR | 0x06,
  MSG_ArData = MSGC_AR | 0x07,
  MSG_ArElemSize = MSGC_AR | 0x13,
  MSG_ArByteCount = MSGC_AR | 0x14,
  MSG_ArLoadFile = MSGC_AR | 0x28,
  MSG_ArSaveFile = MSGC_AR | 0x29,
};
static_assert(MSG_ArData == 8199 && MSG_ArLoadFile == 8232 && MSG_ArSaveFile == 8233);

namespace cipherbox {

// IArray derives from IMObject alone, so the object starts at the same address.
inline IMObject* ArObj(IArray* a) { return reinterpret_cast<IMObject*>(a); }

inline uint32_t ArByteCount(IArray* a) { return AsU32(ArObj(a)->Msg(MSG_ArByteCount, 0)); }
inline uint8_t* ArData(IArray* a) { return static_cast<uint8_t*>(ArObj(a)->Msg(MSG_ArData, 0)); }
inline bool ArGrow(IArray* a, int32_t n) { return AsBool(ArObj(a)->Msg(MSG_ArGrow, static_cast<MPPTR>(n))); }
inline bool ArLoadFile(IArray* a, char16_t* path) {
  return AsBool(ArObj(a)->Msg(MSG_ArLoadFile, MpPtr(path)));
}
inline void ArRelease(IArray* a) {
  if (a) ArObj(a)->Release();
}

// A new empty byte array with the given grow step, reference count 1.
IArray* MakeByteArray(uint32_t growBy);

}  // namespace cipherbox
