// The value writers: each writes its text at the caller's cursor, terminates
// it and moves the cursor to the terminator.
#include "services/svc/Date.h"
#include "services/svc/Services.h"
#include "services/text/SvcNumText.h"

// Appends pieces of text to a buffer the caller owns, turning numbers, points, addresses, angles
// and dates into UTF-16. The caller's pointer is left on the terminator, so the next call
// overwrites it and the pieces join into one string. No capacity is passed in, so the caller must
// reserve room for the text and its terminator.
void* CServices::OnPutText(char16_t** cursor, const char16_t* text, uint32_t n) {
  char16_t* p = *cursor;
  for (uint32_t i = 0; i < n; ++i) p[i] = text[i];
  p[n] = 0;
  *cursor = p + n;
  return IM_RTN_NOTHING;
}

void* CServices::OnPutInt64(char16_t** cursor, int64_t v) {
  *cursor = svc::PutInt64(*cursor, v);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutUInt64(char16_t** cursor, uint64_t v) {
  *cursor = svc::PutUInt64(*cursor, v);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutHexBare(MSGS_SvcPutHexBare* r) {
  *r->cursor = svc::PutHexDigits(*r->cursor, r->value, 1);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutHex(char16_t** cursor, uint64_t v, int32_t width) {
  *cursor = svc::PutHexWidth(*cursor, v, width);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutDouble(char16_t** cursor, double v, int32_t width, int32_t precision) {
  // A text longer than 255 characters is refused: nothing is written.
  char buf[svc::kNumTextMax + 1];
  int n = svc::FormatG(buf, v, width, precision);
  *cursor = svc::PutAscii(*cursor, buf, n < 0 ? 0 : n);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutPoint(char16_t** cursor, const double* v, int n) {
  **cursor = 0;
  // A null v keeps the cursor where it was, and the terminator stored above makes the piece empty.
  if (v) *cursor = svc::PutPoint(*cursor, v, n);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutIPv4(MSGS_SvcPutIPv4* r) {
  char16_t* p = *r->cursor;
  // Takes the highest byte first: 0xC0A8010A yields 192, 168, 1 and 10. Shift 0 is the last byte
  // and gets no dot.
  for (int shift = 24; shift >= 0; shift -= 8) {
    p = svc::PutUInt64(p, (r->value >> shift) & 0xFF);
    if (shift) *p++ = u'.';
  }
  *p = 0;
  *r->cursor = p;
  return IM_RTN_NOTHING;
}

void* CServices::OnPutAngle(MSGS_SvcPutAngle* r) {
  return OnPutDouble(r->cursor, r->value * 180.0 / 3.141592654, 0, -1);
}

void* CServices::OnPutDate(MSGS_SvcPutDate* r, uint32_t (*text)(char16_t*, int64_t)) {
  char16_t buf[svc::kDateTextUnits];
  // The count must leave out any terminator, since OnPutText adds its own after n units.
  uint32_t n = text(buf, r->value);
  return OnPutText(r->cursor, buf, n);
}

void* CServices::OnPutTwoDigits(MSGS_SvcPutTwoDigits* r) {
  // Keeps the last two decimal digits: 5 gives 05 and 205 also gives 05.
  char16_t two[2] = {static_cast<char16_t>(u'0' + r->value / 10 % 10), static_cast<char16_t>(u'0' + r->value % 10)};
  return OnPutText(r->cursor, two, 2);
}
