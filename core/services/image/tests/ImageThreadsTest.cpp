// Worker threads decode and encode at the same time: every call keeps its
// own state, so the results match those of one thread, failures included.
#include <atomic>
#include <thread>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace image_threads_test {

using namespace imgtest;

namespace {

TEST(ImageThreads, ConcurrentCallsGiveTheResultsOfOneThread) {
  struct Case {
    IMGFILETYPE kind;
    const char16_t* name;
  };
  const Case kinds[] = {{IMGFILETYPE_JPEG, u".jpg"},
                        {IMGFILETYPE_TIFF, u".tif"},
                        {IMGFILETYPE_PNG, u".png"},
                        {IMGFILETYPE_DOROR, u".doror"}};
  // One picture is shared by all the workers, so the writers must leave it unchanged while others
  // encode from it.
  ImgRef source = Smooth(61, 45);
  struct Reference {
    std::vector<uint8_t> file, damaged;
    ImgRef decoded;
  };
  std::vector<Reference> refs;
  for (const Case& k : kinds) {
    Block b;
    b.n = SaveImgToMem(source.get(), k.kind, &b.p);
    ASSERT_GT(b.n, 0u);
    Reference r{b.vec(), b.vec(), ImgRef(LoadImgFromMem(k.name, b.p, b.n))};
    ASSERT_TRUE(r.decoded);
    // Half a file must be refused by each reader, not turned into a partly filled picture.
    r.damaged.resize(r.damaged.size() / 2);
    refs.push_back(std::move(r));
  }

  // Several workers may count a failure at once, hence the atomic; the single check comes after
  // the joins.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 6; ++t) {
    // The loop changes t, so each worker copies it. The rest is shared by reference, which holds
    // because refs is no longer altered and the joins come before it goes out of scope.
    workers.emplace_back([&, t] {
      for (int round = 0; round < 8; ++round) {
        // Workers 0 and 4, like 1 and 5, follow the same sequence, the others different ones:
        // worker 5 in round 2 takes 7 % 4 = 3. So equal and different formats can overlap.
        const size_t i = static_cast<size_t>(t + round) % refs.size();
        const Reference& r = refs[i];
        ImgRef img(LoadImgFromMem(kinds[i].name, r.file.data(), static_cast<uint32_t>(r.file.size())));
        if (!img || !SamePixels(img.get(), r.decoded.get())) ++mismatches;
        ImgRef bad(LoadImgFromMem(kinds[i].name, r.damaged.data(), static_cast<uint32_t>(r.damaged.size())));
        if (bad) ++mismatches;
        Block b;
        b.n = SaveImgToMem(source.get(), kinds[i].kind, &b.p);
        if (b.vec() != r.file) ++mismatches;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

}  // namespace image_threads_test
