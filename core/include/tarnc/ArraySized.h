// Arrays sized to what they will hold: a factory whose first data area is
// not a whole grow step, and a reserve that is not rounded up to one. For
// blocks whose size is known before they are filled, such as a list read
// from a record; later growth goes by the grow step as usual.
#pragma once

#include "tarnc/Array.h"

enum : MSGID {
  // int n: room for exactly count + n elements when the capacity is
  // smaller; 1, or 0 for a negative n or no memory (the array unchanged).
  MSG_ArReserveExact = 0x2057,
};

inline bool ArReserveExact(IArray* a, int32_t n) {
  return AsBool(a->Msg(MSG_ArReserveExact, static_cast<MPPTR>(static_cast<uint32_t>(n))));
}

// As MakeArray, with room for `capacity` elements at first (at least 1)
// instead of one grow step.
TARNC_API IArray* MakeArraySized(uint32_t elemSize, uint32_t growBy, uint32_t align, uint32_t capacity);
