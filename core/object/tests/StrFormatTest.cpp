// StrFormat: type letters, placeholders and escapes.
#include <gtest/gtest.h>

#include <functional>

#include "StrParseFixture.h"

namespace str_format_test {

namespace {

using strtest::Str;
using strtest::Text;
using strtest::WithServices;

struct Case {
  const char* name;
  // Each case wraps its own call because the number and types of the arguments differ from case to
  // case.
  std::function<void(IStr*)> format;
  std::u16string text;
};

// Every string starts with text in it, so a case shows whether the call replaced that text or
// appended to it.
void RunAll(std::initializer_list<Case> cases, const char16_t* start = u"old") {
  for (const Case& c : cases) {
    Str s(MakeStr(start));
    c.format(s.get());
    EXPECT_EQ(Text(s.get()), c.text) << c.name;
  }
}

// A plus sign among the type letters means append and takes no argument, wherever it stands.
// Placeholders pick arguments by number, so they may repeat or change order, and a number without
// a letter prints nothing. A percent sign before any other unit is dropped and that unit is copied
// as it is, which is why a backslash after it starts no escape.
TEST(StrFormat, PlaceholdersAndEscapes) {
  RunAll({
      {"one integer", [](IStr* s) { StrFormat(s, u"i", u"%1", 42); }, u"42"},
      {"appended", [](IStr* s) { StrFormat(s, u"+i", u"%1", 42); }, u"old42"},
      {"plus anywhere", [](IStr* s) { StrFormat(s, u"i+", u"=%1", 7); }, u"old=7"},
      {"order and repeats", [](IStr* s) { StrFormat(s, u"ss", u"%2-%1-%2", u"a", u"b"); }, u"b-a-b"},
      {"leading zero in the number", [](IStr* s) { StrFormat(s, u"s", u"#%01", u"name"); }, u"#name"},
      {"number beyond the letters", [](IStr* s) { StrFormat(s, u"i", u"[%2%0]", 1); }, u"[]"},
      {"percent before another unit", [](IStr* s) { StrFormat(s, u"", u"%x"); }, u"x"},
      {"percent before a backslash", [](IStr* s) { StrFormat(s, u"", u"%\\n"); }, u"\\n"},
      {"doubled percent", [](IStr* s) { StrFormat(s, u"", u"100%% done\\n"); }, u"100% done\n"},
      {"escapes", [](IStr* s) { StrFormat(s, u"", u"a\\%b\\\\c\\td\\Re\\Nf\\rg\\T"); },
       u"a%b\\c\td\re\nf\rg\t"},
      {"unknown escape drops both", [](IStr* s) { StrFormat(s, u"", u"a\\qb"); }, u"ab"},
      {"trailing backslash and percent", [](IStr* s) { StrFormat(s, u"", u"a\\"); }, u"a"},
      {"trailing percent", [](IStr* s) { StrFormat(s, u"", u"a%"); }, u"a"},
      {"null format clears", [](IStr* s) { StrFormat(s, u"i", nullptr, 1); }, u""},
      {"null format appends nothing", [](IStr* s) { StrFormat(s, u"+", nullptr); }, u"old"},
      {"text with units above 255", [](IStr* s) { StrFormat(s, u"S", u"%1!", u"\u20ac\u00e9"); },
       u"\u20ac\u00e9!"},
  });
  StrFormat(nullptr, u"i", u"%1", 1);  // no string: nothing happens
}

// D8.3 pads 3.142 to eight places. Angles are given in radians and printed in degrees, with the
// degree sign outside the width: b6.1 fills six places with 180.0 and then adds the sign. In d123d
// the width is 12; no precision is given, so 1.5 rounds to 2 behind eleven blanks, and the second
// d still reads 2.5.
TEST(StrFormat, RealsAndAngles) {
  RunAll({
      {"width and precision", [](IStr* s) { StrFormat(s, u"D8.3", u"[%1]", 3.14159); }, u"[   3.142]"},
      {"precision alone", [](IStr* s) { StrFormat(s, u"D.2", u"[%1]", 3.14159); }, u"[3.14]"},
      {"neither", [](IStr* s) { StrFormat(s, u"D", u"[%1]", 3.14159); }, u"[3.14159]"},
      {"v as d", [](IStr* s) { StrFormat(s, u"v1.2", u"%1", 2.0); }, u"2.00"},
      {"float kept as a float", [](IStr* s) { StrFormat(s, u"f", u"%1", 0.1f); }, u"0.1"},
      {"float precision", [](IStr* s) { StrFormat(s, u"F.9", u"%1", 0.1f); }, u"0.100000001"},
      {"angle", [](IStr* s) { StrFormat(s, u"a", u"%1", 1.5707963); }, u"90\u00b0"},
      {"angle width", [](IStr* s) { StrFormat(s, u"b6.1", u"%1", 3.141592654); }, u" 180.0\u00b0"},
      {"angle precision alone is ignored", [](IStr* s) { StrFormat(s, u"a.3", u"%1", 3.141592654); },
       u"180\u00b0"},
      {"three digits of width are not one width", [](IStr* s) { StrFormat(s, u"d123d", u"%1|%2", 1.5, 2.5); },
       u"           2|2.5"},
  });
}

TEST(StrFormat, EveryLetterReadsItsOwnType) {
  WithServices svc;
  const double pt2[2] = {1, 2}, pt3[3] = {1, 2, 3};
  const int64_t t = 133541946000000000;
  Str name(MakeStr(u"R!"));
  Str time(MakeStr()), date(MakeStr()), both(MakeStr());
  // The expected texts come from the same services, so the test does not depend on how they write
  // dates and times.
  svc.svc->SvcTimeText(time.get(), &t);
  svc.svc->SvcDateText(date.get(), &t);
  svc.svc->SvcDateTimeText(both.get(), &t);

  // Doubles and integers alternate, so that each must come from its own kind of slot.
  Str s(MakeStr());
  // L prints -1 as an unsigned 64-bit number, and J keeps the last two digits, turning 1234 into
  // 34. Q writes the four bytes from the highest down, three digits each. The widths of X4 and W10
  // include the 0x prefix, so 0xABC with W10 gets five zeros in front. E, G, H, M and O print
  // nothing, and %23 has no letter, which leaves six blanks before the period.
  StrFormat(s.get(), u"dIdKdLdNdJdQdX4dW10dEGHMO",
            u"%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15 %16 %17 %18 %19 %20 %21 %22 %23.", 0.5, -3,
            1.5, -5, 2.5, -1, 3.5, 4294967295u, 4.5, 1234u, 5.5, 0xC0A8010Au, 6.5, 255u, 7.5, 0xABCu, 8.5, 1,
            2, 3, 4, 5);
  EXPECT_EQ(Text(s.get()),
            u"0.5 -3 1.5 -5 2.5 18446744073709551615 3.5 4294967295 4.5 34 5.5 192.168.001.010 6.5 0xff 7.5 "
            u"0x00000abc 8.5      .");

  Str p(MakeStr());
  // These letters take pointers: C reads 8-bit text, R a string object, S 16-bit text, P two
  // doubles and Z three. T, U and Y read the same time value but print the time, date with time,
  // and date.
  StrFormat(p.get(), u"CRSPZTUY", u"%1|%2|%3|%4|%5|%6|%7|%8", "h\xe9", name.get(), u"wide", pt2, pt3, &t, &t,
            &t);
  EXPECT_EQ(Text(p.get()), u"h\u00e9|R!|wide|1,2|1,2,3|" + Text(time.get()) + u"|" + Text(both.get()) + u"|" +
                               Text(date.get()));

  Str n(MakeStr());
  // A null pointer for any of these letters prints as nothing.
  StrFormat(n.get(), u"CRSPZT", u"[%1%2%3%4%5%6]", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Text(n.get()), u"[]");
}

TEST(StrFormat, LettersPastTheTableTakeNoArgument) {
  // One letter more than the table holds: number 63 still prints its argument, while 64 is treated
  // like a placeholder without a letter and leaves nothing between the comma and the period.
  std::u16string types(STR_FORMAT_MAX_ARGS + 1, u'i');
  Str s(MakeStr());
  StrFormat(s.get(), types.c_str(), u"%1,%63,%64.", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
            18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
            42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64);
  EXPECT_EQ(Text(s.get()), u"1,63,.");
}

}  // namespace

}  // namespace str_format_test
