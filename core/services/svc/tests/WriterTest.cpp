// The value writers, numbers checked against python3's C-style formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "services/svc/tests/ServicesTestUtil.h"

namespace writer_test {

namespace {

using svctest::A;
using svctest::ServicesFixture;
using svctest::Ticks;

// Writes with one writer into a fresh buffer and answers the text; checks
// that the cursor ends on the terminator.
template <class F>
std::u16string Write(F write) {
  char16_t buf[600];
  char16_t* cur = buf;
  // The mark makes a refusing writer show itself: it must still put a terminator at the cursor, or
  // the check in this function finds the '?'.
  buf[0] = u'?';
  write(&cur);
  EXPECT_EQ(*cur, 0);
  return std::u16string(buf, static_cast<size_t>(cur - buf));
}

TEST(Writer, IntegersAndHexadecimal) {
  ServicesFixture f;
  CServices* s = f.svc;
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutInt(c, INT32_MIN); }), u"-2147483648");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutInt(c, 0); }), u"0");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutInt64(c, INT64_MIN); }), u"-9223372036854775808");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutUInt(c, UINT32_MAX); }), u"4294967295");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutUInt64(c, UINT64_MAX); }), u"18446744073709551615");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutHexBare(c, 0); }), u"0");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutHexBare(c, 0xABC0); }), u"abc0");
  struct Hex {
    uint64_t v;
    int32_t width;
    const char16_t* want;
  };
  // The width counts the whole text with its 0x, so 255 at width 6 gets two zeros. Padding ends at
  // ten characters, a longer number is never cut, and a negative width pads nothing.
  for (const Hex& h : {Hex{255, 6, u"0x00ff"}, Hex{255, 0, u"0xff"}, Hex{0, 0, u"0x0"},
                       Hex{255, 20, u"0x000000ff"}, Hex{0x12345, 4, u"0x12345"}, Hex{255, -3, u"0xff"}}) {
    EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutHex(c, static_cast<uint32_t>(h.v), h.width); }), h.want);
  }
  // The padding limit stays at ten characters for 64-bit values too: 255 at width 20 looks as it
  // does above, while a longer number is written in full.
  for (const Hex& h : {Hex{255, 20, u"0x000000ff"}, Hex{0x123456789A, 20, u"0x123456789a"},
                       Hex{UINT64_MAX, 0, u"0xffffffffffffffff"}}) {
    EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutHex64(c, h.v, h.width); }), h.want);
  }
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutIPv4(c, 0xC0A80001); }), u"192.168.0.1");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutTwoDigits(c, 7); }), u"07");
  // Only the last two digits are kept, so 123 gives 23.
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutTwoDigits(c, 123); }), u"23");
}

TEST(Writer, RealsPointsAnglesAndChains) {
  ServicesFixture f;
  CServices* s = f.svc;
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDouble(c, 0.5); }), u"0.5");
  // Six significant digits, as with %g, hence the rounding and the exponent form.
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDouble(c, 1234567); }), u"1.23457e+06");
  const double xy[2] = {1, 2.5}, xyz[3] = {-1, 0, 1e-7};
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutPoint2(c, xy); }), u"1,2.5");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutPoint3(c, xyz); }), u"-1,0,1e-07");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutPoint2(c, nullptr); }), u"");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutAngle(c, 1.570796327); }), u"90");
  MSGS_SvcPutAngle alt{nullptr, 3.141592654};
  // The message form carries the cursor in its struct, which can be filled only inside the lambda
  // because Write owns the buffer.
  EXPECT_EQ(Write([&](char16_t** c) {
              alt.cursor = c;
              s->Msg(MSG_SvcPutAngleAlt, MpPtr(&alt));
            }),
            u"180");
  // Two writes in a row: the texts joined, the cursor on the final terminator.
  EXPECT_EQ(Write([&](char16_t** c) {
              s->SvcPutInt(c, 12);
              s->SvcPutDouble(c, -0.25);
            }),
            u"12-0.25");
  // A text longer than 255 characters is refused, not cut.
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDoubleFmt(c, 1.5, 255, 2); }).size(), 255u);
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDoubleFmt(c, 1.5, 256, 2); }), u"");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDoubleFmt(c, 1.5, 0, 300); }), u"");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDoubleFmt(c, 1e300, 0, 99); }).size(), 105u);
}

TEST(Writer, DatesAreLocalTexts) {
  ServicesFixture f;
  CServices* s = f.svc;
  const int64_t t = Ticks(s, 2024, 3, 5, 13, 30);
  // The bias is taken away from the stored time to get local time: 13:30 with a bias of minus one
  // hour becomes 2:30 PM.
  f.sys.tzBias = -3600 * SVC_TICKS_PER_SECOND;
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDate(c, t); }), u"March 5, 2024");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutTime(c, t); }), u"2:30 PM");
  EXPECT_EQ(Write([&](char16_t** c) { s->SvcPutDateTime(c, t); }), u"March 5, 2024  2:30 PM");
}

// "%g" and "%*.*g" of random values against python3, which formats as the C
// library does, two-digit exponents included.
TEST(Writer, RealsAgreeWithPython) {
  ServicesFixture f;
  std::mt19937_64 gen(124);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Exponents down to -320 reach subnormal values. A negative width aligns to the left, and
  // precision -1 stands for none given.
  std::uniform_int_distribution<int> expo(-320, 308), width(-30, 40), prec(-1, 20);
  struct Item {
    double v;
    int w, p;
  };
  std::vector<Item> items;
  for (int i = 0; i < 3000; ++i) {
    double v;
    // Four kinds of values in turn: very large and small ones, multiples of 1/64 that are exact in
    // binary and so can fall halfway between two decimal results, raw bit patterns, and everyday
    // sizes.
    switch (i % 4) {
      case 0:
        v = unit(gen) * std::pow(10.0, expo(gen));
        break;
      case 1:
        v = std::round(unit(gen) * 1e6) / 64;
        break;
      case 2: {
        uint64_t bits = gen();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) v = 0.0;
        break;
      }
      default:
        v = unit(gen) * 1000;
    }
    items.push_back({v, width(gen), prec(gen)});
  }
  // Edges picked by hand: zero with precision 0, the sign of negative zero, and both ends of the
  // plain form. With six digits 100000 is still written out, while 1e-5 already takes an exponent.
  items.push_back({0.0, 0, 0});
  items.push_back({-0.0, 3, 0});
  items.push_back({100000, 0, -1});
  items.push_back({1e-5, 0, -1});
  std::ostringstream in;
  for (const Item& it : items) {
    char hex[64];
    // %a writes the double exactly, so both sides format the same value.
    std::snprintf(hex, sizeof hex, "%a", it.v);
    in << hex << " " << it.w << " " << it.p << "\n";
  }
  const char* script = R"PY(
import sys
for line in sys.stdin:
    h, w, p = line.split()
    v, w, p = float.fromhex(h), int(w), int(p)
    fixed = ('%*.*g' % (w, p, v)) if p >= 0 else ('%*g' % (w, v))
    print(('%g' % v) + '|' + fixed.replace(' ', '_') + '|')
)PY";
  std::string out, err;
  ASSERT_TRUE(svctest::RunPython(script, in.str(), &out, &err)) << err;
  std::istringstream res(out);
  std::string line;
  size_t n = 0;
  while (std::getline(res, line) && n < items.size()) {
    const Item& it = items[n++];
    std::string mine = A(Write([&](char16_t** c) { f.svc->SvcPutDouble(c, it.v); }).c_str()) + "|" +
                       A(Write([&](char16_t** c) { f.svc->SvcPutDoubleFmt(c, it.v, it.w, it.p); }).c_str()) +
                       "|";
    // Python's side has underscores for its padding blanks, so this side must get them too before
    // the texts are compared.
    for (char& c : mine)
      if (c == ' ') c = '_';
    EXPECT_EQ(mine, line) << it.v << " " << it.w << " " << it.p;
  }
  // Catches a script that answered fewer lines than it was given, which would end the loop early.
  EXPECT_EQ(n, items.size());
}

}  // namespace

}  // namespace writer_test
