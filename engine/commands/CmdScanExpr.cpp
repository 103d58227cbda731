// The typed-number scanner: reads numbers with operator precedence, the
// integer and the double of each value side by side.
#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <string>

#include "commands/CmdScanExprImpl.h"

namespace {

int32_t Prec(char16_t c) {
  if (c == u'+' || c == u'-') return 1;
  if (c == u'*' || c == u'/') return 2;
  return 0;
}

int DigitOf(char16_t c, int base) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (base == 16 && c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (base == 16 && c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Wrapping integer arithmetic: typed text may hold any number of digits.
int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }
uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }

// The value of a decimal number written with an exponent ("2.5e-3"),
// rounded once from its whole text: scaling the digits by a power of ten
// would overflow on the way for numbers such as 0.001e310, which a double
// holds. Beyond the largest double it is infinite; below the smallest, 0.
double ScanExprDecimal(const std::string& text) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec == std::errc()) return v;
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c ? strtod_l(text.c_str(), nullptr, c) : HUGE_VAL;
}

}  // namespace

void* CCmdScanExpr::Msg(MSGDISPATCH) {
  if (idMsg == MSG_CmdMgrScanExpr) return OnScan(MPARMPTR(MSGS_CmdMgrScanExpr*));
  return IM_RTN_IGNORED;
}

void CCmdScanExpr::Reset(const char16_t* text, int32_t mode) {
  m_src[0] = Source{text};
  m_nSrc = 1;
  m_cur = 0;
  m_nVals = 0;
  m_nOps = 0;
  m_mode = mode;
  for (std::u16string& t : m_texts) t.clear();
}

// The next character without consuming it, looking through ended sources.
char16_t CCmdScanExpr::Peek() const {
  for (int n = m_nSrc - 1; n >= 0; --n)
    if (*m_src[n].p) return *m_src[n].p;
  return 0;
}

// The next character; at the end of a variable's text the enclosing text goes on.
char16_t CCmdScanExpr::Next() {
  while (m_nSrc > 0) {
    Source& s = m_src[m_nSrc - 1];
    if (*s.p) return *s.p++;
    if (m_nSrc == 1) return 0;
    --m_nSrc;
  }
  return 0;
}

// A "$" was read: the reference runs up to and including the next ")".
bool CCmdScanExpr::ReadReference() {
  std::u16string ref = u"$";
  for (char16_t c = Next(); c; c = Next()) {
    ref += c;
    if (c == u')') break;
  }
  if (m_nSrc >= kDepth) return false;
  IMObject* scripts = pgp[hScriptMgr];
  const auto* text =
      scripts ? static_cast<const char16_t*>(scripts->Msg(MSG_ScriptExpandVar, MpPtr(ref.c_str()))) : nullptr;
  if (!text) return false;  // an unknown variable
  m_texts[m_nSrc] = text;
  m_src[m_nSrc] = Source{m_texts[m_nSrc].c_str()};
  ++m_nSrc;
  return true;
}

bool CCmdScanExpr::PushValue(Value v) {
  if (m_nVals >= kDepth) return false;
  m_vals[m_nVals++] = v;
  return true;
}

bool CCmdScanExpr::ReadNumber() {
  char16_t c = Next();
  for (;;) {
    while (c == u' ') c = Next();
    if (c != u'$') break;
    if (!ReadReference()) return false;
    c = Next();
  }
  bool neg = false;
  if (c == u'-') {
    neg = true;
    c = Next();
  } else if (c == u'+') {
    c = Next();
  }
  int base = 10;
  bool point = false;
  double scale = 1.0;
  if (c == u'0' && (Peek() == u'x' || Peek() == u'X')) {
    Next();
    base = 16;
    c = Next();
  } else if (c == u'.') {
    point = true;
    c = Next();
  }
  uint64_t i = 0;
  double d = 0;
  int digits = 0;
  std::string text = point ? "." : "";  // the decimal number as typed, for an exponent
  for (;; c = Next()) {
    const int v = DigitOf(c, base);
    if (v >= 0) {
      ++digits;
      if (base == 10) text += static_cast<char>(c);
      if (!point) {
        i = i * static_cast<uint64_t>(base) + static_cast<uint64_t>(v);
        d = base * d + v;
      } else {
        scale *= 0.1;
        d += v * scale;
      }
    } else if (base == 10 && c == u'.' && !point) {
      point = true;
      scale = 1.0;
      text += '.';
    } else {
      break;
    }
  }
  if (point && (c == u'e' || c == u'E')) {
    text += 'e';
    c = Next();
    if (c == u'-' || c == u'+') {
      text += static_cast<char>(c);
      c = Next();
    }
    int edigits = 0;
    for (; c >= u'0' && c <= u'9'; c = Next()) {
      ++edigits;
      text += static_cast<char>(c);
    }
    if (!edigits) return false;
    if (digits) d = ScanExprDecimal(text);
  }
  m_cur = c;
  if (!digits) return false;
  if (neg) {
    i = 0 - i;
    d = -d;
  }
  return PushValue(Value{d, Wrap(i)});
}

bool CCmdScanExpr::Reduce() {
  if (m_nOps < 1 || m_nVals < 2) return false;
  const char16_t op = m_ops[--m_nOps].op;
  const Value b = m_vals[--m_nVals];
  Value& a = m_vals[m_nVals - 1];
  switch (op) {
    case u'+':
      a = Value{a.d + b.d, Wrap(U(a.i) + U(b.i))};
      return true;
    case u'-':
      a = Value{a.d - b.d, Wrap(U(a.i) - U(b.i))};
      return true;
    case u'*':
      a = Value{a.d * b.d, Wrap(U(a.i) * U(b.i))};
      return true;
    default: {
      // Integers are written in mode 4, doubles otherwise: a zero divisor of
      // the written kind makes the scan invalid; the other kind's quotient is 0.
      const bool ints = m_mode == SCANEXPR_INT;
      if (ints ? b.i == 0 : b.d == 0.0) return false;
      int64_t q = 0;
      if (b.i == -1)
        q = Wrap(0 - U(a.i));  // the one quotient that overflows wraps
      else if (b.i != 0)
        q = a.i / b.i;
      a = Value{b.d != 0.0 ? a.d / b.d : 0.0, q};
      return true;
    }
  }
}

void* CCmdScanExpr::OnScan(MSGS_CmdMgrScanExpr* r) {
  if (!r) return RtnInt(0);
  r->overflow = 0;
  if (!r->text || !*r->text) return RtnInt(0);
  Reset(*r->text, r->mode);
  if (!ReadNumber()) return RtnInt(0);
  for (;;) {
    while (m_cur == u' ') m_cur = Next();
    const char16_t c = m_cur;
    if (c == 0 || c == u',') {
      while (m_nOps > 0)
        if (!Reduce()) return RtnInt(0);
      if (c == 0) break;
      if (!ReadNumber()) return RtnInt(0);
      continue;
    }
    const int32_t prec = Prec(c);
    if (!prec) return RtnInt(0);  // not an operator after a number
    while (m_nOps > 0 && m_ops[m_nOps - 1].prec >= prec)
      if (!Reduce()) return RtnInt(0);
    if (m_nOps >= kDepth) return RtnInt(0);
    m_ops[m_nOps++] = Op{c, prec};
    if (!ReadNumber()) return RtnInt(0);
  }
  // A number beyond the range of a double (typed, or made by the arithmetic)
  // is no coordinate: the text is refused, and the caller told why, so that
  // it can say so rather than take the refusal for an unreadable line.
  if (m_mode != SCANEXPR_INT)
    for (int k = 0; k < m_nVals; ++k)
      if (!std::isfinite(m_vals[k].d)) {
        r->overflow = 1;
        return RtnInt(0);
      }
  if (r->end) *r->end = m_cur;
  if (r->count <= 0 || !r->out) return RtnInt(0);
  const int n = m_nVals < r->count ? m_nVals : r->count;
  for (int k = 0; k < n; ++k) {
    if (m_mode == SCANEXPR_INT)
      static_cast<int32_t*>(r->out)[k] = static_cast<int32_t>(m_vals[k].i);
    else
      static_cast<double*>(r->out)[k] = m_vals[k].d;
  }
  // A 2-D point typed for a 3-D request gets z = 0.
  if (m_nVals == 2 && r->count == 3) {
    if (m_mode == SCANEXPR_INT)
      static_cast<int32_t*>(r->out)[2] = 0;
    else
      static_cast<double*>(r->out)[2] = 0.0;
  }
  return RtnInt(m_nVals);
}
