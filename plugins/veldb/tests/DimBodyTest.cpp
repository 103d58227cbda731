// The record bodies of the four dimension kinds: what we write is read by
// the outside python3 reader (tests/peer/velbodies.py) with exactly the
// fields we hold, in every generation that holds dimensions; what it writes
// we read; and every body that a record cuts short, or whose ordinate count
// runs past the record, is refused without a read past its end and without
// changing the object.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DimTestUtil.h"
#include "entities/VelADim2.h"
#include "entities/VelCDim2.h"
#include "entities/VelLDim2.h"
#include "entities/VelODim2.h"

namespace dim_body_test {

namespace {

using namespace veldb;
using vtest::Num;

// 40 and 39 stand on the two sides of the change away from 8-bit texts. 25 is the oldest version
// that holds dimensions: OlderFilesHoldNoDimensions shows the same kind of body refused as version
// 24.
const uint32_t kVersions[] = {49, 40, 39, 25};

// High nibble first, two digits a byte, so 0x1F gives "1f". This is the form bytes.fromhex takes
// in the judge script.
std::string Hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// The inverse of Hex for what the peer prints. The bound i + 1 < size keeps substr on whole pairs,
// so an odd last digit is dropped and an empty string gives no bytes.
std::vector<uint8_t> Unhex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return out;
}

// Gives a Python list and not a tuple: the judge compares with !=, and in Python a list is unequal
// to a tuple of the same numbers.
std::string Pt(const GPOINT2D& p) { return "[" + Num(p.x) + ", " + Num(p.y) + "]"; }

// Below version 40 texts are 8-bit; the peer keeps what fits.
std::string PyText(std::u16string s, uint32_t version, size_t limit = std::u16string::npos) {
  // The string came in by value, so only this copy changes. In versions 39 and 25 the text "L=<> "
  // with U+2300 is expected as "L=<> _", while U+00B1 in the template fits a byte and stays.
  if (version < 40)
    for (char16_t& u : s)
      if (u > 255) u = u'_';
  // The limit counts units from the start; npos keeps the whole text.
  return vtest::PyText(s.substr(0, limit));
}

// Spells the style as a Python dict literal, with the arrowhead as a dict inside it. The judge
// compares 'dimstyle' as one value, so a difference in any single style field is reported as a
// difference in 'dimstyle' as a whole. Below version 40 the template is expected cut to 64 units,
// the size of its field in the record.
std::string PyStyle(const DimStyle& s, uint32_t version) {
  const DSTY& r = s.rec;
  return "{'styleid': " + std::to_string(r.styleid) + ", 'dflags': " + std::to_string(r.dflags) +
         ", 'ldrext': " + Num(r.ldrext) + ", 'ldrofst': " + Num(r.ldrofst) +
         ", 'tolplus': " + Num(r.tolplus) + ", 'tolminus': " + Num(r.tolminus) +
         ", 'spacing': " + Num(r.spacing) + ", 'valscale': " + Num(r.valscale) +
         ", 'arrowstyle': {'length': " + Num(r.arrow.length) + ", 'height': " + Num(r.arrow.height) +
         ", 'astyle': " + std::to_string(r.arrow.astyle) + ", 'thick': " + std::to_string(r.arrow.thick) +
         "}, 'dtdecp': " + std::to_string(r.dtdecp) + ", 'lnthick': " + std::to_string(r.lnthick) +
         ", 'txheight': " + Num(r.txheight) + ", 'fontid': " + std::to_string(r.fontid) +
         ", 'txlnthick': " + std::to_string(r.txlnthick) + ", 'vpos': " + std::to_string(r.vpos) +
         ", 'hpos': " + std::to_string(r.hpos) + ", 'unnamed': " + std::to_string(r.unnamed) +
         ", 'tolfmt': " + std::to_string(r.tolfmt) +
         ", 'fmttext': " + PyText(s.fmttext, version, version < 40 ? 64 : std::u16string::npos) + "}";
}

// The seed chooses between two styles: 0 has a short template, 1 has one too long for the field of
// the older versions. It also shifts styleid and ldrofst, so the two bodies differ in more than
// the text.
DimStyle SampleStyle(int seed) {
  DimStyle s;
  DSTY& r = s.rec;
  r.styleid = static_cast<uint16_t>(7 + seed);
  r.dflags = 0x310;
  r.ldrext = 0.25f;
  r.ldrofst = 0.1f + seed;
  r.tolplus = 0.05f;
  r.tolminus = -0.02f;
  r.spacing = 0.5f;
  r.valscale = 2.0f;
  // The last member is left zero and is not among the fields PyStyle reports.
  r.arrow = {0.3f, 0.1f, 2, 1, {}};
  r.dtdecp = 2;
  r.lnthick = 1;
  r.txheight = 0.35f;
  r.fontid = 5;
  r.txlnthick = 1;
  r.vpos = 2;
  r.hpos = 1;
  r.unnamed = 9;
  r.tolfmt = 3;
  // Seed 1 gives 70 + 2 = 72 units. Cut to 64 it is x's alone, because the "<>" at its end falls
  // outside the field.
  s.fmttext = seed == 0 ? u"dim <> mm \u00B1" : std::u16string(70, u'x') + u"<>";
  return s;
}

// Negative lengths check that signs survive, and U+2300 in the text checks a unit that does not
// fit in 8 bits.
LDim2 SampleL(int seed) {
  LDim2 d;
  d.dim.style = SampleStyle(seed);
  d.dim.dimtext = u"L=<> \u2300";
  d.origin = {1.5, -2.25};
  d.txorg = {3.0, 4.0};
  d.bang = 0.7;
  d.ldrlen0 = -1.25;
  d.ldrlen1 = 2.5;
  d.realdist = -3.0;
  d.dispdist = 12.125;
  d.arrows = 0x102;  // only the low byte is kept
  d.flags = 0x2;
  return d;
}

// The dimension text is left as constructed, so this sample also covers a body whose text nobody
// has set.
ADim2 SampleA(int seed) {
  ADim2 d;
  d.dim.style = SampleStyle(seed);
  d.arc = {{{1, 2}, 3.5}, 0.25, 1.75};
  d.L0_radius = 0.75;
  d.L1_radius = 4.5;
  d.txorg = {-1, -2};
  d.dispdist = 0.5;
  d.flags = 0x13;
  d.arrows = 1;
  return d;
}

CDim2 SampleC(int seed) {
  CDim2 d;
  d.dim.style = SampleStyle(seed);
  d.dim.dimtext = u"";
  d.origin = {1, 2};
  d.arworg = {3, 4};
  d.bendorg = {5, 6};
  d.ldrorg = {7, 8};
  d.txorg = {9, 10};
  d.dispdist = 2.5;
  d.flags = 0xD;
  return d;
}

// 0.1f is already a float, so the narrowing to float in Expect leaves it unchanged.
ODim2 SampleO(int seed) {
  ODim2 d;
  d.dim.style = SampleStyle(seed);
  d.origin = {4, 5};
  d.bearing = 0.1f;
  d.orglen = -1.5;
  // OrdinateCountPastTheRecordIsRefused counts on exactly three ordinates here, both to find the
  // count in the body and to choose 4 as the first count that is too large.
  d.odsets = {{1, 2}, {-3, 4.5}, {6.25, -7}};
  return d;
}

// Writes the body into an empty vector and checks its length against BodySize, so each test that
// goes through here also checks that the declared size agrees with the bytes written. The check is
// an EXPECT because an ASSERT can't stand in a function that returns a value.
template <typename D>
std::vector<uint8_t> Body(const D& d, uint32_t version) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  d.WriteBody(w, version);
  EXPECT_EQ(out.size(), d.BodySize(version)) << "version " << version;
  return out;
}

// The overloads of Expect build the Python dict that the judge evaluates and compares key by key.
// Arrows and flags are masked as the record holds them: the sample's 0x102 is expected back as 2.
std::string Expect(const LDim2& d, uint32_t v) {
  return "{'dimstyle': " + PyStyle(d.dim.style, v) + ", 'origin': " + Pt(d.origin) +
         ", 'txorg': " + Pt(d.txorg) + ", 'bang': " + Num(d.bang) + ", 'ldrlen0': " + Num(d.ldrlen0) +
         ", 'ldrlen1': " + Num(d.ldrlen1) + ", 'realdist': " + Num(d.realdist) +
         ", 'dispdist': " + Num(d.dispdist) + ", 'arrows': " + std::to_string(d.arrows & 0xFF) +
         ", 'flags': " + std::to_string(d.flags & 0xFF) + ", 'dimtext': " + PyText(d.dim.dimtext, v) + "}";
}
std::string Expect(const ADim2& d, uint32_t v) {
  return "{'dimstyle': " + PyStyle(d.dim.style, v) + ", 'center': " + Pt(d.arc.circle.centre) +
         ", 'radius': " + Num(d.arc.circle.radius) + ", 'starting_angle': " + Num(d.arc.start) +
         ", 'arc_width': " + Num(d.arc.sweep) + ", 'L0_radius': " + Num(d.L0_radius) +
         ", 'L1_radius': " + Num(d.L1_radius) + ", 'txorg': " + Pt(d.txorg) +
         ", 'dispdist': " + Num(d.dispdist) + ", 'arrows': " + std::to_string(d.arrows) +
         ", 'flags': " + std::to_string(d.flags) + ", 'dimtext': " + PyText(d.dim.dimtext, v) + "}";
}
std::string Expect(const CDim2& d, uint32_t v) {
  return "{'dimstyle': " + PyStyle(d.dim.style, v) + ", 'origin': " + Pt(d.origin) +
         ", 'arworg': " + Pt(d.arworg) + ", 'bendorg': " + Pt(d.bendorg) + ", 'ldrorg': " + Pt(d.ldrorg) +
         ", 'txorg': " + Pt(d.txorg) + ", 'dispdist': " + Num(d.dispdist) +
         ", 'flags': " + std::to_string(d.flags) + ", 'dimtext': " + PyText(d.dim.dimtext, v) + "}";
}
// The comma after the last ordinate is legal in a Python list, and without ordinates the text is
// "[]". There is no 'dimtext' key here: the judge looks at the keys of both sides, so a text in
// the peer's answer would count as a difference.
std::string Expect(const ODim2& d, uint32_t v) {
  std::string ods = "[";
  for (const Ordinate& o : d.odsets) ods += "[" + Num(o.offset) + ", " + Num(o.length) + "], ";
  // The bearing is compared as a float, since that is the precision the peer gets back from the
  // record. The double value would differ for a number such as 0.1.
  return "{'dimstyle': " + PyStyle(d.dim.style, v) + ", 'bearing': " + Num(static_cast<float>(d.bearing)) +
         ", 'origin': " + Pt(d.origin) + ", 'orglen': " + Num(d.orglen) + ", 'odsets': " + ods + "]}";
}

// Each line: record type, version, body in hex, the fields expected; the
// peer answers "ok" or what differs.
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

// Sends all bodies to one Python run: 4 versions, 2 seeds and 6 bodies for each pair make 48
// lines. The peer answers one line for each.
TEST(DimBodyTest, PeerReadsWhatWeWrite) {
  std::string input;
  size_t lines = 0;
  for (uint32_t v : kVersions) {
    for (int seed : {0, 1}) {
      // The judge splits a line at its tabs into exactly four columns, outside its try block. A
      // tab or line break inside a column would therefore end the whole run instead of failing one
      // line.
      const auto add = [&](uint32_t type, const std::vector<uint8_t>& body, const std::string& want) {
        input += std::to_string(type) + "\t" + std::to_string(v) + "\t" + Hex(body) + "\t" + want + "\n";
        ++lines;
      };
      const LDim2 l = SampleL(seed);
      add(kRecLDim2, Body(l, v), Expect(l, v));
      const ADim2 a = SampleA(seed);
      add(kRecADim2, Body(a, v), Expect(a, v));
      const CDim2 c = SampleC(seed);
      add(kRecCDim2, Body(c, v), Expect(c, v));
      const ODim2 o = SampleO(seed);
      add(kRecODim2, Body(o, v), Expect(o, v));
      // Objects as constructed, to check that the defaults make a valid body too, with no
      // ordinates in the case of ODim2.
      const LDim2 fresh;
      add(kRecLDim2, Body(fresh, v), Expect(fresh, v));
      const ODim2 none;
      add(kRecODim2, Body(none, v), Expect(none, v));
    }
  }
  std::string out, err;
  // The PEERDIR line has to come before kJudge, which uses it to find the peer's module.
  ASSERT_TRUE(vtest::RunPython("PEERDIR = '" + vtest::PeerDir() + "'\n" + kJudge, input, &out, &err,
                               "dimension bodies are judged by the outside python3 reader"))
      << err;
  std::istringstream in(out);
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(line, "ok");
    ++n;
  }
  // Without this count, a peer that stopped early or printed nothing would pass, since the loop
  // only looks at the lines that came.
  EXPECT_EQ(n, lines);
}

// Bodies the peer writes (versions 49 and 25), read by us.
TEST(DimBodyTest, WeReadWhatPeerWrites) {
  const char script[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velbodies as vb
st = {'dtdecp': 1, 'tolfmt': 2, 'tolplus': 0.25, 'fmttext': 'T<>', 'arrowstyle': {'length': 0.5}}
for v in (49, 25):
    print(v, 28, vb.encode(28, v, {'dimstyle': st, 'origin': [1, 2], 'bang': 0.5, 'realdist': -4, 'arrows': 2, 'flags': 2, 'dimtext': 'ab'}).hex())
    print(v, 30, vb.encode(30, v, {'dimstyle': st, 'center': [1, 2], 'radius': 3, 'arc_width': 1.5, 'flags': 3, 'dimtext': ''}).hex())
    print(v, 29, vb.encode(29, v, {'dimstyle': st, 'origin': [1, 2], 'arworg': [4, 6], 'flags': 1, 'dimtext': 'x'}).hex())
    print(v, 31, vb.encode(31, v, {'dimstyle': st, 'origin': [1, 2], 'bearing': 0.5, 'orglen': 2, 'odsets': [[1, 2], [3, 4]]}).hex())
)";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(std::string("PEERDIR = '") + vtest::PeerDir() + "'\n" + script, "", &out, &err,
                               "dimension bodies are written by the outside python3 writer"))
      << err;
  std::istringstream in(out);
  uint32_t v = 0, type = 0;
  std::string hex;
  int n = 0;
  // The script prints version, type and hex with blanks between them, in that order. The loop ends
  // when no further full triple can be read.
  while (in >> v >> type >> hex) {
    ++n;
    const std::vector<uint8_t> b = Unhex(hex);
    CBDScan c(b.data(), b.size());
    SCOPED_TRACE(std::to_string(type) + " version " + std::to_string(v));
    // The checks common to all four kinds, since the script gives each the same style.
    const auto style = [](const DimStyle& s) {
      EXPECT_EQ(s.rec.dtdecp, 1);
      EXPECT_EQ(s.rec.tolfmt, 2);
      EXPECT_EQ(s.rec.tolplus, 0.25f);
      EXPECT_EQ(s.rec.arrow.length, 0.5f);
      // The script's style does not set ldrext, so 0.18 is the default the peer has to write for
      // it.
      EXPECT_EQ(s.rec.ldrext, 0.18f);
      EXPECT_EQ(s.fmttext, u"T<>");
    };
    if (type == kRecLDim2) {
      LDim2 d;
      ASSERT_TRUE(d.ReadBody(c, v));
      style(d.dim.style);
      EXPECT_EQ(d.origin.y, 2);
      EXPECT_EQ(d.bang, 0.5);
      EXPECT_EQ(d.realdist, -4);
      EXPECT_EQ(d.arrows, 2u);
      EXPECT_EQ(d.flags, 2u);
      EXPECT_EQ(d.dim.dimtext, u"ab");
    } else if (type == kRecADim2) {
      ADim2 d;
      ASSERT_TRUE(d.ReadBody(c, v));
      style(d.dim.style);
      EXPECT_EQ(d.arc.circle.radius, 3);
      EXPECT_EQ(d.arc.sweep, 1.5);
      EXPECT_EQ(d.flags, 3u);
      EXPECT_EQ(d.dim.dimtext, u"");
    } else if (type == kRecCDim2) {
      CDim2 d;
      ASSERT_TRUE(d.ReadBody(c, v));
      style(d.dim.style);
      EXPECT_EQ(d.arworg.y, 6);
      EXPECT_EQ(d.flags, 1u);
      EXPECT_EQ(d.dim.dimtext, u"x");
    } else {
      // The script prints four types, so type 31 is the one left for this branch.
      ODim2 d;
      ASSERT_TRUE(d.ReadBody(c, v));
      style(d.dim.style);
      EXPECT_EQ(d.bearing, 0.5);
      EXPECT_EQ(d.orglen, 2);
      // An ASSERT, because the next lines index the second ordinate.
      ASSERT_EQ(d.odsets.size(), 2u);
      EXPECT_EQ(d.odsets[1].offset, 3);
      EXPECT_EQ(d.odsets[1].length, 4);
    }
    // The body must be used up to its last byte. A reader that left out a trailing field could
    // still pass the checks above.
    EXPECT_TRUE(c.AtEnd());
    EXPECT_FALSE(c.Failed());
  }
  // Two versions of four kinds. An empty output would otherwise pass, because the loop body would
  // not run.
  EXPECT_EQ(n, 8);
}

// Every cut of a body fails cleanly and leaves the object as it was.
template <typename D>
void CheckCuts(const D& sample, uint32_t version) {
  const std::vector<uint8_t> full = Body(sample, version);
  // Starts at 0, the empty body, and stops one byte short of the full one.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    // A copy on the heap of exactly the bytes left, so that a read past
    // them is caught by the address checker.
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    part.shrink_to_fit();
    D d;
    // The bytes the fresh object writes stand for its state, so comparing them again after the
    // failed read covers the written fields of any kind without naming them.
    const std::vector<uint8_t> before = Body(d, version);
    CBDScan c(part.data(), part.size());
    EXPECT_FALSE(d.ReadBody(c, version)) << "cut at " << cut << " of " << full.size();
    EXPECT_EQ(Body(d, version), before) << "cut at " << cut;
  }
  // The other half of the check: the uncut body is read and written back byte for byte. Without
  // it, a ReadBody that refused everything would pass the loop above.
  D d;
  CBDScan c(full.data(), full.size());
  EXPECT_TRUE(d.ReadBody(c, version));
  EXPECT_EQ(Body(d, version), full);
}

TEST(DimBodyTest, ShortBodiesAreRefused) {
  for (uint32_t v : kVersions) {
    SCOPED_TRACE(v);
    CheckCuts(SampleL(0), v);
    CheckCuts(SampleA(0), v);
    CheckCuts(SampleC(0), v);
    CheckCuts(SampleO(0), v);
  }
}

// Changes only the count in a body that is otherwise whole, so the refusal must come from
// comparing the count with the bytes left.
TEST(DimBodyTest, OrdinateCountPastTheRecordIsRefused) {
  ODim2 o = SampleO(0);
  std::vector<uint8_t> b = Body(o, 49);
  // The count begins 30 + 3 * 16 = 78 bytes before the end, where 16 is the size of one ordinate.
  // This holds only while SampleO has three of them.
  const size_t countAt = b.size() - 30 - 3 * 16;
  // 4 is one more than the body holds, and 0xFFFF would need 65535 * 16 = 1048560 bytes.
  for (uint16_t n : {4, 100, 0xFFFF}) {
    // Low byte first: 100 is stored as 64 00 in hex.
    b[countAt] = static_cast<uint8_t>(n);
    b[countAt + 1] = static_cast<uint8_t>(n >> 8);
    ODim2 d;
    CBDScan c(b.data(), b.size());
    EXPECT_FALSE(d.ReadBody(c, 49)) << n;
    EXPECT_TRUE(d.odsets.empty());
  }
}

// The bytes are a good body of version 25, so the version passed to ReadBody is the sole cause of
// the refusal. The scan must be marked as failed as well.
TEST(DimBodyTest, OlderFilesHoldNoDimensions) {
  const std::vector<uint8_t> b = Body(SampleL(0), 25);
  LDim2 d;
  CBDScan c(b.data(), b.size());
  EXPECT_FALSE(d.ReadBody(c, 24));
  EXPECT_TRUE(c.Failed());
}

// Below version 40 the own fields start at 116 whatever the template, which
// is cut to its field; a zero unit in a text ends it in the record and in
// the declared size alike.
TEST(DimBodyTest, TemplateFieldAndZeroUnits) {
  LDim2 d = SampleL(1);  // a template of 72 units
  // The length is given because the constructor would otherwise stop at the zero unit and leave
  // just "ab".
  d.dim.dimtext = std::u16string(u"ab\0cd", 5);
  for (uint32_t v : {25u, 39u, 49u}) {
    const std::vector<uint8_t> b = Body(d, v);
    LDim2 r;
    CBDScan c(b.data(), b.size());
    ASSERT_TRUE(r.ReadBody(c, v));
    EXPECT_TRUE(c.AtEnd());
    // Below version 40 the 72 units come back as the first 64; version 49 returns them all.
    EXPECT_EQ(r.dim.style.fmttext, v < 40 ? d.dim.style.fmttext.substr(0, 64) : d.dim.style.fmttext);
    EXPECT_EQ(r.dim.dimtext, u"ab");
    // The first of the own fields. It would be wrong if the length of the template moved the place
    // where they start.
    EXPECT_EQ(r.origin.x, d.origin.x);
    if (v < 40) {
      // 116 bytes before the own fields, 74 for them, and 3 for "ab" with its ending zero at one
      // byte each, 193 in all. The units after the zero are not counted.
      EXPECT_EQ(b.size(), 116u + 74u + 3u);
    }
  }
}

}  // namespace

}  // namespace dim_body_test
