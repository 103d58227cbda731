// StrFormat: a format text with numbered placeholders written into a
// string, the values taken from the variable arguments by a type text (the
// letters are listed with its declaration).
#include <cstdarg>

#include "object/StrParseImpl.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr char16_t kDegree = 0x00B0;

// The letter tells which union member holds the value, so ReadArg and WriteArg must agree on it
// for every letter.
struct Arg {
  char16_t letter = 0;
  uint32_t width = 0;
  uint32_t precision = 0;
  union {
    double d = 0;
    int32_t i;
    uint32_t u;
    const void* p;
  };
};

// Reads each argument with the C type its letter stands for.
void ReadArg(Arg& a, va_list& ap) {
  // Arguments must be taken in order and with their passed types, or the later ones are misread. A
  // float arrives as double, and types narrower than int arrive as int.
  switch (a.letter) {
    case u'A':
    case u'B':
    case u'D':
    case u'V':
      a.d = va_arg(ap, double);
      break;
    case u'F':
      // Cut back to float, so the value is written with float precision.
      a.d = static_cast<float>(va_arg(ap, double));
      break;
    case u'I':
    case u'K':
    case u'L':
    case u'E':
    case u'G':
    case u'H':
    case u'M':
    case u'O':
      a.i = va_arg(ap, int);
      break;
    case u'J':
    case u'N':
    case u'Q':
    case u'W':
    case u'X':
      a.u = va_arg(ap, unsigned);
      break;
    default:
      a.p = va_arg(ap, const void*);
      break;  // C, P, R, S, T, U, Y, Z
  }
}

// Up to two decimal digits.
uint32_t ReadDigits(const char16_t*& t) {
  // Moves t past the digits it takes and answers 0 when there are none. Of "D123" the width is 12,
  // and StrFormat then skips the 3 as no letter.
  uint32_t v = 0;
  for (int i = 0; i < 2 && StrIsDigit(*t); ++i) v = v * 10 + (*t++ - u'0');
  return v;
}

void WriteReal(IStr* out, double v, const Arg& a) {
  // "D8.2" is written with width 8 and precision 2, a bare "D" in the default form.
  if (a.width || a.precision)
    out->StrAppendFixed(v, a.width, a.precision);
  else
    out->StrAppendDouble(&v);
}

void WriteTime(IStr* out, const Arg& a) {
  auto* t = static_cast<const int64_t*>(a.p);
  MRef<IStr> text(MakeStr());
  // A null time or a lack of memory writes nothing.
  if (!t || !text) return;
  char16_t* done = a.letter == u'T'   ? text->StrTimeText(t)
                   : a.letter == u'U' ? text->StrDateTimeText(t)
                                      : text->StrDateText(t);
  if (done) out->StrAppendStr(text.get());
}

void WriteArg(IStr* out, const Arg& a) {
  switch (a.letter) {
    case u'A':
    case u'B': {
      // Angles come in radians: 1.570796327 gives about 90. Here the width alone chooses the fixed
      // form.
      double deg = a.d * 180 / kPi;
      if (a.width)
        out->StrAppendFixed(deg, a.width, a.precision);
      else
        out->StrAppendDouble(&deg);
      out->StrAppendChar(kDegree);
      break;
    }
    case u'C':
      out->StrAppendA(static_cast<const char*>(a.p));
      break;
    case u'D':
    case u'V':
    case u'F':
      WriteReal(out, a.d, a);
      break;
    case u'I':
      out->StrAppendInt(a.i);
      break;
    case u'J':
      out->StrAppend2Digits(a.u);
      break;
    case u'K': {
      int64_t v = a.i;
      out->StrAppendInt64(&v);
      break;
    }
    case u'L': {
      // The sign is extended before the change to unsigned, so -1 is passed on as
      // 18446744073709551615.
      auto v = static_cast<uint64_t>(static_cast<int64_t>(a.i));
      out->StrAppendUInt64(&v);
      break;
    }
    case u'N':
      out->StrAppendUInt(a.u);
      break;
    case u'P':
      if (a.p) out->StrAppendPoint2(static_cast<const GPOINT2D*>(a.p));
      break;
    case u'Q':
      out->StrAppendIPv4(a.u);
      break;
    case u'R':
      if (a.p) out->StrAppendStr(static_cast<IStr*>(const_cast<void*>(a.p)));
      break;
    case u'S':
      out->StrAppend(static_cast<const char16_t*>(a.p));
      break;
    case u'T':
    case u'U':
    case u'Y':
      WriteTime(out, a);
      break;
    case u'W':
      out->StrAppendHex64(a.u, a.width);
      break;
    case u'X':
      out->StrAppendHex(a.u, a.width);
      break;
    case u'Z':
      if (a.p) out->StrAppendPoint3(static_cast<const GPOINT3D*>(a.p));
      break;
  }
}

}  // namespace

// Works in two passes: the type text is read first and fills args, then the format is copied with
// its placeholders replaced. Placeholders count from 1 and may repeat or come in any order: types
// "D8.2,S" with format "%2=%1" writes the text, '=' and then the number.
void StrFormat(IStr* out, const char16_t* types, const char16_t* format, ...) {
  if (!out) return;
  Arg args[STR_FORMAT_MAX_ARGS];
  uint32_t count = 0;
  bool append = false;
  va_list ap;
  va_start(ap, format);
  for (const char16_t* t = types; t && *t;) {
    char16_t c = AsciiUpper(*t++);
    if (c == u'+') append = true;
    // Units that are not letters only separate the entries; a '+' anywhere among them keeps the
    // old text of out.
    if (c < u'A' || c > u'Z') continue;
    Arg a;
    a.letter = c;
    a.width = ReadDigits(t);
    if (*t == u'.') a.precision = ReadDigits(++t);
    // Letters past the table take no argument.
    if (count == STR_FORMAT_MAX_ARGS) continue;
    ReadArg(a, ap);
    args[count++] = a;
  }
  va_end(ap);
  // Clearing comes before the test of format, so a null format still empties the string unless '+'
  // was given.
  if (!append) out->StrClear();
  if (!format) return;

  const char16_t* run = format;  // plain units not yet written
  auto flush = [&](const char16_t* upTo) {
    // Plain units go out in whole runs rather than one by one.
    if (upTo > run) out->StrAppendN(run, static_cast<uint32_t>(upTo - run));
  };
  const char16_t* f = format;
  while (*f) {
    if (*f != u'%' && *f != u'\\') {
      ++f;
      continue;
    }
    flush(f);
    char16_t c = *f++, next = *f;
    // The run restarts behind the '%' or backslash, so that unit itself is not written. One
    // standing at the very end is dropped.
    run = f;
    if (next == 0) break;
    if (c == u'%') {
      if (next == u'%') {
        run = ++f;
        out->StrAppendChar(u'%');
      } else if (StrIsDigit(next)) {
        uint32_t n = 0;
        // Takes every digit, so "%12" is argument 12 and not argument 1 followed by '2'. Once n
        // reaches 1000 it stops growing, which keeps long digit rows from overflowing.
        for (; StrIsDigit(*f); ++f) n = n < 1000 ? n * 10 + (*f - u'0') : n;
        // A number without an argument writes nothing.
        if (n >= 1 && n <= count) WriteArg(out, args[n - 1]);
        run = f;
      } else {
        ++f;  // any other unit after '%' is plain text, written with the run
      }
      continue;
    }
    ++f;
    run = f;
    // The run already starts behind this unit, so one that is not listed is dropped together with
    // its backslash.
    switch (next) {
      case u'%':
      case u'\\':
        out->StrAppendChar(next);
        break;
      case u'n':
      case u'N':
        out->StrAppendChar(u'\n');
        break;
      case u'r':
      case u'R':
        out->StrAppendChar(u'\r');
        break;
      case u't':
      case u'T':
        out->StrAppendChar(u'\t');
        break;
    }
  }
  // Writes the plain units left after the last placeholder or escape.
  flush(f);
}
