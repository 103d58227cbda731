// Numbers, angles, points and addresses.
#include <locale.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "services/svc/TokenImpl.h"
#include "services/text/SvcTextImpl.h"

namespace svc {
namespace {

constexpr bool IsDecDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// What " %lf" skips in the C locale.
constexpr bool IsNumberSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

void Consume(const char16_t** cursor, const char16_t* p, char16_t* stop) {
  if (stop) *stop = *p;
  *cursor = *p ? p + 1 : p;
}

// Digits in base 10 until an 'X' switches to 16, wrapping like the
// two's-complement arithmetic the readers of colour values rely on.
template <class U, class S>
bool ScanIntT(const char16_t** cursor, S* out, char16_t* stop) {
  const char16_t* p = *cursor;
  while (IsBlank(*p)) ++p;
  bool neg = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  U v = 0, base = 10;
  bool any = false;
  for (;; ++p) {
    char16_t c = AsciiUpper(*p);
    if (c == u'X') {
      base = 16;
    } else if (IsDecDigit(c)) {
      v = static_cast<U>(v * base + (c - u'0'));
      any = true;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      v = static_cast<U>(v * 16 + (c - u'A' + 10));
      any = true;
    } else {
      break;
    }
  }
  if (neg) v = static_cast<U>(U(0) - v);
  if (out) *out = static_cast<S>(v);
  if (!any) return false;
  Consume(cursor, p, stop);
  return true;
}

locale_t CLocale() {
  static locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

bool ScanInt(const char16_t** cursor, int32_t* out, char16_t* stop) {
  return ScanIntT<uint32_t>(cursor, out, stop);
}

bool ScanInt64(const char16_t** cursor, int64_t* out, char16_t* stop) {
  return ScanIntT<uint64_t>(cursor, out, stop);
}

bool ScanDouble(const char16_t** cursor, double* out, char16_t* stop) {
  // The number must lie within the first 255 characters, as in the copy
  // that standard formatted input reads it from. Only decimal numbers are
  // taken: no "inf", "nan" or hexadecimal forms.
  constexpr size_t kWindow = 255;
  const char16_t* s = *cursor;
  // Every loop below stops at the terminator, so only the window bounds it.
  auto at = [s](size_t i) -> char16_t { return i < kWindow ? s[i] : 0; };
  size_t i = 0;
  while (IsNumberSpace(at(i))) ++i;
  bool neg = at(i) == u'-';
  if (at(i) == u'+' || at(i) == u'-') ++i;
  size_t first = i;
  int digits = 0;
  while (IsDecDigit(at(i))) ++i, ++digits;
  if (at(i) == u'.') {
    ++i;
    while (IsDecDigit(at(i))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (at(i) == u'e' || at(i) == u'E') {
    size_t q = i + 1;
    if (at(q) == u'+' || at(q) == u'-') ++q;
    if (IsDecDigit(at(q))) {
      while (IsDecDigit(at(q))) ++q;
      i = q;
    }
  }
  char buf[kWindow + 1];
  size_t n = 0;
  for (size_t k = first; k < i; ++k) buf[n++] = static_cast<char>(s[k]);
  buf[n] = 0;
  double v = 0;
  auto r = std::from_chars(buf, buf + n, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Below the smallest double it reads as strtod makes it; beyond the
    // largest it is no number.
    v = ::strtod_l(buf, nullptr, CLocale());
    if (std::isinf(v)) return false;
  } else if (r.ec != std::errc()) {
    return false;
  }
  const char16_t* p = s + i;
  if (out) *out = neg ? -v : v;
  Consume(cursor, p, stop);
  return true;
}

bool ScanAngle(const char16_t** cursor, double* out, char16_t* stop) {
  double deg;
  if (!ScanDouble(cursor, &deg, stop)) return false;
  if (out) *out = deg * 3.141592654 / 180.0;
  return true;
}

uint32_t ScanPoint(const char16_t** cursor, double* v, uint32_t count, char16_t* stop) {
  const char16_t* save = *cursor;
  char16_t st = 0;
  if (!ScanDouble(cursor, &v[0], &st)) return 0;
  uint32_t n = 1;
  for (; n < count && st == u','; ++n) {
    if (!ScanDouble(cursor, &v[n], &st)) {
      *cursor = save;
      return 0;
    }
  }
  if (count == 3 && n == 2) v[2] = 0;
  if (stop) *stop = st;
  return n;
}

bool ScanIPv4(const char16_t** cursor, uint32_t* out, char16_t* stop) {
  const char16_t* p = *cursor;
  while (IsBlank(*p)) ++p;
  uint32_t addr = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (*p != u'.') return false;
      ++p;
    }
    if (!IsDecDigit(*p)) return false;
    uint32_t part = 0;
    for (; IsDecDigit(*p); ++p) {
      part = part * 10 + (*p - u'0');
      if (part > 255) return false;
    }
    addr = addr << 8 | part;
  }
  if (out) *out = addr;
  Consume(cursor, p, stop);
  return true;
}

}  // namespace svc
