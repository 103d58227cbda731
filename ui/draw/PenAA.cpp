/*
 * Builds square byte masks for round pens, weighting each pixel by its distance from the centre,
 * and hands them out through the pen messages. Get shares one pen for each radius from 1 to 11;
 * other radii go to Make for a new pen, or null when out of range.
 */
#include <cmath>
#include <cstdlib>
#include <new>

#include "draw/ABfrImpl.h"

CPenAA::~CPenAA() { std::free(m_mask); }

CPenAA* CPenAA::Make(int32_t r) {
  if (r < 0 || r > kMaxRadius) return nullptr;
  const int32_t s = 2 * r + 1;
  auto* mask = static_cast<uint8_t*>(std::malloc(size_t(s) * size_t(s)));
  if (!mask) return nullptr;
  auto* pen = new (std::nothrow) CPenAA;
  if (!pen) {
    std::free(mask);
    return nullptr;
  }
  // Both limits are for the squared distance g. With r = 2, c is 3 and f is 4.5: g = 4 gives 255,
  // g = 5 gives 194 and g = 8 gives 43.
  const double c = r + 1, f = 2 * (r - 0.5) * (r - 0.5);
  for (int32_t i = 0; i < s; ++i)
    for (int32_t j = 0; j < s; ++j) {
      const double g = double(j - r) * (j - r) + double(i - r) * (i - r);
      uint8_t v;
      if (g >= c * c)
        v = 0;
      else if (g > f)
        v = static_cast<uint8_t>(std::min(255.0, (c - std::sqrt(g)) * 255));
      else
        v = 255;
      mask[size_t(i) * s + j] = v;
    }
  pen->m_size = s;
  pen->m_radius = r;
  pen->m_mask = mask;
  return pen;
}

CPenAA* CPenAA::Get(int32_t radius) {
  // Made on first use and kept for the rest of the run (the table holds one reference each).
  static CPenAA* s_shared[12] = {};
  if (radius >= 1 && radius <= 11) {
    // A failed Make leaves the slot null, so the next call tries again.
    if (!s_shared[radius]) s_shared[radius] = Make(radius);
    if (s_shared[radius]) s_shared[radius]->AddRef();
    return s_shared[radius];
  }
  return Make(radius);
}

void* CPenAA::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_PenGetSize:
      return RtnInt(m_size);
    case MSG_PenGetRadius:
      return RtnInt(m_radius);
    case MSG_PenGetMask:
      // This is the pen's own block, valid only while the pen lives.
      return m_mask;
  }
  return IM_RTN_IGNORED;
}
