// Pixel arithmetic of the text controls. Rectangles come from layouts the
// controls do not make (templates may place a control at any 32-bit edge),
// so sums and differences of coordinates saturate instead of overflowing.
#pragma once

#include <algorithm>
#include <cstdint>

namespace textctl {

inline int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
inline int32_t Add(int32_t a, int64_t b) { return Sat(int64_t{a} + b); }
inline int32_t Sub(int32_t a, int64_t b) { return Sat(int64_t{a} - b); }

}  // namespace textctl
