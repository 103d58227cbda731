// The text style that texts, text fields and dimension labels share, laid
// out as the style part at the head of the engine's text record, and the
// answer of the body readers of classes that may hold an empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tarne/GeoProc.h"

namespace veldb {

// The style part of GTEXT2D, field for field.
struct TSTY {
  double height = 0.2;
  double stretch = 1.0;
  double spacing = 1.5;  // line spacing, 1 single
  double bearing = 0.0;
  uint32_t flags = 0;
  uint16_t styleid = 0;
  uint16_t pad = 0;
  int32_t just = 0;
  int32_t pad2 = 0;
};
static_assert(sizeof(TSTY) == 48 && offsetof(TSTY, flags) == 32 && offsetof(TSTY, styleid) == 36 &&
              offsetof(TSTY, just) == 40);
static_assert(offsetof(GTEXT2D, unused1) == offsetof(TSTY, stretch) &&
              offsetof(GTEXT2D, angle) == offsetof(TSTY, bearing) &&
              offsetof(GTEXT2D, unused2) == offsetof(TSTY, flags) &&
              offsetof(GTEXT2D, just) == offsetof(TSTY, just));

// Text flags.
inline constexpr uint32_t TXF_THICK = 0x10;
inline constexpr uint32_t TXF_RTL = 0x200;

// A text record with the style and the justification point, the extents
// cache cleared, in the plane.
inline GTEXT2D MakeTextRec(const TSTY& st, double x, double y) {
  GTEXT2D r{};
  std::memcpy(&r, &st, sizeof st);
  r.box.valid = 0;
  r.origin = {x, y, 0.0};
  r.orient = {1.0, 0.0, 0.0, 0.0};
  return r;
}

// What a body reader found: the body, a body that does not fit its record,
// or a text entity without text, which the document leaves out of the
// drawing rather than keeping an object no one can see or select.
enum class BodyRead { kRead, kDamaged, kDropped };

}  // namespace veldb
