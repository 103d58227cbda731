// BMP: the depths and compressions read, the header written, and the device-
// independent form of the clipboard.
#include <cstring>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace bmp_test {

using namespace imgtest;

namespace {

// Brace lists in the cases fill these fields by position, so their order matters; headerSize
// stands last so that most cases can leave it out. Nothing ties coloursUsed to the table's real
// length: Grey256 goes in with a count of 0.
struct BmpLayout {
  int32_t w, h;
  uint16_t bits;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> table;  // as stored: blue in the low byte
  // Stored bytes, row padding included, or the run codes when compression is 1.
  std::vector<uint8_t> pixels;
  uint32_t headerSize = 40;
};

// Overwrites four bytes in the host's order, so the headers are right on a little-endian machine.
// The vector must already reach at + 4.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

// The information header, the colour table and the pixels.
std::vector<uint8_t> Dib(const BmpLayout& s) {
  // Fields not set below stay zero. The header needs at least 36 bytes, as the last field written
  // ends there.
  std::vector<uint8_t> v(s.headerSize, 0);
  Put32(v, 0, s.headerSize);
  Put32(v, 4, static_cast<uint32_t>(s.w));
  Put32(v, 8, static_cast<uint32_t>(s.h));
  // Planes and depth are 16-bit fields; writing the low byte is enough for values below 256, the
  // high byte being zero already.
  v[12] = 1;
  v[14] = static_cast<uint8_t>(s.bits);
  Put32(v, 16, s.compression);
  Put32(v, 32, s.coloursUsed);
  for (uint32_t c : s.table) {
    v.resize(v.size() + 4);
    Put32(v, v.size() - 4, c);
  }
  v.insert(v.end(), s.pixels.begin(), s.pixels.end());
  return v;
}

std::vector<uint8_t> File(const BmpLayout& s) {
  std::vector<uint8_t> v(14, 0);
  std::vector<uint8_t> dib = Dib(s);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<uint32_t>(14 + dib.size()));
  // The pixels follow both headers and the table as stored: with 256 entries that is 14 + 40 +
  // 1024 = 1078.
  Put32(v, 10, static_cast<uint32_t>(14 + s.headerSize + s.table.size() * 4));
  v.insert(v.end(), dib.begin(), dib.end());
  return v;
}

ImgRef Load(const std::vector<uint8_t>& v) {
  return ImgRef(LoadBmpMem(v.data(), static_cast<uint32_t>(v.size())));
}

// Pointers do not convert to uint32_t, so the braces pick the range constructor and copy from
// pixels up to end.
std::vector<uint32_t> Pixels(IImage* img) { return {Raster(img)->pixels, Raster(img)->end}; }

std::vector<uint32_t> Grey256() {
  std::vector<uint32_t> t;
  for (uint32_t i = 0; i < 256; ++i) t.push_back(i * 0x010101u);
  return t;
}

TEST(Bmp, DepthsRead) {
  struct Case {
    const char* what;
    BmpLayout layout;
    std::vector<uint32_t> expected;  // bottom row first
  };
  // Expected values carry alpha in the top byte and blue in the lowest: stored bytes 1, 2, 3
  // become 0xFF030201. In the short table index 5 lies past the two entries and gives black.
  // Four-bit pixels come high half first, so 0x9A is index 9, then 10.
  const Case cases[] = {
      {"24-bit rows padded to 12 bytes",
       {3, 2, 24, 0, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAA, 0xAA, 0xAA,
                             9, 8, 7, 6, 5, 4, 3, 2, 1, 0xAA, 0xAA, 0xAA}},
       {0xFF030201, 0xFF060504, 0xFF090807, 0xFF070809, 0xFF040506, 0xFF010203}},
      {"32-bit alpha as stored", {2, 1, 32, 0, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0x80}}, {0x00030201, 0x80060504}},
      {"8-bit full table",
       {3, 1, 8, 0, 0, Grey256(), {0, 0x7F, 0xFF, 0}},
       {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},
      // The table holds two entries: it lies after the header, not 1024 bytes before the pixels.
      {"8-bit short table",
       {3, 1, 8, 0, 2, {0x00112233, 0x00445566}, {1, 0, 5, 0}},
       {0xFF445566, 0xFF112233, 0xFF000000}},
      // The file's own table is not used for 4 bits.
      {"4-bit fixed table",
       {3, 1, 4, 0, 16, std::vector<uint32_t>(16, 0x00ABCDEF), {0x9A, 0xF0, 0, 0}},
       {0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImgRef img = Load(File(c.layout));
    // Stops the whole test, since the lines below read through the image.
    ASSERT_TRUE(img);
    EXPECT_EQ(Raster(img.get())->width, c.layout.w);
    EXPECT_EQ(Raster(img.get())->height, c.layout.h);
    EXPECT_EQ(Pixels(img.get()), c.expected);
  }
}

TEST(Bmp, Rle8) {
  // Blue is the low byte, so indices 1, 2 and 3 are blue, green and red, which B, G and R below
  // repeat with opaque alpha.
  const std::vector<uint32_t> table = {0, 0x000000FF, 0x0000FF00, 0x00FF0000};
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<uint32_t> expected;  // 4 x 3, bottom row first; empty: refused
  };
  const uint32_t K = 0xFF000000, B = 0xFF0000FF, G = 0xFF00FF00, R = 0xFFFF0000;
  // In the first case 2, 1 draws two blues and 0, 0 ends the row. Then 0, 3 copies indices 2, 3, 1
  // and a padding byte keeps the codes even. Last, 0, 2, 1, 0 moves one to the right, and the run
  // of five greens is cut to the three pixels left.
  const Case cases[] = {
      {"rows ending early continue at the left edge",
       {2, 1, 0, 0, /**/ 0, 3, 2, 3, 1, 0, 0, 0, /**/ 0, 2, 1, 0, 5, 2, 0, 1},
       {B, B, K, K, G, R, B, K, K, G, G, G}},
      {"delta up and right", {0, 2, 2, 1, 1, 3, 0, 1}, {K, K, K, K, K, K, R, K, K, K, K, K}},
      {"runs outside the image are cut",
       {0, 2, 200, 0, 9, 1, 0, 2, 0, 9, 3, 2, 0, 1},
       {K, K, K, K, K, K, K, K, K, K, K, K}},
      {"a long run fills to the right edge", {200, 1, 0, 1}, {B, B, B, B, K, K, K, K, K, K, K, K}},
      {"no end of picture", {2, 1, 0, 0}, {}},
      {"absolute run cut short", {0, 5, 1, 1}, {}},
      {"delta cut short", {0, 2, 1}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImgRef img = Load(File({4, 3, 8, 1, 4, table, c.data}));
    // Damaged codes must refuse the picture as a whole, even where the runs before the damage were
    // good.
    if (c.expected.empty()) {
      EXPECT_FALSE(img);
      continue;
    }
    ASSERT_TRUE(img);
    EXPECT_EQ(Pixels(img.get()), c.expected);
  }
}

// What an RLE8 picture may claim is bounded by its data: a run gives at most
// 255 pixels for 2 bytes. A mostly empty picture is taken up to 1,048,576
// pixels; beyond, it must be drawn by its data.
TEST(Bmp, Rle8SizeIsBoundedByItsData) {
  // Full runs of one colour, row by row, and the end of the picture.
  auto solid = [](int32_t w, int32_t h) {
    std::vector<uint8_t> data;
    for (int32_t y = 0; y < h; ++y) {
      // A run's count is one byte, so a row of 2048 takes eight runs of 255 and one of 8: 18
      // bytes, and 2 more to end the row.
      for (int32_t left = w; left > 0; left -= 255) {
        data.push_back(static_cast<uint8_t>(left < 255 ? left : 255));
        data.push_back(1);
      }
      data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
  };
  const std::vector<uint32_t> table = {0, 0x00123456};
  struct Case {
    const char* what;
    int32_t w, h;
    std::vector<uint8_t> data;
    bool loads;
  };
  // 1024 x 1024 is exactly 1,048,576 pixels, and one more column passes the floor. The drawn
  // picture has 2,097,152 pixels from 1024 * 20 + 2 = 20,482 bytes, about 102 a byte, under the
  // 127.5 that full runs can give.
  const Case cases[] = {
      // 1,080 bytes in all, as a crafted file had them: 1 GiB of pixels.
      {"16384 x 16384 from the end of the picture alone", 16384, 16384, {0, 1}, false},
      {"sparse up to the floor", 1024, 1024, {0, 1}, true},
      {"sparse just above the floor", 1025, 1024, {0, 1}, false},
      {"drawn by its runs above the floor", 2048, 1024, solid(2048, 1024), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = File({c.w, c.h, 8, 1, 0, Grey256(), c.data});
    ImgRef img = Load(file);
    EXPECT_EQ(static_cast<bool>(img), c.loads);
    if (!img) continue;
    const std::vector<uint32_t> px = Pixels(img.get());
    ASSERT_EQ(px.size(), size_t(c.w) * c.h);
    // More than two bytes means the data holds runs of index 1, which is 0x010101 in the grey
    // table. The first and last pixels are opposite corners, so a drawing that stopped early would
    // show.
    const uint32_t expected = c.data.size() > 2 ? 0xFF010101u : 0xFF000000u;  // undescribed: black
    EXPECT_EQ(px.front(), expected);
    EXPECT_EQ(px.back(), expected);
  }
  // 14 + 40 + 1024 + 2 bytes.
  EXPECT_EQ(File({16384, 16384, 8, 1, 0, Grey256(), {0, 1}}).size(), 1080u);
}

TEST(Bmp, Refused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // Each damaged copy changes one thing in this 70-byte file, so a refusal can be laid to that
  // change.
  std::vector<uint8_t> good = File({2, 2, 32, 0, 0, {}, std::vector<uint8_t>(16, 7)});
  // Offsets count from the start of the file, 14 more than in Dib: the width is at 18, the height
  // at 22.
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> d = good;
    Put32(d, at, v);
    return d;
  };
  // Two bytes only, because the depth at 28 is followed directly by the compression at 30.
  auto with16 = [&](size_t at, uint16_t v) {
    std::vector<uint8_t> d = good;
    std::memcpy(d.data() + at, &v, 2);
    return d;
  };
  // 0x424D is stored low byte first and so reads MB. The huge width asks for 65536 * 2 * 4 =
  // 524,288 bytes of pixels where 16 are present.
  const Case cases[] = {
      {"not BM", with16(0, 0x424D)},
      {"width 0", with(18, 0)},
      {"negative height (top-down)", with(22, static_cast<uint32_t>(-2))},
      {"16 bits", with16(28, 16)},
      {"1 bit", with16(28, 1)},
      {"header size 12", with(14, 12)},
      {"pixel offset inside the header", with(10, 20)},
      {"pixel offset past the end", with(10, 1000)},
      {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"huge size", with(18, 0x10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Load(c.data));
  }
  // Without this, a fault in the base file would let every case above pass.
  EXPECT_TRUE(Load(good));
  EXPECT_FALSE(ImgRef(LoadBmpMem(nullptr, 100)));
}

TEST(Bmp, WrittenHeaderAndSizes) {
  ImgRef img = Pattern(2, 2);
  Block withHeader, bare;
  withHeader.n = SaveBmpMem(img.get(), &withHeader.p, false);
  bare.n = SaveBmpMem(img.get(), &bare.p, true);
  // Four pixels take 16 bytes, after 54 bytes of headers or the 40 of the information header
  // alone.
  ASSERT_EQ(withHeader.n, 70u);
  ASSERT_EQ(bare.n, 56u);
  std::vector<uint8_t> expected = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0,  0, 0, 40, 0, 0,
                                   0,   2,   0,  0, 0, 2, 0, 0, 0, 1, 0,  32, 0, 0, 0,  0, 0};
  // Bytes 34 to 53 must be zero too, the image size and colour count among them.
  expected.resize(54, 0);
  EXPECT_EQ(std::vector<uint8_t>(withHeader.bytes(), withHeader.bytes() + 54), expected);
  EXPECT_EQ(0, std::memcmp(withHeader.bytes() + 14, bare.bytes(), 40));
  // Pixels are written just as they lie in memory, bottom row first; 32-bit rows need no padding.
  EXPECT_EQ(0, std::memcmp(withHeader.bytes() + 54, Raster(img.get())->pixels, 16));

  ImgRef back(LoadBmpMem(withHeader.p, withHeader.n));
  // The last argument is the pixel offset. With no table the pixels begin at 40, so 0, which
  // leaves the reader to work it out, must give the same picture.
  ImgRef dib(LoadBmpMem2(bare.p, bare.n, 0));
  ImgRef dib40(LoadBmpMem2(bare.p, bare.n, 40));
  for (IImage* r : {back.get(), dib.get(), dib40.get()}) {
    ASSERT_TRUE(r);
    EXPECT_TRUE(SamePixels(img.get(), r));
  }
}

TEST(Bmp, DeviceIndependentFormWithTable) {
  // With pixel offset 0 the 8-bit table lies between the header and the pixels.
  std::vector<uint8_t> dib = Dib({2, 1, 8, 0, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {2, 1, 0, 0}});
  // The pixels begin at 40 + 3 * 4 = 52, which is found only by counting the three entries
  // declared, not a full 256.
  ImgRef img(LoadBmpMem2(dib.data(), static_cast<uint32_t>(dib.size()), 0));
  ASSERT_TRUE(img);
  EXPECT_EQ(Pixels(img.get()), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00}));
  // A larger header is skipped whole.
  BmpLayout v5{1, 1, 24, 0, 0, {}, {1, 2, 3, 0}};
  // A reader that assumed 40 bytes would take header zeros for the pixel and give black.
  v5.headerSize = 124;
  std::vector<uint8_t> big = Dib(v5);
  ImgRef img5(LoadBmpMem2(big.data(), static_cast<uint32_t>(big.size()), 0));
  ASSERT_TRUE(img5);
  EXPECT_EQ(Px(img5.get(), 0, 0), 0xFF030201u);
  // One byte less than the smallest header used here, though the block itself is longer.
  EXPECT_FALSE(ImgRef(LoadBmpMem2(dib.data(), 39, 0)));
}

}  // namespace

}  // namespace bmp_test
