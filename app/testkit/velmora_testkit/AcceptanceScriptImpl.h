// The acceptance script's drawing as the outside python3 reader finds it in
// the saved file, shared by the headless run of the drawing commands and the
// run typed into the program on Xvfb: the reader's script, and the check of
// each entity's geometry against the values the commands give.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace accept {

// The version line, one line per line, path, circle and arc record in file
// order, "other" and the type for any other entity record; "end" last. The
// drawing is at PATH and the reader's modules at PEERDIR.
inline constexpr char kReadBack[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velfile, velbodies
d = velfile.read_file(PATH)
version = d['header']['version']
print('version', version, 'stopped', d['stopped'])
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
            vals = [x for k in keys for x in nums(f[k])]
            print(r['type'], ' '.join(repr(x) for x in vals))
        elif 'header' in r and r['type'] != 36:
            print('other', r['type'])
        walk(r['children'])
walk(d['records'])
print('end')
)";

struct Rec {
  int type;
  std::vector<double> v;
};

// The records of the reader's output; the version line goes to head.
inline std::vector<Rec> Parse(const std::string& text, std::string* head) {
  std::vector<Rec> out;
  std::istringstream in(text);
  std::getline(in, *head);
  for (std::string line; std::getline(in, line) && line != "end";) {
    std::istringstream l(line);
    std::string type;
    l >> type;
    if (type == "other") {
      ADD_FAILURE() << "an unexpected record: " << line;
      continue;
    }
    Rec r{std::stoi(type), {}};
    for (double x; l >> x;) r.v.push_back(x);
    out.push_back(r);
  }
  return out;
}

inline bool Near(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-9) return false;
  return true;
}

// "LINE;0,0;10,0;10,10;|", "CIR2;0,0;4,0;|", "BOX;0,0;3,2;",
// "RPOLY;6;0,0;2,0;", "ARC3;0,0;1,1;2,0;", "DBLN;2;0,30;10,30;10,40;;".
inline void ExpectScriptDrawing(const std::vector<Rec>& recs) {
  std::vector<Rec> want = {
      {2, {0, 0, 10, 0}},
      {2, {10, 0, 10, 10}},
      {6, {2, 0, 2}},
      {4, {0, 0, 3, 0, 3, 2, 0, 2, 0, 0}},
      {4, {}},
      {7, {1, 0, 1, 0, 3.141592653589793}},
  };
  // The hexagon: six vertices at distance 2, 60 degrees apart, closed.
  for (int i = 0; i <= 6; ++i) {
    const double a = 1.047197551196598 * (i % 6);
    want[4].v.push_back(2 * std::cos(a));
    want[4].v.push_back(2 * std::sin(a));
  }
  // The double line of width 2 along (0,30), (10,30), (10,40): mitred at
  // (11,29) outside and (9,31) inside, square at both ends.
  const std::vector<std::vector<double>> dbln = {
      {0, 31, 9, 31}, {0, 29, 11, 29}, {9, 31, 9, 40}, {11, 29, 11, 40}};
  ASSERT_EQ(recs.size(), want.size() + dbln.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(recs[i].type, want[i].type) << i;
    EXPECT_TRUE(Near(recs[i].v, want[i].v)) << i;
  }
  // The double line's four lines, in whatever order and direction.
  std::vector<bool> seen(dbln.size(), false);
  for (size_t i = want.size(); i < recs.size(); ++i) {
    const std::vector<double>& v = recs[i].v;
    EXPECT_EQ(recs[i].type, 2);
    bool found = false;
    for (size_t k = 0; k < dbln.size() && !found; ++k)
      if (!seen[k] && v.size() == 4 && (Near(v, dbln[k]) || Near({v[2], v[3], v[0], v[1]}, dbln[k])))
        seen[k] = found = true;
    EXPECT_TRUE(found) << "line " << i;
  }
}

}  // namespace accept
