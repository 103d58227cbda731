// JPEG through libjpeg: grey and colour files, orientation, and the limits of
// the format.
#include <cstdlib>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

using namespace imgtest;

namespace {

int Channel(uint32_t px, int k) { return static_cast<int>(px >> (8 * k) & 0xFF); }

TEST(Jpeg, GreyFileReadsAsEqualChannels) {
  std::vector<uint8_t> file = ReadBytes(DataFile("image_grey.jpg"));
  ASSERT_FALSE(file.empty());
  ImgRef img(LoadJpgMem(file.data(), static_cast<uint32_t>(file.size())));
  ASSERT_TRUE(img);
  ASSERT_EQ(Raster(img.get())->width, 16);
  ASSERT_EQ(Raster(img.get())->height, 8);
  for (int top = 0; top < 8; ++top)
    for (int x = 0; x < 16; ++x) {
      uint32_t px = Px(img.get(), x, 7 - top);  // the file's top row is the image's last
      EXPECT_EQ(px >> 24, 0xFFu);
      EXPECT_EQ(Channel(px, 0), Channel(px, 1));
      EXPECT_EQ(Channel(px, 1), Channel(px, 2));
      EXPECT_NEAR(Channel(px, 0), 16 * x + top, 3) << x << "," << top;
    }
}

TEST(Jpeg, SavedAndReadBackKeepsSizeAndOrientationAndDropsAlpha) {
  // Red top half, blue bottom half, half transparent.
  ImgRef img = MakeFrom(40, 24, [](uint32_t, uint32_t y) { return y < 12 ? 0x800000FFu : 0x80FF0000u; });
  Block b;
  b.n = SaveJpgMem(img.get(), &b.p);
  ASSERT_GT(b.n, 2u);
  EXPECT_EQ(b.bytes()[0], 0xFF);
  EXPECT_EQ(b.bytes()[1], 0xD8);
  ImgRef back(LoadJpgMem(b.p, b.n));
  ASSERT_TRUE(back);
  EXPECT_EQ(Raster(back.get())->width, 40);
  EXPECT_EQ(Raster(back.get())->height, 24);
  for (uint32_t* p = Raster(back.get())->pixels; p != Raster(back.get())->end; ++p)
    ASSERT_EQ(*p >> 24, 0xFFu);
  EXPECT_GT(Channel(Px(back.get(), 5, 2), 0), 200);  // bottom: blue
  EXPECT_LT(Channel(Px(back.get(), 5, 2), 2), 60);
  EXPECT_GT(Channel(Px(back.get(), 5, 21), 2), 200);  // top: red
  EXPECT_LT(Channel(Px(back.get(), 5, 21), 0), 60);
}

TEST(Jpeg, LargerThanTheFormatHoldsIsNotWritten) {
  ImgRef img(MakeImage(65536, 1));
  ASSERT_TRUE(img);
  Block b;
  b.n = SaveJpgMem(img.get(), &b.p);
  EXPECT_EQ(b.n, 0u);
  EXPECT_EQ(b.p, nullptr);
}

TEST(Jpeg, NotAJpeg) {
  const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  EXPECT_FALSE(ImgRef(LoadJpgMem(png, sizeof png)));
  EXPECT_FALSE(ImgRef(LoadJpgMem(png, 0)));
  EXPECT_FALSE(ImgRef(LoadJpgMem(nullptr, 10)));
}

}  // namespace
