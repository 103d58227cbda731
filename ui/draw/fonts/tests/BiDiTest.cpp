#include <sstream>

#include "FontTestUtil.h"
#include "PythonPeer.h"
#include "draw/fonts/BiDiImpl.h"
#include "tarnc/Array.h"

namespace bi_di_test {

namespace {

using fonttest::Utf8;

struct Result {
  std::vector<int> levels;       // by logical character, explicit codes left out
  std::vector<uint32_t> visual;  // visual position -> logical character
  int32_t removed = 0;
  bool odd = false;
  bool reordered = false;
};

// One paragraph laid out as one line, the way the layout font drives it.
Result Resolve(CBiDi& bidi, const std::u16string& text, int32_t direction) {
  const auto n = static_cast<uint32_t>(text.size());
  std::vector<FONTGLYPH> glyphs(n);
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) {
    glyphs[i] = FONTGLYPH{FontGlyphKey(0, 1, 20, text[i]), 0, 0, 0, 0, i, 0};
    order[i] = i;
  }
  Result r;
  uint32_t count = n;
  uint8_t rtl = 0;
  r.odd = bidi.Reorder(glyphs.data(), n, order.data(), &count, 0, n, direction, &r.removed, &rtl);
  if (rtl) bidi.Runs(glyphs.data(), n, order.data(), 0, count);
  r.reordered = rtl != 0;
  for (uint32_t i = 0; i < count; ++i) r.visual.push_back(order[i]);
  std::vector<bool> kept(n, false);
  for (uint32_t i = 0; i < count; ++i) kept[order[i]] = true;
  for (uint32_t i = 0; i < n; ++i)
    if (kept[i]) r.levels.push_back(glyphs[i].level);
  return r;
}

std::string Join(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}
std::string Join(const std::vector<uint32_t>& v) {
  std::string s;
  for (uint32_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

class BiDiTest : public fonttest::Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    m_bidi = MakeBiDiFromResources();
    ASSERT_NE(m_bidi, nullptr);
    ASSERT_TRUE(m_bidi->HasTable()) << "the pack's class table (DATA 90) did not load";
  }
  void TearDown() override {
    if (m_bidi) m_bidi->Release();
    Core::TearDown();
  }
  CBiDi* m_bidi = nullptr;
};

// Levels and visual order for the rules' edge cases.
TEST_F(BiDiTest, LevelsAndOrderOfTheEdgeCases) {
  const struct {
    const char* what;
    std::u16string text;
    int32_t direction;
    std::string levels;
    std::string visual;
    int32_t removed;
  } cases[] = {
      {"no right-to-left text, right to left forced", u"ab cd", 2, "1 1 1 1 1", "0 1 2 3 4", 0},
      {"Hebrew word between English words", u"car \u05D0\u05D1\u05D2 bus", 0, "0 0 0 0 1 1 1 0 0 0 0",
       "0 1 2 3 6 5 4 7 8 9 10", 0},
      {"digits after Arabic in a left-to-right paragraph", u"\u0627\u0628 123", 1, "1 1 1 2 2 2",
       "3 4 5 2 1 0", 0},
      {"trailing blanks of a right-to-left line", u"\u05D0\u05D1  ", 0, "1 1 1 1", "3 2 1 0", 0},
      {"override around Latin in right-to-left text", u"\u05D0\u202Eab\u202C\u05D1", 0, "1 3 3 1", "5 3 2 0",
       -2},
      {"embedding codes take no place", u"a\u202Bb\u202Cc \u05D0", 0, "0 2 0 0 1", "0 2 4 5 6", -2},
  };
  for (const auto& c : cases) {
    const Result r = Resolve(*m_bidi, c.text, c.direction);
    EXPECT_EQ(Join(r.levels), c.levels) << c.what;
    EXPECT_EQ(Join(r.visual), c.visual) << c.what;
    EXPECT_EQ(r.removed, c.removed) << c.what;
  }
}

// Embeddings nest up to level 61; one more is counted as overflow, and its
// PDF only takes the overflow back.
TEST_F(BiDiTest, NestingStopsAtLevel61) {
  std::u16string text = u"\u05D0";  // right-to-left text present, so the codes are worked
  for (int i = 0; i < 60; ++i) text += (i % 2 == 0) ? u'\u202A' : u'\u202B';  // LRE to 2, RLE to 3, ... 61
  text += u'\u202B';                                                          // RLE past 61: overflow
  text += u"x\u202Cy\u202Cz";
  const Result r = Resolve(*m_bidi, text, 1);
  ASSERT_EQ(r.levels.size(), 4u);
  EXPECT_EQ(r.removed, -63);
  // x and y stand at 61 (62 once a left-to-right letter on an odd level);
  // the second PDF pops to 60.
  EXPECT_EQ(r.levels[1], 62);
  EXPECT_EQ(r.levels[2], 62);
  EXPECT_EQ(r.levels[3], 60);
}

// The messages work on the layout font's arrays: the explicit codes leave
// the order array, which shrinks; a range outside the arrays is refused.
TEST_F(BiDiTest, MessagesWorkOnArrays) {
  const std::u16string text = u"a\u202Eb\u202C \u05D0";
  IArray* glyphs = MakeArray(sizeof(FONTGLYPH), 16, 8);
  IArray* order = MakeArray(sizeof(uint32_t), 16, 4);
  for (uint32_t i = 0; i < text.size(); ++i) {
    FONTGLYPH g{FontGlyphKey(0, 1, 20, text[i]), 0, 0, 0, 0, i, 0};
    glyphs->ArAppend(&g, 1);
    order->ArAppend(&i, 1);
  }
  int32_t removed = 0;
  uint8_t rtl = 0;
  MSGS_FontBiDiReorder r{glyphs, order, 0, 6, 0, &removed, &rtl};
  EXPECT_EQ(AsInt(m_bidi->Msg(BiDiMsg::MSG_FontBiDiReorder, MpPtr(&r))), 0);
  EXPECT_EQ(removed, -2);
  EXPECT_EQ(rtl, 1);
  EXPECT_EQ(order->ArCount(), 4u);
  MSGS_FontBiDiRuns runs{glyphs, order, 0, 4};
  m_bidi->Msg(BiDiMsg::MSG_FontBiDiRuns, MpPtr(&runs));
  const auto* o = static_cast<const uint32_t*>(order->ArData());
  EXPECT_EQ(Join(std::vector<uint32_t>(o, o + 4)), "0 5 4 2")
      << "b, the blank and the Hebrew letter run right to left";
  EXPECT_EQ(static_cast<const FONTGLYPH*>(glyphs->ArData())[4].flags, 2u) << "the blank";
  // A range past the arrays changes nothing.
  MSGS_FontBiDiReorder bad{glyphs, order, 2, 9, 0, &removed, &rtl};
  EXPECT_EQ(AsInt(m_bidi->Msg(BiDiMsg::MSG_FontBiDiReorder, MpPtr(&bad))), 0);
  EXPECT_EQ(order->ArCount(), 4u);
  glyphs->Release();
  order->Release();
}

// The class table against python3's unicodedata over the whole basic plane.
TEST_F(BiDiTest, ClassTableAgreesWithPython) {
  const std::string script = R"(
import unicodedata, sys
names = {'L':1,'R':2,'EN':3,'ES':4,'ET':5,'AN':6,'CS':7,'B':8,'S':9,'WS':10,'ON':11,'BN':12,'NSM':13,
         'AL':14,'LRO':15,'RLO':16,'LRE':17,'RLE':18,'PDF':19,'LRI':0,'RLI':0,'FSI':0,'PDI':0,'':0}
print(unicodedata.unidata_version)
sys.stdout.write(''.join(chr(65 + names[unicodedata.bidirectional(chr(c))]) for c in range(65536)))
)";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, "", &out, &err)) << err;
  const size_t nl = out.find('\n');
  ASSERT_NE(nl, std::string::npos);
  const std::string version = out.substr(0, nl), table = out.substr(nl + 1);
  ASSERT_EQ(table.size(), 65536u);
  // Where the two may differ: surrogates, which the table leaves at 0; code
  // points unassigned in python's Unicode 14 but given a class by the right-
  // to-left blocks' defaults; and characters new in Debian's Unicode 15 data
  // that python's 14 does not know.
  const struct {
    uint32_t first, last;
    bool defaultOnly;  // only where python knows no character and ours is R or AL
    const char* why;
  } allowed[] = {
      {0xD800, 0xDFFF, false, "surrogates have no class here"},
      {0x0590, 0x05FF, true, "Hebrew block: default R"},
      {0x0600, 0x07BF, true, "Arabic blocks: default AL"},
      {0x07C0, 0x085F, true, "NKo to Mandaic: default R"},
      {0x0860, 0x08FF, true, "Syriac supplement, Arabic extended: default AL"},
      {0xFB1D, 0xFB4F, true, "Hebrew presentation forms: default R"},
      {0xFB50, 0xFDCF, true, "Arabic presentation forms A: default AL"},
      {0xFDF0, 0xFDFF, true, "Arabic presentation forms A: default AL"},
      {0xFE70, 0xFEFF, true, "Arabic presentation forms B: default AL"},
      {0x0CF3, 0x0CF3, false, "new in Unicode 15: Kannada sign (L)"},
      {0x0ECE, 0x0ECE, false, "new in Unicode 15: Lao Yamakkan (NSM)"},
  };
  std::vector<std::string> unexpected;
  int differences = 0;
  for (uint32_t c = 0; c < 65536; ++c) {
    const int theirs = table[c] - 65, ours = m_bidi->ClassOf(static_cast<char16_t>(c));
    if (theirs == ours) continue;
    ++differences;
    bool ok = false;
    for (const auto& a : allowed)
      ok = ok ||
           (c >= a.first && c <= a.last && (!a.defaultOnly || (theirs == 0 && (ours == 2 || ours == 14))));
    if (!ok) {
      std::ostringstream s;
      s << std::hex << "U+" << c << " python " << std::dec << theirs << " ours " << ours;
      unexpected.push_back(s.str());
    }
  }
  EXPECT_TRUE(unexpected.empty()) << "python's Unicode " << version << ": " << unexpected.size()
                                  << " unexplained differences, first " << unexpected.front();
}

// Levels and visual order against fribidi on mixed text without brackets,
// isolates or mirrored characters.
TEST_F(BiDiTest, AgreesWithFribidi) {
  if (::access("/usr/bin/fribidi", X_OK) != 0) FAIL() << "fribidi (package libfribidi-bin) is missing";
  const struct {
    std::u16string text;
    int32_t direction;
  } cases[] = {
      {u"car \u05D0\u05D1\u05D2 bus", 0},
      {u"\u05D0\u05D1\u05D2 def \u05D2\u05D3\u05D4", 0},
      {u"\u05E9\u05DC\u05D5\u05DD 123 \u05E2\u05D5\u05DC\u05DD", 0},
      {u"abc 12 \u0627\u0628\u062A 34 xyz", 0},
      {u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 2024", 0},
      {u"hello, \u05E9\u05DC\u05D5\u05DD, world", 0},
      {u"\u0661\u0662\u0663 \u0627\u0628\u062A", 0},
      {u"\u05D0 1.5 \u05D1", 0},
      {u"abc \u05D0\u05D1\u05D2 12-34 def", 0},
      {u"\u0623\u0647\u0644\u0627 12,34 world", 0},
      {u"a  \u05D0\u05D1  b  ", 0},
      {u"\u05D0\u05D1 abc 12 \u05D2", 1},
      {u"abc \u05D0\u05D1 12 def", 2},
      {u"12 \u0627\u0628 34 cd", 2},
      {u"\u05D0\u05D1\u05D2 \u0627\u0628\u062A 7 8 9", 0},
      {u"x \u0627\u0628\u062A 1,2 \u05D0 y", 1},
  };
  for (const auto& c : cases) {
    const std::string input = Utf8(c.text);
    const char* dir = c.direction == 1 ? "--ltr" : c.direction == 2 ? "--rtl" : "--wltr";
    const std::string cmd =
        "printf '%s\\n' '" + input + "' | /usr/bin/fribidi --novisual --vtol --levels " + dir;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    std::string out;
    while (size_t k = std::fread(buf, 1, sizeof buf, p)) out.append(buf, k);
    ASSERT_EQ(::pclose(p), 0) << cmd;
    std::istringstream lines(out);
    std::string vtol, levels;
    std::getline(lines, vtol);
    std::getline(lines, levels);
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    const Result r = Resolve(*m_bidi, c.text, c.direction);
    EXPECT_EQ(Join(r.levels), trim(levels)) << input << " " << dir;
    EXPECT_EQ(Join(r.visual), trim(vtol)) << input << " " << dir;
  }
}

}  // namespace

}  // namespace bi_di_test
