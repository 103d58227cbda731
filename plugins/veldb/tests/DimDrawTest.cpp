// What the four dimension kinds draw, primitive by primitive, against the
// same rules worked out with numpy (tests/peer/dimdraw.py) to 1e-9, on a
// table of cases for each kind: placements inside and outside, negative
// lengths, the text turned or fixed, tolerance boxes, centre marks, a
// missing font. Then the edge cases that are easiest to say directly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DimTestUtil.h"
#include "entities/VelADim2.h"
#include "entities/VelCDim2.h"
#include "entities/VelLDim2.h"
#include "entities/VelODim2.h"

namespace dim_draw_test {

namespace {

using namespace veldb;
using vtest::CFakeFont;
using vtest::CRecordHost;
using vtest::CRecordProc;
using vtest::Num;

std::string Pt(const GPOINT2D& p) { return "[" + Num(p.x) + ", " + Num(p.y) + "]"; }

// Passes on the style values the peer's drawing rules take. The names are flat here: the
// arrowhead's length is plain 'length', not a value in a dict of its own.
std::string PyStyle(const DimStyle& s) {
  const DSTY& r = s.rec;
  return "{'ldrext': " + Num(r.ldrext) + ", 'ldrofst': " + Num(r.ldrofst) + ", 'tolplus': " + Num(r.tolplus) +
         ", 'tolminus': " + Num(r.tolminus) + ", 'valscale': " + Num(r.valscale) +
         ", 'length': " + Num(r.arrow.length) + ", 'dtdecp': " + std::to_string(r.dtdecp) +
         ", 'txheight': " + Num(r.txheight) + ", 'txlnthick': " + std::to_string(r.txlnthick) +
         ", 'vpos': " + std::to_string(r.vpos) + ", 'hpos': " + std::to_string(r.hpos) +
         ", 'tolfmt': " + std::to_string(r.tolfmt) + ", 'dflags': " + std::to_string(r.dflags) +
         ", 'fmttext': " + vtest::PyText(s.fmttext) + "}";
}

// Each overload of Py gives three Python expressions with commas between them: the kind, the
// fields and the style. AgreesWithNumpy adds the font flag and the brackets, which makes the four
// values that kPeer unpacks for a case.
std::string Py(const LDim2& d) {
  return "'linear', {'origin': " + Pt(d.origin) + ", 'txorg': " + Pt(d.txorg) + ", 'bang': " + Num(d.bang) +
         ", 'ldrlen0': " + Num(d.ldrlen0) + ", 'ldrlen1': " + Num(d.ldrlen1) +
         ", 'realdist': " + Num(d.realdist) + ", 'dispdist': " + Num(d.dispdist) +
         ", 'arrows': " + std::to_string(d.arrows) + ", 'flags': " + std::to_string(d.flags) +
         ", 'dimtext': " + vtest::PyText(d.dim.dimtext) + "}, " + PyStyle(d.dim.style);
}
std::string Py(const ADim2& d) {
  return "'angular', {'center': " + Pt(d.arc.circle.centre) + ", 'radius': " + Num(d.arc.circle.radius) +
         ", 'starting_angle': " + Num(d.arc.start) + ", 'arc_width': " + Num(d.arc.sweep) +
         ", 'L0_radius': " + Num(d.L0_radius) + ", 'L1_radius': " + Num(d.L1_radius) +
         ", 'txorg': " + Pt(d.txorg) + ", 'dispdist': " + Num(d.dispdist) +
         ", 'flags': " + std::to_string(d.flags) + ", 'arrows': " + std::to_string(d.arrows) +
         ", 'dimtext': " + vtest::PyText(d.dim.dimtext) + "}, " + PyStyle(d.dim.style);
}
// The text origin is not passed to the peer, and no circular case below sets it.
std::string Py(const CDim2& d) {
  return "'circular', {'origin': " + Pt(d.origin) + ", 'arworg': " + Pt(d.arworg) +
         ", 'bendorg': " + Pt(d.bendorg) + ", 'ldrorg': " + Pt(d.ldrorg) +
         ", 'dispdist': " + Num(d.dispdist) + ", 'flags': " + std::to_string(d.flags) +
         ", 'dimtext': " + vtest::PyText(d.dim.dimtext) + "}, " + PyStyle(d.dim.style);
}
// An ordinate dimension is passed without a dimension text; its labels can be changed through the
// template in the style, as in "ordinate turned".
std::string Py(const ODim2& d) {
  std::string ods = "[";
  for (const Ordinate& o : d.odsets) ods += "[" + Num(o.offset) + ", " + Num(o.length) + "], ";
  return "'ordinate', {'origin': " + Pt(d.origin) + ", 'bearing': " + Num(d.bearing) +
         ", 'orglen': " + Num(d.orglen) + ", 'odsets': " + ods + "]}, " + PyStyle(d.dim.style);
}

// One case: a dimension, whether it has a font, how to draw it, and the
// "arrows" it holds afterwards (linear only; -1 elsewhere).
struct Case {
  // Shown by SCOPED_TRACE when a comparison fails.
  std::string name;
  // The dimension as Python text, taken before drawing, since drawing a linear dimension can
  // change its arrows.
  std::string py;
  bool font;
  // Draws the dimension held inside the function and reports its arrows through the last argument.
  std::function<void(IDimHost&, IGeoProc*, IMObject*, int64_t*)> draw;
};

// Takes the dimension by value, so a block in Cases can go on changing its own object after
// handing over a case. Py reads it first, and then the lambda keeps a copy. The lambda is mutable
// because setting the font and drawing change that copy; a second call would start from the state
// the first one left.
template <typename D>
Case Make(std::string name, D d, bool font = true) {
  Case c{std::move(name), Py(d), font, {}};
  c.draw = [d](IDimHost& host, IGeoProc* gp, IMObject* f, int64_t* arrows) mutable {
    d.dim.gfont = f;
    d.Draw(host, gp);
    // For the other kinds the caller's value stays as it was, -1, which is also what the peer
    // prints for them.
    if constexpr (std::is_same_v<D, LDim2>) *arrows = d.arrows;
  };
  return c;
}

// txorg lies far from the line and counts only when a case sets LDIMF_TXORG, so using it by
// mistake would give a large difference. The two extension lengths have opposite signs to cover
// both directions.
LDim2 Lin(double realdist, double bang = 0.3) {
  LDim2 d;
  d.origin = {2, 1};
  d.bang = bang;
  d.realdist = realdist;
  d.ldrlen0 = 1.5;
  d.ldrlen1 = -0.75;
  d.txorg = {9, 9};
  return d;
}

// The order matters: the peer prints its answers in the order of this list and they are read back
// in the same order. Within a block each case builds on the one before, so a value stays in force
// until it is set again.
std::vector<Case> Cases() {
  std::vector<Case> cs;
  cs.push_back(Make("linear fits", Lin(10)));
  cs.push_back(Make("linear negative", Lin(-10, 1.2)));
  cs.push_back(Make("linear too short", Lin(0.5)));
  cs.push_back(Make("linear too short negative", Lin(-0.5)));
  {
    LDim2 d = Lin(0.5);
    d.dim.style.rec.hpos = 1;  // too short, text beyond the second end
    cs.push_back(Make("linear hpos 1", d));
    d.dim.style.rec.hpos = 3;
    cs.push_back(Make("linear hpos 3", d));
    d.dim.style.rec.hpos = 4;
    // The line is now long enough and runs the other way, so hpos 4 is tried without the shortage
    // of room of the two cases before.
    d.realdist = -8;
    cs.push_back(Make("linear hpos 4 negative", d));
  }
  {
    LDim2 d = Lin(0.5);
    d.flags = LDIMF_TXORG;
    d.dim.style.rec.dflags = DSTYF_TEXT_ALONG;
    d.dim.style.rec.vpos = 0;
    cs.push_back(Make("linear at txorg above", d));
    d.dim.style.rec.vpos = 2;
    d.dim.style.rec.tolfmt = TOLFMT_BASIC;
    d.dim.dimtext = u"<> typ";
    cs.push_back(Make("linear below basic", d));
    // Still at txorg, with the text along the line and the BASIC box from the cases above. Zero
    // lengths take away the extension lines, and the missing font is tried in the same case.
    d.ldrlen0 = 0;
    d.ldrlen1 = 0;
    d.dispdist = 4.25;
    cs.push_back(Make("linear without extension lines", d, false));
  }
  {
    LDim2 d = Lin(6);
    d.arrows = 2;
    d.dim.style.rec.tolfmt = TOLFMT_SYMMETRIC;
    d.dim.style.rec.tolplus = 0.05f;
    cs.push_back(Make("linear arrows 2", d));
  }

  // The base of the angular cases: both extension lines on, one radius smaller and one larger than
  // that of the arc.
  ADim2 a;
  a.arc = {{{1, -1}, 2.0}, 0.4, 1.1};
  a.flags = ADIMF_EXT0 | ADIMF_EXT1;
  a.L0_radius = 0.5;
  a.L1_radius = 3.25;
  cs.push_back(Make("angular inside", a));
  {
    ADim2 d = a;
    // The chord is 2 * 0.2 * sin(0.55), about 0.21, against 2.09 at the base radius of 2.
    d.arc.circle.radius = 0.2;  // the chord is shorter than the text
    cs.push_back(Make("angular outside at Q0", d));
    d.dim.style.rec.hpos = 1;
    cs.push_back(Make("angular outside at Q1", d));
    // 4.0 is more than pi, about 3.14. The radius is still 0.2, so it is the sweep that brings the
    // text back inside.
    d.arc.sweep = 4.0;  // half a turn or more stays inside
    d.dim.style.rec.hpos = 0;
    cs.push_back(Make("angular wide", d));
  }
  {
    ADim2 d = a;
    d.arrows = 1;
    cs.push_back(Make("angular arrows, hpos 0", d));
    d.dim.style.rec.hpos = 1;
    cs.push_back(Make("angular arrows, hpos 1", d));
    d.dim.style.rec.hpos = 2;
    // Assigned and not added, so the two extension line flags of the base are gone from here on.
    d.flags = ADIMF_TEXT_ALONG;
    d.dim.dimtext = u"<> apart";
    d.dispdist = 0.25;
    cs.push_back(Make("angular arrows, hpos 2", d));
    d.flags = ADIMF_TXORG | ADIMF_TEXT_ALONG;
    d.txorg = {5, 6};
    d.dim.style.rec.txlnthick = 1;
    cs.push_back(Make("angular at txorg", d, false));
  }

  // The arrow point is 2.5 from the origin, which is the radius shown.
  CDim2 c;
  c.origin = {3, 4};
  c.arworg = {5.5, 4};
  c.bendorg = {7, 6};
  c.ldrorg = {9, 6};
  cs.push_back(Make("circular radius", c));
  {
    CDim2 d = c;
    d.arworg = {4, 5};
    d.flags = CDIMF_DIAMETER;
    d.dim.style.rec.dflags = DSTYF_TEXT_ALONG | DSTYF_CENTRE_LINES;
    d.dim.style.rec.vpos = 0;
    d.dim.style.rec.valscale = 2.0f;
    cs.push_back(Make("circular diameter turned", d));
    // Replaces both flags of the case before, so the text is no longer turned along the leader.
    // The diameter flag and the scale of 2 stay in force.
    d.dim.style.rec.dflags = DSTYF_CENTRE_MARK;
    d.dim.style.rec.vpos = 2;
    d.dim.style.rec.tolfmt = TOLFMT_BASIC;
    d.dispdist = 1.25;
    cs.push_back(Make("circular centre mark, basic", d));
  }
  for (uint8_t vpos : {0, 1, 2}) {
    // The bend is at x = 7, so 9 puts the end of the leader to its right and 5 to its left. With
    // three values of vpos this makes six cases.
    for (double lx : {9.0, 5.0}) {
      CDim2 d = c;
      d.flags = CDIMF_BENT;
      d.ldrorg = {lx, 6};
      d.dim.style.rec.vpos = vpos;
      d.dim.style.rec.dflags = DSTYF_TEXT_ALONG;
      d.dim.dimtext = u"<> hole";
      cs.push_back(Make("circular bent " + std::to_string(vpos) + " " + Num(lx), d));
    }
  }

  ODim2 o;
  o.origin = {1, 2};
  cs.push_back(Make("ordinate datum only", o));
  // One negative offset and one negative length, so that ordinates fall on both sides of the datum
  // and a leader also runs backwards.
  o.odsets = {{1.5, 2}, {-3.25, 1}, {4, -0.5}};
  cs.push_back(Make("ordinate along x", o));
  o.orglen = -1.5;
  cs.push_back(Make("ordinate other side", o));
  // The length of -1.5 from the case before is kept, so the turned case is also one on the other
  // side.
  o.bearing = 0.5;
  o.dim.style.fmttext = u"(<>)";
  cs.push_back(Make("ordinate turned", o));
  o.orglen = 2;
  cs.push_back(Make("ordinate turned, no font", o, false));
  return cs;
}

// Runs after the lines that define PEERDIR and CASES. For each case it prints one line for each
// primitive and then "end" with the arrows, or -1 where the kind has none.
const char kPeer[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import dimdraw
for kind, d, st, font in CASES:
    prims, extra = dimdraw.draw(kind, d, st, font)
    for line in dimdraw.lines(prims):
        print(line)
    print('end', -1 if extra is None else extra)
)";

// One primitive as the peer prints it: kind, numbers and, after a bar, the text. It is compared
// member by member with what CRecordProc recorded.
struct Prim {
  std::string kind;
  std::vector<double> v;
  std::string text;
};

// Reads one case and stops after its "end" line, so the next call on the same stream starts at the
// next case. If the output runs out first, extra keeps the value the caller gave it.
std::vector<Prim> Parse(std::istream& in, int64_t* extra) {
  std::vector<Prim> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    Prim p;
    ls >> p.kind;
    if (p.kind == "end") {
      ls >> *extra;
      return out;
    }
    std::string tok;
    while (ls >> tok) {
      // The text is taken as the rest of the line because it can hold blanks, as in "<> typ". Just
      // the one blank after the bar is removed.
      if (tok == "|") {
        std::getline(ls, p.text);
        if (!p.text.empty() && p.text[0] == ' ') p.text.erase(0, 1);
        break;
      }
      p.v.push_back(std::stod(tok));
    }
    out.push_back(std::move(p));
  }
  return out;
}

// One Python run works out all cases, then each is drawn here and compared in order, so the
// sequence of the primitives is checked along with their values.
TEST(DimDrawTest, AgreesWithNumpy) {
  const std::vector<Case> cases = Cases();
  std::string script = "PEERDIR = '" + vtest::PeerDir() + "'\nCASES = [\n";
  for (const Case& c : cases) script += "(" + c.py + ", " + (c.font ? "True" : "False") + "),\n";
  script += "]\n";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script + kPeer, "", &out, &err,
                               "dimension geometry is judged by numpy (python3-numpy)"))
      << err;
  std::istringstream in(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two start values differ on purpose: if the peer's output ends without an "end" line,
    // wantArrows stays -2 and the last comparison fails.
    int64_t wantArrows = -2, gotArrows = -1;
    const std::vector<Prim> want = Parse(in, &wantArrows);
    // A new recorder for each case, so that its primitives are counted from zero.
    CRecordProc rec;
    CRecordHost host(&rec);
    CFakeFont font;
    c.draw(host, &rec, c.font ? &font : nullptr, &gotArrows);
    // An ASSERT, since the loop indexes both lists with the same i. It ends the whole test, so the
    // cases after a wrong count are not compared.
    ASSERT_EQ(rec.prims.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const auto& g = rec.prims[i];
      SCOPED_TRACE("primitive " + std::to_string(i) + " " + want[i].kind);
      EXPECT_EQ(g.kind, want[i].kind);
      ASSERT_EQ(g.v.size(), want[i].v.size());
      for (size_t k = 0; k < g.v.size(); ++k) EXPECT_NEAR(g.v[k], want[i].v[k], 1e-9) << "value " << k;
      EXPECT_EQ(vtest::Units(g.text), want[i].text);
    }
    EXPECT_EQ(gotArrows, wantArrows);
  }
}

// The edge cases of the rules, said directly.
TEST(DimDrawTest, EdgeCases) {
  // One recorder serves the whole test, so rec.prims is cleared before each later drawing; texts
  // and count look at whatever it holds when they are called.
  CRecordProc rec;
  CRecordHost host(&rec);
  CFakeFont font;
  const auto texts = [&] {
    std::vector<std::u16string> t;
    for (const auto& p : rec.prims)
      if (p.kind == "text") t.push_back(p.text);
    return t;
  };
  const auto count = [&](const char* kind) {
    size_t n = 0;
    for (const auto& p : rec.prims) n += p.kind == kind;
    return n;
  };

  // "dispdist" 0 with "realdist" -3 shows 3.000; hpos 3 writes 1 to "arrows".
  LDim2 l = Lin(-3);
  l.dim.gfont = &font;
  l.dim.style.rec.hpos = 3;
  l.Draw(host, &rec);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"3.000"});
  EXPECT_EQ(l.arrows, 1u);

  // Refused attributes draw nothing.
  rec.prims.clear();
  host.allow = false;
  l.Draw(host, &rec);
  EXPECT_TRUE(rec.prims.empty());
  // Needed for the rest of the test, because the drawings below use the same host.
  host.allow = true;

  // An angular dimension with flags 0 draws no extension lines; a right
  // angle with one decimal shows 90.0°.
  ADim2 a;
  a.dim.gfont = &font;
  a.dim.style.rec.dtdecp = 1;
  // acos(-1) is pi, so the sweep is a quarter turn, which the label gives in degrees.
  a.arc = {{{0, 0}, 5}, 0, std::acos(-1.0) / 2};
  rec.prims.clear();
  a.Draw(host, &rec);
  EXPECT_EQ(count("line"), 0u);
  EXPECT_EQ(count("arc"), 1u);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"90.0\u00B0"});

  // Radius 2.5 with 2 decimals: R2.50; a diameter Ø5.00 with two arrowheads;
  // a dimension text takes no prefix.
  CDim2 c;
  c.dim.gfont = &font;
  c.dim.style.rec.dtdecp = 2;
  c.arworg = {2.5, 0};
  rec.prims.clear();
  c.Draw(host, &rec);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"R2.50"});
  EXPECT_EQ(count("arrow"), 1u);
  c.flags = CDIMF_DIAMETER;
  rec.prims.clear();
  c.Draw(host, &rec);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"\u00D85.00"});
  EXPECT_EQ(count("arrow"), 2u);
  // The diameter flag is still set, so the number stays 2 * 2.5 = 5.00 and just the sign in front
  // of it goes.
  c.dim.dimtext = u"<> thru";
  rec.prims.clear();
  c.Draw(host, &rec);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"5.00 thru"});

  // An ordinate dimension without ordinates: the datum's leader and 0.
  ODim2 o;
  o.dim.gfont = &font;
  rec.prims.clear();
  o.Draw(host, &rec);
  EXPECT_EQ(count("line"), 1u);
  EXPECT_EQ(texts(), std::vector<std::u16string>{u"0.000"});
}

}  // namespace

}  // namespace dim_draw_test
