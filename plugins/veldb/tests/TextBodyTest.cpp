// The record bodies of the single-line, multi-line and paragraph texts and
// of the text field, judged by the outside python3 reader in every
// generation, with what it writes read back; a text without characters is
// dropped by the reader and left out by the writer, neither of which
// touches the object; short bodies are refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DimTestUtil.h"
#include "entities/VelMText.h"
#include "entities/VelPText.h"
#include "entities/VelText2.h"
#include "entities/VelTxItem.h"

namespace text_body_test {

namespace {

using namespace veldb;
using vtest::Num;

std::string Hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

std::vector<uint8_t> Unhex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return out;
}

// Rounds to 32 bits and back, as a value does when the file stores it as a float: 0.3 becomes
// 0.30000001192092896.
double F(double v) { return static_cast<float>(v); }
// Below version 40 a character has one byte, so U+00E9 in the sample stays while U+4E16 is
// expected as an underscore. The string is taken by value, so the caller's text is not changed.
std::string PyText(std::u16string s, uint32_t version) {
  if (version < 40)
    for (char16_t& u : s)
      if (u > 255) u = u'_';
  return vtest::PyText(s);
}
// The line spacing as a file of that version gives it back.
double Spacing(double s, uint32_t version) { return version < 40 ? F(s * 100.0) * 0.01 : F(s); }

// percent says that versions below 40 store the spacing as a percentage: the single-line text and
// the field pass true, the multi-line text false. With it 1.5 is stored as 150, rounded to a float
// and multiplied by 0.01 again.
std::string PyStyle(const TSTY& s, uint32_t v, bool percent) {
  return "{'height': " + Num(F(s.height)) + ", 'stretch': " + Num(F(s.stretch)) +
         ", 'line_spacing': " + Num(percent ? Spacing(s.spacing, v) : F(s.spacing)) +
         ", 'bearing': " + Num(F(s.bearing)) + ", 'flags': " + std::to_string(s.flags) +
         ", 'styleid': " + std::to_string(s.styleid) + ", 'justification': " + std::to_string(s.just) + "}";
}
std::string Pt(const GPOINT2D& p) { return "[" + Num(p.x) + ", " + Num(p.y) + "]"; }

Text2 SampleText2() {
  Text2 t;
  t.origin = {1.25, -7.5};
  t.text = u"Hello \u00E9\u4E16";
  t.font = 3;
  t.style = {0.3, 0.9, 1.5, 0.25, 0x11, 4, 0, 7, 0};
  return t;
}
MText SampleMText() {
  MText t;
  t.box = {{1, 9}, 4.5, 2.25};
  t.text = u"two\nlines";
  t.font = 2;
  t.factory = 1;
  t.style = {0.16, 1.0, 1.25, 0.5, 0x200, 3, 0, 6, 0};
  return t;
}
// The paragraph text's sizes are expected without rounding, so 5.8 and 0.2 fail if a field loses
// precision. The font id 0x10005 does the same for a field of only 16 bits, which would give 5.
PText SamplePText() {
  PText t;
  t.box = {{2, 8}, 5.8, 0.4};
  t.text = u"paragraph";
  t.txcolor = 0xFF112233;
  t.mh = 0.2;
  t.mv = 0.05;
  t.style.height = 0.3;
  t.style.flags = 0x200;
  t.hascheckbox = 1;
  t.checkstate = 1;
  t.drop_shadow = 1;
  t.justify = PTJUST_CENTER;
  t.font = 0x10005;
  return t;
}
// The tag name is set for all types, though only type 3 writes it, so that a tag written by
// mistake for another type would be found.
TxItem SampleTxItem(uint32_t type) {
  TxItem t;
  t.item_type = type;
  t.item_fmt = TXFMT_SHORT;
  t.origin = {3, 4};
  t.tag_name = u"PART\u2116";
  t.font = 1;
  t.style = {0.2, 1.0, 1.5, 0.0, 0, 0, 0, 2, 0};
  return t;
}

// Writes a body and checks that BodySize announced exactly that many bytes, so a caller gets the
// check with each body. The sizes are compared signed because BodySize answers -1 for a text
// without characters.
template <typename T>
std::vector<uint8_t> Body(const T& t, uint32_t v) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  t.WriteBody(w, v);
  EXPECT_EQ(static_cast<int64_t>(out.size()), static_cast<int64_t>(t.BodySize(v))) << v;
  return out;
}

// The Expect functions build a Python dict literal with the keys of the peer's result; the judge
// evaluates it, so the order of the keys does not matter but a missing or extra key does.
std::string Expect(const Text2& t, uint32_t v) {
  return "{'origin': " + Pt(t.origin) + ", 'text': " + PyText(t.text, v) +
         ", 'font': " + std::to_string(t.font) + ", 'txstyle': " + PyStyle(t.style, v, true) +
         ", 'dropped': False}";
}
std::string Expect(const MText& t, uint32_t v) {
  return "{'origin': " + Pt(t.box.origin) + ", 'text': " + PyText(t.text, v) + ", 'size': [" + Num(t.box.w) +
         ", " + Num(t.box.h) + "], 'txstyle': " + PyStyle(t.style, v, false) +
         ", 'factory': " + std::to_string(t.factory) + ", 'font': " + std::to_string(t.font) +
         ", 'dropped': False}";
}
std::string Expect(const PText& t, uint32_t v) {
  return "{'subversion': 4, 'txcolor': " + std::to_string(t.txcolor) + ", 'origin': " + Pt(t.box.origin) +
         ", 'size': [" + Num(t.box.w) + ", " + Num(t.box.h) + "], 'txheight': " + Num(t.style.height) +
         ", 'txmargin': [" + Num(t.mh) + ", " + Num(t.mv) + "], 'txflags': " + std::to_string(t.style.flags) +
         ", 'factory': " + std::to_string(t.factory) + ", 'outline': " + std::to_string(t.outline) +
         ", 'autosize': " + std::to_string(t.autosize) + ", 'checkstate': " + std::to_string(t.checkstate) +
         ", 'hascheckbox': " + std::to_string(t.hascheckbox) + ", 'justify': " + std::to_string(t.justify) +
         ", 'drop_shadow': " + std::to_string(t.drop_shadow) + ", 'font': " + std::to_string(t.font) +
         ", 'text': " + PyText(t.text, v) + ", 'dropped': False}";
}
std::string Expect(const TxItem& t, uint32_t v) {
  return "{'item_type': " + std::to_string(t.item_type) + ", 'item_fmt': " + std::to_string(t.item_fmt) +
         ", 'origin': " + Pt(t.origin) +
         ", 'tag_name': " + (t.item_type == 3 ? PyText(t.tag_name, v) : "''") +
         ", 'font': " + std::to_string(t.font) + ", 'txstyle': " + PyStyle(t.style, v, true) + "}";
}

// Reads four fields split by tabs and prints one line for each input line, ok or what differs, so
// the answers can be counted. The keys of both sides are gone through, which finds one missing on
// either. A line break inside a text must arrive escaped, since a raw one would end the input
// line.
const char kJudge[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velbodies
for line in sys.stdin:
    rtype, version, body, expected = line.rstrip('\n').split('\t')
    try:
        got = velbodies.decode(int(rtype), int(version), bytes.fromhex(body), file_numbering=False, exact=True)
    except Exception as e:
        print('type %s version %s: %s' % (rtype, version, e)); continue
    want = eval(expected)
    diff = [k for k in set(got) | set(want) if got.get(k) != want.get(k)]
    print('ok' if not diff else 'type %s version %s differs in %s: %r / %r' % (
        rtype, version, sorted(diff), [got.get(k) for k in sorted(diff)], [want.get(k) for k in sorted(diff)]))
)";

void Judge(const std::string& input, size_t lines) {
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython("PEERDIR = '" + vtest::PeerDir() + "'\n" + kJudge, input, &out, &err,
                               "text bodies are judged by the outside python3 reader"))
      << err;
  std::istringstream in(out);
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(line, "ok");
    ++n;
  }
  // A script that stops early prints no wrong line, only fewer, so the count has to match as well.
  EXPECT_EQ(n, lines);
}

TEST(TextBodyTest, PeerReadsWhatWeWrite) {
  std::string input;
  size_t lines = 0;
  const auto add = [&](uint32_t type, uint32_t v, const std::vector<uint8_t>& body, const std::string& want) {
    input += std::to_string(type) + "\t" + std::to_string(v) + "\t" + Hex(body) + "\t" + want + "\n";
    ++lines;
  };
  // 40 and 39 stand on the two sides of the change from one-byte to two-byte characters. Each
  // version gives seven lines, three texts and four field types, 28 in all.
  for (uint32_t v : {49u, 40u, 39u, 25u}) {
    add(kRecText2, v, Body(SampleText2(), v), Expect(SampleText2(), v));
    add(kRecMText, v, Body(SampleMText(), v), Expect(SampleMText(), v));
    add(kRecPText, v, Body(SamplePText(), v), Expect(SamplePText(), v));
    for (uint32_t type : {0u, 1u, 2u, 3u})
      add(kRecTxItem, v, Body(SampleTxItem(type), v), Expect(SampleTxItem(type), v));
  }
  Judge(input, lines);
}

// The peer's bodies, including the single-line text of files before
// version 25 and a paragraph text of sub-version 2, read by us: each read
// back is written again for version 49 and judged against the peer's own
// decoding of what it wrote.
TEST(TextBodyTest, WeReadWhatPeerWrites) {
  const char script[] = R"(
import struct, sys
sys.path.insert(0, PEERDIR)
import velbodies as vb
st = {'height': 0.5, 'stretch': 1.25, 'line_spacing': 1.5, 'bearing': 0.75, 'flags': 3, 'styleid': 2, 'justification': 4}
for v in (49, 25):
    print(5, v, vb.encode(5, v, {'origin': [1, 2], 'text': 'abc', 'font': 7, 'txstyle': st}).hex())
    print(58, v, vb.encode(58, v, {'origin': [1, 2], 'size': [3, 4], 'text': 'm', 'factory': 1, 'font': 2, 'txstyle': st}).hex())
    print(70, v, vb.encode(70, v, {'origin': [1, 2], 'size': [3, 4], 'text': 'p', 'font': 9, 'hascheckbox': 1, 'justify': 3}).hex())
    print(50, v, vb.encode(50, v, {'item_type': 3, 'item_fmt': 1, 'origin': [1, 2], 'tag_name': 'T', 'font': 1, 'txstyle': st}).hex())
# Before version 25: font, floats, spacing 150 percent, flags 0x300 with the extra bit, justification.
old = struct.pack('<HffffffHHH', 4, 1.5, 2.5, 0.25, 1.0, 0.5, 150.0, 0x301, 1, 6) + b'old\0'
print(5, 24, old.hex())
# Sub-version 2: no drop shadow, no font id.
sub2 = struct.pack('<HIdddddddIBBBBBB', 2, 0xFF0000FF, 1, 2, 3, 4, 0.25, 0.1, 0.05, 0, 0, 1, 0, 1, 1, 3) + 'two'.encode('utf-16-le') + b'\0\0'
print(70, 49, sub2.hex())
)";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(std::string("PEERDIR = '") + vtest::PeerDir() + "'\n" + script, "", &out, &err,
                               "text bodies are written by the outside python3 writer"))
      << err;
  std::istringstream in(out);
  uint32_t type = 0, v = 0;
  std::string hex, input;
  size_t lines = 0;
  while (in >> type >> v >> hex) {
    const std::vector<uint8_t> b = Unhex(hex);
    CBDScan c(b.data(), b.size());
    SCOPED_TRACE(std::to_string(type) + " version " + std::to_string(v));
    std::vector<uint8_t> again;
    std::string want;
    if (type == kRecText2) {
      Text2 t;
      ASSERT_EQ(t.ReadBody(c, v), BodyRead::kRead);
      if (v == 24) {
        EXPECT_NEAR(t.style.spacing, 1.5, 1e-7);
        // The old flags 0x301 and the extra 1 come back as 0x10D: 0x200 is gone, and 0x4 and 0x8
        // are set.
        EXPECT_EQ(t.style.flags, 0x4u | 0x8u | 0x100u | 0x1u);
        EXPECT_EQ(t.text, u"old");
      }
      again = Body(t, 49);
      want = Expect(t, 49);
    } else if (type == kRecMText) {
      MText t;
      ASSERT_EQ(t.ReadBody(c, v), BodyRead::kRead);
      EXPECT_EQ(t.factory, 1);
      again = Body(t, 49);
      want = Expect(t, 49);
    } else if (type == kRecPText) {
      PText t;
      ASSERT_EQ(t.ReadBody(c, v), BodyRead::kRead);
      // The first two bytes are the sub-version, low byte first, so 0200 picks the hand-packed
      // body; its missing font id and drop shadow must be read as 0.
      if (hex.substr(0, 4) == "0200") {
        EXPECT_EQ(t.font, 0u);
        EXPECT_EQ(t.drop_shadow, 0);
        EXPECT_EQ(t.justify, 3);
        EXPECT_EQ(t.text, u"two");
      }
      again = Body(t, 49);
      want = Expect(t, 49);
    } else {
      TxItem t;
      ASSERT_TRUE(t.ReadBody(c, v));
      EXPECT_EQ(t.tag_name, u"T");
      again = Body(t, 49);
      want = Expect(t, 49);
    }
    EXPECT_TRUE(c.AtEnd());
    input += std::to_string(type) + "\t49\t" + Hex(again) + "\t" + want + "\n";
    ++lines;
  }
  // Four types in two versions and the two hand-packed bodies make 10; the loop ends at the first
  // line it cannot parse, and the count would show that.
  EXPECT_EQ(lines, 10u);
  Judge(input, lines);
}

// An empty text: the reader answers "drop" and keeps the object as it was;
// the writer declares -1, writes nothing and changes nothing.
template <typename T>
void CheckEmpty(T sample, uint32_t type) {
  for (uint32_t v : {49u, 39u, 25u}) {
    SCOPED_TRACE(std::to_string(type) + " version " + std::to_string(v));
    T empty = sample;
    empty.text.clear();
    // The body of an empty text as another program may have written it:
    // the sample's body with the text cut to its terminator.
    std::vector<uint8_t> b = Body(sample, v);
    const size_t unit = v >= 40 ? 2 : 1;
    // Works because the text is the last thing in these bodies. For the nine letters of
    // "paragraph" 10 units are cut, 20 bytes at version 49 and 10 at 39, and then one terminator
    // is put back.
    b.resize(b.size() - (sample.text.size() + 1) * unit);
    b.insert(b.end(), unit, 0);
    T target = sample;
    target.text = u"kept";
    CBDScan c(b.data(), b.size());
    EXPECT_EQ(target.ReadBody(c, v), BodyRead::kDropped);
    EXPECT_EQ(target.text, u"kept");
    EXPECT_EQ(empty.BodySize(v), -1);
    std::vector<uint8_t> out;
    RecWriter w(&out);
    empty.WriteBody(w, v);  // const: the writer cannot mark or change it
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Body(sample, v).size(), static_cast<size_t>(sample.BodySize(v)));
  }
}

TEST(TextBodyTest, EmptyTextIsDroppedAndLeftOut) {
  CheckEmpty(SampleText2(), kRecText2);
  CheckEmpty(SampleMText(), kRecMText);
  CheckEmpty(SamplePText(), kRecPText);
}

template <typename T>
void CheckCuts(const T& sample, uint32_t v) {
  const std::vector<uint8_t> full = Body(sample, v);
  // Tries each length from nothing to one byte short. A text cut before its terminator has to be
  // damaged and not dropped, even when no character of it is left.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    part.shrink_to_fit();
    T t;
    CBDScan c(part.data(), part.size());
    const auto r = t.ReadBody(c, v);
    // r is declared const, so its type is const bool for the text field; a test for plain bool
    // would not match and would send it to the BodyRead comparison.
    if constexpr (std::is_same_v<decltype(r), const bool>)
      EXPECT_FALSE(r) << "cut " << cut;
    else
      EXPECT_EQ(r, BodyRead::kDamaged) << "cut " << cut;
  }
}

TEST(TextBodyTest, ShortBodiesAreRefused) {
  for (uint32_t v : {49u, 39u, 25u}) {
    SCOPED_TRACE(v);
    CheckCuts(SampleText2(), v);
    CheckCuts(SampleMText(), v);
    CheckCuts(SamplePText(), v);
    CheckCuts(SampleTxItem(3), v);
    CheckCuts(SampleTxItem(0), v);
  }
}

TEST(TextBodyTest, BoxesAndResizing) {
  // A box given with a negative height is kept with its origin top-left.
  TextBox b{{1, 1}, -2, -3};
  // The origin is the top-left corner, with y growing upwards and h counted down from it: a height
  // of -3 reaches from 1 up to 4, which becomes the new top.
  b.Normalise();
  EXPECT_EQ(b.origin.x, -1);
  EXPECT_EQ(b.origin.y, 4);
  EXPECT_EQ(b.w, 2);
  EXPECT_EQ(b.h, 3);

  struct Step {
    uint32_t code;
    double dx, dy;
    bool up;
    TextBox want;
  };
  // The start box spans x 0 to 4 and y 8 to 10. The middle handle widens both sides by dx and adds
  // twice dy to the height; with up the top goes to 11, without it to 9. In the last step the
  // right edge goes to 4 - 6 = -2, past the left one at 0, and the box is turned round to run from
  // -2 to 0.
  const Step steps[] = {
      {BOXH_LEFT, 1, 0, false, {{1, 10}, 3, 2}},
      {BOXH_RIGHT, 1, 0, false, {{0, 10}, 5, 2}},
      {BOXH_BOTTOM, 0, -1, false, {{0, 10}, 4, 3}},
      {BOXH_TOP, 0, 1, false, {{0, 11}, 4, 3}},
      {BOXH_LEFT | BOXH_TOP, 1, 1, false, {{1, 11}, 3, 3}},
      {BOXH_MIDDLE, 1, 1, false, {{-1, 9}, 6, 4}},
      {BOXH_MIDDLE, 1, 1, true, {{-1, 11}, 6, 4}},
      {BOXH_RIGHT, -6, 0, false, {{-2, 10}, 2, 2}},  // past the other edge
  };
  for (const Step& s : steps) {
    TextBox box{{0, 10}, 4, 2};
    box.ResizeStep(s.code, s.dx, s.dy, s.up);
    EXPECT_EQ(box.origin.x, s.want.origin.x) << s.code;
    EXPECT_EQ(box.origin.y, s.want.origin.y) << s.code;
    EXPECT_EQ(box.w, s.want.w) << s.code;
    EXPECT_EQ(box.h, s.want.h) << s.code;
  }

  // The paragraph text: a start on the bottom edge or the middle band
  // turns autosize off; the check box is tested strictly.
  PText p;
  p.ResizeStart(BOXH_RIGHT);
  EXPECT_EQ(p.autosize, 1);
  p.ResizeStart(BOXH_BOTTOM | BOXH_LEFT);
  EXPECT_EQ(p.autosize, 0);
  p.autosize = 1;
  p.ResizeStart(BOXH_MIDDLE);
  EXPECT_EQ(p.autosize, 0);
  p.hascheckbox = 1;
  // Layout sets textBox and must run before it is read. The text begins at 0.1 + 0.33 = 0.43,
  // which leaves room for the check box with its left edge at 0.1; y is negative below the top.
  p.Layout();
  EXPECT_DOUBLE_EQ(p.textBox[0].x, 0.1 + 1.5 * 0.22);
  EXPECT_DOUBLE_EQ(p.textBox[1].y, -0.4 + 0.03);
  EXPECT_TRUE(p.InCheckBox({0.2, -0.1}));
  EXPECT_FALSE(p.InCheckBox({0.1, -0.1}));   // on the left edge
  EXPECT_FALSE(p.InCheckBox({0.2, -0.03}));  // on the top edge
}

TEST(TextBodyTest, TextFieldFillsIn) {
  const TxItemSources src{
      [] { return std::u16string(u"December 15, 2026"); }, [] { return std::u16string(u"3:04 AM"); },
      [] { return std::u16string(u"/home/u/plans/house.vel"); },
      [](const std::u16string& tag) -> const char16_t* { return tag == u"PART" ? u"A-17" : nullptr; }};
  // Without a path the field falls back to its tag name, here untitled. The other sources are
  // null, so a file name must be filled in without them.
  const TxItemSources noPath{nullptr, nullptr, [] { return std::u16string(); }, nullptr};
  struct FillCase {
    uint32_t type, fmt;
    const char16_t* tag;
    const TxItemSources* src;
    std::u16string want;
  };
  // The short form of a file name is what follows the last slash. A tag that the lookup answers
  // with null gives a fixed not-found text, not an empty one.
  const FillCase cases[] = {
      {TXITEM_DATE, TXFMT_SHORT, u"", &src, u"December 15, 2026"},
      {TXITEM_TIME, TXFMT_DEFAULT, u"", &src, u"3:04 AM"},
      {TXITEM_FILENAME, TXFMT_DEFAULT, u"", &src, u"/home/u/plans/house.vel"},
      {TXITEM_FILENAME, TXFMT_SHORT, u"", &src, u"house.vel"},
      {TXITEM_FILENAME, TXFMT_DEFAULT, u"untitled", &noPath, u"untitled"},
      {TXITEM_TAG, TXFMT_DEFAULT, u"PART", &src, u"A-17"},
      {TXITEM_TAG, TXFMT_DEFAULT, u"NONE", &src, u"*Not found*"},
  };
  for (const FillCase& c : cases) {
    TxItem t;
    t.item_type = c.type;
    t.item_fmt = c.fmt;
    t.tag_name = c.tag;
    t.FillIn(*c.src);
    EXPECT_EQ(t.text, c.want) << c.type << " " << c.fmt;
  }
  // The tag name of a date field is not written.
  TxItem d = SampleTxItem(TXITEM_DATE);
  // If it were written, the sample's five-character tag would add at least 10 bytes at version 49,
  // with two bytes a character.
  EXPECT_EQ(d.BodySize(49), 47u);
}

}  // namespace

}  // namespace text_body_test
