// PNG through libpng: what the reader expands, and what the writer writes.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PythonPeer.h"
#include "services/image/tests/ImageTestUtil.h"

namespace png_test {

using namespace imgtest;

namespace {

ImgRef LoadFixture(const char* name) {
  std::vector<uint8_t> file = ReadBytes(DataFile(name));
  return ImgRef(LoadPngMem(file.data(), static_cast<uint32_t>(file.size())));
}

// The chunk types of a PNG block, in order.
std::vector<std::string> Chunks(const uint8_t* p, uint32_t n) {
  std::vector<std::string> types;
  for (uint32_t at = 8; at + 12 <= n;) {
    uint32_t len = uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
    types.emplace_back(reinterpret_cast<const char*>(p + at + 4), 4);
    at += 12 + len;
  }
  return types;
}

TEST(Png, PaletteWithTransparency) {
  ImgRef img = LoadFixture("image_palette_trns.png");
  ASSERT_TRUE(img);
  // Rows bottom first: the file's second row, then its first.
  const std::vector<uint32_t> expected = {0x80FFFFFF, 0xFF0000FF, 0x0000FF00, 0xFFFF0000,
                                          0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0x80FFFFFF};
  EXPECT_EQ(std::vector<uint32_t>(Raster(img.get())->pixels, Raster(img.get())->end), expected);
}

TEST(Png, GammaChunkIsCorrectedForTheDisplay) {
  ImgRef img = LoadFixture("image_gamma1.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(Px(img.get(), 0, 0), 0xFF000000u);
  const double want = 255.0 * std::pow(128.0 / 255.0, 1.0 / 2.2);
  const uint32_t px = Px(img.get(), 1, 0);
  EXPECT_EQ(px >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<double>(px & 0xFF), want, 1.0);
  EXPECT_EQ(px & 0xFF, px >> 8 & 0xFF);
  EXPECT_EQ(px & 0xFF, px >> 16 & 0xFF);
}

TEST(Png, RoundTripIsExact) {
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{7u, 3u}, std::pair{300u, 17u}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    ImgRef img = Pattern(w, h);
    Block b;
    b.n = SavePngMem(img.get(), &b.p);
    ASSERT_GT(b.n, 8u);
    EXPECT_EQ(Chunks(b.bytes(), b.n).front(), "IHDR");
    EXPECT_EQ(Chunks(b.bytes(), b.n)[1], "sBIT");
    EXPECT_EQ(Chunks(b.bytes(), b.n).back(), "IEND");
    EXPECT_EQ(b.bytes()[24], 8);  // bit depth
    EXPECT_EQ(b.bytes()[25], 6);  // RGBA
    ImgRef back(LoadPngMem(b.p, b.n));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(img.get(), back.get()));
  }
}

// Grey pictures of zeros written by python's zlib at its strongest: deflate
// makes a picture of a gigabyte out of a quarter of a megabyte. Pictures
// their data cannot honestly hold are refused without taking their memory;
// up to the floor of small pictures they read.
TEST(Png, PixelsBeyondWhatTheDataHoldsAreRefused) {
  const char* script = R"(
import struct, sys, zlib
w, h = (int(v) for v in sys.stdin.read().split())
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
c = zlib.compressobj(9)
row = bytes(1 + w)
idat = b"".join(c.compress(row) for _ in range(h)) + c.flush()
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
                        + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
)";
  struct Case {
    uint32_t w, h;
    bool reads;
  } const cases[] = {
      {16384, 16384, false},  // 268 million pixels from about 261 KB
      {8192, 4096, false},    // above the floor, from about 33 KB
      {4096, 4096, true},     // at the floor
      {300, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    std::string file, err;
    ASSERT_TRUE(vtest::RunPython(script, std::to_string(c.w) + " " + std::to_string(c.h), &file, &err,
                                 "python's zlib writes the picture"))
        << err;
    ImgRef img(LoadPngMem(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_EQ(static_cast<bool>(img), c.reads) << file.size() << " bytes";
    if (c.reads) {
      EXPECT_EQ(Raster(img.get())->width, static_cast<int32_t>(c.w));
      EXPECT_EQ(Px(img.get(), static_cast<int>(c.w) - 1, 0), 0xFF000000u);
    }
  }
}

TEST(Png, SignatureRequired) {
  std::vector<uint8_t> file = ReadBytes(DataFile("image_gamma1.png"));
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> bad = file;
  bad[1] = 'p';
  const Case cases[] = {
      {"signature changed", bad},
      {"signature only", std::vector<uint8_t>(file.begin(), file.begin() + 8)},
      {"signature cut", std::vector<uint8_t>(file.begin(), file.begin() + 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ImgRef(LoadPngMem(c.data.data(), static_cast<uint32_t>(c.data.size()))));
  }
}

}  // namespace

}  // namespace png_test
