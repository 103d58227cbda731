// SvcStFormat: information texts from a template with numbered placeholders
// and a signature of one type letter per argument.
#include <cstdarg>
#include <string>

#include "services/svc/DateImpl.h"
#include "services/text/SvcNumTextImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"

namespace {

// Builds a text from a template in two passes. ReadSignature first reads the arguments in order
// into an FmtArg array, as a va_list can only be walked forwards while placeholders may repeat,
// skip or reorder them. SvcStFormat then scans the template and has WriteFmtArg append each
// numbered argument to a Builder. The result is copied to out only when complete, so the template
// or a text argument may itself lie in out.
constexpr int kMaxArgs = 63;

// The letter, held in upper case, tells which member of v was filled; reading and writing must
// agree on it.
struct FmtArg {
  char16_t letter = 0;
  int width = 0;
  int precision = 0;
  union {
    double d;
    int64_t i64;
    int32_t i32;
    const void* p;
  } v{};
};

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Takes two digits at most and moves *t past them; a third digit would be read as the next type
// letter.
int ReadFmtDigits(const char16_t** t) {
  int v = 0;
  for (int k = 0; k < 2 && IsDigit(**t); ++k) v = v * 10 + (*(*t)++ - u'0');
  return v;
}

// Each argument is read with its real C type.
int ReadSignature(const char16_t* types, va_list ap, FmtArg* args) {
  int n = 0;
  for (const char16_t* t = types; t && *t && n < kMaxArgs;) {
    FmtArg& a = args[n++];
    a.letter = AsciiUpper(*t++);
    switch (a.letter) {
      case u'A':
      case u'B':
      case u'D':
      case u'V':
        a.v.d = va_arg(ap, double);
        break;
      case u'F':
        // A float arrives promoted to double; the cast brings any value passed here to float
        // precision.
        a.v.d = static_cast<float>(va_arg(ap, double));
        break;
      case u'K':
      case u'L':
      case u'W':
        a.v.i64 = va_arg(ap, int64_t);
        break;
      case u'C':
      case u'P':
      case u'R':
      case u'S':
      case u'T':
      case u'U':
      case u'Y':
      case u'Z':
        a.v.p = va_arg(ap, const void*);
        break;
      default:
        // Letters that write nothing still use up an int32_t here, which keeps the arguments after
        // them in step.
        a.v.i32 = va_arg(ap, int32_t);
        break;
    }
    a.width = ReadFmtDigits(&t);
    if (*t == u'.') {
      ++t;
      a.precision = ReadFmtDigits(&t);
    }
  }
  return n;
}

class Builder {
 public:
  void Add(const char16_t* s, size_t n) { m_text.append(s, n); }
  void Add(const char16_t* s) { m_text.append(s); }
  void Add(char16_t c) { m_text.push_back(c); }
  void AddAscii(const char* s, int n) {
    for (int i = 0; i < n; ++i) m_text.push_back(static_cast<unsigned char>(s[i]));
  }
  void AddNumber(double v, bool fixed, int width, int precision) {
    char buf[svc::kNumTextMax + 1];
    int n = fixed ? svc::FormatF(buf, v, width, precision) : svc::FormatG(buf, v, 0, -1);
    // A negative length from the formatter adds nothing.
    AddAscii(buf, n < 0 ? 0 : n);
  }
  template <class F>
  void AddWith(F put) {
    // As large as kDateTextUnits, which the date writers need; put must end its text with a zero,
    // since Add looks for it.
    char16_t buf[64];
    put(buf);
    Add(buf);
  }
  const std::u16string& text() const { return m_text; }

 private:
  std::u16string m_text;
};

void WriteFmtArg(Builder& b, const FmtArg& a) {
  switch (a.letter) {
    case u'A':
    case u'B':
      // The argument is in radians and is written in degrees: 0.5 becomes about 28.65.
      b.AddNumber(a.v.d * 180.0 / 3.141592654, a.width != 0, a.width, a.precision);
      b.Add(u'\u00B0');
      break;
    case u'C':
      if (a.v.p)
        b.AddAscii(static_cast<const char*>(a.v.p),
                   static_cast<int>(svc::StrLenA(static_cast<const char*>(a.v.p))));
      break;
    case u'D':
    case u'V':
    case u'F':
      // A bare letter takes the general form; a width or a precision alone is enough for the fixed
      // one.
      b.AddNumber(a.v.d, a.width != 0 || a.precision != 0, a.width, a.precision);
      break;
    case u'I':
      b.AddWith([&](char16_t* p) { svc::PutInt64(p, a.v.i32); });
      break;
    case u'J': {
      // Keeps the last two digits with a leading zero: 2024 writes 24 and 7 writes 07.
      auto v = static_cast<uint32_t>(a.v.i32) % 100;
      b.Add(static_cast<char16_t>(u'0' + v / 10));
      b.Add(static_cast<char16_t>(u'0' + v % 10));
      break;
    }
    case u'K':
      b.AddWith([&](char16_t* p) { svc::PutInt64(p, a.v.i64); });
      break;
    case u'L':
      b.AddWith([&](char16_t* p) { svc::PutUInt64(p, static_cast<uint64_t>(a.v.i64)); });
      break;
    case u'N':
      // The cast to 32 bits comes first, so that -1 writes 4294967295 and is not sign-extended to
      // 64 bits.
      b.AddWith([&](char16_t* p) { svc::PutUInt64(p, static_cast<uint32_t>(a.v.i32)); });
      break;
    case u'P':
    case u'Z':
      if (a.v.p)
        b.AddWith([&](char16_t* p) {
          svc::PutPoint(p, static_cast<const double*>(a.v.p), a.letter == u'P' ? 2 : 3);
        });
      break;
    case u'Q':
      // Each part as exactly three digits, as string values write addresses.
      for (int shift = 24; shift >= 0; shift -= 8) {
        // The highest byte goes first; a part of 42 writes 042.
        uint32_t part = (static_cast<uint32_t>(a.v.i32) >> shift) & 0xFF;
        b.Add(static_cast<char16_t>(u'0' + part / 100));
        b.Add(static_cast<char16_t>(u'0' + part / 10 % 10));
        b.Add(static_cast<char16_t>(u'0' + part % 10));
        if (shift) b.Add(u'.');
      }
      break;
    case u'R':
      // Appended by length, so a zero character inside the string does not cut it short.
      if (auto* s = static_cast<IStr*>(const_cast<void*>(a.v.p))) b.Add(s->StrPtr(), s->StrLen());
      break;
    case u'S':
      if (a.v.p) b.Add(static_cast<const char16_t*>(a.v.p));
      break;
    case u'T':
    case u'U':
    case u'Y':
      if (a.v.p) {
        // The argument points to the ticks, and the text shows them in local time.
        auto t = *static_cast<const int64_t*>(a.v.p);
        b.AddWith([&](char16_t* p) {
          a.letter == u'T'   ? svc::TimeText(p, t)
          : a.letter == u'U' ? svc::DateTimeText(p, t)
                             : svc::DateText(p, t);
        });
      }
      break;
    case u'W':
      b.AddWith([&](char16_t* p) { svc::PutHexWidth(p, static_cast<uint64_t>(a.v.i64), a.width); });
      break;
    case u'X':
      b.AddWith([&](char16_t* p) { svc::PutHexWidth(p, static_cast<uint32_t>(a.v.i32), a.width); });
      break;
    default:
      break;  // E, G, H, M, O and the rest write nothing
  }
}

}  // namespace

void SvcStFormat(char16_t* out, const char16_t* types, const char16_t* format, ...) {
  if (!out) return;
  FmtArg args[kMaxArgs];
  va_list ap;
  va_start(ap, format);
  int count = ReadSignature(types, ap, args);
  va_end(ap);

  Builder b;
  for (const char16_t* f = format; f && *f;) {
    char16_t c = *f++;
    if (c == u'%') {
      // A '%' before anything but '%' or a digit is dropped, and the next character is handled as
      // usual: "%x" writes "x".
      if (*f == u'%') {
        b.Add(u'%');
        ++f;
      } else if (IsDigit(*f)) {
        // Any number of digits; a number past the signature writes nothing.
        int k = 0;
        // Once past kMaxArgs, k stops growing while the digits are still skipped, so a long number
        // cannot overflow: "%99999" stays at 99. "%0" writes nothing.
        for (; IsDigit(*f); ++f) k = k > kMaxArgs ? k : k * 10 + (*f - u'0');
        if (k >= 1 && k <= count) WriteFmtArg(b, args[k - 1]);
      }
    } else if (c == u'\\') {
      char16_t e = *f;
      // A backslash at the very end stops the scan; going on would step past the terminator.
      if (e == 0) break;
      ++f;
      switch (AsciiUpper(e)) {
        case u'N':
          b.Add(u'\n');
          break;
        case u'R':
          b.Add(u'\r');
          break;
        case u'T':
          b.Add(u'\t');
          break;
        case u'\\':
        case u'%':
          b.Add(e);
          break;
        // Any other escape vanishes together with its letter.
        default:
          break;
      }
    } else {
      b.Add(c);
    }
  }
  const std::u16string& t = b.text();
  for (size_t i = 0; i < t.size(); ++i) out[i] = t[i];
  out[t.size()] = 0;
}
