// The edge-table scan conversion against the every-edge-every-row one: the
// same spans for random polygons, overlapping poly-polygons, both rules, and
// rows with more crossings than the row array keeps.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "draw/ScanFillImpl.h"

namespace {

using Spans = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

TEST(ScanFill, EdgeTableMatchesTheReference) {
  uint32_t seed = 7;
  auto rnd = [&](int32_t lo, int32_t hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
  };
  struct Case {
    uint32_t polys, points;
    int32_t lo, hi;
  } cases[] = {{1, 3, -5, 60}, {1, 10, 0, 50}, {3, 7, -20, 80}, {1, 3000, -100, 400}, {2, 2500, 0, 300}};
  for (const Case& c : cases)
    for (ScanRule rule : {ScanRule::Fill, ScanRule::Stencil}) {
      std::vector<POINT> pts;
      std::vector<uint32_t> counts(c.polys, c.points);
      for (uint32_t i = 0; i < c.polys * c.points; ++i) {
        int32_t y = rnd(c.lo, c.hi);
        pts.push_back({rnd(c.lo, c.hi), (i % 5 == 0 && i) ? pts.back().y : y});  // some horizontal edges
      }
      ScanCrossings a, b;
      std::vector<ScanEdge> edges;
      std::vector<uint32_t> active;
      Spans fast, slow;
      ScanPolygons(a, edges, active, pts.data(), counts.data(), c.polys, 300, 200, rule,
                   [&](int32_t r, int32_t x1, int32_t x2) { fast.emplace_back(r, x1, x2); });
      ScanPolygonsSimple(b, pts.data(), counts.data(), c.polys, 300, 200, rule,
                         [&](int32_t r, int32_t x1, int32_t x2) { slow.emplace_back(r, x1, x2); });
      EXPECT_EQ(fast, slow) << c.polys << " x " << c.points;
      EXPECT_FALSE(slow.empty());
    }
}

}  // namespace
