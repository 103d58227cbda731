// Numbers as text: the writers and the readers at the parse cursor.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "StrParseFixture.h"

namespace str_number_test {

namespace {

using strtest::A;
using strtest::Str;
using strtest::Text;
using strtest::U;
using strtest::WithServices;

// Checks the writers that append numbers as text and the readers that take them back at the parse
// cursor. Tables cover limits and refusals; seeded random doubles add breadth, their texts
// compared with python3's formatting and their shortest texts read back bit for bit. A reader
// moves the cursor of its string, so trying a second reader on the same text takes a second
// string. Expected angles are worked out with this ten-digit value, not with the full precision of
// a double.
constexpr double kPi = 3.141592654;

struct WriteCase {
  const char* name;
  // A std::function and not a plain function pointer, because some rows capture locals of the test
  // by reference. Such a row must not outlive them.
  std::function<bool(IStr*)> write;
  std::u16string text;
};

TEST(StrNumber, Writers) {
  // The point rows view these arrays as GPOINT2D and GPOINT3D, which relies on those types being
  // two and three doubles in a row.
  const double pt2[2] = {1.5, -2}, pt3[3] = {0.25, 1e20, -3e-7};
  const float ptf[3] = {0.1f, 2.5f, -1e10f};
  const double pi = kPi, half = kPi / 2;
  const float quarterF = static_cast<float>(kPi / 4);
  const int64_t i64min = std::numeric_limits<int64_t>::min();
  const uint64_t u64max = std::numeric_limits<uint64_t>::max();
  // The width of a hex number includes the 0x, so 255 with 10 gives eight digits. It pads but does
  // not cut: 0x12345 with 4 keeps its five digits. The hex byte and two-digit writers do cut:
  // 0x1AB gives ab and 1234 gives 34.
  const WriteCase cases[] = {
      {"int smallest", [](IStr* s) { return s->StrAppendInt(std::numeric_limits<int32_t>::min()); },
       u"-2147483648"},
      {"int zero", [](IStr* s) { return s->StrAppendInt(0); }, u"0"},
      {"int64 smallest", [&](IStr* s) { return s->StrAppendInt64(&i64min); }, u"-9223372036854775808"},
      {"uint largest", [](IStr* s) { return s->StrAppendUInt(0xFFFFFFFF); }, u"4294967295"},
      {"uint64 largest", [&](IStr* s) { return s->StrAppendUInt64(&u64max); }, u"18446744073709551615"},
      {"hex byte", [](IStr* s) { return s->StrAppendHexByte(0x1AB); }, u"ab"},
      {"hex byte small", [](IStr* s) { return s->StrAppendHexByte(7); }, u"07"},
      {"hex padded", [](IStr* s) { return s->StrAppendHex(255, 10); }, u"0x000000ff"},
      {"hex unpadded", [](IStr* s) { return s->StrAppendHex(255, 0); }, u"0xff"},
      {"hex longer than its digits", [](IStr* s) { return s->StrAppendHex(0x12345, 4); }, u"0x12345"},
      {"hex padding stops at 8", [](IStr* s) { return s->StrAppendHex(1, 30); }, u"0x00000001"},
      {"hex zero", [](IStr* s) { return s->StrAppendHex(0, 1); }, u"0x0"},
      {"hex64 keeps all digits", [](IStr* s) { return s->StrAppendHex64(0x123456789ABCDEF0ull, 20); },
       u"0x123456789abcdef0"},
      {"hex64 padded", [](IStr* s) { return s->StrAppendHex64(0xABC, 10); }, u"0x00000abc"},
      {"IPv4", [](IStr* s) { return s->StrAppendIPv4(0xC0A8010A); }, u"192.168.001.010"},
      {"two digits", [](IStr* s) { return s->StrAppend2Digits(1234); }, u"34"},
      {"two digits small", [](IStr* s) { return s->StrAppend2Digits(5); }, u"05"},
      {"double",
       [](IStr* s) {
         double v = 1234567;
         return s->StrAppendDouble(&v);
       },
       u"1.23457e+06"},
      {"num",
       [](IStr* s) {
         // 0.0001 is the smallest power of ten that this format writes without an exponent;
         // 0.00001 would become 1e-05.
         double v = 0.0001;
         return s->StrAppendNum(&v);
       },
       u"0.0001"},
      {"fixed", [](IStr* s) { return s->StrAppendFixed(3.14159, 8, 3); }, u"   3.142"},
      {"fixed negative", [](IStr* s) { return s->StrAppendFixed(-2.5, 6, 1); }, u"  -2.5"},
      {"fixed narrower than its text", [](IStr* s) { return s->StrAppendFixed(1234.5, 2, 1); }, u"1234.5"},
      {"point 2", [&](IStr* s) { return s->StrAppendPoint2(reinterpret_cast<const GPOINT2D*>(pt2)); },
       u"1.5,-2"},
      {"point 3", [&](IStr* s) { return s->StrAppendPoint3(reinterpret_cast<const GPOINT3D*>(pt3)); },
       u"0.25,1e+20,-3e-07"},
      {"point 2 floats", [&](IStr* s) { return s->StrAppendPoint2F(ptf); }, u"0.1,2.5"},
      {"point 3 floats", [&](IStr* s) { return s->StrAppendPoint3F(ptf); }, u"0.1,2.5,-1e+10"},
      {"float", [&](IStr* s) { return s->StrAppendFloat(&ptf[0]); }, u"0.1"},
      {"num float", [&](IStr* s) { return s->StrAppendNumF(&ptf[2]); }, u"-1e+10"},
      {"angle", [&](IStr* s) { return s->StrAppendAngle(&pi); }, u"180\u00b0"},
      {"angle 2", [&](IStr* s) { return s->StrAppendAngle2(&half); }, u"90\u00b0"},
      {"angle float", [&](IStr* s) { return s->StrAppendAngleF(&quarterF); }, u"45\u00b0"},
      {"angle float 2", [&](IStr* s) { return s->StrAppendAngleF2(&quarterF); }, u"45\u00b0"},
      {"quoted", [](IStr* s) { return s->StrAppendQuoted(u"a\nb\r\"c\\"); }, u"\"a\\nb\\r\\\"c\\\\\""},
      {"quoted null", [](IStr* s) { return s->StrAppendQuoted(nullptr); }, u""},
  };
  for (const WriteCase& c : cases) {
    // The text already there shows that the writers append and do not replace.
    Str s(MakeStr(u">"));
    EXPECT_TRUE(c.write(s.get())) << c.name;
    EXPECT_EQ(Text(s.get()), u">" + c.text) << c.name;
  }
}

TEST(StrNumber, QuotedTextReadsBack) {
  // The fourth text is a backslash and the letter n. It must not come back as a line feed, so the
  // writer has to escape the backslash as well.
  const char16_t* texts[] = {u"", u"plain", u"a\nb\r\"c\\", u"\\n", u"\"\"", u"tab\there \u00e9\u20ac"};
  for (const char16_t* t : texts) {
    Str s(MakeStr(u"  "));
    ASSERT_TRUE(s->StrAppendQuoted(t));
    ASSERT_TRUE(s->StrAppend(u",rest"));
    Str back(MakeStr());
    IStr* b = back.get();
    EXPECT_TRUE(s->StrParseQuoted(&b)) << A(t);
    EXPECT_EQ(Text(back.get()), t);
    // The blanks in front were skipped and the cursor stands right behind the closing quote, so
    // the comma is next.
    EXPECT_EQ(s->StrPeekChar(), u',');
  }
}

TEST(StrNumber, FixedTextsBeyondTheWorkBufferAreRefused) {
  struct Case {
    double value;
    // The longest text written has STR_MAX_NUMBER - 1 units, as the two rows around that width
    // show. Decimals count together with what stands before them: 250 make 252 units and pass, 254
    // make 256 and do not.
    uint32_t width, decimals;
    bool written;
  } cases[] = {
      {1e300, 0, 2, false},  // 301 digits
      {1, STR_MAX_NUMBER, 0, false}, {1, STR_MAX_NUMBER - 1, 0, true},
      {1, 0, STR_MAX_NUMBER, false}, {0.5, 0, 250, true},
      {0.5, 0, 254, false},  // "0." and 254 decimals
      {-1e200, 0, 0, true},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(u"keep"));
    EXPECT_EQ(s->StrAppendFixed(c.value, c.width, c.decimals), c.written) << c.value << " " << c.width;
    if (!c.written) {
      EXPECT_EQ(Text(s.get()), u"keep");
    }
    if (c.written) {
      // The 4 is the length of "keep", so the number itself stays below STR_MAX_NUMBER units.
      EXPECT_LT(s->StrLen(), 4 + STR_MAX_NUMBER);
    }
  }
}

// Random doubles over the whole range of magnitudes, some of them whole or
// exactly halfway between two decimals.
std::vector<double> RandomDoubles(size_t n) {
  // A fixed seed gives the same values at each run of a build, so a failure can be repeated.
  std::mt19937_64 rng(20240517);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Powers of ten near -310 lie below the normal range and give subnormal values. At 308 the
  // factor of at most 1 keeps the product finite.
  std::uniform_int_distribution<int> exp10(-310, 308), kind(0, 5);
  std::vector<double> v;
  for (size_t i = 0; i < n; ++i) {
    switch (kind(rng)) {
      case 0:
        v.push_back(unit(rng) * std::pow(10.0, exp10(rng)));
        break;
      case 1:
        v.push_back(std::round(unit(rng) * 1e7));
        break;
      case 2:
        // Eighths are exact in binary, so 0.125 to two decimals is a true tie and tests rounding
        // to even, 0.12.
        v.push_back(std::round(unit(rng) * 2000) / 8);
        break;  // halves, quarters, eighths
      case 3:
        v.push_back(unit(rng) * 1e-3);
        break;
      case 4:
        v.push_back(static_cast<float>(unit(rng) * 1e5));
        break;
      default:
        v.push_back(unit(rng) * 1e6);
        break;
    }
  }
  // At six digits 999999.5 rounds up to 1e+06, so the carry changes the form of the text. The
  // zeros differ in their sign alone, and 5e-324 is the smallest positive double.
  v.insert(v.end(), {0.0, -0.0, 1e-5, 1e-4, 999999.5, 1e6, 123456.5, 0.5, 2.5, -1.5, 5e-324,
                     std::numeric_limits<double>::max()});
  return v;
}

std::string Hex(double v) {
  char b[64];
  // Hex digits carry the value without rounding. They come without 0x, a form that float.fromhex
  // accepts.
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::hex);
  return std::string(b, r.ptr);
}

TEST(StrNumber, NumberTextsMatchTheCLibraryFormats) {
  // python3's "%" formatting is the C library's: "%g" and "%*.*f".
  std::vector<double> values = RandomDoubles(3000);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> width(0, 20), decimals(0, 12);
  std::ostringstream in;
  std::vector<std::u16string> ours;
  for (double v : values) {
    int w = width(rng), d = decimals(rng);
    Str s(MakeStr());
    ASSERT_TRUE(s->StrAppendDouble(&v));
    ASSERT_TRUE(s->StrAppend(u"|"));
    // Below 1e200 there are at most 200 digits, with sign, point and 12 decimals 214 units, which
    // the work buffer holds. Far larger values would be refused and end the test.
    bool fits = std::fabs(v) < 1e200;
    if (fits) {
      ASSERT_TRUE(s->StrAppendFixed(v, w, d));
    }
    in << Hex(v) << ' ' << w << ' ' << d << ' ' << fits << '\n';
    ours.push_back(Text(s.get()));
  }
  // Where fits is 0 the part behind the bar stays empty, because the text of our own ends at the
  // bar as well.
  const std::string script =
      "import sys\n"
      "for line in sys.stdin:\n"
      "    h, w, d, fits = line.split()\n"
      "    v = float.fromhex(h)\n"
      "    f = ('%*.*f' % (int(w), int(d), v)) if fits == '1' else ''\n"
      "    print('%g|%s' % (v, f))\n";
  std::string out, err;
  // One python3 run serves all values: the input goes in as a whole, and the answers are matched
  // to the values by line order.
  ASSERT_TRUE(strtest::RunPython(script, in.str(), &out, &err)) << err;
  std::istringstream lines(out);
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << "python3 gave fewer lines";
    EXPECT_EQ(A(ours[i]), line) << "value " << Hex(values[i]);
  }
}

TEST(StrNumber, DoublesReadBackExactly) {
  for (double v : RandomDoubles(2000)) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v);  // the shortest text that reads back
    // The reader has to skip the blank in front and stop at the semicolon, which is checked below.
    Str s(MakeStr((u" " + U(std::string(b, r.ptr)) + u";").c_str()));
    double back = 1;
    ASSERT_TRUE(s->StrParseDouble(&back)) << b;
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << b;  // the sign of zero too
    EXPECT_EQ(s->StrPeekChar(), u';') << b;
  }
}

TEST(StrNumber, IntegerReaders) {
  struct Case {
    const char* name;
    const char16_t* text;
    std::function<bool(IStr*, int64_t*)> read;
    bool answer;
    // An x makes the digits before it count as hex too: 1x2 is 1 * 16 + 2 = 18. Without an x, 1F
    // stops after the 1. Values too large for the type wrap around.
    int64_t value;
    // A failure can still move the cursor: a blank and a sign without digits leave it at 2.
    uint32_t pos;
  };
  auto i32 = [](IStr* s, int64_t* v) {
    // The 77 shows that the reader stores a result even when it fails, since the failing rows
    // expect 0.
    int32_t x = 77;
    bool ok = s->StrParseInt(&x);
    *v = x;
    return ok;
  };
  auto u32 = [](IStr* s, int64_t* v) {
    uint32_t x = 77;
    bool ok = s->StrParseUInt(&x);
    *v = x;
    return ok;
  };
  auto i64 = [](IStr* s, int64_t* v) { return s->StrParseInt64(v); };
  auto u64 = [](IStr* s, int64_t* v) {
    uint64_t x = 77;
    bool ok = s->StrParseUInt64(&x);
    *v = static_cast<int64_t>(x);
    // The cast above turns the largest unsigned value into -1, which is what the int64_t column of
    // the table expects.
    return ok;
  };
  const Case cases[] = {
      {"sign and stop", u" -12x", i32, true, -12, 5},
      {"x anywhere switches to hex", u"1x2", i32, true, 18, 3},
      {"hex prefix", u"0x1F;", i32, true, 31, 4},
      {"lower-case hex", u"0xff", i32, true, 255, 4},
      {"hex digits only after the x", u"1F", i32, true, 1, 1},
      {"sign without digits", u" +", i32, false, 0, 2},
      {"no digits", u"abc", i32, false, 0, 0},
      {"wraps", u"2147483648", i32, true, std::numeric_limits<int32_t>::min(), 10},
      {"unsigned takes no sign", u"-5", u32, false, 0, 0},
      {"unsigned hex colour", u"0xFF00FF00", u32, true, 0xFF00FF00, 10},
      {"64-bit smallest", u"-9223372036854775808", i64, true, std::numeric_limits<int64_t>::min(), 20},
      {"64-bit unsigned largest", u"18446744073709551615", u64, true, -1, 20},
      {"64-bit unsigned wraps", u"18446744073709551616", u64, true, 0, 20},
      {"skip-lines off stops at LF", u"\n5", i32, false, 0, 0},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    int64_t v = 99;
    EXPECT_EQ(c.read(s.get(), &v), c.answer) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
    EXPECT_EQ(s->StrGetPos(), c.pos) << c.name;
  }
}

TEST(StrNumber, AddressReader) {
  struct Case {
    const char16_t* text;
    bool read;
    uint32_t pos;
  } cases[] = {
      {u"192.168.001.010", true, 15}, {u" 10.0.0.1x", true, 9}, {u"1.2.3", false, 5},
      {u"1.2.3.256", false, 8},       {u"1..2.3", false, 2},    {u"1.2.3.4.5", false, 7},
      {u"1.2.3.", false, 6},          {u"x", false, 0},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    uint32_t a = 0xDEADBEEF;
    EXPECT_EQ(s->StrParseIPv4(&a), c.read) << A(c.text);
    if (!c.read) {
      // Unlike the integer readers, this one stores nothing unless the whole address was read.
      EXPECT_EQ(a, 0xDEADBEEFu) << A(c.text);
    }
    EXPECT_EQ(s->StrGetPos(), c.pos) << A(c.text);
  }
  Str s(MakeStr());
  s->StrAppendIPv4(0xC0A8010A);
  uint32_t a = 0;
  EXPECT_TRUE(s->StrParseIPv4(&a));
  // The padded parts are decimal: 010 reads as ten, not as the eight it would be in octal.
  EXPECT_EQ(a, 0xC0A8010Au);
}

TEST(StrNumber, RealReaders) {
  struct Case {
    const char16_t* text;
    bool read;
    double value;
    // An exponent without digits is left unread: 1e gives 1 and the cursor stops at 1. A value too
    // small becomes 0, one too large fails. A failure leaves target and cursor as they were, even
    // after a sign.
    uint32_t pos;
  } cases[] = {
      {u" 1.5", true, 1.5, 4}, {u"-.5e2x", true, -50, 5},  {u"5.", true, 5, 2},       {u"1e", true, 1, 1},
      {u"1e+", true, 1, 1},    {u"2E-3,", true, 0.002, 4}, {u"\r\n\v 7", true, 7, 5}, {u"1e-400", true, 0, 6},
      {u"inf", false, 99, 0},  {u"nan", false, 99, 0},     {u"0x1p3", true, 0, 1},    {u".", false, 99, 0},
      {u"+", false, 99, 0},    {u"1e999", false, 99, 0},   {u"-", false, 99, 0},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    double v = 99;
    EXPECT_EQ(s->StrParseDouble(&v), c.read) << A(c.text);
    EXPECT_EQ(v, c.value) << A(c.text);
    EXPECT_EQ(s->StrGetPos(), c.pos) << A(c.text);
    Str r(MakeStr(c.text));
    double w = 99;
    EXPECT_EQ(r->StrParseReal(&w), c.read) << A(c.text);
    EXPECT_EQ(w, c.value) << A(c.text);
  }

  struct AngleCase {
    const char16_t* text;
    double radians;
    // A degree sign is taken when it follows the number directly, so 90 with its sign ends at 3.
    // After a blank it is left unread, and the 45 also ends at 3.
    uint32_t pos;
  } angles[] = {{u"90\u00b0", 1.570796327, 3}, {u" 45 \u00b0", 45 * kPi / 180, 3}, {u"-180", -kPi, 4}};
  for (const AngleCase& c : angles) {
    Str s(MakeStr(c.text)), t(MakeStr(c.text));
    double v = 0, w = 0;
    EXPECT_TRUE(s->StrParseAngle(&v));
    EXPECT_TRUE(t->StrParseAngle2(&w));
    // The tolerance tells 1.570796327 from the exact half of pi, about 2e-10 away, so the reader
    // has to use the ten-digit value too.
    EXPECT_NEAR(v, c.radians, 1e-12) << A(c.text);
    EXPECT_EQ(v, w);
    EXPECT_EQ(s->StrGetPos(), c.pos) << A(c.text);
  }

  struct PointCase {
    const char16_t* text;
    bool three;
    bool read;
    // A blank may follow the comma, since the number readers skip blanks in front, but may not
    // stand before it.
    double x, y, z;
  } points[] = {
      {u"1.5,2", false, true, 1.5, 2, 9}, {u"1.5 ,2", false, false, 9, 9, 9}, {u"1, 2", false, true, 1, 2, 9},
      {u"1,", false, false, 9, 9, 9},     {u"1,2,3", true, true, 1, 2, 3},    {u"1,2", true, false, 9, 9, 9},
  };
  for (const PointCase& c : points) {
    Str s(MakeStr(c.text));
    // The nines show that a failed read changes no coordinate, not even the x of "1,", and that a
    // point of two leaves the third alone.
    double p[3] = {9, 9, 9};
    bool ok = c.three ? s->StrParsePoint3(reinterpret_cast<GPOINT3D*>(p))
                      : s->StrParsePoint2(reinterpret_cast<GPOINT2D*>(p));
    EXPECT_EQ(ok, c.read) << A(c.text);
    EXPECT_EQ(p[0], c.x) << A(c.text);
    EXPECT_EQ(p[1], c.y) << A(c.text);
    EXPECT_EQ(p[2], c.z) << A(c.text);
  }

  // No reader of time texts exists: the time is not changed.
  Str t(MakeStr(u"March 5, 2024"));
  int64_t time = 42;
  EXPECT_FALSE(t->StrParseTime(&time));
  EXPECT_EQ(time, 42);
}

TEST(StrNumber, TimeTextsReplaceTheText) {
  WithServices svc;
  const int64_t t = 133541946000000000;  // 2024-03-05
  struct Case {
    // Each row pairs a string method with the services call for the same text, so the expected
    // text follows the services and no format is fixed here.
    char16_t* (IStr::*ours)(const int64_t*);
    char16_t* (IServices::*theirs)(IStr*, const int64_t*);
  } cases[] = {
      {&IStr::StrTimeText, &IServices::SvcTimeText},
      {&IStr::StrDateText, &IServices::SvcDateText},
      {&IStr::StrDateTimeText, &IServices::SvcDateTimeText},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(u"old text")), want(MakeStr());
    (svc.svc->*c.theirs)(want.get(), &t);
    EXPECT_EQ((s.get()->*c.ours)(&t), s->StrPtr());
    EXPECT_EQ(Text(s.get()), Text(want.get()));
    // Without this check two empty texts would pass as equal.
    EXPECT_GT(s->StrLen(), 5u);
  }
}

}  // namespace

}  // namespace str_number_test
