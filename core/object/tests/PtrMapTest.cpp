// The flat address map the object model keeps its bookkeeping in, beside
// the standard library's map doing the same steps: finding, adding, setting
// and erasing keys that collide, wrap around the table's end and make it grow.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "object/PtrMapImpl.h"

namespace ptr_map_test {

namespace {

const void* Key(uintptr_t n) { return reinterpret_cast<const void*>(n); }

TEST(PtrMapTest, AnswersAsTheStandardMapThroughGrowthAndErasures) {
  struct Case {
    const char* name;
    uintptr_t stride;  // between keys: heap-like, and all in one home run
    size_t keys, steps;
  } const cases[] = {
      {"heap-like addresses", 48, 5000, 60000},
      {"addresses a table apart", uintptr_t(1) << 40, 300, 20000},
      {"few keys, many erasures", 16, 40, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbobject::PtrMap<uint32_t> map;
    std::unordered_map<const void*, uint32_t> want;
    std::mt19937 gen(7);
    for (size_t step = 0; step < c.steps; ++step) {
      const void* k = Key(0x10000 + (gen() % c.keys) * c.stride);
      const uint32_t v = gen();
      switch (gen() % 4) {
        case 0: {
          const auto [at, isNew] = map.TryEmplace(k, v);
          const auto [it, wantNew] = want.try_emplace(k, v);
          ASSERT_EQ(isNew, wantNew);
          ASSERT_EQ(*at, it->second);
          break;
        }
        case 1:
          map.Set(k, v);
          want[k] = v;
          break;
        case 2:
          ASSERT_EQ(map.Erase(k), want.erase(k) == 1);
          break;
        default: {
          const uint32_t* at = map.Find(k);
          const auto it = want.find(k);
          ASSERT_EQ(at != nullptr, it != want.end());
          if (at) {
            ASSERT_EQ(*at, it->second);
          }
        }
      }
      ASSERT_EQ(map.Size(), want.size());
    }
    for (size_t i = 0; i < c.keys; ++i) {
      const void* k = Key(0x10000 + i * c.stride);
      const uint32_t* at = map.Find(k);
      const auto it = want.find(k);
      ASSERT_EQ(at != nullptr, it != want.end()) << i;
      if (at) {
        EXPECT_EQ(*at, it->second) << i;
      }
    }
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.Find(Key(0x10000)), nullptr);
    EXPECT_FALSE(map.Erase(Key(0x10000)));
  }
}

}  // namespace

}  // namespace ptr_map_test
