// The fill-area builder against fill_oracle.py, a reference written from the
// builder's description: the same commands go to both and every stroked edge,
// path vertex and bound must agree exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "GeoProcFakes.h"
#include "PythonPeer.h"
#include "tarne/GeoProc.h"

namespace gf_clip3_test {

namespace {

using gptest::CFakeParent;
using gptest::SysSlot;

// Runs a command script (the oracle's input language) on a builder and
// answers the oracle's output lines.
std::vector<std::string> RunOnBuilder(const std::string& script) {
  CFakeParent parent;
  MRef<IGFClip3> b(MakeGFClip3(&parent));
  std::vector<std::string> out;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string cmd;
    if (!(w >> cmd)) continue;
    if (cmd == "case") {
      b->Msg(MSG_GFCReset, 0);
      out.push_back(line);
    } else if (cmd == "add") {
      std::string kind;
      uint32_t n;
      w >> kind >> n;
      const bool is3d = kind[1] == '3', closed = kind[0] == 'P';
      std::vector<double> v(size_t{n} * (is3d ? 3 : 2));
      for (double& x : v) w >> x;
      MSGS_GFCPath r{v.data(), n, 0};
      b->Msg(closed ? (is3d ? MSG_GFCAddPgon3 : MSG_GFCAddPgon2) : (is3d ? MSG_GFCAddPath3 : MSG_GFCAddPath2),
             MpPtr(&r));
    } else if (cmd == "join") {
      b->Msg(MSG_GFCJoin, 0);
    } else if (cmd == "reset") {
      b->Msg(MSG_GFCReset, 0);
    } else if (cmd == "end") {
      parent.log.clear();
      b->Msg(MSG_GPFClipStroke, 0);
      b->Msg(MSG_GPFClipFill, 0);
      for (const auto& l : parent.log)
        if (l != "PB" && l != "PE") out.push_back(l);
      double bounds[4];
      if (AsBool(b->Msg(MSG_GPFClipBounds, MpPtr(bounds))))
        out.push_back("B " + CFakeParent::Num(bounds[0]) + " " + CFakeParent::Num(bounds[1]) + " " +
                      CFakeParent::Num(bounds[2]) + " " + CFakeParent::Num(bounds[3]));
      else
        out.push_back("B none");
      out.push_back("end");
    }
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) v.push_back(l);
  return v;
}

// Same tag and the same numbers, read back as doubles.
bool SameLine(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string ta, tb;
  x >> ta;
  y >> tb;
  if (ta != tb) return false;
  if (ta == "case") return a == b;
  std::string va, vb;
  while (true) {
    const bool ha = static_cast<bool>(x >> va), hb = static_cast<bool>(y >> vb);
    if (ha != hb) return false;
    if (!ha) return true;
    if (va == vb) continue;
    if (std::strtod(va.c_str(), nullptr) != std::strtod(vb.c_str(), nullptr)) return false;
  }
}

void ExpectAgreesWithOracle(const std::string& script) {
  std::string py, err;
  const std::string oracle = std::string(VELMORA_SOURCE_DIR) + "/engine/graphics/render/tests/fill_oracle.py";
  std::ifstream f(oracle);
  std::stringstream src;
  src << f.rdbuf();
  ASSERT_TRUE(vtest::RunPython(src.str(), script, &py, &err, "the fill joining is judged by fill_oracle.py"))
      << err;
  const auto want = SplitLines(py);
  const auto got = RunOnBuilder(script);
  ASSERT_EQ(got.size(), want.size()) << "different numbers of output lines";
  std::string currentCase;
  for (size_t k = 0; k < want.size(); ++k) {
    if (want[k].rfind("case", 0) == 0) currentCase = want[k];
    ASSERT_TRUE(SameLine(got[k], want[k]))
        << currentCase << ", line " << k << ":\n  builder: " << got[k] << "\n  oracle:  " << want[k];
  }
}

// Small cases, each showing one rule of the joining.
const char* const kCases = R"(
case shared_end_point_joins_first
add O2 2 0 0 4 0
add O2 2 9 9 9 8
add O2 2 4 0 4 3
add O2 2 4 3 0 0
join
end
case path_closes_on_itself
add O2 4 0 0 3 0 3 3 0 0.5
add O2 2 20 20 30 20
join
end
case same_direction_reverses_second
add O2 2 0 0 5 0
add O2 2 0 0.5 5 1
join
end
case end_meets_start_without_reversal
add O2 3 10 0 5 0 0 0
add O2 3 0 0 0 5 10 5
add O2 2 10 5 10 0
join
end
case repeated_last_point_sent_once
add P2 5 0 0 4 0 4 4 0 4 0 0
end
case four_lines_in_any_order_make_a_square
add O2 2 0 0 10 0
add O2 2 10 10 0 10
add O2 2 10 10 10 0
add O2 2 0 0 0 10
join
end
case ring_with_a_hole
add P2 4 0 0 10 0 10 10 0 10
add P2 4 3 3 6 3 6 6 3 6
end
case equal_distances_take_the_lowest_entry
add O2 2 0 0 -1 0
add O2 2 1 0 5 5
add O2 2 0 1 5 6
add O2 2 -1 0 0 -1
add O2 2 0 -1 -3 -3
join
end
case spatial_paths_join_in_three_dimensions
add O3 2 0 0 0 1 0 5
add O3 2 1 0 5 1 1 1
add O3 3 1 1 1 0 1 0 0 0 0
join
end
case mixed_two_and_three_dimensional
add O2 2 0 0 2 0
add O3 2 2 0 0 2 2 0
add O2 2 2 2 0 0
join
end
case one_point_paths
add O2 1 5 5
add O2 2 0 0 4 5
add O2 1 0 0
add O2 1 9 9
join
end
case open_paths_without_join_are_not_returned
add O2 3 0 0 1 0 1 1
add P2 3 5 5 6 5 6 6
end
case reset_forgets_everything
add P2 3 5 5 6 5 6 6
reset
end
case spatial_contour_and_a_path_closing_on_it
add P3 4 0 0 0 1 0 1 1 1 1 0 1 0
add O3 3 5 5 5 6 5 5 5.5 6 5
join
end
case join_twice_changes_nothing
add O2 2 0 0 1 0
add O2 2 1 0 0 0
join
join
end
)";

TEST(GFClip3, SmallCasesAgreeWithTheOracle) {
  SysSlot slot;
  ExpectAgreesWithOracle(kCases);
}

// Many short paths on a coarse grid, so that equal distances and shared end
// points are common, and a hatch of parallel strokes closed by two rails.
std::string RandomScript(uint32_t seed, int paths, int grid, bool spatial) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(0, grid), len(1, 4);
  std::ostringstream s;
  s << "case random_" << seed << "_" << paths << "\n";
  for (int p = 0; p < paths; ++p) {
    const int n = len(rng);
    s << "add " << (spatial && p % 3 == 0 ? "O3 " : "O2 ") << n;
    for (int k = 0; k < n; ++k) {
      s << " " << coord(rng) * 0.5 << " " << coord(rng) * 0.25;
      if (spatial && p % 3 == 0) s << " " << coord(rng) % 3;
    }
    s << "\n";
    if (p % 97 == 5) s << "add P2 3 0 0 1 0 1 1\n";
  }
  s << "join\nend\n";
  return s.str();
}

TEST(GFClip3, RandomGroupsAgreeWithTheOracle) {
  SysSlot slot;
  std::string script;
  for (uint32_t seed = 1; seed <= 6; ++seed) script += RandomScript(seed, 30 + 20 * seed, 12, seed % 2 == 0);
  ExpectAgreesWithOracle(script);
}

// Large enough that the builder grows past its first buffer and the index of
// free ends carries the joining.
TEST(GFClip3, LargeGroupAgreesWithTheOracle) {
  SysSlot slot;
  ExpectAgreesWithOracle(RandomScript(77, 4000, 60, true));
}

}  // namespace

namespace {

std::vector<GPOINT2D> Square(uint32_t n, double size) {
  std::vector<GPOINT2D> v(n);
  for (uint32_t k = 0; k < n; ++k) v[k] = {size * k / n, size * (k % 2)};
  return v;
}

double BoundsRight(IGFClip3* b) {
  double r[4] = {0, 0, 0, 0};
  return AsBool(b->Msg(MSG_GPFClipBounds, MpPtr(r))) ? r[2] : -1.0;
}

// The buffer starts with 8092 entries and grows by the fewest whole steps of
// 1024 entries that make room.
TEST(GFClip3, BufferGrowsByWholeSteps) {
  SysSlot slot;
  CFakeParent parent;
  MRef<IGFClip3> b(MakeGFClip3(&parent));
  EXPECT_EQ(slot.sys.lastSize, 8092u * 40u);
  struct Step {
    uint32_t n;
    uint32_t capacity;  // entries after the add
    int reallocs;       // resizes so far
  };
  const Step steps[] = {{8092, 8092, 0}, {1, 9116, 1}, {2500, 11164, 2}, {571, 11164, 2}, {1, 12188, 3}};
  for (const Step& s : steps) {
    auto pts = Square(s.n, 10);
    MSGS_GFCPath r{pts.data(), s.n, 0};
    b->Msg(MSG_GFCAddPgon2, MpPtr(&r));
    EXPECT_EQ(slot.sys.reallocs, s.reallocs) << "after adding " << s.n;
    if (s.reallocs) {
      EXPECT_EQ(slot.sys.lastSize, s.capacity * 40u) << "after adding " << s.n;
    }
  }
}

// A refused resize drops the add and keeps everything collected before; a
// count beyond what the buffer can ever hold is refused before any point is
// read; a null point list or no system object adds nothing.
TEST(GFClip3, RefusedAddsKeepWhatWasCollected) {
  SysSlot slot;
  CFakeParent parent;
  MRef<IGFClip3> b(MakeGFClip3(&parent));
  auto small = Square(4, 3);
  MSGS_GFCPath r{small.data(), 4, 0};
  b->Msg(MSG_GFCAddPgon2, MpPtr(&r));
  ASSERT_DOUBLE_EQ(BoundsRight(b.get()), 2.25);

  slot.sys.failGrow = true;
  auto big = Square(9000, 50);
  MSGS_GFCPath rb{big.data(), 9000, 0};
  b->Msg(MSG_GFCAddPgon2, MpPtr(&rb));
  EXPECT_DOUBLE_EQ(BoundsRight(b.get()), 2.25);

  slot.sys.failGrow = false;
  MSGS_GFCPath huge{small.data(), 0xFFFFFFFFu, 0};
  b->Msg(MSG_GFCAddPath2, MpPtr(&huge));
  MSGS_GFCPath none{nullptr, 4, 0}, empty{small.data(), 0, 0};
  b->Msg(MSG_GFCAddPgon2, MpPtr(&none));
  b->Msg(MSG_GFCAddPgon2, MpPtr(&empty));
  b->Msg(MSG_GFCAddPgon2, 0);
  b->Msg(MSG_GFCJoin, 0);
  EXPECT_DOUBLE_EQ(BoundsRight(b.get()), 2.25);

  b->Msg(MSG_GFCAddPgon2, MpPtr(&rb));
  EXPECT_DOUBLE_EQ(BoundsRight(b.get()), 50.0 * 8999 / 9000);

  b->Msg(MSG_GFCReset, 0);
  EXPECT_EQ(BoundsRight(b.get()), -1.0);
}

TEST(GFClip3, WithoutASystemObjectNothingIsCollected) {
  GetGPAdr();
  IMObject* old = pgp[hSystemM];
  pgp[hSystemM] = nullptr;
  {
    CFakeParent parent;
    MRef<IGFClip3> b(MakeGFClip3(&parent));
    auto pts = Square(4, 3);
    MSGS_GFCPath r{pts.data(), 4, 0};
    b->Msg(MSG_GFCAddPgon2, MpPtr(&r));
    EXPECT_EQ(BoundsRight(b.get()), -1.0);
  }
  pgp[hSystemM] = old;
}

// Stroking needs a line colour; filling does not.
TEST(GFClip3, StrokeNeedsALineColour) {
  SysSlot slot;
  CFakeParent parent;
  parent.lineColor = 0;
  MRef<IGFClip3> b(MakeGFClip3(&parent));
  auto pts = Square(3, 3);
  MSGS_GFCPath r{pts.data(), 3, 0};
  b->Msg(MSG_GFCAddPgon2, MpPtr(&r));
  b->Msg(MSG_GPFClipStroke, 0);
  EXPECT_TRUE(parent.log.empty());
  b->Msg(MSG_GPFClipFill, 0);
  const std::vector<std::string> want = {"PB", "V 0 0 0", "V 1 3 0", "V 2 0 0", "V 0 0 0", "C", "PE"};
  EXPECT_EQ(parent.log, want);
}

}  // namespace

}  // namespace gf_clip3_test
