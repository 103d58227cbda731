// The tokenizer: every scanner's stop character and cursor, the refusals of
// over-long items, and number texts against python3's C-style formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "services/svc/tests/ServicesTestUtil.h"

namespace token_test {

namespace {

using svctest::A;
using svctest::ServicesFixture;

// Answers a services object with no fixture around it, which is enough for the scanners that work
// on the text alone. The path tests use ServicesFixture instead, as their results depend on the
// folders it sets up.
MRef<CServices> Svc() { return MRef<CServices>(CServices::Make()); }

TEST(Token, Integers) {
  auto s = Svc();
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t value;
    char16_t stop;
    int rest;  // cursor offset after the scan
  };
  // The cursor ends one past the stop character but stays on a terminator: "12,3" gives offset 3,
  // "-0x10" gives 5 with stop 0. An x inside the digits turns the scan to base 16 and keeps what
  // was read, so "12x1" is 12 * 16 + 1 = 193. Eight hexadecimal digits fill all 32 bits, so
  // 0xFFFFFFFF reads as -1.
  const Case cases[] = {
      {u"12,3", true, 12, u',', 3},   {u"-0x10", true, -16, 0, 5},      {u" +7", true, 7, 0, 3},
      {u"x", false, 0, u'?', 0},      {u"- 5", false, 0, u'?', 0},      {u"0x1F)", true, 31, u')', 5},
      {u"12x1 ", true, 193, u' ', 5}, {u"0xFFFFFFFF", true, -1, 0, 10}, {u"\t42\r\n", true, 42, u'\r', 4},
      {u"", false, 0, u'?', 0},       {u"7a", true, 7, u'a', 2},
  };
  for (const Case& c : cases) {
    const char16_t* p = c.text;
    // The start values show what a failed scan touches: v must go from 99 to 0, while the stop
    // character keeps its '?' and the cursor its place.
    int32_t v = 99;
    char16_t stop = u'?';
    EXPECT_EQ(s->SvcScanInt(&p, &v, &stop), c.ok) << A(c.text);
    EXPECT_EQ(v, c.value) << A(c.text);
    EXPECT_EQ(stop, c.stop) << A(c.text);
    EXPECT_EQ(p - c.text, c.rest) << A(c.text);
  }
  // The lowest 64-bit value has no positive counterpart in int64_t, so a scan that built the
  // number as a positive signed value and negated it at the end would overflow here. The null stop
  // pointer is allowed.
  const char16_t* p = u"-9223372036854775808 ";
  int64_t v = 0;
  EXPECT_TRUE(s->SvcScanInt64(&p, &v, nullptr));
  EXPECT_EQ(v, INT64_MIN);
}

TEST(Token, Doubles) {
  auto s = Svc();
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
    char16_t stop;
    int rest;
  };
  // An exponent counts only when digits follow it: "1e+x" reads as 1 and stops at the e, with the
  // cursor at 2. Hexadecimal isn't known here, so "0x10" is 0 stopped by x. Overflow (1e999) is a
  // failure, but underflow (1e-400) succeeds with 0. Line breaks before the number are skipped
  // like blanks.
  const Case cases[] = {
      {u"1.5e2)", true, 150, u')', 6}, {u"   ", false, 0, u'?', 0}, {u"\r\n -2.5,1", true, -2.5, u',', 8},
      {u".5", true, 0.5, 0, 2},        {u"5.", true, 5, 0, 2},      {u"1e", true, 1, u'e', 2},
      {u"1e+x", true, 1, u'e', 2},     {u"inf", false, 0, u'?', 0}, {u"nan", false, 0, u'?', 0},
      {u"0x10", true, 0, u'x', 2},     {u"-", false, 0, u'?', 0},   {u".", false, 0, u'?', 0},
      {u"1e999", false, 0, u'?', 0},   {u"1e-400", true, 0, 0, 6},  {u"+3 4", true, 3, u' ', 3},
  };
  for (const Case& c : cases) {
    const char16_t* p = c.text;
    double v = 99;
    char16_t stop = u'?';
    EXPECT_EQ(s->SvcScanDouble(&p, &v, &stop), c.ok) << A(c.text);
    // Unlike in the integer test, the value after a failed scan is left open here; only the stop
    // character and the cursor are held to stay unchanged.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << A(c.text);
    }
    EXPECT_EQ(stop, c.stop) << A(c.text);
    EXPECT_EQ(p - c.text, c.rest) << A(c.text);
  }
  // The number must begin within the first 255 characters.
  std::u16string far = std::u16string(254, u' ') + u"7";
  // After 254 blanks the 7 is character 255 and is still read; one blank more makes it character
  // 256 and the scan fails.
  std::u16string tooFar = std::u16string(255, u' ') + u"7";
  const char16_t* p = far.c_str();
  double v;
  EXPECT_TRUE(s->SvcScanDouble(&p, &v, nullptr));
  p = tooFar.c_str();
  EXPECT_FALSE(s->SvcScanDouble(&p, &v, nullptr));

  // The text is in degrees and the result in radians, with pi taken as 3.141592654. A more exact
  // pi in the scanner would break this check, since EXPECT_DOUBLE_EQ forgives only a few units in
  // the last place.
  p = u"90";
  EXPECT_TRUE(s->SvcScanAngle(&p, &v, nullptr));
  EXPECT_DOUBLE_EQ(v, 90 * 3.141592654 / 180);
}

TEST(Token, PointsAndAddresses) {
  auto s = Svc();
  double xyz[3] = {-1, -1, -1};
  // The point scanners answer how many coordinates they read. With one number the answer is 1 and
  // y keeps its old -1.
  const char16_t* p = u"3.5";
  EXPECT_EQ(s->SvcScanPoint2(&p, xyz, nullptr), 1u);
  EXPECT_EQ(xyz[0], 3.5);
  EXPECT_EQ(xyz[1], -1);
  p = u"3.5,4 ";
  char16_t stop;
  EXPECT_EQ(s->SvcScanPoint2(&p, xyz, &stop), 2u);
  EXPECT_EQ(xyz[1], 4);
  EXPECT_EQ(stop, u' ');
  // The three-part scan treats a missing z differently from a missing y above: after "1,2" it
  // answers 2 and sets z to 0, so the 9 put here must be gone.
  xyz[2] = 9;
  p = u"1,2";
  EXPECT_EQ(s->SvcScanPoint3(&p, xyz, nullptr), 2u);
  EXPECT_EQ(xyz[2], 0);
  p = u"1,2,3";
  EXPECT_EQ(s->SvcScanPoint3(&p, xyz, nullptr), 3u);
  EXPECT_EQ(xyz[2], 3);
  // A comma promises another number. When none follows, the whole scan answers 0 and the cursor
  // goes back to the start, although the 1 was readable.
  const char16_t* bad = u"1,x";
  p = bad;
  EXPECT_EQ(s->SvcScanPoint2(&p, xyz, nullptr), 0u);
  EXPECT_EQ(p, bad);

  struct Ip {
    const char16_t* text;
    bool ok;
    uint32_t value;
  };
  for (const Ip& c : {Ip{u" 192.168.0.1", true, 0xC0A80001}, Ip{u"1..2.3", false, 0},
                      Ip{u"1.2.3.256", false, 0}, Ip{u"1.2.3", false, 0}, Ip{u"0.0.0.0,", true, 0},
                      Ip{u"255.255.255.255", true, 0xFFFFFFFF}, Ip{u"1.2.3.0004", true, 0x01020304}}) {
    const char16_t* q = c.text;
    uint32_t v = 7;
    EXPECT_EQ(s->SvcScanIPv4(&q, &v, nullptr), c.ok) << A(c.text);
    EXPECT_EQ(v, c.ok ? c.value : 7u) << A(c.text);
    if (!c.ok) {
      EXPECT_EQ(q, c.text);
    }
  }
}

TEST(Token, TokensAndQuotedStrings) {
  auto s = Svc();
  struct Case {
    const char16_t* text;
    bool ok;
    const char16_t* token;
    char16_t stop;
    int rest;
  };
  // After a blank or a line break the cursor also passes the white space that follows, but the
  // stop is the first such character: "  a \t b" stops at the blank and ends on the b at offset 6.
  // After a comma it moves by one only. Quotes are ordinary characters here. An empty token
  // answers false yet still reports its stop and moves past it, as ",x" shows.
  const Case tokens[] = {
      {u"LABEL2, 10", true, u"LABEL2", u',', 7},
      {u"PUSHBUTTON\r\nX", true, u"PUSHBUTTON", u'\r', 12},
      {u"  a \t b", true, u"a", u' ', 6},
      {u"a(b)", true, u"a", u'(', 2},
      {u",x", false, u"", u',', 1},
      {u"", false, u"", 0, 0},
      {u"\"q\" x", true, u"\"q\"", u' ', 4},
      {u"last", true, u"last", 0, 4},
      {u"cr\rz", true, u"cr", u'\r', 3},
  };
  for (const Case& c : tokens) {
    const char16_t* p = c.text;
    // Nothing is put into out beforehand, so the false cases also prove that the scanner itself
    // writes an empty text.
    char16_t out[SVC_MAX_TOKEN];
    char16_t stop = u'?';
    EXPECT_EQ(s->SvcScanToken(&p, out, &stop), c.ok) << A(c.text);
    EXPECT_EQ(std::u16string(out), c.token) << A(c.text);
    EXPECT_EQ(stop, c.stop) << A(c.text);
    EXPECT_EQ(p - c.text, c.rest) << A(c.text);
  }
  const Case quoted[] = {
      {u" \"a\"\"b\\n\" , x", true, u"a\"b\n", u' ', 10},
      {u"\"a\\\"b\\\\c\\r\",x", true, u"a\"b\\c\r", u',', 12},
      {u"\"broken\nline\"", false, u"", u'?', 0},
      {u"\"open", false, u"", u'?', 0},
      {u"\"", false, u"", u'?', 0},
      {u"noquote", false, u"", u'?', 0},
      {u"\"\"", true, u"", 0, 2},
      {u"\"x\"  y", true, u"x", u' ', 5},
  };
  for (const Case& c : quoted) {
    const char16_t* p = c.text;
    char16_t out[SVC_MAX_TOKEN] = {0};
    char16_t stop = u'?';
    EXPECT_EQ(s->SvcScanQuoted(&p, out, &stop), c.ok) << A(c.text);
    EXPECT_EQ(std::u16string(out), c.token) << A(c.text);
    EXPECT_EQ(stop, c.stop) << A(c.text);
    EXPECT_EQ(p - c.text, c.rest) << A(c.text);
  }
}

TEST(Token, OverlongItemsAreRefused) {
  auto s = Svc();
  // The buffer size includes the terminator, so SVC_MAX_TOKEN - 1 characters are the longest token
  // that fits.
  std::u16string fits(SVC_MAX_TOKEN - 1, u'a'), tooLong(SVC_MAX_TOKEN, u'a');
  char16_t out[SVC_MAX_TOKEN];
  const char16_t* p = fits.c_str();
  EXPECT_TRUE(s->SvcScanToken(&p, out, nullptr));
  EXPECT_EQ(std::u16string(out).size(), SVC_MAX_TOKEN - 1);
  p = tooLong.c_str();
  EXPECT_FALSE(s->SvcScanToken(&p, out, nullptr));
  EXPECT_EQ(p, tooLong.c_str());
  EXPECT_EQ(out[0], 0);

  std::u16string q = u"\"" + tooLong + u"\"";
  p = q.c_str();
  EXPECT_FALSE(s->SvcScanQuoted(&p, out, nullptr));
  EXPECT_EQ(p, q.c_str());

  p = tooLong.c_str();
  EXPECT_FALSE(s->SvcSkipToken(&p, nullptr));
  EXPECT_EQ(p, tooLong.c_str());
  int32_t index;
  // The added null ends the only keyword and the one from c_str() ends the list. The keyword
  // equals the text exactly, so only the length can be the reason for the refusal.
  std::u16string list = tooLong + u'\0';
  EXPECT_FALSE(s->SvcScanKeyword(&p, &index, nullptr, list.c_str()));

  ServicesFixture f;
  // With the slash the path has SVC_MAX_PATH characters, one more than fits beside a terminator.
  std::u16string path = u"/" + std::u16string(SVC_MAX_PATH - 1, u'p');
  p = path.c_str();
  char16_t pathOut[SVC_MAX_PATH];
  EXPECT_FALSE(f.svc->SvcScanPath(&p, pathOut, nullptr));
  EXPECT_EQ(p, path.c_str());
}

TEST(Token, KeywordsBooleansSidesAndTheOwnBuffer) {
  auto s = Svc();
  const char16_t* p = u"top,x";
  int32_t index = 0;
  char16_t stop;
  // The list is a row of null-ended words closed by an empty one, and the answer counts from 1.
  // Case doesn't matter, so "top" finds TOP as 2.
  EXPECT_TRUE(s->SvcScanKeyword(&p, &index, &stop, u"LEFT\0TOP\0"));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(stop, u',');
  const char16_t* q = u"down";
  EXPECT_FALSE(s->SvcScanKeyword(&q, &index, &stop, u"LEFT\0TOP\0"));
  EXPECT_EQ(std::u16string(q), u"down");

  struct Bool {
    const char16_t* text;
    bool ok;
    uint8_t value;
  };
  // A word that is no boolean, such as "2", fails and leaves the value at 7.
  for (const Bool& c :
       {Bool{u"Yes", true, 1}, Bool{u"1", true, 1}, Bool{u"0", true, 0}, Bool{u"FALSE", true, 0},
        Bool{u"no", true, 0}, Bool{u"TRUE", true, 1}, Bool{u"2", false, 7}}) {
    const char16_t* b = c.text;
    uint8_t v = 7;
    EXPECT_EQ(s->SvcScanBool(&b, &v, nullptr), c.ok) << A(c.text);
    EXPECT_EQ(v, c.value) << A(c.text);
  }
  struct Side {
    const char16_t* text;
    int32_t value;
  };
  // Sides count from 0, unlike the keyword index above, which counts from 1.
  for (const Side& c :
       {Side{u"outside", 0}, Side{u"Left", 1}, Side{u"TOP", 2}, Side{u"right", 3}, Side{u"Bottom", 4}}) {
    const char16_t* b = c.text;
    int32_t v = -1;
    EXPECT_TRUE(s->SvcScanSide(&b, &v, nullptr)) << A(c.text);
    EXPECT_EQ(v, c.value);
  }
  const char16_t* b = u"middle";
  int32_t side = 9;
  EXPECT_FALSE(s->SvcScanSide(&b, &side, nullptr));

  // SvcSkipToken keeps the token in the object's own buffer, and SvcTokenStartsWith looks there,
  // so the order of these calls matters. The prefix ignores case, and ? stands for one character.
  p = u"PUSHBUTTON 1";
  EXPECT_TRUE(s->SvcSkipToken(&p, &stop));
  EXPECT_EQ(std::u16string(p), u"1");
  EXPECT_TRUE(s->SvcTokenStartsWith(u"PUSH"));
  EXPECT_TRUE(s->SvcTokenStartsWith(u"p?sh"));
  EXPECT_FALSE(s->SvcTokenStartsWith(u"LABEL"));
  // An empty token replaces the stored one even though the skip answers false, so PUSH no longer
  // matches afterwards.
  p = u", x";
  EXPECT_FALSE(s->SvcSkipToken(&p, &stop));
  EXPECT_EQ(std::u16string(p), u" x");  // the cursor moves over an empty token
  EXPECT_FALSE(s->SvcTokenStartsWith(u"PUSH"));
}

TEST(Token, ControlLocations) {
  auto s = Svc();
  struct Case {
    const char16_t* text;
    bool ok;
    CTRLLOC want;
  };
  // The text gives a width and a height, the result right and bottom edges: 10 and 100 make right
  // 110, and 1.5 and 3 make 4.5. A negative extent isn't added but stored as it is, so -30 stays
  // -30. The numbers are stored as they are read: when CENTERED runs out after three, right is
  // already 1 + 3 = 4 while bottom and size keep -9.
  const Case cases[] = {
      {u"PARENT,10,20,100,-30,0", true, {16, 10, 20, 110, -30, 0}},
      {u"scaled 1.5 2 3 4 7", true, {17, 1.5f, 2, 4.5f, 6, 7}},
      {u"ARECT,0,0,-1,-1,2", true, {19, 0, 0, -1, -1, 2}},
      {u"CENTERED,1,2,3", false, {5, 1, 2, 4, -9, -9}},
      {u"NOWHERE,1,2,3,4,5", false, {-9, -9, -9, -9, -9, -9}},
  };
  for (const Case& c : cases) {
    const char16_t* p = c.text;
    CTRLLOC loc{-9, -9, -9, -9, -9, -9};
    char16_t stop = u'?';
    EXPECT_EQ(s->SvcScanCtrlLoc(&p, &loc, &stop), c.ok) << A(c.text);
    EXPECT_EQ(loc.mode, c.want.mode) << A(c.text);
    EXPECT_EQ(loc.left, c.want.left);
    EXPECT_EQ(loc.top, c.want.top);
    EXPECT_EQ(loc.right, c.want.right);
    EXPECT_EQ(loc.bottom, c.want.bottom);
    EXPECT_EQ(loc.size, c.want.size);
    // The cursor moves only on success, even if some fields of loc were already filled.
    EXPECT_EQ(p == c.text, !c.ok) << A(c.text);
  }
}

TEST(Token, PathsAndComments) {
  ServicesFixture f;
  struct Case {
    const char16_t* text;
    bool ok;
    const char16_t* path;
    char16_t stop;
    int rest;
  };
  // Macros are expanded, backslashes become slashes and a relative name is put below the current
  // folder. Quotes let a path hold blanks. Only the \r of a line end is passed here, so
  // "a.txt\r\n" ends at 6, while the token scanner passes both characters.
  const Case cases[] = {
      {u"  #rsc\\a.rsc  next", true, u"/opt/vm/bin/rsc/a.rsc", u' ', 14},
      {u"\"%Home/my file.txt\",x", true, u"/home/u/my file.txt", u',', 20},
      {u"a.txt\r\n", true, u"/work/cur/a.txt", u'\r', 6},
      {u"  \"", false, u"", u'?', 0},
      {u"   ", false, u"", u'?', 0},
  };
  for (const Case& c : cases) {
    const char16_t* p = c.text;
    char16_t out[SVC_MAX_PATH] = {0};
    char16_t stop = u'?';
    EXPECT_EQ(f.svc->SvcScanPath(&p, out, &stop), c.ok) << A(c.text);
    EXPECT_EQ(std::u16string(out), c.path) << A(c.text);
    EXPECT_EQ(stop, c.stop) << A(c.text);
    EXPECT_EQ(p - c.text, c.rest) << A(c.text);
  }

  struct Skip {
    const char16_t* text;
    bool end;
    const char16_t* rest;
  };
  // Comments count as space, and one left open runs to the end of the text. The answer is true
  // when nothing but space was left; a single slash starts no comment.
  for (const Skip& c : {Skip{u" /* c\n */ word", false, u"word"}, Skip{u"// x\r\n\tnext", false, u"next"},
                        Skip{u"  /* open", true, u""}, Skip{u"/x", false, u"/x"}, Skip{u"", true, u""}}) {
    const char16_t* p = c.text;
    EXPECT_EQ(f.svc->SvcSkipSpace(&p), c.end) << A(c.text);
    EXPECT_EQ(std::u16string(p), c.rest) << A(c.text);
  }
}

// Number texts as python3 writes them with C-style formatting, read back.
TEST(Token, NumbersWrittenByPython) {
  // The wanted value of a D line is the printed text read back by Python, not the v it came from,
  // so digits lost to a format like %.1e aren't blamed on the scanner. Hexadecimal integers from
  // 2**31 up are expected as negative, matching the 32-bit wrap of SvcScanInt.
  const char* script = R"PY(
import random, struct
random.seed(7)
fmts = ['%g', '%.17g', '%e', '%.3f', '%+.5e', '%E', '%.10g', '%f', '%.0f', '%.1e']
for i in range(3000):
    k = random.random()
    if k < 0.3:
        v = random.uniform(-1000, 1000)
    elif k < 0.6:
        v = random.uniform(-1, 1) * 10.0 ** random.randint(-300, 300)
    elif k < 0.8:
        v = struct.unpack('<d', struct.pack('<Q', random.getrandbits(64)))[0]
        if v != v or v in (float('inf'), float('-inf')):
            v = 1.0
    else:
        v = float(random.randint(-10**6, 10**6))
    t = random.choice(fmts) % v
    if len(t) > 250:  # the scanner reads numbers within 255 characters
        t = '%.17g' % v
    print('D', t, float(t).hex())
for i in range(1000):
    n = random.randint(-2**31, 2**31 - 1)
    print('I', '%d' % n, n)
    u = random.getrandbits(32)
    print('I', '%#x' % u, u - 2**32 if u >= 2**31 else u)
)PY";
  std::string out, err;
  ASSERT_TRUE(svctest::RunPython(script, "", &out, &err)) << err;
  auto s = Svc();
  std::istringstream in(out);
  std::string kind, text, want;
  int lines = 0;
  while (in >> kind >> text >> want) {
    ++lines;
    // The added semicolon can't belong to a number, so stopping there proves that the whole text
    // was read.
    std::u16string t = svctest::U(text.c_str()) + u";";
    const char16_t* p = t.c_str();
    char16_t stop = 0;
    if (kind == "D") {
      double v = 0;
      ASSERT_TRUE(s->SvcScanDouble(&p, &v, &stop)) << text;
      // The wanted value travels as a hexadecimal float, which is exact, so plain equality is
      // right here.
      EXPECT_EQ(v, std::strtod(want.c_str(), nullptr)) << text;
    } else {
      int32_t v = 0;
      ASSERT_TRUE(s->SvcScanInt(&p, &v, &stop)) << text;
      EXPECT_EQ(v, std::stol(want)) << text;
    }
    EXPECT_EQ(stop, u';') << text;
  }
  // 3000 reals and twice 1000 integers. Without this count, output that ended early would pass
  // unnoticed.
  EXPECT_EQ(lines, 5000);
}

}  // namespace

}  // namespace token_test
