// TIFF through libtiff: the written file's layout and orientation, and the
// image left as it was.
#include <cstring>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace tiff_test {

using namespace imgtest;

namespace {

TEST(Tiff, SavingLeavesThePixelsAndReadsBackTheSame) {
  ImgRef img = Pattern(33, 20);
  // Taken before saving, since the writer gets the image itself and must not leave its rows or
  // channels reordered.
  ImgRef before(img->ImgCopy());
  Block b;
  b.n = SaveTiffMem(img.get(), &b.p);
  ASSERT_GT(b.n, 8u);
  // II means little-endian, and * is 42, the version number of classic TIFF.
  EXPECT_EQ(0, std::memcmp(b.p, "II*\0", 4));
  EXPECT_TRUE(SamePixels(img.get(), before.get()));
  ImgRef back(LoadTiffMem(b.p, b.n));
  ASSERT_TRUE(back);
  EXPECT_TRUE(SamePixels(img.get(), back.get()));
}

TEST(Tiff, OneByOne) {
  ImgRef img = MakeFrom(1, 1, [](uint32_t, uint32_t) { return 0xFF102030u; });
  Block b;
  b.n = SaveTiffMem(img.get(), &b.p);
  ImgRef back(LoadTiffMem(b.p, b.n));
  ASSERT_TRUE(back);
  EXPECT_EQ(Px(back.get(), 0, 0), 0xFF102030u);
}

TEST(Tiff, NotATiff) {
  // Version 43 belongs to BigTIFF, but a BigTIFF header takes 16 bytes and these are 12.
  const uint8_t bytes[] = {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ImgRef(LoadTiffMem(bytes, sizeof bytes)));
  EXPECT_FALSE(ImgRef(LoadTiffMem(bytes, 0)));
  // The length is not zero here, so it alone cannot turn the null block away.
  EXPECT_FALSE(ImgRef(LoadTiffMem(nullptr, 12)));
}

}  // namespace

}  // namespace tiff_test
