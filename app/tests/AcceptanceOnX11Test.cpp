// The acceptance script typed into the running program on an Xvfb server
// with xdotool: two lines, which one UNDO takes at once (the saved drawing
// holds none), then the script: the lines again, a circle, a box, a
// hexagon, an arc and a double line; "SAVE" writes the drawing and the
// outside python3 reader finds each entity with the geometry the commands
// give.
#include <cmath>

#include "ProgramOnX11Impl.h"

namespace apptest {
namespace {

// One line per line, path, circle and arc record, in file order; "end" last.
const char kReadBack[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velbodies, velfile
d = velfile.read_file(PATH)
version = d['header']['version']
def nums(v):
    if isinstance(v, (list, tuple)):
        for x in v:
            yield from nums(x)
    else:
        yield float(v)
def walk(recs):
    for r in recs:
        if r['type'] in (2, 4, 6, 7):
            f = velbodies.decode_record(r, version, exact=True)
            keys = {2: ['p1', 'p2'], 4: ['nodelist2'], 6: ['center', 'radius'],
                    7: ['center', 'radius', 'starting_angle', 'arc_width']}[r['type']]
            print(r['type'], ' '.join(repr(x) for x in nums([f[k] for k in keys])))
        walk(r['children'])
walk(d['records'])
print('end')
)";

struct Rec {
  int type;
  std::vector<double> v;
};

class AcceptanceOnX11 : public ProgramOnX11 {
 protected:
  AcceptanceOnX11() : ProgramOnX11("velmora-accept", "accept.vmdwg", kReadBack) {}
  std::vector<Rec> Saved() {
    std::vector<Rec> out;
    std::istringstream in(SavedHolding("end"));
    for (std::string line; std::getline(in, line) && line != "end";) {
      std::istringstream l(line);
      Rec r{};
      if (!(l >> r.type)) continue;
      for (double x; l >> x;) r.v.push_back(x);
      out.push_back(r);
    }
    return out;
  }
};

bool Near(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-9) return false;
  return true;
}

TEST_F(AcceptanceOnX11, ScriptTypedSavedAndReadBack) {
  Start();
  ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.2 * size.y}));
  ASSERT_TRUE(Type("LINE;0,0;10,0;10,10;|"));
  ASSERT_TRUE(Type("UNDO;"));
  EXPECT_EQ(Saved().size(), 0u) << "one undo takes both lines";
  ASSERT_TRUE(Type("LINE;0,0;10,0;10,10;|"));
  ASSERT_TRUE(Type("CIR2;0,0;4,0;|"));
  ASSERT_TRUE(Type("BOX;0,0;3,2;"));
  ASSERT_TRUE(Type("RPOLY;6;0,0;2,0;"));
  ASSERT_TRUE(Type("ARC3;0,0;1,1;2,0;"));
  ASSERT_TRUE(Type("DBLN;2;0,30;10,30;10,40;;"));
  const std::vector<Rec> recs = Saved();

  std::vector<Rec> want = {
      {2, {0, 0, 10, 0}},
      {2, {10, 0, 10, 10}},
      {6, {2, 0, 2}},
      {4, {0, 0, 3, 0, 3, 2, 0, 2, 0, 0}},
      {4, {}},
      {7, {1, 0, 1, 0, 3.141592653589793}},
  };
  for (int i = 0; i <= 6; ++i) {  // the hexagon, closed
    const double a = 1.047197551196598 * (i % 6);
    want[4].v.push_back(2 * std::cos(a));
    want[4].v.push_back(2 * std::sin(a));
  }
  // The double line: mitred at (11,29) outside and (9,31) inside.
  const std::vector<std::vector<double>> dbln = {
      {0, 31, 9, 31}, {0, 29, 11, 29}, {9, 31, 9, 40}, {11, 29, 11, 40}};
  ASSERT_EQ(recs.size(), want.size() + dbln.size()) << Said();
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(recs[i].type, want[i].type) << i;
    EXPECT_TRUE(Near(recs[i].v, want[i].v)) << i;
  }
  std::vector<bool> seen(dbln.size(), false);
  for (size_t i = want.size(); i < recs.size(); ++i) {
    const std::vector<double>& v = recs[i].v;
    bool found = false;
    for (size_t k = 0; k < dbln.size() && !found; ++k)
      if (!seen[k] && v.size() == 4 && (Near(v, dbln[k]) || Near({v[2], v[3], v[0], v[1]}, dbln[k])))
        seen[k] = found = true;
    EXPECT_TRUE(found) << i;
  }
}

}  // namespace
}  // namespace apptest
