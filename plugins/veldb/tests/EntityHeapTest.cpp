// The entity heap: blocks of every size class never overlap, keep what is
// written into them while others come and go, every slab goes back once
// its last block does, and the empty ones kept for later are bounded and
// taken by any class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "entities/EntityHeap.h"

namespace entity_heap_test {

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

TEST(EntityHeap, EmptySlabsAreKeptUpToTheBoundAndTakenByAnyClass) {
  const size_t before = EntityHeap::Slabs();
  const auto base = [](void* p) {
    return reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{EntityHeap::kSlab} - 1);
  };
  // More full slabs of the largest class than the spares can hold.
  std::vector<void*> blocks;
  std::set<uintptr_t> slabs;
  while (slabs.size() < EntityHeap::kSpareSlabs + 3) {
    void* p = EntityHeap::Alloc(EntityHeap::kLargest);
    ASSERT_NE(p, nullptr);
    blocks.push_back(p);
    slabs.insert(base(p));
  }
  for (void* p : blocks) EntityHeap::Free(p, EntityHeap::kLargest);
  EXPECT_EQ(EntityHeap::Slabs(), before);
  EXPECT_EQ(EntityHeap::Spares(), EntityHeap::kSpareSlabs);
  // A block of the smallest class (no entity's) comes from one of those
  // slabs, and is whole whatever the kernel did with the spare's pages.
  auto* p = static_cast<uint8_t*>(EntityHeap::Alloc(16));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(slabs.count(base(p)), 1u);
  EXPECT_EQ(EntityHeap::Spares(), EntityHeap::kSpareSlabs - 1);
  std::memset(p, 0x77, 16);
  EXPECT_TRUE(Intact({p, 16, 0x77}));
  EntityHeap::Free(p, 16);
  EXPECT_EQ(EntityHeap::Spares(), EntityHeap::kSpareSlabs);
  EXPECT_EQ(EntityHeap::Slabs(), before);
  // Given back whole (as when the module unloads); the heap maps anew.
  EntityHeap::ReleaseSpares();
  EXPECT_EQ(EntityHeap::Spares(), 0u);
  p = static_cast<uint8_t*>(EntityHeap::Alloc(16));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x11, 16);
  EntityHeap::Free(p, 16);
  EXPECT_EQ(EntityHeap::Slabs(), before);
}

// A run the file was read onto: the slabs given to the heap become spares
// the next blocks take (where the entities use the heap), up to the bound;
// what the run keeps stays its own and goes when it unmaps it.
TEST(EntityHeap, SlabsOfARunGoToTheHeapUpToTheBound) {
  EntityHeap::ReleaseSpares();
  const size_t before = EntityHeap::Slabs();
  const size_t slabs = EntityHeap::kSpareSlabs + 2;
  auto* run = static_cast<uint8_t*>(EntityHeap::MapRun(slabs * EntityHeap::kSlab - 100));
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(run) % EntityHeap::kSlab, 0u);
  std::memset(run, 0x3C, slabs * EntityHeap::kSlab);
  // The first slab stays the run's; the rest are given.
  EntityHeap::Adopt(run + EntityHeap::kSlab, (slabs - 1) * EntityHeap::kSlab);
  EXPECT_EQ(EntityHeap::Spares(), veldb::kEntityHeapOn ? EntityHeap::kSpareSlabs : 0u);
  auto* p = static_cast<uint8_t*>(EntityHeap::Alloc(200));
  ASSERT_NE(p, nullptr);
  if (veldb::kEntityHeapOn) {
    EXPECT_GE(p, run + EntityHeap::kSlab);
    EXPECT_LT(p, run + slabs * EntityHeap::kSlab);
  }
  std::memset(p, 0x42, 200);
  EXPECT_TRUE(Intact({run, 4096, 0x3C})) << "the slab the run kept";
  EntityHeap::UnmapRun(run, EntityHeap::kSlab);
  EXPECT_TRUE(Intact({p, 200, 0x42}));
  EntityHeap::Free(p, 200);
  EXPECT_EQ(EntityHeap::Slabs(), before);
  EntityHeap::ReleaseSpares();
  EXPECT_EQ(EntityHeap::Spares(), 0u);
}

}  // namespace

}  // namespace entity_heap_test
