// Shape fonts: the program interpreter on the record examples, both file
// forms, the interpreter's limits on damaged programs, and agreement with
// the python3 oracle on fixtures and on every glyph of the generated fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "graphics/fonts/GFontImpl.h"
#include "graphics/fonts/tests/FontKit.h"

namespace shape_font_test {

namespace {

using namespace fonttest;

// Takes over the reference that the maker returns and releases it at the end of the scope. A copy
// would release the same font twice. The tests declare it after their Slots, so the font goes
// before the pack does.
struct Font {
  explicit Font(CGFont* f) : font(f) {}
  ~Font() { font->Release(); }
  CGFont* font;
};

using Records = std::vector<std::pair<int, Bytes>>;  // number, program

// Low byte first, so 0x1234 is stored as 34 12; bits above the sixteenth are dropped.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// The kind starts at byte 11, right after "VelmoraSHX ", which DamagedProgramsEnd relies on when
// it spoils the form's name. No terminating zero is written.
Bytes Signature(const char* kind) {
  std::string s = std::string("VelmoraSHX ") + kind + " 1.0\r\n\x1a";
  return Bytes(s.begin(), s.end());
}

// A unifont file; each record has an empty name. lastLen replaces the
// length of the last record when not 0.
Bytes MakeUnifont(int above, const Records& recs, uint32_t lastLen = 0) {
  Bytes f = Signature("unifont");
  // The count takes in the description, which goes first as record 0; hence the one added to the
  // number of shapes.
  Put16(f, static_cast<uint32_t>(recs.size()) + 1);
  Put16(f, 0);
  // The name "T" with its zero, then the height above the baseline, 7 below it, and zeros. The
  // height above is what a text's height is scaled against.
  const Bytes desc = {'T', 0, static_cast<uint8_t>(above), 7, 0, 0, 0, 0};
  Put16(f, static_cast<uint32_t>(desc.size()));
  f.insert(f.end(), desc.begin(), desc.end());
  for (size_t i = 0; i < recs.size(); ++i) {
    Put16(f, static_cast<uint32_t>(recs[i].first));
    // The length covers the zero byte of the empty name as well as the program, so the two bytes
    // of kDegree give 3. A lastLen goes into the file as it is, while the data behind it keeps its
    // real size.
    Put16(f, i + 1 == recs.size() && lastLen ? lastLen : static_cast<uint32_t>(recs[i].second.size() + 1));
    f.push_back(0);
    f.insert(f.end(), recs[i].second.begin(), recs[i].second.end());
  }
  return f;
}

// The plain shape form: shape 0 holds above, below and modes.
Bytes MakeShapes(int above, const Records& recs) {
  Records all = {{0, {static_cast<uint8_t>(above), 7, 0, 0}}};
  all.insert(all.end(), recs.begin(), recs.end());
  Bytes f = Signature("shapes");
  Put16(f, 0);
  // The last record's number is written as the end of the range that starts at 0, so callers list
  // their records in rising order.
  Put16(f, static_cast<uint32_t>(all.back().first));
  Put16(f, static_cast<uint32_t>(all.size()));
  // Unlike the unifont form, all numbers and lengths come first as one table and the data follows
  // in a second pass. Both loops must go through the records in the same order, as nothing in the
  // data says where a shape begins.
  for (const auto& [n, p] : all) {
    Put16(f, static_cast<uint32_t>(n));
    Put16(f, static_cast<uint32_t>(p.size() + 1));
  }
  for (const auto& [n, p] : all) {
    f.push_back(0);
    f.insert(f.end(), p.begin(), p.end());
  }
  return f;
}

// In its own units this letter is 21 high and advances by 18; the widths expected below are built
// on that 18.
const Bytes kRomansA = {0x02, 0x0E, 0x08, 0xF7, 0xEB, 0x0E, 0x05, 0x08, 0x09, 0x15, 0x01, 0x08, 0xF8,
                        0xEB, 0x02, 0x08, 0x08, 0x15, 0x01, 0x08, 0x08, 0xEB, 0x02, 0x08, 0xF3, 0x07,
                        0x01, 0xA0, 0x02, 0x08, 0x04, 0xF9, 0x0E, 0x06, 0x0E, 0x08, 0x09, 0xF7, 0x00};
// Runs the letter A as a subshape and adds one accent stroke, so a font holding it must hold shape
// 'A' too.
const Bytes kGrave = {0x07, 0x00, 0x41, 0x05, 0x02, 0x08, 0xF2, 0x30, 0x01, 0x08, 0xF8, 0x06, 0x06, 0x00};
const Bytes kDegree = {0x40, 0x00};  // a line 4 units to the right

// The recorder's text for the letter at height 21, where one font unit is one drawing unit. Tests
// compare these strings exactly, so the order of strokes and their direction count as well.
const std::vector<std::string> kALines = {"L 9.000000000 21.000000000 1.000000000 0.000000000",
                                          "L 9.000000000 21.000000000 17.000000000 0.000000000",
                                          "L 4.000000000 7.000000000 14.000000000 7.000000000"};

TEST(ShapeFont, LetterOfTheRecordExampleInBothForms) {
  for (bool unifont : {true, false}) {
    SCOPED_TRACE(unifont);
    Slots slots;
    slots.pack.files[u"romans.shx"] =
        unifont ? MakeUnifont(21, {{'A', kRomansA}, {256, kDegree}}) : MakeShapes(21, {{'A', kRomansA}});
    Font f(MakeGFont2(nullptr, u"romans.shx"));
    ASSERT_TRUE(f.font->Loaded());
    const GTEXT2D rec = Record(21);
    EXPECT_EQ(Draw(f.font, rec, u"A"), kALines);
    // Two advances of 18 make 36; on the next line one letter at height 42 is scaled by 42 / 21 =
    // 2 and gives 36 again.
    EXPECT_DOUBLE_EQ(Measure(f.font, rec, u"AA"), 36);
    EXPECT_DOUBLE_EQ(Measure(f.font, Record(42), u"A"), 36);
    // A missing shape takes no room and draws nothing.
    EXPECT_DOUBLE_EQ(Measure(f.font, rec, u"AQ"), 18);
    // The missing Q comes first here, so any room it took would shift the strokes of the A.
    EXPECT_EQ(Draw(f.font, rec, u"QA"), kALines);
  }
}

TEST(ShapeFont, SubshapeAccentAndDegreeSign) {
  Slots slots;
  slots.pack.files[u"isocp.shx"] = MakeUnifont(21, {{'A', kRomansA}, {192, kGrave}, {256, kDegree}});
  Font f(MakeGFont2(nullptr, u"isocp.shx"));
  const GTEXT2D rec = Record(21);
  std::vector<std::string> want = kALines;
  want.push_back("L 4.000000000 48.000000000 -4.000000000 54.000000000");
  EXPECT_EQ(Draw(f.font, rec, u"\u00C0"), want);
  // The accent adds nothing to the advance: the width is that of the plain A.
  EXPECT_DOUBLE_EQ(Measure(f.font, rec, u"\u00C0"), 18);
  // Shape 0x100 is the degree sign; the next letter starts after it.
  EXPECT_EQ(Draw(f.font, rec, u"\u00B0A")[0], "L 0.000000000 0.000000000 4.000000000 0.000000000");
  // The first stroke of the A moved right by the sign's advance of 4: 9 + 4 = 13 and 1 + 4 = 5.
  EXPECT_EQ(Draw(f.font, rec, u"\u00B0A")[1], "L 13.000000000 21.000000000 5.000000000 0.000000000");
}

// Damaged programs: the stack, subshape nesting and record lengths are
// bounded; each case draws what it can and ends.
TEST(ShapeFont, DamagedProgramsEnd) {
  // Pushes 33 times, more than the stack takes; the one stroke after them must still be drawn.
  Bytes push33(33, 0x05);
  for (uint8_t b : {0x08, 0x01, 0x00, 0x00}) push33.push_back(b);
  // Lines and width are what is left after the damage. A shape that runs itself stops at 16
  // strokes in both file forms, and a file whose form or description cannot be read gives no
  // strokes and no width.
  struct Case {
    const char* what;
    Bytes file;
    size_t lines;
    double width;  // of "R" at height 21
  } cases[] = {
      {"push beyond the stack", MakeUnifont(21, {{'R', push33}}), 1, 1},
      {"pop of an empty stack", MakeUnifont(21, {{'R', {0x06, 0x06, 0x08, 0x02, 0x00, 0x00}}}), 1, 2},
      {"shape runs itself", MakeUnifont(21, {{'R', {0x08, 0x01, 0x00, 0x07, 0x00, 0x52, 0x00}}}), 16, 1},
      {"shape runs itself, shape form", MakeShapes(21, {{'R', {0x08, 0x01, 0x00, 0x07, 0x52, 0x00}}}), 16, 1},
      {"record longer than the data",
       MakeUnifont(21, {{'A', kRomansA}, {'R', {0x08, 0x01, 0x00, 0x08, 0x01, 0x00}}}, 0xFFFF), 2, 0},
      {"scale commands",
       MakeUnifont(21, {{'R', {0x04, 0x02, 0x08, 0x01, 0x00, 0x03, 0x02, 0x08, 0x01, 0x00, 0x00}}}), 2, 3},
      {"unknown form",
       [] {
         Bytes b = MakeUnifont(21, {{'R', {0x10, 0x00}}});
         b[11] = 'x';
         return b;
       }(),
       0, 0},
      {"description cut", Bytes{'V', 'e',  'l',  'm',  'o', 'r', 'a', 'S', 'H', 'X', ' ',
                                'u', '\r', '\n', 0x1A, 1,   0,   0,   0,   40,  0,   'T'},
       0, 0},
  };
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char dir[] = "/tmp/shxdamXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new pack for each case, since every case uses the same file name.
    Slots slots;
    slots.pack.files[u"bad.shx"] = c.file;
    Font f(MakeGFont2(nullptr, u"bad.shx"));
    const GTEXT2D rec = Record(21);
    const std::vector<std::string> ours = Draw(f.font, rec, u"R");
    EXPECT_EQ(ours.size(), c.lines);
    EXPECT_DOUBLE_EQ(Measure(f.font, rec, u"R"), c.width);
    // The oracle reads the same file the same way.
    const std::string path = std::string(dir) + "/bad.shx";
    WriteAll(path, c.file);
    std::vector<std::string> want = ours;
    // The oracle ends its list with a W line holding the width, which Draw does not log, so it is
    // added here before the two are compared.
    want.push_back("W " + CRecorder::Num(c.width));
    EXPECT_EQ(Oracle(path, 21, u"R"), want);
  }
  // The checks inside the loop are EXPECTs, which do not return, so a failing case still gets here
  // and the directory is removed.
  std::system((std::string("rm -rf ") + dir).c_str());
}

// A shape scaled up until its pen ends past what an advance holds (or past
// any finite number) is left out of the font: it takes no room and draws
// nothing, and the font's other shapes stay as they are.
TEST(ShapeFont, ShapeWithAnAdvancePastItsRangeIsLeftOut) {
  // Three scalings by 255 multiply to 16581375; two moves of 127 units at that scale come to about
  // 4.2e9, past the 2147483647 of a signed 32-bit number.
  const Bytes up3 = {0x04, 0xFF, 0x04, 0xFF, 0x04, 0xFF};
  // Takes the scale commands by value, so up3 and upMany can each serve several cases, then adds
  // the moves and the zero that ends the program.
  auto program = [](Bytes scale, std::initializer_list<uint8_t> moves) {
    scale.insert(scale.end(), moves);
    scale.push_back(0x00);
    return scale;
  };
  Bytes upMany;
  // 255 to the power 130 is about 7e312, more than a double can hold, so the scale becomes
  // infinite. Going an infinite way forward and then back gives a NaN, which is neither above nor
  // below any limit.
  for (int i = 0; i < 130; ++i) upMany.insert(upMany.end(), {0x04, 0xFF});
  const struct {
    const char* what;
    Bytes program;
  } cases[] = {
      {"forward about 4.2e9 units", program(up3, {0x08, 0x7F, 0x00, 0x08, 0x7F, 0x00})},
      {"back about 4.2e9 units", program(up3, {0x08, 0x81, 0x00, 0x08, 0x81, 0x00})},
      {"forward an infinite way", program(upMany, {0x08, 0x7F, 0x00})},
      {"an infinite way both ways", program(upMany, {0x08, 0x7F, 0x00, 0x08, 0x81, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool unifont : {true, false}) {
      Slots slots;
      const Records recs = {{'A', kRomansA}, {'R', c.program}};
      slots.pack.files[u"huge.shx"] = unifont ? MakeUnifont(21, recs) : MakeShapes(21, recs);
      Font f(MakeGFont2(nullptr, u"huge.shx"));
      ASSERT_TRUE(f.font->Loaded());
      const GTEXT2D rec = Record(21);
      // An oversized shape stands on both sides of the A, so the width stays 18 and the strokes
      // start at x 0 only if neither takes any room.
      EXPECT_DOUBLE_EQ(Measure(f.font, rec, u"RAR"), 18);
      EXPECT_EQ(Draw(f.font, rec, u"RAR"), kALines);
    }
  }
}

// Numbers of two primitive lists agree to 1e-6.
::testing::AssertionResult Agree(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // A difference in count is reported with the last entry of b, if there is one, as back() may not
  // be called on an empty list.
  if (a.size() != b.size())
    return ::testing::AssertionFailure()
           << a.size() << " primitives against " << b.size() << (b.empty() ? "" : ": " + b.back());
  for (size_t i = 0; i < a.size(); ++i) {
    std::istringstream x(a[i]), y(b[i]);
    std::string s, t;
    x >> s;
    y >> t;
    if (s != t) return ::testing::AssertionFailure() << "#" << i << ": " << a[i] << " / " << b[i];
    double u, v;
    while (x >> u) {
      // The allowance grows with the number: 1e-6 near zero, 1.1e-5 at 10. A number that a has and
      // b lacks fails here too; one that only b has is caught after the loop.
      if (!(y >> v) || std::fabs(u - v) > 1e-6 * (1 + std::fabs(u)))
        return ::testing::AssertionFailure() << "#" << i << ": " << a[i] << " / " << b[i];
    }
    if (y >> v) return ::testing::AssertionFailure() << "#" << i << ": " << a[i] << " / " << b[i];
  }
  return ::testing::AssertionSuccess();
}

// Every glyph of every generated font, drawn as one text, against the
// oracle's reading of the same file.
TEST(GeneratedFonts, EveryGlyphAgreesWithTheOracle) {
  const char* names[] = {
      "avg-l.fnt",    "fancy.fnt",   "fancym.fnt",   "greek.fnt",  "hand.fnt",    "handw.fnt", "helv.fnt",
      "Helvnrw.fnt",  "hlv-l.fnt",   "hlv-lo.fnt",   "hlv-lt.fnt", "serif.fnt",   "slant.fnt", "smooth.fnt",
      "stdcolum.fnt", "stdtext.fnt", "stdtextm.fnt", "arch.shx",   "complex.shx", "gdt.shx",   "isocp.shx",
      "isoct2.shx",   "isoct3.shx",  "romans.shx",   "romant.shx", "simplex.shx", "txt.shx"};
  std::u16string text;
  for (char16_t c = 32; c < 256; ++c) text += c;
  // One code far outside the 32 to 255 range, which both readers must treat alike.
  text += u"\u4E00";
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = std::string(VELMORA_DRAWING_FONTS) + "/" + name;
    const Bytes bytes = ReadAll(path);
    // Stops at a file that is missing or cut down to almost nothing, before the font and the
    // oracle are asked about it.
    ASSERT_GT(bytes.size(), 100u) << path;
    Slots slots;
    std::u16string uname(name, name + std::strlen(name));
    slots.pack.files[uname] = bytes;
    Font f(uname.ends_with(u".fnt") ? MakeGFont0(nullptr, uname.c_str())
                                    : MakeGFont2(nullptr, uname.c_str()));
    ASSERT_TRUE(f.font->Loaded());
    const std::vector<std::string> ours = Ours(f.font, 10, text);
    // A floor on the count, so that two nearly empty lists cannot pass by agreeing with each
    // other.
    EXPECT_GT(ours.size(), 200u);
    EXPECT_TRUE(Agree(ours, Oracle(path, 10, text)));
    // Capitals stand about the text height above the baseline.
    const GTEXT2D rec = Record(10);
    // Starts far below any stroke, so a font that draws nothing for H fails the check of the
    // height.
    double top = -1e9;
    for (const std::string& l : Draw(f.font, rec, u"H")) {
      std::istringstream in(l.substr(2));
      double x0, y0, x1, y1;
      in >> x0 >> y0 >> x1 >> y1;
      top = std::max(top, std::max(y0, y1));
    }
    EXPECT_NEAR(top, 10, 1.5);
  }
}

// At height 7 the scale is 7 / 21, a third, which has no exact binary value, so the lists are
// compared by Agree and not as strings.
TEST(ShapeFont, RecordExamplesAgreeWithTheOracle) {
  char dir[] = "/tmp/shxokXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string path = std::string(dir) + "/isocp.shx";
  const Bytes file = MakeUnifont(21, {{'A', kRomansA}, {192, kGrave}, {256, kDegree}});
  WriteAll(path, file);
  Slots slots;
  slots.pack.files[u"isocp.shx"] = file;
  Font f(MakeGFont2(nullptr, u"isocp.shx"));
  // The A after the degree sign shows that the sign's advance is counted alike, and the Q at the
  // end has no shape in this file.
  const std::u16string text = u"A\u00C0\u00B0AQ";
  EXPECT_TRUE(Agree(Ours(f.font, 7, text), Oracle(path, 7, text)));
  std::system((std::string("rm -rf ") + dir).c_str());
}

}  // namespace

}  // namespace shape_font_test
