// The index of free path ends against a scan of every live end: the same
// nearest end, the lowest id among equal distances, through removals and
// restorations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "graphics/render/EndIndexImpl.h"
#include "tarnc/GPoint.h"

namespace end_index_test {

namespace {

uint32_t ScanNearest(const std::vector<uint32_t>& ids, const std::vector<GPOINT3D>& pts,
                     const std::vector<bool>& live, const GPOINT3D& q) {
  uint32_t best = CEndIndex::kNone;
  double bd = INFINITY;
  for (size_t k = 0; k < ids.size(); ++k) {  // ids ascend: the first of equal distances wins
    if (!live[k]) continue;
    const double d = Dist2Pts3(&q, &pts[k]);
    if (d < bd) {
      bd = d;
      best = ids[k];
    }
  }
  return best;
}

TEST(EndIndex, AgreesWithAScan) {
  struct Case {
    uint32_t seed;
    int n;
    int grid;  // coordinates on a grid this coarse: ties and shared points
    bool spatial;
  };
  const Case cases[] = {{1, 1, 4, false},  {2, 2, 1, false},     {3, 50, 3, false},
                        {4, 500, 8, true}, {5, 3000, 40, false}, {6, 3000, 1000000, true}};
  for (const Case& c : cases) {
    std::mt19937 rng(c.seed);
    std::uniform_int_distribution<int> coord(0, c.grid), op(0, 9);
    std::vector<uint32_t> ids;
    std::vector<GPOINT3D> pts;
    for (int k = 0; k < c.n; ++k) {
      ids.push_back(static_cast<uint32_t>(3 * k + 1));  // sparse entry numbers
      pts.push_back({coord(rng) * 0.5, coord(rng) * 0.5, c.spatial ? coord(rng) * 0.5 : 0.0});
    }
    CEndIndex index;
    index.Build(ids, pts, static_cast<uint32_t>(3 * c.n + 2));
    std::vector<bool> live(c.n, true);
    uint32_t alive = static_cast<uint32_t>(c.n);
    for (int step = 0; step < 2 * c.n + 10; ++step) {
      const size_t k = static_cast<size_t>(rng() % c.n);
      const int o = op(rng);
      if (o < 4 && live[k]) {
        index.Remove(ids[k]);
        live[k] = false;
        --alive;
      } else if (o == 4 && !live[k]) {
        index.Restore(ids[k]);
        live[k] = true;
        ++alive;
      }
      ASSERT_EQ(index.Alive(), alive);
      const GPOINT3D q{coord(rng) * 0.5, coord(rng) * 0.5, c.spatial ? coord(rng) * 0.5 : 0.0};
      ASSERT_EQ(index.Nearest(q), ScanNearest(ids, pts, live, q)) << "seed " << c.seed << " step " << step;
    }
    // Ends that were never indexed are ignored.
    index.Remove(0);
    index.Remove(1u << 30);
    EXPECT_EQ(index.Alive(), alive);
  }
}

}  // namespace

}  // namespace end_index_test
