// SvcStFormat: signatures, placeholders and escapes.
#include <gtest/gtest.h>

#include <string>

#include "services/svc/tests/ServicesTestUtil.h"

namespace info_format_test {

namespace {

using svctest::ServicesFixture;
using svctest::Ticks;

// Checks how SvcStFormat reads its variable arguments and builds the text. The signature has a
// letter for each argument, in order, with an optional width and precision after it, and the
// format text then picks the results by number. A letter that does not fit the type passed would
// misread that argument, so signature and call must change together.
std::u16string Out(const char16_t* buf) { return std::u16string(buf); }

TEST(InfoFormat, PlaceholdersTakeTheirArgumentsByNumber) {
  char16_t out[512];
  SvcStFormat(out, u"id", u"%2/%1", 3, 0.5);
  EXPECT_EQ(Out(out), u"0.5/3");
  // Letters work in either case, and a leading zero in a placeholder number is ignored.
  SvcStFormat(out, u"ID", u"%02/%01", 3, 0.5);
  EXPECT_EQ(Out(out), u"0.5/3");
  SvcStFormat(out, u"ii", u"Current set %1 of %2 sets", 4, 9);
  EXPECT_EQ(Out(out), u"Current set 4 of 9 sets");
  // The digits are read as far as they go, so %11 is argument 11 and not argument 1 followed by a
  // 1.
  SvcStFormat(out, u"iiiiiiiiiii", u"%11,%1", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  EXPECT_EQ(Out(out), u"11,1");
  // Number 0, a number past the signature and one too large for an integer write nothing.
  SvcStFormat(out, u"i", u"[%0][%2][%99999999999999]", 5);
  EXPECT_EQ(Out(out), u"[][][]");
  SvcStFormat(out, u"iiiiis", u"LABEL,%01,PARENT,%02,%03,%04,%05,0,\"%6\",IMAGE\\n", 7, 1, 2, 30, 40, u"Hi");
  EXPECT_EQ(Out(out), u"LABEL,7,PARENT,1,2,30,40,0,\"Hi\",IMAGE\n");
}

TEST(InfoFormat, Letters) {
  ServicesFixture f;
  char16_t out[512];
  struct Pt {
    double x, y, z;
  } pt{1, 2.5, -3};
  MRef<IStr> str(MakeStr(u"obj"));
  const int64_t t = Ticks(f.svc, 2024, 3, 5, 13, 30);

  SvcStFormat(out, u"d8.3", u"%1", 2.5);
  EXPECT_EQ(Out(out), u"   2.500");
  SvcStFormat(out, u"a", u"%1", 1.570796327);
  EXPECT_EQ(Out(out), u"90\u00B0");
  // The width covers the number alone: two spaces and 90.0 make six, and the degree sign follows.
  SvcStFormat(out, u"a6.1", u"%1", 1.570796327);
  EXPECT_EQ(Out(out), u"  90.0\u00B0");
  // The width of 10 includes the 0x, which leaves eight digits.
  SvcStFormat(out, u"x10", u"%1", 255);
  EXPECT_EQ(Out(out), u"0x000000ff");
  SvcStFormat(out, u"x", u"%1", 255);
  EXPECT_EQ(Out(out), u"0xff");
  SvcStFormat(out, u"w20", u"%1", int64_t{0x123456789A});
  EXPECT_EQ(Out(out), u"0x123456789a");
  // 0.125 is exact in binary and lies halfway, so it rounds to the even digit.
  SvcStFormat(out, u"f.2", u"%1", 0.125);
  EXPECT_EQ(Out(out), u"0.12");
  SvcStFormat(out, u"v", u"%1", 1e-7);
  EXPECT_EQ(Out(out), u"1e-07");
  SvcStFormat(out, u"cjklnq", u"%1|%2|%3|%4|%5|%6", "caf\xE9", 2024, int64_t{INT64_MIN}, uint64_t{UINT64_MAX},
              4000000000u, 0xC0A8010Au);
  EXPECT_EQ(Out(out), u"caf\u00E9|24|-9223372036854775808|18446744073709551615|4000000000|192.168.001.010");
  SvcStFormat(out, u"pzrs", u"%1|%2|%3|%4", &pt, &pt, str.get(), u"text");
  EXPECT_EQ(Out(out), u"1,2.5|1,2.5,-3|obj|text");
  SvcStFormat(out, u"tuy", u"%1|%2|%3", &t, &t, &t);
  EXPECT_EQ(Out(out), u"1:30 PM|March 5, 2024  1:30 PM|March 5, 2024");
  // The letters e, g, m and o write nothing but still use up an argument, so i reads the third.
  SvcStFormat(out, u"egimo", u"%1%2%4%5|%3", 1, 2, 3, 4, 5);
  EXPECT_EQ(Out(out), u"|3");
  // A null text, point or time writes nothing.
  SvcStFormat(out, u"csrpt", u"[%1%2%3%4%5]", static_cast<char*>(nullptr), static_cast<char16_t*>(nullptr),
              static_cast<IStr*>(nullptr), static_cast<double*>(nullptr), static_cast<int64_t*>(nullptr));
  EXPECT_EQ(Out(out), u"[]");
  // Mixed classes read each argument with its own type.
  SvcStFormat(out, u"ididkd", u"%1 %2 %3 %4 %5 %6", 1, 1.5, 2, 2.5, int64_t{3}, 3.5);
  EXPECT_EQ(Out(out), u"1 1.5 2 2.5 3 3.5");
}

TEST(InfoFormat, EscapesAndPercentSigns) {
  char16_t out[64];
  struct Case {
    const char16_t* format;
    const char16_t* want;
  };
  // An unknown escape vanishes with its letter, a lone percent sign vanishes alone, and so does a
  // backslash at the end.
  const Case cases[] = {
      {u"100%%", u"100%"},  {u"a\\nb", u"a\nb"}, {u"a\\Nb\\R\\t", u"a\nb\r\t"},
      {u"\\\\\\%", u"\\%"}, {u"x\\qy", u"xy"},   {u"%x%", u"x"},
      {u"end\\", u"end"},   {u"", u""},
  };
  for (const Case& c : cases) {
    SvcStFormat(out, u"", c.format);
    EXPECT_EQ(Out(out), c.want) << svctest::A(c.format);
  }
  // The marker shows that a null format still stores a terminator.
  out[0] = u'?';
  SvcStFormat(out, u"", nullptr);
  EXPECT_EQ(Out(out), u"");
  SvcStFormat(out, nullptr, u"plain");
  EXPECT_EQ(Out(out), u"plain");
}

}  // namespace

}  // namespace info_format_test
