// What the geometry library needs of arrays: the count and data of a point
// array it is given. Arrays answer the array message block; the interface
// class itself is only declared to this library, so the object is reached
// through its IMObject base, which every interface shares.
#pragma once

#include "tarnc/ObjectModel.h"

namespace geo {

constexpr MSGID kArCount = 0x2003;
constexpr MSGID kArData = 0x2007;

inline IMObject* ArObj(IArray* a) { return reinterpret_cast<IMObject*>(a); }
inline uint32_t ArCount(IArray* a) { return AsU32(ArObj(a)->Msg(kArCount, 0)); }
template <class T>
inline T* ArData(IArray* a) {
  return static_cast<T*>(ArObj(a)->Msg(kArData, 0));
}

}  // namespace geo
