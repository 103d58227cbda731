// JPEG through libjpeg: grey and colour files, orientation, and the limits of
// the format.
#include <cstdlib>
#include <functional>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace jpeg_test {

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

// Offset of the first byte after marker FF xx, or 0.
size_t After(const std::vector<uint8_t>& f, uint8_t marker) {
  for (size_t i = 0; i + 1 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == marker) return i + 2;
  return 0;
}

std::vector<uint8_t> Encode(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& f) {
  ImgRef img = MakeFrom(w, h, f);
  Block b;
  b.n = SaveJpgMem(img.get(), &b.p);
  return std::vector<uint8_t>(b.bytes(), b.bytes() + b.n);
}

uint32_t Noise(uint32_t x, uint32_t y) { return 0xFF000000u | ((x * 2654435761u) ^ (y * 40503u)) * 97u; }

// Damaged files that the library would decode by making up what is missing:
// each is refused, and quickly, without taking the picture's memory.
TEST(Jpeg, DataThatCannotHoldThePictureIsRefused) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
  };
  const Case cases[] = {
      {"a few hundred bytes declaring 16383 x 16383",
       [] {
         std::vector<uint8_t> f =
             Encode(16, 16, [](uint32_t x, uint32_t) { return 0xFF000000u | x * 0x10u; });
         size_t sof = After(f, 0xC0);
         EXPECT_NE(sof, 0u);
         f[sof + 3] = f[sof + 5] = 0x3F;  // height and width, big-endian
         f[sof + 4] = f[sof + 6] = 0xFF;
         EXPECT_LT(f.size(), 1000u);
         return f;
       }},
      {"scan cut in half, end marker after it",
       [] {
         std::vector<uint8_t> f = Encode(64, 64, Noise);
         size_t sos = After(f, 0xDA);
         EXPECT_NE(sos, 0u);
         f.resize(sos + (f.size() - sos) / 2);
         f.push_back(0xFF);
         f.push_back(0xD9);
         return f;
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = c.make();
    EXPECT_FALSE(ImgRef(LoadJpgMem(f.data(), static_cast<uint32_t>(f.size())))) << c.name;
  }
}

// A picture of one colour is the most compressed an encoder makes: it stays
// readable well above the floor of small pictures.
TEST(Jpeg, UniformLargePictureStillReads) {
  std::vector<uint8_t> f = Encode(2048, 2048, [](uint32_t, uint32_t) { return 0xFF3366CCu; });
  ImgRef img(LoadJpgMem(f.data(), static_cast<uint32_t>(f.size())));
  ASSERT_TRUE(img) << f.size() << " bytes";
  EXPECT_EQ(Raster(img.get())->width, 2048);
  EXPECT_NEAR(Channel(Px(img.get(), 1000, 1000), 0), 0xCC, 3);
}

TEST(Jpeg, NotAJpeg) {
  const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  EXPECT_FALSE(ImgRef(LoadJpgMem(png, sizeof png)));
  EXPECT_FALSE(ImgRef(LoadJpgMem(png, 0)));
  EXPECT_FALSE(ImgRef(LoadJpgMem(nullptr, 10)));
}

}  // namespace

}  // namespace jpeg_test
