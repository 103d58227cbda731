// The entity heap: blocks of every size class never overlap, keep what is
// written into them while others come and go, and every slab goes back
// once its last block does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "entities/EntityHeap.h"

namespace {

using veldb::EntityHeap;

struct Block {
  uint8_t* p;
  size_t n;
  uint8_t mark;
};

bool Intact(const Block& b) {
  return std::all_of(b.p, b.p + b.n, [&](uint8_t v) { return v == b.mark; });
}

TEST(EntityHeap, BlocksKeepTheirBytesAndSlabsGoBackWithTheirLastBlock) {
  const size_t before = EntityHeap::Slabs();
  std::mt19937 gen(5);
  // Sizes of every kind: the smallest, class edges, entity-like sizes, the
  // largest pooled one and one past it (the ordinary heap).
  const size_t sizes[] = {1, 16, 17, 96, 128, 200, 480, 1000, EntityHeap::kLargest, EntityHeap::kLargest + 1};
  std::vector<Block> live;
  // Enough blocks of one size to fill more than one slab.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 12000; ++i) {
      const size_t n = sizes[gen() % std::size(sizes)];
      auto* p = static_cast<uint8_t*>(EntityHeap::Alloc(n));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % EntityHeap::kGrain, 0u);
      const auto mark = static_cast<uint8_t>(gen());
      std::memset(p, mark, n);
      live.push_back({p, n, mark});
    }
    for (int i = 0; i < 12000; ++i) {
      const size_t n = 200;
      auto* p = static_cast<uint8_t*>(EntityHeap::Alloc(n));
      ASSERT_NE(p, nullptr);
      std::memset(p, 0x5A, n);
      live.push_back({p, n, 0x5A});
    }
    std::shuffle(live.begin(), live.end(), gen);
    // Half go; the rest must be untouched by that and by the new ones.
    for (size_t i = live.size() / 2; i < live.size(); ++i) EntityHeap::Free(live[i].p, live[i].n);
    live.resize(live.size() / 2);
    for (const Block& b : live) ASSERT_TRUE(Intact(b)) << b.n;
  }
  EXPECT_GT(EntityHeap::Slabs(), before);
  for (const Block& b : live) EntityHeap::Free(b.p, b.n);
  EXPECT_EQ(EntityHeap::Slabs(), before);
  EntityHeap::Free(nullptr, 16);
}

}  // namespace
