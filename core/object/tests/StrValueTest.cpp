// Typed values written as text by their metadata kind and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "StrParseFixture.h"

namespace str_value_test {

namespace {

using strtest::A;
using strtest::Str;
using strtest::Text;
using strtest::WithServices;

// Pi rounded to nine decimals. The bearing check further down only holds if the reader scales by
// this same rounded value.
constexpr double kPi = 3.141592654;
// Each name ends in a zero, and the literal's own terminator adds one more, so an empty name
// closes the list. Positions count from 0: Left is 0, Top is 1, Right is 2.
const char16_t kSides[] = u"Left\0Top\0Right\0";
const char16_t kSwitch[] = u"off\0on\0";

// The last argument of the calls is an integer. An enum takes a table address in it and a bit flag
// takes the mask itself, hence the cast.
uintptr_t Values(const int32_t* v) { return reinterpret_cast<uintptr_t>(v); }

// Appends one value after a marker character and returns only what was added. The marker shows
// that existing text survives. The append must answer the start of the whole string, not the start
// of the new part. Use this only for kinds that can be written, since a null answer fails the
// expectation.
std::u16string Written(int32_t kind, void* value, const char16_t* names = nullptr, uintptr_t aux = 0) {
  Str s(MakeStr(u">"));
  char16_t* p = s->StrAppendValue(kind, value, names, aux);
  EXPECT_EQ(p, s->StrPtr()) << kind;
  return Text(s.get()).substr(1);
}

// Parses text into the value; answers what the reader answered.
bool Parsed(const char16_t* text, int32_t kind, void* value, const char16_t* names = nullptr,
            uintptr_t aux = 0, uint32_t* pos = nullptr) {
  // Each call reads from a fresh string. The position is taken even when reading failed, so
  // callers can check how far a refused token moved it.
  Str s(MakeStr(text));
  bool ok = s->StrParseValue(kind, value, names, aux);
  if (pos) *pos = s->StrGetPos();
  return ok;
}

// Each row is written, compared, read into a filled buffer and written again. The row's variable
// has the width its kind expects, since the value travels as an untyped pointer.
TEST(StrValue, IntegerKinds) {
  uint32_t u = 4000000000u;
  int8_t c = -5;
  uint8_t uc = 200;
  int16_t sh = -300;
  uint16_t us = 65535;
  int32_t i = -7;
  int64_t i64 = -1;
  uint64_t u64 = 18000000000000000000ull;
  // The address prints from the high byte down with three digits each: 0x0A000001 gives 010, 000,
  // 000 and 001.
  uint32_t ip = 0x0A000001, hex = 255;
  struct Case {
    int32_t kind;
    void* value;
    std::u16string text;
  } cases[] = {
      {ENTDATA_UINT, &u, u"4000000000"},
      {ENTDATA_ENTID, &u, u"4000000000"},
      {ENTDATA_LAYER, &u, u"4000000000"},
      {ENTDATA_MATERIAL, &u, u"4000000000"},
      {ENTDATA_CHAR, &c, u"-5"},
      {ENTDATA_UCHAR, &uc, u"200"},
      {ENTDATA_SHORT, &sh, u"-300"},
      {ENTDATA_USHORT, &us, u"65535"},
      {ENTDATA_INT, &i, u"-7"},
      {ENTDATA_INT64, &i64, u"18446744073709551615"},  // its 64 bits unsigned
      {ENTDATA_UINT64, &u64, u"18000000000000000000"},
      {ENTDATA_IPADR, &ip, u"010.000.000.001"},
      {ENTDATA_HEX, &hex, u"0x000000ff"},
      {ENTDATA_COLOR, &hex, u"0x000000ff"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Written(k.kind, k.value), k.text) << k.kind;
    // Reading the text back gives the same bits, and touches nothing beside the field.
    uint8_t field[16];
    // The filler is nonzero, so a byte the reader should have set but left alone shows up in the
    // second text.
    std::memset(field, 0xA5, sizeof field);
    EXPECT_TRUE(Parsed(k.text.c_str(), k.kind, field)) << k.kind;
    // Comparing by text lets one loop serve every width: writing takes just the kind's own bytes
    // and ignores the filler beside them.
    Str again(MakeStr());
    again->StrAppendValue(k.kind, field, nullptr, 0);
    EXPECT_EQ(Text(again.get()), k.text) << k.kind;
    // The widest kinds in the table are eight bytes, so byte 8 lies outside the value for every
    // row.
    EXPECT_EQ(field[8], 0xA5) << k.kind;
  }

  // Narrow fields keep the low bits of what was read.
  int8_t narrow = 0;
  // -129 is 0xFFFFFF7F in 32 bits, and its low byte 0x7F is 127. Out of range input is therefore
  // cut, not refused.
  EXPECT_TRUE(Parsed(u"-129", ENTDATA_CHAR, &narrow));
  EXPECT_EQ(narrow, 127);
  uint16_t ushort = 0;
  // The 0x prefix is understood for a plain number kind too, and 0x12345 loses its top digit in 16
  // bits.
  EXPECT_TRUE(Parsed(u"0x12345", ENTDATA_USHORT, &ushort));
  EXPECT_EQ(ushort, 0x2345);
  uint32_t colour = 0;
  // A leading blank is skipped here, while the yes/no kind further down refuses one.
  EXPECT_TRUE(Parsed(u" 0xFF00FF00", ENTDATA_COLOR, &colour));
  EXPECT_EQ(colour, 0xFF00FF00u);
}

TEST(StrValue, NameKinds) {
  WithServices svc;
  // The table runs parallel to the names and -1 closes it: 20 stands at index 1, which is Top.
  // Without a table the value itself is the position.
  const int32_t values[] = {10, 20, 30, -1};
  const int32_t shortValues[] = {10, -1};
  int32_t e = 1, ev = 20, none = 99;
  EXPECT_EQ(Written(ENTDATA_ENUM, &e, kSides), u"Top");
  EXPECT_EQ(Written(ENTDATA_ENUM, &ev, kSides, Values(values)), u"Top");
  // A value that is not in the table adds no text, yet the append still answers the string, so
  // this is not treated as a failure.
  EXPECT_EQ(Written(ENTDATA_ENUM, &none, kSides, Values(values)), u"");

  // The second byte is nonzero on purpose. Once the first byte is cleared the answer must be "no",
  // which shows that one byte alone decides.
  uint8_t flag[2] = {1, 0x5A};
  uint32_t word = 5;
  EXPECT_EQ(Written(ENTDATA_BOOL, flag), u"yes");
  flag[0] = 0;
  EXPECT_EQ(Written(ENTDATA_BOOL, flag), u"no");
  // Writing tests the mask against the word and answers yes or no, whatever names are given: 5 & 4
  // is set, 3 & 4 is not. Reading, in the table below, does go by the names.
  EXPECT_EQ(Written(ENTDATA_BITFLAG, &word, kSwitch, 4), u"yes");
  word = 3;
  EXPECT_EQ(Written(ENTDATA_BITFLAG, &word, kSwitch, 4), u"no");

  struct Case {
    const char* name;
    const char16_t* text;
    int32_t kind;
    const char16_t* names;
    uintptr_t aux;
    // The word before reading. Bool rows repeat 07 in all four bytes so that a write wider than
    // one byte is noticed.
    uint32_t before;
    bool read;
    // The expected word, or for bool its low byte. Rows that are refused expect the old value. For
    // flags the other bits must survive: 7 without 4 is 3, and 7 with 8 is 15.
    uint32_t after;
    // Characters consumed. A refused token is passed over as well: "maybe" stops at 5, before the
    // line break, and "YES,x" stops at 3, before the comma.
    uint32_t pos;
  } cases[] = {
      {"bool yes", u"YES,x", ENTDATA_BOOL, nullptr, 0, 0x07070707, true, 1, 3},
      {"bool no", u"No", ENTDATA_BOOL, nullptr, 0, 0x07070707, true, 0, 2},
      {"bool token keeps its blanks", u" yes", ENTDATA_BOOL, nullptr, 0, 0x07070707, false, 7, 4},
      {"bool unknown", u"maybe\r\nyes", ENTDATA_BOOL, nullptr, 0, 0x07070707, false, 7, 5},
      {"enum position", u"right", ENTDATA_ENUM, kSides, 0, 7, true, 2, 5},
      {"enum value", u"Right,", ENTDATA_ENUM, kSides, Values(values), 7, true, 30, 5},
      {"enum unknown", u"Bottom", ENTDATA_ENUM, kSides, Values(values), 7, false, 7, 6},
      {"enum table shorter than names", u"Right", ENTDATA_ENUM, kSides, Values(shortValues), 7, false, 7, 5},
      {"enum without names", u"Top", ENTDATA_ENUM, nullptr, 0, 7, false, 7, 3},
      {"flag first name clears", u"off", ENTDATA_BITFLAG, kSwitch, 4, 7, true, 3, 3},
      {"flag later name sets", u"ON", ENTDATA_BITFLAG, kSwitch, 8, 7, true, 15, 2},
      {"flag unknown", u"yes", ENTDATA_BITFLAG, kSwitch, 8, 7, false, 7, 3},
  };
  for (const Case& c : cases) {
    // The second word is a guard against writes past the first.
    uint32_t field[2] = {c.before, 0x5A5A5A5A};
    uint32_t pos = 0;
    EXPECT_EQ(Parsed(c.text, c.kind, field, c.names, c.aux, &pos), c.read) << c.name;
    if (c.kind == ENTDATA_BOOL) {
      EXPECT_EQ(field[0] & 0xFF, c.after) << c.name;
      EXPECT_EQ(field[0] >> 8, c.before >> 8) << c.name << ": one byte only";
    } else {
      EXPECT_EQ(field[0], c.after) << c.name;
    }
    EXPECT_EQ(field[1], 0x5A5A5A5Au) << c.name;
    EXPECT_EQ(pos, c.pos) << c.name;
  }
}

TEST(StrValue, RealAndPointKinds) {
  float f = 0.1f;
  // Six significant digits are written, so 1234567 becomes 1.23457e+06. Angles are held in radians
  // and written in degrees.
  double d = 1234567, angle = kPi, width = kPi / 2;
  // The two-number kinds are given the same array and must stop after the second number.
  double p3[3] = {1, -2.5, 1e-7};
  struct Case {
    int32_t kind;
    void* value;
    std::u16string text;
  } cases[] = {
      {ENTDATA_FLOAT, &f, u"0.1"},
      {ENTDATA_LWIDTH, &f, u"0.1"},
      {ENTDATA_DBL, &d, u"1.23457e+06"},
      {ENTDATA_DIST, &d, u"1.23457e+06"},
      {ENTDATA_BRNG, &angle, u"180\u00b0"},
      {ENTDATA_AWID, &width, u"90\u00b0"},
      {ENTDATA_GPOINT2D, p3, u"1,-2.5"},
      {ENTDATA_GSIZE2, p3, u"1,-2.5"},
      {ENTDATA_GPOINT3D, p3, u"1,-2.5,1e-07"},
      {ENTDATA_GSIZE3, p3, u"1,-2.5,1e-07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.kind, c.value), c.text) << c.kind;
    double field[4] = {7, 7, 7, 7};
    EXPECT_TRUE(Parsed(c.text.c_str(), c.kind, field)) << c.kind;
    // The texts are compared, not the numbers: 1.23457e+06 reads back as 1234570, which differs
    // from the original but is written the same way.
    EXPECT_EQ(Written(c.kind, field), c.text) << c.kind;
    // The largest kind here fills three doubles, so the fourth must keep its 7.
    EXPECT_EQ(field[3], 7) << c.kind;
  }
  float ff = 0;
  EXPECT_TRUE(Parsed(u"2.5", ENTDATA_FLOAT, &ff));
  EXPECT_EQ(ff, 2.5f);
  double brng = 0;
  EXPECT_TRUE(Parsed(u"90\u00b0", ENTDATA_BRNG, &brng));
  // Half of the rounded pi is about 2e-10 away from the exact value. The tolerance is far tighter,
  // so a reader using full-precision pi would fail.
  EXPECT_NEAR(brng, 1.570796327, 1e-12);
}

TEST(StrValue, MatrixRotationAndPointLists) {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::u16string identity = u"1,0,0,0\r\n0,1,0,0\r\n0,0,1,0\r\n0,0,0,1\r\n";
  EXPECT_EQ(Written(ENTDATA_TMATD, m), identity);
  double back[16];
  std::fill(std::begin(back), std::end(back), 5.0);
  EXPECT_TRUE(Parsed(identity.c_str(), ENTDATA_TMATD, back));
  EXPECT_TRUE(std::equal(std::begin(m), std::end(m), back));
  // A missing number leaves the whole matrix as it was.
  std::fill(std::begin(back), std::end(back), 5.0);
  // Six of sixteen numbers are present. Had they been stored as they were read, the first element
  // would now be 1.
  EXPECT_FALSE(Parsed(u"1,2,3,4\r\n5,6", ENTDATA_TMATD, back));
  EXPECT_EQ(back[0], 5.0);

  double q[4] = {1, 0, 0, 0.5}, qb[4] = {9, 9, 9, 9};
  EXPECT_EQ(Written(ENTDATA_QROT, q), u"1,0,0,0.5");
  EXPECT_TRUE(Parsed(u"1,0,0,0.5", ENTDATA_QROT, qb));
  EXPECT_TRUE(std::equal(std::begin(q), std::end(q), qb));
  double qs[4] = {9, 9, 9, 9};
  EXPECT_FALSE(Parsed(u"1,2,3", ENTDATA_QROT, qs));  // three of four numbers is no rotation
  EXPECT_EQ(qs[0], 9);

  for (bool three : {false, true}) {
    uint32_t dims = three ? 3 : 2;
    int32_t kind = three ? ENTDATA_NLIST3 : ENTDATA_NLIST2;
    MRef<IArray> a(MakeArray(dims * sizeof(double), 4, 8));
    const double pts[6] = {1, 2, 3, 4.5, -5, 6};
    // The six numbers make three points in the plane or two in space.
    a->ArAppend(pts, 6 / dims);
    // A list field holds a pointer to the array, so what is passed is the address of that pointer.
    IArray* ap = a.get();
    std::u16string text = three ? u"1,2,3\r\n4.5,-5,6\r\n" : u"1,2\r\n3,4.5\r\n-5,6\r\n";
    EXPECT_EQ(Written(kind, &ap), text);

    MRef<IArray> b(MakeArray(dims * sizeof(double), 4, 8));
    double zeros[6] = {};
    // The reader fills the elements an array already has and does not add any, so the target needs
    // its full count beforehand.
    b->ArAppend(zeros, 6 / dims);
    IArray* bp = b.get();
    EXPECT_TRUE(Parsed(text.c_str(), kind, &bp)) << three;
    EXPECT_TRUE(std::equal(std::begin(pts), std::end(pts), static_cast<const double*>(b->ArData()))) << three;
    // Too few points leave the list as it was.
    MRef<IArray> c(MakeArray(dims * sizeof(double), 4, 8));
    c->ArAppend(zeros, 6 / dims);
    IArray* cp = c.get();
    // Three numbers are one and a half points in the plane and one point in space, short of the
    // count in both cases.
    EXPECT_FALSE(Parsed(u"1,2,3", kind, &cp)) << three;
    EXPECT_TRUE(std::equal(std::begin(zeros), std::end(zeros), static_cast<const double*>(c->ArData())))
        << three;
    // An empty list reads nothing.
    MRef<IArray> e(MakeArray(dims * sizeof(double), 4, 8));
    IArray* ep = e.get();
    EXPECT_FALSE(Parsed(text.c_str(), kind, &ep)) << three;
    EXPECT_EQ(Written(kind, &ep), u"");
  }

  // Elements too small for the points are neither written nor read.
  MRef<IArray> bytes(MakeArray(4, 4, 4));
  const uint32_t four[2] = {1, 2};
  bytes->ArAppend(four, 2);
  IArray* bp = bytes.get();
  Str s(MakeStr());
  EXPECT_EQ(s->StrAppendValue(ENTDATA_NLIST2, &bp, nullptr, 0), nullptr);
  EXPECT_FALSE(Parsed(u"1,2\r\n3,4", ENTDATA_NLIST2, &bp));
}

TEST(StrValue, TextKinds) {
  WithServices svc;
  Str text(MakeStr(u"say \"hi\"\n"));
  IStr* field = text.get();
  EXPECT_EQ(Written(ENTDATA_STG, &field), u"\"say \\\"hi\\\"\\n\"");
  IStr* none = nullptr;
  // A null string pointer is written as nothing and still counts as success. Reading into one
  // fails, as there is no string to receive the text.
  EXPECT_EQ(Written(ENTDATA_STG, &none), u"");

  Str target(MakeStr(u"old"));
  IStr* tp = target.get();
  // Reading skips the leading blank, drops the outer quotes, undoes the escapes and replaces the
  // old content.
  EXPECT_TRUE(Parsed(u" \"new \\\"text\\\"\"", ENTDATA_STG, &tp));
  EXPECT_EQ(Text(target.get()), u"new \"text\"");
  EXPECT_FALSE(Parsed(u"\"x\"", ENTDATA_STG, &none));

  // A file name is expanded while it is read, so the target holds the resolved path and not the
  // text that was given.
  EXPECT_TRUE(Parsed(u"\"%Home/a b.txt\"", ENTDATA_FNAME, &tp));
  EXPECT_EQ(Text(target.get()), svc.Expand(u"%Home/a b.txt"));

  char16_t type[] = u"Line";
  EXPECT_EQ(Written(ENTDATA_ENTTYPE, type), u"Line");
  // A type name can be written but not read: the call is refused and the old name stays.
  EXPECT_FALSE(Parsed(u"Arc", ENTDATA_ENTTYPE, type));
  EXPECT_EQ(std::u16string(type), u"Line");

  char16_t buf[16] = u"hi";
  EXPECT_EQ(Written(ENTDATA_WCHARZ, buf), u"hi");
  // The characters go straight into the caller's buffer. No length is passed along, so the buffer
  // must have room for the text and its terminator.
  EXPECT_TRUE(Parsed(u"\"new\"", ENTDATA_WCHARZ, buf));
  EXPECT_EQ(std::u16string(buf), u"new");

  // A time is written as the date and time text and never read back.
  int64_t t = 133541946000000000;
  Str want(MakeStr());
  // The expected text comes from the service itself, so the test does not depend on how dates are
  // laid out.
  svc.svc->SvcDateTimeText(want.get(), &t);
  EXPECT_EQ(Written(ENTDATA_TIME, &t), Text(want.get()));
  EXPECT_FALSE(Parsed(Text(want.get()).c_str(), ENTDATA_TIME, &t));
  EXPECT_EQ(t, 133541946000000000);
}

TEST(StrValue, KindsWithoutATextForm) {
  WithServices svc;
  int32_t v = 5;
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (int32_t kind : {static_cast<int32_t>(ENTDATA_IMAGE), static_cast<int32_t>(ENTDATA_INVALID),
                       static_cast<int32_t>(ENTDATA_EPROPS), 999}) {
    Str s(MakeStr(u"keep"));
    EXPECT_EQ(s->StrAppendValue(kind, &v, nullptr, 0), nullptr) << kind;
    // A refused kind must leave the existing text untouched, with nothing half written.
    EXPECT_EQ(Text(s.get()), u"keep") << kind;
    EXPECT_FALSE(Parsed(u"5", kind, &v)) << kind;
  }
  Str s(MakeStr());
  // A null value is refused even for a kind that has a text form.
  EXPECT_EQ(s->StrAppendValue(ENTDATA_INT, nullptr, nullptr, 0), nullptr);

  // A string made of one typed value.
  Str made(MakeStr(ENTDATA_INT, &v, nullptr, nullptr));
  EXPECT_EQ(Text(made.get()), u"5");
  int32_t e = 2;
  Str side(MakeStr(ENTDATA_ENUM, &e, kSides, nullptr));
  EXPECT_EQ(Text(side.get()), u"Right");
}

}  // namespace

}  // namespace str_value_test
