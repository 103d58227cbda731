// The edge-table scan conversion against the every-edge-every-row one: the
// same spans for random polygons, overlapping poly-polygons, both rules, and
// rows of more than a thousand crossings.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "draw/ScanFillImpl.h"

namespace scan_fill_test {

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

// Edges that walk the rows by adds alone land on the same crossing as the
// division at every row: far x values (slopes of millions of pixels a row,
// products past 64 bits) and far y values, in both directions.
TEST(ScanFill, FarCoordinatesWalkToTheSameCrossings) {
  uint64_t seed = 11;
  auto rnd = [&](int64_t lo, int64_t hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>(lo + int64_t((seed >> 11) % uint64_t(hi - lo + 1)));
  };
  const struct {
    int64_t xlo, xhi, ylo, yhi;
  } ranges[] = {
      {INT32_MIN, INT32_MAX, -50, 250},
      {-400, 700, INT32_MIN, INT32_MAX},
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
      {-3, 3, -100, 300},
  };
  for (const auto& r : ranges)
    for (ScanRule rule : {ScanRule::Fill, ScanRule::Stencil})
      for (int round = 0; round < 20; ++round) {
        std::vector<POINT> pts;
        for (int i = 0; i < 9; ++i) pts.push_back({rnd(r.xlo, r.xhi), rnd(r.ylo, r.yhi)});
        ScanCrossings a, b;
        std::vector<ScanEdge> edges;
        std::vector<uint32_t> active;
        Spans fast, slow;
        ScanPolygons(a, edges, active, pts.data(), nullptr, 9, 300, 200, rule,
                     [&](int32_t row, int32_t x1, int32_t x2) { fast.emplace_back(row, x1, x2); });
        ScanPolygonsSimple(b, pts.data(), nullptr, 9, 300, 200, rule,
                           [&](int32_t row, int32_t x1, int32_t x2) { slow.emplace_back(row, x1, x2); });
        EXPECT_EQ(fast, slow) << r.xlo << " " << r.ylo << " round " << round;
      }
}

// A comb of 600 teeth crosses its rows 1,200 times: every tooth is filled,
// each as the first one, by both conversions and by both rules.
TEST(ScanFill, RowsOfManyCrossingsFillEveryPart) {
  constexpr int32_t kTeeth = 600, kPeriod = 8, kTooth = 4, kHeight = 40;
  std::vector<POINT> pts;
  pts.push_back({0, kHeight});
  for (int32_t i = 0; i < kTeeth; ++i) {
    const int32_t x = i * kPeriod;
    pts.push_back({x, 0});
    pts.push_back({x + kTooth, 0});
    pts.push_back({x + kTooth, kHeight - 10});
    pts.push_back({x + kPeriod, kHeight - 10});
  }
  pts.push_back({kTeeth * kPeriod, kHeight});
  const int32_t width = kTeeth * kPeriod + 10;
  for (ScanRule rule : {ScanRule::Fill, ScanRule::Stencil})
    for (bool simple : {false, true}) {
      ScanCrossings sc;
      std::vector<ScanEdge> edges;
      std::vector<uint32_t> active;
      Spans row5;
      auto keep = [&](int32_t r, int32_t x1, int32_t x2) {
        if (r == 5) row5.emplace_back(r, x1, x2);
      };
      if (simple) {
        ScanPolygonsSimple(sc, pts.data(), nullptr, static_cast<uint32_t>(pts.size()), width, 60, rule, keep);
      } else {
        ScanPolygons(sc, edges, active, pts.data(), nullptr, static_cast<uint32_t>(pts.size()), width, 60,
                     rule, keep);
      }
      ASSERT_EQ(row5.size(), size_t{kTeeth}) << simple;
      for (int32_t i = 0; i < kTeeth; ++i) {
        EXPECT_EQ(std::get<1>(row5[i]), std::get<1>(row5[0]) + i * kPeriod) << i;
        EXPECT_EQ(std::get<2>(row5[i]), std::get<2>(row5[0]) + i * kPeriod) << i;
      }
    }
}

}  // namespace

}  // namespace scan_fill_test
