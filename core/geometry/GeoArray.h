// What the geometry library needs of arrays until the container library's
// arrays are joined: reading point arrays it is given (count and data
// messages) and making the arrays it answers. The interface class is only
// declared to this library, so objects are reached through their IMObject
// base, which every interface shares.
#pragma once

#include "tarnc/ObjectModel.h"

namespace geo {

// Ids of the array message block that the geometry library sends.
enum : MSGID {
  kArIsArray = 0x2000,
  kArCount = 0x2003,
  kArGrow = 0x2006,
  kArData = 0x2007,
  kArDataEnd = 0x2008,
  kArAt = 0x2009,
  kArAppend = 0x200B,
  kArElemSize = 0x2013,
  kArCapacity = 0x2016,
};

// The argument of the append message.
struct ArAppendArgs {
  const void* src;
  uint32_t n;
};
static_assert(sizeof(ArAppendArgs) == 16 && offsetof(ArAppendArgs, n) == 8);

inline IMObject* ArObj(IArray* a) { return reinterpret_cast<IMObject*>(a); }
inline uint32_t ArCount(IArray* a) { return AsU32(ArObj(a)->Msg(kArCount, 0)); }
template <class T>
inline T* ArData(IArray* a) {
  return static_cast<T*>(ArObj(a)->Msg(kArData, 0));
}
inline bool ArGrow(IArray* a, int32_t n) { return AsBool(ArObj(a)->Msg(kArGrow, static_cast<MPPTR>(n))); }
inline void* ArAppend(IArray* a, const void* src, uint32_t n) {
  ArAppendArgs r{src, n};
  return ArObj(a)->Msg(kArAppend, MpPtr(&r));
}

// A new array as the container library's MakeArray (elemSize, growBy, align)
// makes it: capacity one grow step (256 when 0), stride the element size
// rounded up to the alignment. The object and its first data block are one
// allocation. Null when memory runs out.
IArray* MakeGeoArray(uint32_t elemSize, uint32_t growBy, uint32_t align);

}  // namespace geo
