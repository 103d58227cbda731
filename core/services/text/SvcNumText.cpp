// Number texts without the C library's locale.
#include <charconv>
#include <cstring>

#include "services/text/SvcNumTextImpl.h"

namespace svc {
namespace {

// Copies the n bytes at s into buf, filled with blanks up to the width. "1.5" with width -6 gives
// three blanks after the text and answers 6; width 6 puts them in front. A text longer than the
// width is not cut.
int Pad(char* buf, const char* s, int n, int width) {
  bool left = width < 0;
  int w = left ? -width : width;
  int total = n > w ? n : w;
  if (total > kNumTextMax) {
    buf[0] = 0;
    return -1;
  }
  int pad = total - n;
  if (left) {
    std::memcpy(buf, s, static_cast<size_t>(n));
    std::memset(buf + n, ' ', static_cast<size_t>(pad));
  } else {
    std::memset(buf, ' ', static_cast<size_t>(pad));
    std::memcpy(buf + pad, s, static_cast<size_t>(n));
  }
  buf[total] = 0;
  return total;
}

int Format(char* buf, double v, int width, int precision, std::chars_format fmt) {
  // Pad negates a negative width, which would overflow for INT32_MIN, so that value counts as no
  // width.
  if (width == INT32_MIN) width = 0;
  if (precision < 0) precision = 6;
  // Wide enough for every double in fixed form at any precision that fits.
  char tmp[1100];
  // Checked before converting, because tmp is sized for this limit: the largest double has 309
  // digits before the point, and 255 decimals, the point and a sign still fit.
  if (precision > kNumTextMax) {
    buf[0] = 0;
    return -1;
  }
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v, fmt, precision);
  if (r.ec != std::errc()) {
    buf[0] = 0;
    return -1;
  }
  // to_chars writes no terminator, so the length comes from r.ptr and Pad ends the text.
  return Pad(buf, tmp, static_cast<int>(r.ptr - tmp), width);
}

}  // namespace

int FormatG(char* buf, double v, int width, int precision) {
  return Format(buf, v, width, precision, std::chars_format::general);
}

int FormatF(char* buf, double v, int width, int precision) {
  return Format(buf, v, width, precision, std::chars_format::fixed);
}

char16_t* PutAscii(char16_t* p, const char* s, int n) {
  // The cast keeps bytes from 128 up from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  for (int i = 0; i < n; ++i) *p++ = static_cast<unsigned char>(s[i]);
  *p = 0;
  return p;
}

char16_t* PutUInt64(char16_t* p, uint64_t v) {
  // UINT64_MAX has 20 digits. They come out lowest first and are copied back in reverse; the do
  // loop makes 0 give one digit.
  char16_t tmp[20];
  int n = 0;
  do tmp[n++] = static_cast<char16_t>(u'0' + v % 10);
  while (v /= 10);
  while (n) *p++ = tmp[--n];
  *p = 0;
  return p;
}

char16_t* PutInt64(char16_t* p, int64_t v) {
  if (v < 0) {
    *p++ = u'-';
    // Negating as unsigned also works for INT64_MIN, which has no positive counterpart in int64_t.
    return PutUInt64(p, 0 - static_cast<uint64_t>(v));
  }
  return PutUInt64(p, static_cast<uint64_t>(v));
}

char16_t* PutHexDigits(char16_t* p, uint64_t v, int minDigits) {
  char16_t tmp[16];
  int n = 0;
  do tmp[n++] = u"0123456789abcdef"[v & 15];
  while (v >>= 4);
  for (; n < minDigits && n < 16; ++n) tmp[n] = u'0';
  while (n) *p++ = tmp[--n];
  *p = 0;
  return p;
}

char16_t* PutHexWidth(char16_t* p, uint64_t v, int width) {
  // Width 6 leaves 4 digits, so 0x1F becomes 0x001f. The limit of 8 concerns the padding: a larger
  // value still gets its full digits.
  int digits = width - 2;
  if (digits > 8) digits = 8;
  *p++ = u'0';
  *p++ = u'x';
  return PutHexDigits(p, v, digits);
}

char16_t* PutG(char16_t* p, double v) {
  char buf[kNumTextMax + 1];
  int n = FormatG(buf, v, 0, 6);
  return PutAscii(p, buf, n < 0 ? 0 : n);
}

char16_t* PutPoint(char16_t* p, const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (i) *p++ = u',';
    p = PutG(p, v[i]);
  }
  *p = 0;
  return p;
}

}  // namespace svc
