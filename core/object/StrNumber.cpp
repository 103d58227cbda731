// Numbers as text: the writers of integers, hexadecimal values, reals,
// points, angles and addresses, and the readers of the same at the parse
// cursor.
#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "object/StrParseImpl.h"
#include "object/StrPathSvcImpl.h"

namespace {

// Angles are shown in degrees with the system's own value of pi.
constexpr double kNumPi = 3.141592654;
constexpr char16_t kNumDegree = 0x00B0;

// One number text being built in the work buffer, then appended at once.
class NumText {
 public:
  bool Put(const char* p, size_t n) {
    // Room for one more unit is always left over, so m_n stays below STR_MAX_NUMBER and the
    // subtraction can't wrap. Once a part doesn't fit, m_ok stays false and all later parts are
    // refused too.
    if (!m_ok || n >= STR_MAX_NUMBER - m_n) return m_ok = false;
    for (size_t i = 0; i < n; ++i) m_u[m_n++] = static_cast<unsigned char>(p[i]);
    return true;
  }
  bool Put(const char* p) { return Put(p, std::strlen(p)); }
  bool PutUnit(char16_t c) {
    if (!m_ok || m_n + 1 >= STR_MAX_NUMBER) return m_ok = false;
    m_u[m_n++] = c;
    return true;
  }
  // printf's "%g": six significant digits, two-digit exponents.
  bool PutG(double v) {
    char b[32];
    // to_chars pays no heed to the locale, so the decimal point is always '.'. The value 100000
    // stays as it is, while 1000000 becomes "1e+06".
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
    return r.ec == std::errc() && Put(b, r.ptr - b);
  }
  // printf's "%*.*f".
  bool PutFixed(double v, uint32_t width, uint32_t decimals) {
    // Checked before the cast to int, and it also keeps the padding loop short.
    if (width >= STR_MAX_NUMBER || decimals >= STR_MAX_NUMBER) return m_ok = false;
    char b[STR_MAX_NUMBER];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, static_cast<int>(decimals));
    if (r.ec != std::errc()) return m_ok = false;
    size_t n = r.ptr - b;
    // Pads on the left: 3.14159 with a width of 8 and 2 decimals is "3.14" behind four blanks. A
    // longer number isn't cut to the width.
    for (size_t i = n; i < width; ++i)
      if (!PutUnit(u' ')) return false;
    return Put(b, n);
  }
  template <class T>
  bool PutInt(T v, int base = 10) {
    // The longest decimal text of a 64-bit integer has 20 characters, sign included, so the
    // conversion can't run out of room.
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v, base);
    return Put(b, r.ptr - b);
  }
  // "0x", then the digits of v padded with zeros to min(digits - 2, 8).
  bool PutHex(uint64_t v, uint32_t digits) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v, 16);
    // The digits argument counts the "0x" as well: 0x1f with 6 digits is padded to 4 and gives
    // "0x001f". A value with more digits than that is written in full.
    size_t n = r.ptr - b, pad = digits > 2 ? digits - 2 : 0;
    if (pad > 8) pad = 8;
    if (!Put("0x", 2)) return false;
    for (size_t i = n; i < pad; ++i)
      if (!PutUnit(u'0')) return false;
    return Put(b, n);
  }
  // A quarter turn, 1.570796327, comes out as 90 and the degree sign.
  bool PutDegrees(double radians) { return PutG(radians * 180 / kNumPi) && PutUnit(kNumDegree); }
  bool PutList(const double* v, int n) {
    for (int i = 0; i < n; ++i)
      if ((i && !PutUnit(u',')) || !PutG(v[i])) return false;
    return true;
  }
  // Appends nothing if any part failed, so a string never ends in half a number.
  bool AppendTo(CStr& s) const { return m_ok && s.AppendUnits(m_u, m_n); }

 private:
  char16_t m_u[STR_MAX_NUMBER];
  uint32_t m_n = 0;
  bool m_ok = true;
};

// Runs fn on an empty number text and appends the result only if fn reports success. All the
// number writers go through here, so a failure while the number is being formed leaves s
// unchanged.
template <class Fn>
bool Write(CStr& s, Fn fn) {
  NumText t;
  return fn(t) && t.AppendTo(s);
}

bool OnAppendIPv4(CStr& s, uint32_t a) {
  return Write(s, [&](NumText& t) {
    for (int i = 3; i >= 0; --i) {
      uint32_t part = (a >> (8 * i)) & 0xFF;
      // Each part has three digits with leading zeros, so 7 is written as "007".
      char b[4] = {static_cast<char>('0' + part / 100), static_cast<char>('0' + part / 10 % 10),
                   static_cast<char>('0' + part % 10), '.'};
      // The last part leaves out the '.' that stands fourth in b.
      if (!t.Put(b, i ? 4 : 3)) return false;
    }
    return true;
  });
}

bool OnAppendHexByte(CStr& s, uint32_t v) {
  // Only the low eight bits of v are written, as two digits.
  static constexpr char kHex[] = "0123456789abcdef";
  char b[2] = {kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
  return Write(s, [&](NumText& t) { return t.Put(b, 2); });
}

bool OnAppend2Digits(CStr& s, uint32_t v) {
  // Only the last two decimal digits are kept: 123 gives "23" and 5 gives "05".
  char b[2] = {static_cast<char>('0' + v % 100 / 10), static_cast<char>('0' + v % 10)};
  return Write(s, [&](NumText& t) { return t.Put(b, 2); });
}

// Puts the text in double quotes, with a backslash form for line ends, quotes and backslashes;
// other units pass unchanged. The result is built aside, so the text may lie in s itself. A null
// text adds nothing, not even the quotes, and counts as success.
bool OnAppendQuoted(CStr& s, const char16_t* text) {
  if (!text) return true;
  std::u16string q(1, u'"');
  for (const char16_t* p = text; *p; ++p) {
    switch (*p) {
      case u'\n':
        q += u"\\n";
        break;
      case u'\r':
        q += u"\\r";
        break;
      case u'"':
        q += u"\\\"";
        break;
      case u'\\':
        q += u"\\\\";
        break;
      default:
        q += *p;
    }
  }
  q += u'"';
  return s.AppendUnits(q.data(), static_cast<uint32_t>(q.size()));
}

// Replaces the whole text by a date or time text of the services object.
void* OnTimeText(CStr& s, StrTimeForm form, const int64_t* time) {
  if (!time) return nullptr;
  return StrSvcTimeText(form, &s, time);
}

// ---------------------------------------------------------------------------
// Readers

// Integers: an optional sign for the signed readers, then decimal digits; an
// 'x' anywhere switches to hexadecimal. The value wraps; it is stored even
// without a digit.
template <class U>
bool ReadInteger(CStr& s, bool sign, U* out) {
  // The cursor moves as the units are read and isn't set back, even when no digit is found.
  StrSkipBlanks(s);
  bool neg = false;
  if (sign && s.m_nPos < s.m_nLen && (s.m_pText[s.m_nPos] == u'+' || s.m_pText[s.m_nPos] == u'-'))
    neg = s.m_pText[s.m_nPos++] == u'-';
  U v = 0;
  unsigned base = 10;
  bool digit = false;
  for (; s.m_nPos < s.m_nLen; ++s.m_nPos) {
    char16_t c = AsciiUpper(s.m_pText[s.m_nPos]);
    if (c == u'X') {
      // The digits read so far keep their value: "0x1F" gives 31, and "1x2" gives 1 * 16 + 2 = 18.
      base = 16;
    } else if (StrIsDigit(c)) {
      v = static_cast<U>(v * base + (c - u'0'));
      digit = true;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      v = static_cast<U>(v * 16 + (c - u'A' + 10));
      digit = true;
    } else {
      break;
    }
  }
  *out = neg ? static_cast<U>(U(0) - v) : v;
  return digit;
}

// Reads into the unsigned type U, where wrapping is well defined, and converts to T at the end, so
// "-1" passes through the largest value of U. The output is written even when the result is false.
template <class T, class U>
bool OnParseInteger(CStr& s, bool sign, T* out) {
  if (!out) return false;
  U v;
  bool ok = ReadInteger<U>(s, sign, &v);
  *out = static_cast<T>(v);
  return ok;
}

bool OnParseIPv4(CStr& s, uint32_t* out) {
  if (!out) return false;
  StrSkipBlanks(s);
  uint32_t addr = 0, part = 0, dots = 0;
  bool digits = false;
  for (; s.m_nPos < s.m_nLen; ++s.m_nPos) {
    char16_t c = s.m_pText[s.m_nPos];
    if (StrIsDigit(c)) {
      part = part * 10 + (c - u'0');
      // Tested after each digit, so part can't overflow however many digits follow. Leading zeros
      // don't change the base, so the padded parts that OnAppendIPv4 writes can be read back.
      if (part > 255) return false;
      digits = true;
    } else if (c == u'.') {
      // A '.' needs a number before it, and a fourth one fails, even directly after a complete
      // address.
      if (!digits || dots == 3) return false;
      addr = addr << 8 | part;
      ++dots;
      part = 0;
      digits = false;
    } else {
      break;
    }
  }
  // The output is written only for four complete parts; on failure the cursor stays where reading
  // stopped.
  if (dots != 3 || !digits) return false;
  *out = addr << 8 | part;
  return true;
}

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The C library's text to double, whatever the process locale.
double CStrToD(const char* text) {
  // Created at the first call and kept for the life of the process, so later calls don't pay for
  // it again.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, nullptr, c);
}

// The " %lf" scan: white space, then a decimal number with an optional sign,
// fraction and exponent. Infinities, NaNs and hexadecimal numbers are not
// numbers here, and neither is a value beyond the range of a double.
bool ReadDouble(CStr& s, double* out) {
  StrSkipBlanks(s);
  const char16_t* t = s.m_pText;
  // The scan runs on a local position and the cursor follows only on success, so a failed read
  // leaves it just behind the blanks skipped above.
  uint32_t p = s.m_nPos, len = s.m_nLen;
  while (p < len && IsCSpace(t[p])) ++p;
  uint32_t start = p;
  if (p < len && (t[p] == u'+' || t[p] == u'-')) ++p;
  uint32_t digits = 0;
  for (; p < len && StrIsDigit(t[p]); ++p) ++digits;
  if (p < len && t[p] == u'.')
    for (++p; p < len && StrIsDigit(t[p]); ++p) ++digits;
  // One digit on either side of the point is enough: "5." and ".5" are numbers, "." is not.
  if (!digits) return false;
  if (p < len && (t[p] == u'e' || t[p] == u'E')) {
    // The exponent is taken only if a digit follows it. From "2em" the value is 2 and the cursor
    // stops before the 'e', which may begin a unit or a word.
    uint32_t e = p + 1;
    if (e < len && (t[e] == u'+' || t[e] == u'-')) ++e;
    if (e < len && StrIsDigit(t[e])) {
      while (e < len && StrIsDigit(t[e])) ++e;
      p = e;
    }
  }
  // The units are all ASCII; numbers longer than the work buffer are rare.
  char b[STR_MAX_NUMBER];
  std::string longer;
  const char* a = b;
  // The strict comparison keeps a place for the ending zero.
  if (p - start < sizeof b) {
    for (uint32_t i = start; i < p; ++i) b[i - start] = static_cast<char>(t[i]);
    b[p - start] = 0;
  } else {
    longer.assign(t + start, t + p);
    a = longer.c_str();
  }
  double v = CStrToD(a);
  // A number too large for a double comes back as infinity. One too small isn't an error and is
  // taken as the tiny value or zero that the library returns.
  if (std::isinf(v)) return false;
  *out = v;
  s.m_nPos = p;
  return true;
}

bool OnParseDouble(CStr& s, double* out) { return out && ReadDouble(s, out); }

bool OnParseAngle(CStr& s, double* out) {
  double deg;
  if (!out || !ReadDouble(s, &deg)) return false;
  // The degree sign is optional and must follow the number directly.
  if (s.m_nPos < s.m_nLen && s.m_pText[s.m_nPos] == kNumDegree) ++s.m_nPos;
  *out = deg * kNumPi / 180;
  return true;
}

// Numbers joined by ',' that follows each number directly.
bool OnParsePoint(CStr& s, double* out, int n) {
  if (!out) return false;
  // Bounds n, which may be at most 3. The numbers are gathered here first, so out is written only
  // when all of them were read; the cursor still stays behind those that were.
  double v[3];
  for (int i = 0; i < n; ++i) {
    // No blank may stand before the ',', but ReadDouble skips white space after it.
    if (i && !(s.m_nPos < s.m_nLen && s.m_pText[s.m_nPos] == u',')) return false;
    if (i) ++s.m_nPos;
    if (!ReadDouble(s, &v[i])) return false;
  }
  std::memcpy(out, v, n * sizeof(double));
  return true;
}

}  // namespace

// Serves the number messages. Depending on the message, mp is the value itself or a pointer to it,
// or to a request.
void* CStr::MsgNumber(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  // These two are only views of mp and mean something just in the cases whose message passes such
  // a pointer.
  auto d = MPARMPTR(const double*);
  auto f = MPARMPTR(const float*);
  switch (idMsg) {
    case MSG_StrAppendInt:
      // A 32-bit value travels in mp itself, so zero is a valid number here; the 64-bit forms pass
      // a pointer and fail on null.
      return RtnBool(Write(*this, [&](NumText& t) { return t.PutInt(static_cast<int32_t>(mp)); }));
    case MSG_StrAppendInt64:
      return RtnBool(mp && Write(*this, [&](NumText& t) { return t.PutInt(*MPARMPTR(const int64_t*)); }));
    case MSG_StrAppendUInt:
      return RtnBool(Write(*this, [&](NumText& t) { return t.PutInt(static_cast<uint32_t>(mp)); }));
    case MSG_StrAppendUInt64:
      return RtnBool(mp && Write(*this, [&](NumText& t) { return t.PutInt(*MPARMPTR(const uint64_t*)); }));
    case MSG_StrAppendHexByte:
      return RtnBool(OnAppendHexByte(*this, static_cast<uint32_t>(mp)));
    case MSG_StrAppendHex: {
      auto* r = MPARMPTR(const MSGS_StrAppendHex*);
      return RtnBool(r && Write(*this, [&](NumText& t) { return t.PutHex(r->value, r->digits); }));
    }
    case MSG_StrAppendHex64: {
      auto* r = MPARMPTR(const MSGS_StrAppendHex64*);
      return RtnBool(r && Write(*this, [&](NumText& t) { return t.PutHex(r->value, r->digits); }));
    }
    case MSG_StrAppendDouble:
    case MSG_StrAppendNum:
      return RtnBool(d && Write(*this, [&](NumText& t) { return t.PutG(*d); }));
    case MSG_StrAppendFixed: {
      auto* r = MPARMPTR(const MSGS_StrAppendFixed*);
      return RtnBool(r &&
                     Write(*this, [&](NumText& t) { return t.PutFixed(r->value, r->width, r->decimals); }));
    }
    case MSG_StrAppendPoint2:
      return RtnBool(d && Write(*this, [&](NumText& t) { return t.PutList(d, 2); }));
    case MSG_StrAppendPoint3:
      return RtnBool(d && Write(*this, [&](NumText& t) { return t.PutList(d, 3); }));
    case MSG_StrAppendIPv4:
      return RtnBool(OnAppendIPv4(*this, static_cast<uint32_t>(mp)));
    case MSG_StrAppendAngle:
    case MSG_StrAppendAngle2:
      return RtnBool(d && Write(*this, [&](NumText& t) { return t.PutDegrees(*d); }));
    case MSG_StrTimeText:
      return OnTimeText(*this, StrTimeForm::Time, MPARMPTR(const int64_t*));
    case MSG_StrDateText:
      return OnTimeText(*this, StrTimeForm::Date, MPARMPTR(const int64_t*));
    case MSG_StrDateTimeText:
      return OnTimeText(*this, StrTimeForm::DateTime, MPARMPTR(const int64_t*));
    case MSG_StrAppendQuoted:
      return RtnBool(OnAppendQuoted(*this, MPARMPTR(const char16_t*)));
    case MSG_StrAppend2Digits:
      return RtnBool(OnAppend2Digits(*this, static_cast<uint32_t>(mp)));
    case MSG_StrAppendFloat:
    case MSG_StrAppendNumF:
      // Widening a float to double is exact, and the six digits of PutG hide the float's rounding:
      // 0.1f is written as "0.1".
      return RtnBool(f && Write(*this, [&](NumText& t) { return t.PutG(*f); }));
    case MSG_StrAppendPoint2F:
    case MSG_StrAppendPoint3F: {
      int n = idMsg == MSG_StrAppendPoint2F ? 2 : 3;
      double v[3];
      // The test of f belongs to the loop condition so that a null pointer is never read; the
      // return below then gives false.
      for (int i = 0; f && i < n; ++i) v[i] = f[i];
      return RtnBool(f && Write(*this, [&](NumText& t) { return t.PutList(v, n); }));
    }
    case MSG_StrAppendAngleF:
    case MSG_StrAppendAngleF2:
      return RtnBool(f && Write(*this, [&](NumText& t) { return t.PutDegrees(*f); }));

    case MSG_StrParseInt:
      return RtnBool(OnParseInteger<int32_t, uint32_t>(*this, true, MPARMPTR(int32_t*)));
    case MSG_StrParseInt64:
      return RtnBool(OnParseInteger<int64_t, uint64_t>(*this, true, MPARMPTR(int64_t*)));
    case MSG_StrParseUInt:
      return RtnBool(OnParseInteger<uint32_t, uint32_t>(*this, false, MPARMPTR(uint32_t*)));
    case MSG_StrParseUInt64:
      return RtnBool(OnParseInteger<uint64_t, uint64_t>(*this, false, MPARMPTR(uint64_t*)));
    case MSG_StrParseIPv4:
      return RtnBool(OnParseIPv4(*this, MPARMPTR(uint32_t*)));
    case MSG_StrParseDouble:
    case MSG_StrParseReal:
      return RtnBool(OnParseDouble(*this, MPARMPTR(double*)));
    case MSG_StrParseAngle:
    case MSG_StrParseAngle2:
      return RtnBool(OnParseAngle(*this, MPARMPTR(double*)));
    case MSG_StrParsePoint2:
      return RtnBool(OnParsePoint(*this, MPARMPTR(double*), 2));
    case MSG_StrParsePoint3:
      return RtnBool(OnParsePoint(*this, MPARMPTR(double*), 3));
    // No reader of date and time texts exists: a time is never read back.
    case MSG_StrParseTime:
      return RtnBool(false);
  }
  *handled = false;
  return IM_RTN_IGNORED;
}
