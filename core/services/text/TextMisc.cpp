// Rectangle tests, line starts and digit codes.
#include "services/text/SvcTextImpl.h"

namespace svc {

// All four edges count as inside, so {0, 0, 10, 5} holds the point (10, 5); a null rectangle holds
// nothing.
bool PtInRect(int32_t x, int32_t y, const int32_t* r) {
  return r && r[0] <= x && x <= r[2] && r[1] <= y && y <= r[3];
}

bool RectInRect(const int32_t* o, const int32_t* i) {
  return o && i && i[0] >= o[0] && i[2] <= o[2] && i[1] >= o[1] && i[3] <= o[3];
}

bool RectsOverlap(const int32_t* a, const int32_t* b) {
  return a && b && a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

bool AtLineStart(const char16_t* start, const char16_t* pos) { return pos == start || IsLineEnd(pos[-1]); }

uint32_t DigitCode(char c, uint32_t value) {
  uint32_t code = 0;
  // The lowest digit goes into the lowest byte and digits past the third are dropped: 98765 keeps
  // '5', '6', '7'.
  for (int i = 0; i < 3; ++i, value /= 10) code |= static_cast<uint32_t>('0' + value % 10) << (8 * i);
  return code | static_cast<uint32_t>(static_cast<unsigned char>(c)) << 24;
}

// Digits run lowest first, padded with zeros: 42 with count 3 appends "240". dst needs room for
// prefix, count and terminator.
void AppendDigits(char16_t* dst, const char16_t* prefix, uint32_t value, int32_t count) {
  char16_t* p = StrCopy(dst, prefix);
  for (int32_t i = 0; i < count; ++i, value /= 10) *p++ = static_cast<char16_t>(u'0' + value % 10);
  *p = 0;
}

}  // namespace svc
