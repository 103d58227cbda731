// Entity intersections against a python3 peer that works them out on its
// own (tests/data/intersect_oracle.py), on stand-in entities of the five
// supported classes and one that is not.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PythonPeer.h"
#include "commands/tests/CmdTestImpl.h"

namespace cmd_intersect_test {

namespace {

constexpr double kTurn = 6.283185307179586;

// A drawing entity of one class with its own 2-D geometry; its parameter
// query answers as the peer script says (paths give none).
class StandInEnt : public IEntity {
 public:
  explicit StandInEnt(const std::string& shape) {
    std::istringstream f(shape);
    f >> kind;
    for (double v; f >> v;) vals.push_back(v);
    if (kind == "line") {
      code = 0x60002;
      line = GLINE2D{{vals[0], vals[1]}, {vals[2], vals[3]}};
    } else if (kind == "path" || kind == "polygon") {
      code = kind == "path" ? 0x60003 : 0x60004;
      nodes = MakeArray(sizeof(GPOINT2D), 64, 16);
      nodes->ArAppend(vals.data(), static_cast<uint32_t>(vals.size() / 2));
    } else if (kind == "circle") {
      code = 0x60006;
      cir = GCIR2D{{vals[0], vals[1]}, vals[2]};
    } else if (kind == "arc") {
      code = 0x60007;
      arc = GARC2D{{{vals[0], vals[1]}, vals[2]}, vals[3], vals[4]};
    } else {
      code = 0x60008;  // an ellipse: no intersections
    }
  }
  ~StandInEnt() override {
    if (nodes) nodes->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(code);
      case MSG_EntGetGeo2:
        return Geo(static_cast<int32_t>(mp));
      case MSG_EntGetInfo: {
        auto* q = MPARMPTR(MSGS_EntGetInfo*);
        return q && q->code == EGI_T_OF_PT
                   ? RtnBool(Param(*static_cast<GPOINT3D*>(q->input), static_cast<double*>(q->output)))
                   : nullptr;
      }
      default:
        return nullptr;
    }
  }
  void Release() override {}
  // The circle's or arc's radius, else 1: the geometry library builds
  // points on circles by angles with the system's ten-digit turn, so their
  // error grows with the radius.
  double Scale() const { return code == 0x60006 ? cir.radius : code == 0x60007 ? arc.circle.radius : 1.0; }

 private:
  void* Geo(int32_t k) {
    if (code == 0x60002 && k == 1) return &line;
    if ((code == 0x60003 || code == 0x60004) && k == 4) return nodes;
    if (code == 0x60006 && k == 2) return &cir;
    if (code == 0x60007 && k == 3) return &arc;
    return nullptr;
  }
  bool Param(const GPOINT3D& p, double* t) const {
    if (code == 0x60002) {
      const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
      *t = ((p.x - line.start.x) * dx + (p.y - line.start.y) * dy) / (dx * dx + dy * dy);
      return true;
    }
    if (code == 0x60006) {
      *t = std::fmod(std::fmod(std::atan2(p.y - cir.centre.y, p.x - cir.centre.x), kTurn) + kTurn, kTurn) /
           kTurn;
      return true;
    }
    if (code == 0x60007) {
      const double ang = std::atan2(p.y - arc.circle.centre.y, p.x - arc.circle.centre.x);
      const double rel = arc.sweep >= 0 ? ang - arc.start : arc.start - ang;
      *t = std::fmod(std::fmod(rel, kTurn) + kTurn, kTurn) / std::fabs(arc.sweep);
      return true;
    }
    return false;
  }
  std::string kind;
  std::vector<double> vals;
  uint32_t code = 0;
  GLINE2D line{};
  GCIR2D cir{};
  GARC2D arc{};
  IArray* nodes = nullptr;
};

std::string ZigZag(int teeth) {
  std::string s = "path";
  for (int i = 0; i <= teeth; ++i) s += " " + std::to_string(i) + (i % 2 ? " 1" : " -1");
  return s;
}

struct Case {
  std::string a, b;
  double nx, ny;
};

std::vector<double> Numbers(std::istringstream& f, int n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) f >> x;
  return v;
}

}  // namespace

TEST(CmdIntersect, AgreesWithThePeer) {
  const std::vector<Case> cases = {
      {"line 0 0 10 10", "line 0 10 10 0", 0, 0},
      {"line 0 0 1 1", "line 3 0 4 -1", 0, 0},  // would cross only when extended
      {"line 0 0 4 0", "line 4 0 4 5", 0, 0},   // ends touch
      {"line -10 0 10 0", "circle 0 0 5", 4, 1},
      {"circle 0 0 5", "line -10 0 10 0", -4, 0},  // taken as (line, circle); parameters on the circle
      {"line -10 1 10 1", "arc 0 0 5 0 3.14159", 0, 9},
      {"line -10 -1 10 -1", "arc 0 0 5 0 3.14159", 0, 0},  // misses the upper arc
      {"line 0 -5 0 5", "path -3 -1 3 1 -3 3", 0, 2},
      {"polygon 0 0 10 0 10 10 0 10 0 0", "line -1 5 11 5", 10, 5},
      {"path 0 0 10 0 10 10", "path 5 -5 5 5 15 5", 9, 5},
      {"path -10 -1 0 -1 0 10", "circle 0 0 3", -2, -1},
      {"polygon -1 -8 1 8", "arc 0 0 4 -1.5707963 3.14159", 1, 4},
      // Only the segment counts: its line would cross the circle twice.
      {"line 6 0 10 0", "circle 0 0 5", 7, 0},
      {"path 6 1 10 1 10 2", "circle 0 0 5", 7, 1},
      {"circle 0 0 5", "circle 6 0 5", 3, -4},
      {"circle 0 0 5", "circle 0 0 2", 0, 0},  // concentric
      {"circle 0 0 5", "arc 8 0 5 1.5707963 3.14159", 4, 3},
      {"arc 0 0 5 0 3.14159", "arc 6 0 5 1.5707963 3.14159", 0, 0},
      {"arc 0 0 5 3.3 2.5", "circle 6 0 5", 0, 0},  // (arc, circle): circle first
      {"ellipse 0 0 5 2 0", "line -10 0 10 0", 0, 0},
      {"line -10 0 10 0", "ellipse 0 0 5 2 0", 0, 0},
      // The cursor exactly as far from two crossings: the one found first
      // (the path's first segment) is the nearest.
      {"line -4 0 4 0", "path -2 -1 -2 1 2 1 2 -1", 0, 3},
      // More crossings than a small working buffer holds.
      {"line -1 0 101 0", ZigZag(100), 77.4, 0},
      {ZigZag(80), "line -1 0.5 90 0.5", 3.2, 0.5},
  };
  std::string input;
  for (const Case& c : cases)
    input += c.a + " ; " + c.b + " ; " + std::to_string(c.nx) + " " + std::to_string(c.ny) + "\n";
  std::stringstream script;
  script << std::ifstream(std::string(VELMORA_SOURCE_DIR) +
                          "/engine/commands/edit/tests/data/intersect_oracle.py")
                .rdbuf();
  ASSERT_FALSE(script.str().empty()) << "the oracle script is missing";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script.str(), input, &out, &err, "intersections are judged by a python3 peer"))
      << err;
  std::istringstream lines(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " with " + c.b);
    std::string line, tag, semi;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream f(line);
    int n = 0;
    f >> tag >> n;
    std::vector<double> pts = Numbers(f, 2 * n);
    StandInEnt a(c.a), b(c.b);
    const double tol = 1e-9 * std::max({1.0, a.Scale(), b.Scale()});

    IArray* all = CalcAllInts(&a, &b);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->ArCount(), static_cast<uint32_t>(n)) << line;
    std::vector<GPOINT2D> got(static_cast<const GPOINT2D*>(all->ArData()),
                              static_cast<const GPOINT2D*>(all->ArData()) + n);
    all->Release();
    std::sort(got.begin(), got.end(),
              [](const GPOINT2D& p, const GPOINT2D& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(got[i].x, pts[2 * i], tol);
      EXPECT_NEAR(got[i].y, pts[2 * i + 1], tol);
    }

    f >> semi >> tag;
    std::string tn;
    f >> tn;
    IArray* ts = CalcAllIntsT(&a, &b, nullptr);
    if (tn == "null") {
      EXPECT_EQ(ts, nullptr);
    } else {
      const int nt = std::stoi(tn);
      std::vector<double> want = Numbers(f, nt);
      ASSERT_NE(ts, nullptr);
      ASSERT_EQ(ts->ArCount(), static_cast<uint32_t>(nt));
      const auto* t = static_cast<const double*>(ts->ArData());
      for (int i = 0; i < nt; ++i) EXPECT_NEAR(t[i], want[i], 1e-9);
      ts->Release();
    }

    f >> semi >> tag;
    int found = 0;
    f >> found;
    GPOINT3D near{c.nx, c.ny, 7}, at{1, 2, 3};
    EXPECT_EQ(CalcInt2Enties(&a, &b, &near, &at), found == 1);
    if (found) {
      std::vector<double> want = Numbers(f, 2);
      EXPECT_NEAR(at.x, want[0], tol);
      EXPECT_NEAR(at.y, want[1], tol);
      EXPECT_EQ(at.z, 0);
    }
  }
}

// Parameters go after what the caller's array holds; with no intersection
// the array is left as it was.
TEST(CmdIntersect, ParametersAppendToTheCallersArray) {
  StandInEnt line("line -10 0 10 0"), cir("circle 0 0 5"), far("circle 50 50 1");
  IArray* out = MakeArray(sizeof(double), 64, 8);
  const double first = -1;
  out->ArAppend(&first, 1);
  EXPECT_EQ(CalcAllIntsT(&line, &far, out), nullptr);
  EXPECT_EQ(out->ArCount(), 1u);
  EXPECT_EQ(CalcAllIntsT(&line, &cir, out), out);
  ASSERT_EQ(out->ArCount(), 3u);
  const auto* t = static_cast<const double*>(out->ArData());
  EXPECT_EQ(t[0], -1);
  EXPECT_NEAR(t[1], 0.25, 1e-12);
  EXPECT_NEAR(t[2], 0.75, 1e-12);
  out->Release();
  GPOINT3D p{}, q{};
  EXPECT_FALSE(CalcTangentPt(&cir, &p, &q, &p));
  EXPECT_FALSE(CalcInt2Enties(&line, &cir, nullptr, &p));
}

// Geometry at the edge of a double's range measures to infinities and NaNs
// on the way: what is not a finite point is no intersection.
TEST(CmdIntersect, PointsThatAreNotFiniteAreNoIntersections) {
  const struct {
    const char* a;
    const char* b;
  } cases[] = {
      {"line -1e308 0 1e308 0", "circle 0 0 5"},
      {"circle 1e308 0 1e308", "circle -1e308 0 1e308"},
      {"line -1e308 -1e308 1e308 1e308", "line -1e308 1e308 1e308 -1e308"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    StandInEnt a(c.a), b(c.b);
    IArray* pts = CalcAllInts(&a, &b);
    ASSERT_NE(pts, nullptr);
    const auto* p = static_cast<const GPOINT2D*>(pts->ArData());
    for (uint32_t i = 0; i < pts->ArCount(); ++i)
      EXPECT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y)) << i << ": " << p[i].x << ", " << p[i].y;
    pts->Release();
    GPOINT3D near{0, 0, 0}, out{};
    if (CalcInt2Enties(&a, &b, &near, &out)) {
      EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    }
  }
}

}  // namespace cmd_intersect_test
