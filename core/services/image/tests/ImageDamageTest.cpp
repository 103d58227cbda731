// Damaged and truncated files of every kind fail cleanly: no partial image,
// no read past the block (the test build runs under the sanitizers).
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace image_damage_test {

using namespace imgtest;

namespace {

struct Kind {
  const char* name;  // file name, for the loader by name
  std::vector<uint8_t> bytes;
};

// One well-formed file of every kind the readers know, icons of both layouts.
const std::vector<Kind>& Files() {
  static const std::vector<Kind> files = [] {
    std::vector<Kind> out;
    ImgRef img = Smooth(37, 23);
    ImgRef few =
        MakeFrom(19, 7, [](uint32_t x, uint32_t y) { return (x + y) % 3 ? 0xFF00FF00u : 0x00000000u; });
    ImgRef many = Pattern(30, 20);
    auto add = [&](const char* name, IImage* from) {
      Block b;
      b.n = SaveImgToMem(from, GetImageFileType(U16(name).c_str()), &b.p);
      out.push_back({name, b.vec()});
    };
    add("a.bmp", img.get());
    add("a.png", img.get());
    add("a.jpg", img.get());
    add("a.tif", img.get());
    add("a.doror", img.get());
    add("table.ico", few.get());
    add("rgba.ico", many.get());
    return out;
  }();
  return files;
}

IImage* LoadAs(const Kind& k, const std::vector<uint8_t>& bytes) {
  const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
  const auto n = static_cast<uint32_t>(bytes.size());
  switch (GetImageFileType(U16(k.name).c_str())) {
    case IMGFILETYPE_BMP:
      return LoadBmpMem(p, n);
    case IMGFILETYPE_PNG:
      return LoadPngMem(p, n);
    case IMGFILETYPE_JPEG:
      return LoadJpgMem(p, n);
    case IMGFILETYPE_TIFF:
      return LoadTiffMem(p, n);
    case IMGFILETYPE_DOROR:
      return LoadDORorMem(p, n);
    case IMGFILETYPE_ICO:
      return LoadIcoMem(p, n, 32, 256);
    default:
      return nullptr;
  }
}

// The block copied into a buffer of exactly its size, so that the sanitizer
// sees any read past its end.
ImgRef LoadExact(const Kind& k, const std::vector<uint8_t>& bytes) { return ImgRef(LoadAs(k, bytes)); }

TEST(ImageDamage, WellFormedFilesLoad) {
  for (const Kind& k : Files()) {
    SCOPED_TRACE(k.name);
    ASSERT_FALSE(k.bytes.empty());
    EXPECT_TRUE(LoadExact(k, k.bytes));
  }
}

TEST(ImageDamage, TruncatedFilesAreRefused) {
  // Points as fractions of the file, and single bytes off either end.
  const double fractions[] = {0.0, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99};
  for (const Kind& k : Files()) {
    std::vector<size_t> points;
    for (double f : fractions) points.push_back(static_cast<size_t>(f * static_cast<double>(k.bytes.size())));
    for (size_t n :
         {size_t{1}, size_t{2}, size_t{7}, size_t{8}, size_t{14}, size_t{22}, size_t{54}, size_t{64}})
      points.push_back(n);
    for (size_t cut : {size_t{1}, size_t{2}, size_t{4}}) points.push_back(k.bytes.size() - cut);
    for (size_t n : points) {
      SCOPED_TRACE(testing::Message() << k.name << " cut to " << n << " of " << k.bytes.size());
      std::vector<uint8_t> cut(k.bytes.begin(), k.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(LoadExact(k, cut));
    }
  }
}

TEST(ImageDamage, DamagedHeadersAreRefused) {
  struct Case {
    const char* file;
    size_t offset;
    std::vector<uint8_t> bytes;  // written at the offset
    const char* what;
  };
  const Case cases[] = {
      {"a.bmp", 18, {0xFF, 0xFF, 0xFF, 0x7F}, "width beyond the data"},
      {"a.bmp", 22, {0, 0, 0, 0x80}, "negative height"},
      {"a.bmp", 28, {16, 0}, "16 bits"},
      {"a.bmp", 10, {0xFF, 0xFF, 0xFF, 0xFF}, "pixel offset"},
      {"a.bmp", 14, {0xFF, 0xFF, 0xFF, 0xFF}, "header size"},
      {"table.ico", 4, {0xFF, 0xFF}, "entry count"},
      {"table.ico", 18, {0xFF, 0xFF, 0xFF, 0xFF}, "entry offset"},
      {"table.ico", 22, {0, 0, 0, 0}, "header size"},
      {"table.ico", 36, {3, 0}, "3 bits"},
      {"rgba.ico", 0, {1}, "reserved"},
      {"a.png", 16, {0x7F, 0xFF, 0xFF, 0xFF}, "width (checksum no longer matches)"},
      {"a.png", 12, {'I', 'H', 'D', 'X'}, "first chunk not IHDR"},
      {"a.png", 60, {0xAA, 0x55}, "image data"},
      {"a.jpg", 0, {0xFF, 0xD9}, "no start of image"},
      {"a.tif", 4, {0xFF, 0xFF, 0xFF, 0x7F}, "directory offset"},
      {"a.tif", 2, {43, 0}, "big TIFF marker without its header"},
      {"a.doror", 40, {0xFF, 0xFF, 0xFF, 0xFF}, "compressed size"},
      {"a.doror", 24, {0xFF, 0xFF, 0, 0}, "width"},
      {"a.doror", 80, {0x00, 0xFF, 0x00, 0xFF}, "compressed data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << ": " << c.what);
    for (const Kind& k : Files()) {
      if (std::strcmp(k.name, c.file) != 0) continue;
      std::vector<uint8_t> bad = k.bytes;
      ASSERT_LE(c.offset + c.bytes.size(), bad.size());
      std::memcpy(bad.data() + c.offset, c.bytes.data(), c.bytes.size());
      EXPECT_FALSE(LoadExact(k, bad));
    }
  }
}

TEST(ImageDamage, RandomDamageFailsCleanly) {
  // Formats without checksums may give a whole image of other pixels; what
  // matters is a clean answer: null, or an image whose record is consistent.
  std::mt19937 rng(2024);
  for (const Kind& k : Files()) {
    SCOPED_TRACE(k.name);
    const size_t n = k.bytes.size();
    for (int round = 0; round < 150; ++round) {
      std::vector<uint8_t> bad = k.bytes;
      // Most damage goes to the first bytes, where the headers are.
      const int hits = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < hits; ++i) {
        const size_t at = rng() % 2 ? rng() % std::min<size_t>(n, 128) : rng() % n;
        bad[at] = static_cast<uint8_t>(rng() % 3 ? rng() : (rng() % 2 ? 0xFF : 0x00));
      }
      ImgRef img = LoadExact(k, bad);
      if (!img) continue;
      IMGRASTER* r = Raster(img.get());
      ASSERT_GT(r->width, 0);
      ASSERT_GT(r->height, 0);
      ASSERT_EQ(r->end - r->pixels, static_cast<ptrdiff_t>(r->width) * r->height);
    }
  }
}

}  // namespace

}  // namespace image_damage_test
