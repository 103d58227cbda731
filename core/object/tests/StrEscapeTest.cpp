// Escapes of web and mail texts, escaped line ends and cleaned names.
#include <gtest/gtest.h>

#include <cstring>

#include "StrParseFixture.h"

namespace str_escape_test {

namespace {

using strtest::A;
using strtest::Str;
using strtest::Text;

struct Case {
  std::u16string in;
  std::u16string out;
};

// Runs one in-place operation, given as a member pointer, over all its cases. Each case gets a new
// string, and the failure message names both the operation and the input.
void RunAll(const char* what, bool (IStr::*op)(), std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    Str s(MakeStr16(reinterpret_cast<const uint16_t*>(c.in.data()), static_cast<uint32_t>(c.in.size())));
    // With the position at the very end, an operation that shortens the text must also pull the
    // position back, or the check against the new length fails.
    s->StrSetPos(s->StrLen());
    EXPECT_TRUE((s.get()->*op)()) << what << ": " << A(c.in);
    EXPECT_EQ(Text(s.get()), c.out) << what << ": " << A(c.in);
    // The text must stay zero-terminated at its new length, whether it shrank or grew.
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << what;
    EXPECT_LE(s->StrGetPos(), s->StrLen()) << what;
  }
}

// Decoding does not look again at what it has produced, so &amp;lt; ends as &lt;. Numeric codes
// keep their low 16 bits: 65601 - 65536 = 65, which is A. Unknown names stay as written, and the
// scan still finds a known one behind them, as in &foo&lt;.
TEST(StrEscape, CharacterEntities) {
  RunAll("entities", &IStr::StrDecodeEntities,
         {
             {u"a&lt;b&#65;c", u"a<bAc"},
             {u"AT&T", u"AT&T"},
             {u"&QUOT;x&quot;", u"\"x\""},
             {u"&copy;&reg;&nbsp;&gt;&amp;", u"\u00a9\u00ae >&"},
             {u"&amp;lt;", u"&lt;"},  // one pass
             {u"&unknown; &", u"&unknown; &"},
             {u"&#8364;", u"\u20ac"},
             {u"&#65601;", u"A"},     // the code wraps at 16 bits
             {u"&#65", u"A"},         // digits to the end
             {u"&#65 b", u"A b"},     // only a ';' ends the reference
             {u"&#x41;", u"&#x41;"},  // no digits, no reference
             {u"&#", u"&#"},
             {u"&lt", u"<"},  // a known name at the end
             {u"&foo&lt;", u"&foo<"},
             {u"&" + std::u16string(200, u'a') + u";", u"&" + std::u16string(200, u'a') + u";"},
             {u"", u""},
         });
}

TEST(StrEscape, PercentAndFormEscapes) {
  // Of the percent escapes tried, %20 and %40 are decoded while %41 and a cut-off %2 stay, so this
  // is no general percent decoder. Entity names match in any case.
  RunAll("unescape", &IStr::StrUnescape,
         {
             {u"x%20y &AMP; w", u"x y & w"},
             {u"a%40b", u"a@b"},
             {u"&amp;gt;", u"&gt;"},
             {u"&Lt;&GT;&apos;&nbsp;&copy;", u"<>' \u00a9"},
             {u"%2", u"%2"},
             {u"%41", u"%41"},
         });
  RunAll("escape spaces", &IStr::StrEscapeSpaces,
         {
             {u"a b@c", u"a%20b%40c"},
             {u"  ", u"%20%20"},
             {u"none", u"none"},
             {u"", u""},
         });
  // Space becomes a plus sign rather than %20, and = and & pass through, so the separators of a
  // form survive. A literal plus also stays, so the result does not tell it from an encoded space.
  RunAll("form encoding", &IStr::StrUrlEncode,
         {
             {u"a b?c=d", u"a+b%3Fc=d"},
             {u"#%:@", u"%23%25%3A%40"},
             {u"!\"$&'()*+,-./09;<=>AZ[\\]^_`az{|}~", u"!\"$&'()*+,-./09;<=>AZ[\\]^_`az{|}~"},
             {u"\u007f\u00e9\u00ff", u"%7F%E9%FF"},
             {u"\t\u20ac", u"\t\u20ac"},  // control units and units above 255 stay
         });
  // Growing escapes keep the text whole beyond the first buffer.
  Str big(MakeStr(std::u16string(1000, u' ').c_str()));
  EXPECT_TRUE(big->StrEscapeSpaces());
  // Each of the 1000 spaces grows to three units, giving 3000; the last two escapes therefore
  // start at 2994.
  EXPECT_EQ(big->StrLen(), 3000u);
  EXPECT_EQ(Text(big.get()).substr(2994), u"%20%20");
}

TEST(StrEscape, LinesSqueezeAndSafeNames) {
  // Raw line ends are dropped before escapes are read. A doubled backslash is consumed as a pair,
  // so the n after it stays a letter instead of becoming a line feed.
  RunAll("unescape lines", &IStr::StrUnescapeLines,
         {
             {u"a\\nb\\r\\\\c", u"a\nb\r\\c"},
             {u"raw\r\nlines\n", u"rawlines"},
             {u"\\\nn", u"\n"},  // the raw LF goes first
             {u"\\q\\", u"\\q\\"},
             {u"\\\\n", u"\\n"},
         });
  // Runs of blanks shrink to one and vanish at both ends, but blanks between single quotes are
  // kept.
  RunAll("squeeze", &IStr::StrSqueeze,
         {
             {u"\ta  b  ", u"a b"},
             {u"x 'a  b'  y", u"x 'a  b' y"},
             {u"' a'", u"' a'"},
             {u"   ", u""},
             {u"", u""},
             {u"\t\t'", u"'"},
         });
  RunAll("safe name", &IStr::StrSafeName,
         {
             {u"My File (2).txt", u"My File (_).txt"},
             {u"a/b\\c:d*e?f|g[h]+i-j_k", u"a_b_c_d_e_f|g[h]+i-j_k"},
             {u"\u00e9t\u00e9", u"_t_"},
         });
}

TEST(StrEscape, Base64Text) {
  Str s(MakeStr(u"TWFu\r\nTWE="));
  MRef<IArray> a(s->StrDecodeBase64());
  ASSERT_TRUE(a);
  // TWFu gives the three bytes Man and TWE= gives Ma, five in all; the line end between the groups
  // is skipped.
  EXPECT_EQ(a->ArCount(), 5u);
  EXPECT_EQ(std::memcmp(a->ArData(), "ManMa", 5), 0);
  Str bad(MakeStr(u"TW\u20acFu"));
  // A unit above 255 makes the whole decoding fail with null instead of being skipped. The MRef
  // wrapper releases the array should one come back after all.
  EXPECT_EQ(MRef<IArray>(bad->StrDecodeBase64()).get(), nullptr);
}

}  // namespace

}  // namespace str_escape_test
