// Icons: which entry is read, the transparency mask, and the one-image icons
// written.
#include <cstring>
#include <functional>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace ico_test {

using namespace imgtest;

namespace {

// Icon files are built by hand from entries and bitmap bodies, then given to the icon reader to
// see which entry it picks, how it applies the mask and what it refuses. Body makes one bitmap,
// Plain wraps a one-colour bitmap as an entry, and Ico puts the directory in front. The later
// tests go the other way: they save images as icons, check bytes at fixed offsets and load the
// result again. A 6-byte header and 16 bytes for each entry come before the bodies, so the body of
// a one-entry icon starts at 22.
struct Entry {
  uint8_t w, h, colourCount;
  uint16_t bits;
  std::vector<uint8_t> body;  // what lies at the entry's offset
};

void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(v.data() + at, &x, 2); }
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

std::vector<uint8_t> Ico(const std::vector<Entry>& entries) {
  std::vector<uint8_t> v(6 + 16 * entries.size(), 0);
  Put16(v, 2, 1);
  Put16(v, 4, static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    size_t at = 6 + 16 * i;
    v[at] = e.w;
    v[at + 1] = e.h;
    v[at + 2] = e.colourCount;
    Put16(v, at + 4, 1);
    Put16(v, at + 6, e.bits);
    Put32(v, at + 8, static_cast<uint32_t>(e.body.size()));
    // The size is read before the body is appended, which makes it the offset of that body. With
    // two entries the first body lies at 6 + 32 = 38, and the second follows directly after it.
    Put32(v, at + 12, static_cast<uint32_t>(v.size()));
    v.insert(v.end(), e.body.begin(), e.body.end());
  }
  return v;
}

// A bitmap of indices (or 24-bit colours) with its table and mask.
std::vector<uint8_t> Body(uint32_t w, uint32_t h, uint16_t bits, const std::vector<uint32_t>& table,
                          const std::function<uint32_t(uint32_t, uint32_t)>& value,
                          const std::function<bool(uint32_t, uint32_t)>& masked) {
  std::vector<uint8_t> v(40, 0);
  Put32(v, 0, 40);
  Put32(v, 4, w);
  // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
  // height.
  Put32(v, 8, h * 2);
  Put16(v, 12, 1);
  Put16(v, 14, bits);
  for (uint32_t c : table) {
    v.resize(v.size() + 4);
    Put32(v, v.size() - 4, c);
  }
  // Rows are padded to whole 4-byte units. Four pixels of 24 bits take 96 bits, giving a stride of
  // 12, while their mask row needs 4 bits and still takes 4 bytes.
  const uint32_t stride = (w * bits + 31) / 32 * 4, maskStride = (w + 31) / 32 * 4;
  std::vector<uint8_t> px(stride * h, 0), mask(maskStride * h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t val = value(x, y);
      if (bits == 24) {
        // Copies the low three bytes of the value, which puts blue first on a little-endian
        // machine.
        std::memcpy(&px[y * stride + x * 3], &val, 3);
      } else {
        uint32_t bit = x * bits;
        // The leftmost pixel goes into the highest bits of its byte. At 4 bits, x = 0 shifts by 4
        // and x = 1 by 0. This needs a depth that divides 8 and a value that fits in it, or pixels
        // would run into each other.
        px[y * stride + bit / 8] |= static_cast<uint8_t>(val << (8 - bits - bit % 8));
      }
      // A set mask bit makes the pixel transparent. Bits also run from the high end, so x = 7 sets
      // 0x01.
      if (masked(x, y)) mask[y * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  // Pixels must come straight after the table and the mask straight after the pixels, since no
  // field in the header says where either begins.
  v.insert(v.end(), px.begin(), px.end());
  v.insert(v.end(), mask.begin(), mask.end());
  return v;
}

ImgRef Load(const std::vector<uint8_t>& v) {
  return ImgRef(LoadIcoMem(v.data(), static_cast<uint32_t>(v.size()), 32, 256));
}

// A square entry of one colour, so the entry read shows in the first pixel.
Entry Plain(uint8_t side, uint8_t colourCount, uint16_t bits, uint32_t colour) {
  // With colour count 0 the table has the full size for the depth, 256 entries at 8 bits. All
  // entries hold the same colour, so index 0 is enough to show it. A 24-bit entry gets no table
  // and stores the colour in its pixels.
  std::vector<uint32_t> table(bits <= 8 ? (colourCount ? colourCount : 1u << bits) : 0, colour);
  return {side, side, colourCount, bits,
          Body(
              side, side, bits, table, [&](uint32_t, uint32_t) { return bits == 24 ? colour : 0; },
              [](uint32_t, uint32_t) { return false; })};
}

TEST(Ico, EntryChosen) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    uint32_t expected;  // the first pixel
  };
  // The entries of a case differ in colour, 1 or 2, so the blue byte of the first pixel tells
  // which one was read. The alpha of 0xFF comes from the empty mask.
  const Case cases[] = {
      {"16 pixels preferred", {Plain(32, 0, 8, 1), Plain(16, 0, 8, 2)}, 0xFF000002},
      {"more bits preferred", {Plain(16, 16, 4, 1), Plain(32, 0, 8, 2)}, 0xFF000002},
      {"a 16-pixel one stays against a larger one of the same depth",
       {Plain(16, 0, 8, 1), Plain(32, 0, 8, 2)},
       0xFF000001},
      {"the first of one", {Plain(48, 0, 24, 7)}, 0xFF000007},
      {"colour count 2 means 1 bit", {Plain(32, 2, 1, 1), Plain(32, 16, 4, 2)}, 0xFF000002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImgRef img = Load(Ico(c.entries));
    ASSERT_TRUE(img);
    EXPECT_EQ(Px(img.get(), 0, 0), c.expected);
  }
}

TEST(Ico, OneBitIconWithMask) {
  // Colour 1 on the left half, the top row masked (the last row in the bitmap).
  std::vector<uint8_t> body = Body(
      8, 2, 1, {0x00112233, 0x00445566}, [](uint32_t x, uint32_t) { return x < 4 ? 1 : 0; },
      [](uint32_t, uint32_t y) { return y == 1; });
  ImgRef img = Load(Ico({{8, 2, 2, 1, body}}));
  ASSERT_TRUE(img);
  EXPECT_EQ(Px(img.get(), 0, 0), 0xFF445566u);
  EXPECT_EQ(Px(img.get(), 7, 0), 0xFF112233u);
  // Masked pixels lose their alpha but keep the colour from the table.
  EXPECT_EQ(Px(img.get(), 0, 1), 0x00445566u);
  EXPECT_EQ(Px(img.get(), 7, 1), 0x00112233u);
}

TEST(Ico, ColourCountZeroMeansTheFullTableOfTheDepth) {
  // A 4-bit entry with colour count 0 has 16 table entries, not 256.
  std::vector<uint32_t> table(16, 0);
  // A reader that took 256 entries here would look for the pixels 960 bytes too far on, well past
  // the end of this 112-byte body.
  table[5] = 0x00ABCDEF;
  std::vector<uint8_t> body = Body(
      2, 1, 4, table, [](uint32_t x, uint32_t) { return x ? 5u : 0u; },
      [](uint32_t, uint32_t) { return false; });
  ImgRef img = Load(Ico({{2, 1, 0, 4, body}}));
  ASSERT_TRUE(img);
  EXPECT_EQ(Px(img.get(), 1, 0), 0xFFABCDEFu);
}

TEST(Ico, Refused) {
  // The file is 126 bytes long: 22 before the body, a 40-byte header, 48 bytes of pixels and 16 of
  // mask. The offsets and cuts below rely on these sizes.
  std::vector<uint8_t> good = Ico({Plain(4, 0, 24, 5)});
  ASSERT_TRUE(Load(good));
  auto with16 = [&](size_t at, uint16_t v) {
    std::vector<uint8_t> d = good;
    Put16(d, at, v);
    return d;
  };
  auto with32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> d = good;
    Put32(d, at, v);
    return d;
  };
  std::vector<uint8_t> png = good;
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature replaces the first 8 bytes of the body, where the bitmap header would begin.
  std::memcpy(png.data() + 22, sig, 8);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // Nine entries would need 6 + 144 = 150 bytes, more than the file has. Offsets from 22 on fall
  // in the bitmap header, with the depth at 14 and the compression at 16 within it.
  const Case cases[] = {
      {"reserved not 0", with16(0, 1)},
      {"type 2 (cursor)", with16(2, 2)},
      {"no entries", with16(4, 0)},
      {"entries past the end", with16(4, 9)},
      {"offset past the end", with32(18, 5000)},
      {"PNG image", png},
      {"header size 12", with32(22, 12)},
      {"compressed", with32(22 + 16, 1)},
      {"16 bits", with16(22 + 14, 16)},
      {"mask cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"pixels cut short", std::vector<uint8_t>(good.begin(), good.begin() + 22 + 40 + 10)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Load(c.data));
  }
}

TEST(Ico, WriteDepthByColourCount) {
  struct Case {
    uint32_t colours;
    uint16_t bits;
  };
  // The counts lie on both sides of each step in depth: 2 and 3, 16 and 17, 256 and 300. The image
  // has 400 pixels, so even 300 colours all occur.
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 4}, Case{16, 4}, Case{17, 8}, Case{256, 8}, Case{300, 32}}) {
    SCOPED_TRACE(c.colours);
    ImgRef img = MakeFrom(20, 20, [&](uint32_t x, uint32_t y) {
      uint32_t i = (y * 20 + x) % c.colours;
      return (i % 3 == 0 ? 0xFF000000u : 0x80000000u) | i * 0x010203u;
    });
    Block b;
    b.n = SaveIcoMem(img.get(), &b.p);
    ASSERT_GT(b.n, 22u);
    uint16_t bits;
    std::memcpy(&bits, b.bytes() + 12, 2);
    EXPECT_EQ(bits, c.bits);
    // A count of 256 doesn't fit in the byte and wraps to 0, the same value that a 32-bit icon
    // stores.
    EXPECT_EQ(b.bytes()[8], c.bits == 32 ? 0 : static_cast<uint8_t>(c.colours));
    ImgRef back(LoadIcoMem(b.p, b.n, 32, 256));
    ASSERT_TRUE(back);
    // Table entries come back opaque; 32-bit pixels come back as they are.
    for (uint32_t y = 0; y < 20; ++y)
      for (uint32_t x = 0; x < 20; ++x) {
        uint32_t want = Px(img.get(), x, y);
        // Two thirds of the colours are partly transparent, and a one-bit mask can't hold that, so
        // they are expected back opaque.
        if (c.bits != 32) want |= 0xFF000000u;
        ASSERT_EQ(Px(back.get(), x, y), want) << x << "," << y;
      }
  }
}

TEST(Ico, TwoColoursWithTransparency) {
  ImgRef img =
      MakeFrom(3, 2, [](uint32_t x, uint32_t y) { return x == 1 && y == 0 ? 0x00FFFFFFu : 0xFF0000FFu; });
  Block b;
  b.n = SaveIcoMem(img.get(), &b.p);
  ASSERT_GT(b.n, 0u);
  // One entry at offset 22, 1 bit, two table entries in blue-first order.
  const uint8_t* p = b.bytes();
  EXPECT_EQ(p[4], 1);
  EXPECT_EQ(p[6], 3);
  EXPECT_EQ(p[7], 2);
  EXPECT_EQ(p[8], 2);
  uint32_t offset, heightTwice, table0, table1;
  std::memcpy(&offset, p + 18, 4);
  // The bitmap header takes 40 bytes from 22 on, so the table starts at 62 with 4 bytes for each
  // entry.
  std::memcpy(&heightTwice, p + 22 + 8, 4);
  std::memcpy(&table0, p + 62, 4);
  std::memcpy(&table1, p + 66, 4);
  EXPECT_EQ(offset, 22u);
  EXPECT_EQ(heightTwice, 4u);
  EXPECT_EQ(table0, 0xFF0000FFu);  // both blue 0xFF: the lower green comes first
  EXPECT_EQ(table1, 0x00FFFFFFu);
  ImgRef back(LoadIcoMem(b.p, b.n, 16, 256));
  ASSERT_TRUE(back);
  EXPECT_EQ(Px(back.get(), 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Px(back.get(), 1, 0), 0x00FFFFFFu);
  EXPECT_EQ(Px(back.get(), 2, 1), 0xFF0000FFu);
}

TEST(Ico, SidesOfTheWrittenIcon) {
  struct Case {
    uint32_t w, h;
    bool written;
  };
  // A directory entry has one byte for each side, and the icon format writes 256 there as 0. A
  // side of 257 has no such form, so the save must give size 0 instead of a wrong icon.
  for (Case c : {Case{256, 1, true}, Case{1, 256, true}, Case{257, 1, false}, Case{1, 300, false}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ImgRef img(MakeImage(c.w, c.h));
    Block b;
    b.n = SaveIcoMem(img.get(), &b.p);
    EXPECT_EQ(b.n != 0, c.written);
    if (!b.n) continue;
    ImgRef back(LoadIcoMem(b.p, b.n, 32, 256));
    ASSERT_TRUE(back);
    EXPECT_EQ(Raster(back.get())->width, static_cast<int32_t>(c.w));
    EXPECT_EQ(Raster(back.get())->height, static_cast<int32_t>(c.h));
  }
}

}  // namespace

}  // namespace ico_test
