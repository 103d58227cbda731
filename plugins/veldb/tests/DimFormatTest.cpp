// The dimension value formatter judged by python3's own fixed-point
// formatting of the same values with the same rules: templates, prefixes,
// decimals, the four tolerance formats, rounding edges and the angular form
// in degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DimTestUtil.h"
#include "entities/VelDim.h"

namespace dim_format_test {

namespace {

using namespace veldb;

// One row of the table. The field order is shared by the braces in Cases(), the tuple
// AgreesWithPython writes and the parameters of fmt in kPeer, so a new field has to go into all of
// them at the same position. Ours() passes prefix only for values and degree only for angles,
// while the peer applies both to either form. Angle rows therefore keep a blank prefix and value
// rows keep degree false.
struct FmtCase {
  std::u16string tmpl;
  double value;
  uint8_t tolfmt;
  uint8_t decimals;
  float plus;
  float minus;
  char16_t prefix;
  bool angle;
  bool degree;
};

const std::vector<FmtCase>& Cases() {
  // Expected texts are not stored here, since the peer works them out. For example, 2.675 lies
  // just below the tie in binary and gives 2.67, 0.125 is an exact tie and goes to the even 0.12,
  // and 0.5 and 2.5 without decimals give 0 and 2.
  static const std::vector<FmtCase> cases = {
      {u"<>", 3.0, 0, 3, 0, 0, u' ', false, false},
      {u"dim <> mm", 12.5, 0, 3, 0, 0, u' ', false, false},
      {u"no marker", 12.5, 0, 3, 0, 0, u' ', false, false},
      {u"", 1.0, 0, 3, 0, 0, u'R', false, false},
      {u"<", 1.0, 0, 3, 0, 0, u' ', false, false},
      {u"<<>>", 1.0, 0, 1, 0, 0, u' ', false, false},
      {u"a<>b<>c", 7.25, 0, 2, 0, 0, u' ', false, false},
      {u"<>", 25.4, 1, 2, 0.05f, 0, u' ', false, false},
      {u"<>", 25.4, 2, 2, 0.05f, 0.02f, u' ', false, false},
      {u"<>", 25.4, 3, 2, 0.05f, -0.02f, u' ', false, false},
      {u"<>", 25.4, 4, 2, 0.05f, 0.02f, u' ', false, false},
      {u"<>", 25.4, 9, 2, 0.05f, 0.02f, u' ', false, false},
      {u"<>", 2.5, 0, 2, 0, 0, u'R', false, false},
      {u"<>", 5.0, 0, 2, 0, 0, u'\u00D8', false, false},
      {u"<>", 5.0, 0, 2, 0, 0, 0, false, false},
      {u"\u00D8<> \u2300", 5.0, 1, 1, 0.1f, 0, u'R', false, false},
      // Rounding: values that are not what they look like in binary, ties,
      // no decimals, many decimals, negative zero and large values.
      {u"<>", 2.675, 0, 2, 0, 0, u' ', false, false},
      {u"<>", 0.125, 0, 2, 0, 0, u' ', false, false},
      {u"<>", 0.5, 0, 0, 0, 0, u' ', false, false},
      {u"<>", 1.5, 0, 0, 0, 0, u' ', false, false},
      {u"<>", 2.5, 0, 0, 0, 0, u' ', false, false},
      {u"<>", 9.9995, 0, 3, 0, 0, u' ', false, false},
      {u"<>", 0.99996, 0, 4, 0, 0, u' ', false, false},
      {u"<>", -0.0004, 0, 3, 0, 0, u' ', false, false},
      {u"<>", 1e21, 0, 0, 0, 0, u' ', false, false},
      {u"<>", 1.0 / 3.0, 0, 20, 0, 0, u' ', false, false},
      {u"<>", 1.0 / 3.0, 0, 255, 0, 0, u' ', false, false},
      {u"<>", 1.7976931348623157e308, 1, 3, 0.1f, 0, u' ', false, false},
      {u"<>", 0.1, 2, 3, 0.1f, 0.1f, u' ', false, false},
      // The angular form: radians shown in degrees.
      {u"<>", 3.14159265358979 / 2, 0, 1, 0, 0, u' ', true, true},
      {u"<> deg", 3.14159265358979 / 2, 0, 1, 0, 0, u' ', true, false},
      {u"<>", 1.0, 1, 2, 0.01f, 0, u' ', true, true},
      {u"<>", 1.0, 2, 2, 0.01f, 0.02f, u' ', true, true},
      {u"<>", 1.0, 3, 2, 0.01f, -0.02f, u' ', true, true},
      {u"<>", 0.0, 4, 0, 0, 0, u' ', true, true},
  };
  return cases;
}

std::u16string Ours(const FmtCase& c) {
  DSTY st;
  st.tolfmt = c.tolfmt;
  st.dtdecp = c.decimals;
  st.tolplus = c.plus;
  st.tolminus = c.minus;
  // Starts with text in it so that a formatter that appends, or returns early on the empty
  // template, fails the comparison.
  std::u16string out = u"stale";
  if (c.angle)
    FormatDimAngle(&out, c.tmpl, c.value, st, c.degree);
  else
    FormatDimValue(&out, c.tmpl, c.value, st, c.prefix);
  return out;
}

// The rules in python: each "<>" becomes the prefix (none for a blank or
// 0) and the value text; numbers with exactly d decimals; tolerances are
// the style's single-precision values; angles in degrees by 180/3.141592654.
const char kPeer[] = R"(
import struct, sys
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
def fix(v, d): return '%.*f' % (d, v)
def fmt(tmpl, value, tolfmt, d, plus, minus, prefix, angle, degree):
    plus, minus = f32(plus), f32(minus)
    conv = (lambda r: r * 180.0 / 3.141592654) if angle else (lambda r: r)
    if tolfmt == 1: vt = fix(conv(value), d) + '\u00b1' + fix(conv(plus), d)
    elif tolfmt == 2: vt = fix(conv(value), d) + '+' + fix(conv(plus), d) + '-' + fix(conv(minus), d)
    elif tolfmt == 3: vt = fix(conv(value + plus), d) + '/' + fix(conv(value + minus), d)
    else: vt = fix(conv(value), d)
    if degree: vt += '\u00b0'
    pre = '' if prefix in (' ', '\0') else prefix
    return tmpl.replace('<>', pre + vt)
for c in CASES:
    print(' '.join(str(ord(ch)) for ch in fmt(*c)))
)";

TEST(DimFormatTest, AgreesWithPython) {
  std::string cases = "CASES = [\n";
  for (const FmtCase& c : Cases()) {
    // Texts and the prefix travel as numbers, so quotes, a zero or non-ASCII units need no
    // escaping in the script.
    cases += "(" + vtest::PyText(c.tmpl) + ", float.fromhex('" +
             [&] {
               char b[64];
               // Hexadecimal floating point carries the exact double to float.fromhex, so both
               // sides round the same binary value. The tolerances go as decimals, which f32 in
               // the peer brings back to single precision.
               std::snprintf(b, sizeof b, "%a", c.value);
               return std::string(b);
             }() +
             "'), " + std::to_string(c.tolfmt) + ", " + std::to_string(c.decimals) + ", " +
             vtest::Num(c.plus) + ", " + vtest::Num(c.minus) + ", chr(" + std::to_string(unsigned(c.prefix)) +
             "), " + (c.angle ? "True" : "False") + ", " + (c.degree ? "True" : "False") + "),\n";
  }
  cases += "]\n";
  std::string out, err;
  // The table goes first because kPeer loops over CASES as soon as it runs.
  ASSERT_TRUE(
      vtest::RunPython(cases + kPeer, "", &out, &err, "dimension texts are judged by python's formatting"))
      << err;
  std::istringstream lines(out);
  std::string line;
  size_t i = 0;
  while (std::getline(lines, line)) {
    // Stops before Cases()[i] would run past the end if python prints more lines than there are
    // cases; the count after the loop catches fewer. An empty text still prints an empty line, so
    // lines and cases stay in step.
    ASSERT_LT(i, Cases().size());
    EXPECT_EQ(vtest::Units(Ours(Cases()[i])), line) << "case " << i;
    ++i;
  }
  EXPECT_EQ(i, Cases().size());
}

// The texts a user sees, written out.
TEST(DimFormatTest, KnownTexts) {
  DSTY st;
  std::u16string out;
  FormatDimValue(&out, u"dim <> mm", 12.5, st);
  EXPECT_EQ(out, u"dim 12.500 mm");
  // The same style serves the rest of the test, so each setting lasts until it is changed: tolplus
  // is still 0.05 when TOLFMT_NONE has to leave it out of "R2.50".
  st.dtdecp = 2;
  st.tolfmt = TOLFMT_SYMMETRIC;
  st.tolplus = 0.05f;
  FormatDimValue(&out, u"<>", 25.4, st);
  EXPECT_EQ(out, u"25.40\u00B10.05");
  st.tolfmt = TOLFMT_NONE;
  FormatDimValue(&out, u"<>", 2.5, st, u'R');
  EXPECT_EQ(out, u"R2.50");
  st.dtdecp = 1;
  // By the peer's factor 180/3.141592654 a quarter turn is slightly under 90 degrees, about
  // 89.99999999, and one decimal rounds it to 90.0.
  FormatDimAngle(&out, u"<>", std::acos(-1.0) / 2, st, true);
  EXPECT_EQ(out, u"90.0\u00B0");
  // Without the degree sign the unit comes from the template alone.
  FormatDimAngle(&out, u"<> deg", std::acos(-1.0) / 2, st, false);
  EXPECT_EQ(out, u"90.0 deg");
}

}  // namespace

}  // namespace dim_format_test
