// DORor, the system's own format: exact pixels and offsets, and damaged data.
#include <cstring>
#include <random>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace doror_test {

using namespace imgtest;

namespace {

// Images are written to DORor blocks in memory, read back and compared, and damaged copies of such
// a block must load as null. Save and Load turn the pointer-and-size calls into vectors and image
// references, and the tests read or patch the 64-byte header in between by copying 32-bit values
// at byte offsets. The copies use the machine's byte order, so the expected numbers hold on a
// little-endian machine.
uint32_t At32(const std::vector<uint8_t>& v, size_t at) {
  uint32_t x;
  std::memcpy(&x, v.data() + at, 4);
  return x;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

std::vector<uint8_t> Save(IImage* img) {
  Block b;
  b.n = SaveDORorMem(img, &b.p);
  return b.vec();
}

ImgRef Load(const std::vector<uint8_t>& v) {
  return ImgRef(LoadDORorMem(v.data(), static_cast<uint32_t>(v.size())));
}

TEST(Doror, RoundTripKeepsAlphaAndOffsets) {
  // The four pixels are 0x01020304, 0x02040608, 0x81020304 and 0x82040608, so a lost alpha, a
  // swapped channel or a swapped row would show.
  ImgRef img = MakeFrom(2, 2, [](uint32_t x, uint32_t y) { return 0x01020304u * (x + 1) + y * 0x80000000u; });
  Raster(img.get())->xOffset = -7;
  Raster(img.get())->yOffset = 12;
  std::vector<uint8_t> v = Save(img.get());
  // A short or empty block stops the test here, before the header bytes below are indexed.
  ASSERT_GT(v.size(), 64u);
  EXPECT_EQ(0, std::memcmp(v.data(), "pcfi", 4));
  EXPECT_EQ(v[4] | v[5] << 8, 256);
  EXPECT_EQ(v[6] | v[7] << 8, 1);
  EXPECT_EQ(At32(v, 24), 2u);
  EXPECT_EQ(At32(v, 28), 2u);
  // The field at 40 counts the stream bytes after the header, so header and stream together must
  // fill the block exactly.
  EXPECT_EQ(v.size(), 64u + At32(v, 40));
  for (size_t i : {8, 12, 16, 20, 44, 48, 52, 56, 60}) EXPECT_EQ(At32(v, i), 0u) << i;
  ImgRef back = Load(v);
  ASSERT_TRUE(back);
  EXPECT_TRUE(SamePixels(img.get(), back.get()));
  EXPECT_EQ(Raster(back.get())->xOffset, -7);
  EXPECT_EQ(Raster(back.get())->yOffset, 12);
}

TEST(Doror, IncompressiblePixelsFit) {
  // Noise compresses to more than width x height x 4 bytes.
  std::mt19937 rng(7);
  ImgRef img = MakeFrom(97, 61, [&](uint32_t, uint32_t) { return static_cast<uint32_t>(rng()); });
  std::vector<uint8_t> v = Save(img.get());
  ASSERT_FALSE(v.empty());
  EXPECT_GT(At32(v, 40), 97u * 61u * 4u);
  ImgRef back = Load(v);
  ASSERT_TRUE(back);
  EXPECT_TRUE(SamePixels(img.get(), back.get()));
}

TEST(Doror, DamagedOrInconsistentDataIsRefused) {
  ImgRef img = Pattern(40, 30);
  const std::vector<uint8_t> good = Save(img.get());
  // The unchanged block has to load, or the refusals below would prove nothing about the changes.
  ASSERT_TRUE(Load(good));
  auto changed = [&](const std::function<void(std::vector<uint8_t>&)>& f) {
    std::vector<uint8_t> v = good;
    f(v);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // Width sits at 24 and height at 28. The image is 40 x 30, so 31 rows ask for 1240 pixels and 29
  // rows for 1160 where the stream holds 1200: a mismatch in either direction is refused.
  const Case cases[] = {
      {"wrong magic", changed([](auto& v) { v[0] = 'P'; })},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"stream cut short", std::vector<uint8_t>(good.begin(), good.end() - 9)},
      {"stored size past the end", changed([](auto& v) { Put32(v, 40, At32(v, 40) + 1); })},
      {"stored size short", changed([](auto& v) { Put32(v, 40, At32(v, 40) - 6); })},
      {"damaged stream", changed([](auto& v) { v[64 + v.size() / 3] ^= 0x55; })},
      {"damaged checksum", changed([](auto& v) { v.back() ^= 1; })},
      {"more rows than the stream holds", changed([](auto& v) { Put32(v, 28, 31); })},
      {"fewer rows than the stream holds", changed([](auto& v) { Put32(v, 28, 29); })},
      {"negative width", changed([](auto& v) { Put32(v, 24, static_cast<uint32_t>(-40)); })},
      {"zero height", changed([](auto& v) { Put32(v, 28, 0); })},
      {"more pixels than any stream of this size gives", changed([](auto& v) { Put32(v, 24, 16000); })},
      {"beyond the size limit", changed([](auto& v) { Put32(v, 24, 0x7FFFFFFF); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Load(c.data));
  }
  // Bytes after a complete stream are ignored.
  std::vector<uint8_t> tail = good;
  tail.insert(tail.end(), {1, 2, 3});
  // The stored size grows with the block, so the three extra bytes count as stream data and the
  // reader meets them after the stream's own end.
  Put32(tail, 40, At32(tail, 40) + 3);
  ImgRef back = Load(tail);
  ASSERT_TRUE(back);
  EXPECT_TRUE(SamePixels(img.get(), back.get()));
}

}  // namespace

}  // namespace doror_test
