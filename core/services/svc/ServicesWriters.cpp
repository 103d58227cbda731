// The value writers: each writes its text at the caller's cursor, terminates
// it and moves the cursor to the terminator.
#include "services/svc/DateImpl.h"
#include "services/svc/ServicesImpl.h"
#include "services/text/SvcNumTextImpl.h"

// Copies exactly n units without looking for a terminator in text, so the caller's buffer needs n
// + 1 units. With n = 5, p[5] gets the terminator and the cursor moves on by 5.
void* CServices::OnPutText(char16_t** cursor, const char16_t* text, uint32_t n) {
  char16_t* p = *cursor;
  for (uint32_t i = 0; i < n; ++i) p[i] = text[i];
  // The cursor will point at this terminator, so the next writer overwrites it and successive
  // values join into one text.
  p[n] = 0;
  *cursor = p + n;
  return IM_RTN_NOTHING;
}

// The helper returns the new end, which must be stored back; otherwise the next writer would
// overwrite this number.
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

// The number is formatted as narrow text first and then widened at the cursor. Callers without a
// format of their own pass width 0 and precision -1.
void* CServices::OnPutDouble(char16_t** cursor, double v, int32_t width, int32_t precision) {
  // A text longer than 255 characters is refused: nothing is written.
  char buf[svc::kNumTextMax + 1];
  int n = svc::FormatG(buf, v, width, precision);
  *cursor = svc::PutAscii(*cursor, buf, n < 0 ? 0 : n);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutPoint(char16_t** cursor, const double* v, int n) {
  **cursor = 0;
  // The terminator written above comes first, so a null v leaves an empty text and an unmoved
  // cursor. Otherwise v must hold n values, 2 or 3.
  if (v) *cursor = svc::PutPoint(*cursor, v, n);
  return IM_RTN_NOTHING;
}

void* CServices::OnPutIPv4(MSGS_SvcPutIPv4* r) {
  char16_t* p = *r->cursor;
  // Goes from the highest byte to the lowest: 0xC0A80001 gives 192, 168, 0 and 1, written as
  // 192.168.0.1. The longest result takes 15 units and a terminator.
  for (int shift = 24; shift >= 0; shift -= 8) {
    p = svc::PutUInt64(p, (r->value >> shift) & 0xFF);
    // No dot follows the last byte, where shift is 0.
    if (shift) *p++ = u'.';
  }
  *p = 0;
  *r->cursor = p;
  return IM_RTN_NOTHING;
}

void* CServices::OnPutAngle(MSGS_SvcPutAngle* r) {
  // Turns radians into degrees, so 1.570796327 is written as about 90.
  return OnPutDouble(r->cursor, r->value * 180.0 / 3.141592654, 0, -1);
}

void* CServices::OnPutDate(MSGS_SvcPutDate* r, uint32_t (*text)(char16_t*, int64_t)) {
  char16_t buf[svc::kDateTextUnits];
  // The count returned by the text function decides how much OnPutText copies and how far the
  // cursor moves.
  uint32_t n = text(buf, r->value);
  return OnPutText(r->cursor, buf, n);
}

void* CServices::OnPutTwoDigits(MSGS_SvcPutTwoDigits* r) {
  // Keeps only the last two decimal digits, with a leading zero: 7 gives 07 and 123 gives 23. The
  // array needs no terminator because OnPutText works by count.
  char16_t two[2] = {static_cast<char16_t>(u'0' + r->value / 10 % 10),
                     static_cast<char16_t>(u'0' + r->value % 10)};
  return OnPutText(r->cursor, two, 2);
}

void* CServices::MsgWriters(MSGID idMsg, MPPTR mp, bool* handled) {
  using namespace svc;
  *handled = true;
  switch (idMsg) {
    case MSG_SvcPutInt:
      // The value is widened to 64 bits here, so both signed sizes share one handler. Unsigned
      // values keep a separate one, since the largest would turn negative as int64_t.
      return OnPutInt64(Rec<MSGS_SvcPutInt>(mp)->cursor, Rec<MSGS_SvcPutInt>(mp)->value);
    case MSG_SvcPutInt64:
      return OnPutInt64(Rec<MSGS_SvcPutInt64>(mp)->cursor, Rec<MSGS_SvcPutInt64>(mp)->value);
    case MSG_SvcPutUInt:
      return OnPutUInt64(Rec<MSGS_SvcPutUInt>(mp)->cursor, Rec<MSGS_SvcPutUInt>(mp)->value);
    case MSG_SvcPutUInt64:
      return OnPutUInt64(Rec<MSGS_SvcPutUInt64>(mp)->cursor, Rec<MSGS_SvcPutUInt64>(mp)->value);
    case MSG_SvcPutHexBare:
      return OnPutHexBare(Rec<MSGS_SvcPutHexBare>(mp));
    case MSG_SvcPutHex: {
      auto* r = Rec<MSGS_SvcPutHex>(mp);
      return OnPutHex(r->cursor, r->value, r->width);
    }
    case MSG_SvcPutHex64: {
      auto* r = Rec<MSGS_SvcPutHex64>(mp);
      return OnPutHex(r->cursor, r->value, r->width);
    }
    case MSG_SvcPutDouble:
      return OnPutDouble(Rec<MSGS_SvcPutDouble>(mp)->cursor, Rec<MSGS_SvcPutDouble>(mp)->value, 0, -1);
    case MSG_SvcPutDoubleFmt: {
      auto* r = Rec<MSGS_SvcPutDoubleFmt>(mp);
      return OnPutDouble(r->cursor, r->value, r->width, r->precision);
    }
    case MSG_SvcPutPoint2:
      return OnPutPoint(Rec<MSGS_SvcPutPoint2>(mp)->cursor, Rec<MSGS_SvcPutPoint2>(mp)->value, 2);
    case MSG_SvcPutPoint3:
      return OnPutPoint(Rec<MSGS_SvcPutPoint3>(mp)->cursor, Rec<MSGS_SvcPutPoint3>(mp)->value, 3);
    case MSG_SvcPutIPv4:
      return OnPutIPv4(Rec<MSGS_SvcPutIPv4>(mp));
    case MSG_SvcPutAngle:
    case MSG_SvcPutAngleAlt:
      return OnPutAngle(Rec<MSGS_SvcPutAngle>(mp));
    case MSG_SvcPutDate:
      // The three date messages share one record and differ only in the text function passed.
      return OnPutDate(Rec<MSGS_SvcPutDate>(mp), DateText);
    case MSG_SvcPutTime:
      return OnPutDate(Rec<MSGS_SvcPutDate>(mp), TimeText);
    case MSG_SvcPutDateTime:
      return OnPutDate(Rec<MSGS_SvcPutDate>(mp), DateTimeText);
    case MSG_SvcPutTwoDigits:
      return OnPutTwoDigits(Rec<MSGS_SvcPutTwoDigits>(mp));
  }
  *handled = false;
  return nullptr;
}
