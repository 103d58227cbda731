// What a picture may claim is bounded by the coded data it comes from and by
// the memory one image may take: files shaped to make the readers take a
// gigabyte from a few hundred kilobytes are refused before their memory is
// taken, with a reason naming the limit, and large honest pictures (a
// photograph, a multi-strip TIFF, a bilevel scan) still read. The files are
// written by python3's zlib and PIL, the JPEG by libjpeg itself, and read as
// the program reads a linked picture: by its file name.
#include <jpeglib.h>

#include <cstring>
#include <string>
#include <vector>

#include "PeakMemory.h"
#include "PythonPeer.h"
#include "services/image/tests/ImageTestUtil.h"

namespace image_limits_test {

using namespace imgtest;

namespace {

// Writes each fixture into the folder named on standard input.
constexpr const char* kFixtures = R"(
import os, random, struct, sys, zlib
import numpy as np
from PIL import Image
out = sys.stdin.read().strip()
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(w, h, depth, colour, idats, pad=0):
    s = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))
    if pad:
        s += chunk(b"vpAd", bytes(pad))  # a private chunk the reader skips
    return s + b"".join(chunk(b"IDAT", d) for d in idats) + chunk(b"IEND", b"")
def deflate(rows):
    c = zlib.compressobj(9)
    return b"".join(c.compress(r) for r in rows) + c.flush()
def zero_rows(n, size):
    row = bytes(size)
    return (row for _ in range(n))
def sparse_rows(n, size, filter_byte):
    # A few random bytes a row: about 200 bytes of pixels for each byte of data.
    rnd = random.Random(5)
    for _ in range(n):
        row = bytearray(size)
        row[0] = filter_byte
        for _ in range(size // 512):
            row[rnd.randrange(1, size)] = rnd.randrange(256)
        yield bytes(row)
def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
def tiff(w, h, strips, rows_per_strip, bps=8, spp=1, compression=8, photometric=1):
    # Little-endian, the strips right after the header, then the directory.
    offsets, at = [], 8
    for s in strips:
        offsets.append(at)
        at += len(s)
    ifd = at + (at & 1)
    count = 10
    extra = ifd + 2 + count * 12 + 4
    arrays = b""
    def longs(values):
        nonlocal arrays
        if len(values) == 1:
            return 1, struct.pack("<I", values[0])
        p = extra + len(arrays)
        arrays += b"".join(struct.pack("<I", v) for v in values)
        return len(values), struct.pack("<I", p)
    def entry(tag, kind, values):
        if kind == 3:
            return struct.pack("<HHIHH", tag, 3, 1, values[0], 0)
        n, v = longs(values)
        return struct.pack("<HHI", tag, 4, n) + v
    entries = [entry(256, 4, [w]), entry(257, 4, [h]), entry(258, 3, [bps]), entry(259, 3, [compression]),
               entry(262, 3, [photometric]), entry(273, 4, offsets), entry(277, 3, [spp]),
               entry(278, 4, [rows_per_strip]), entry(279, 4, [len(s) for s in strips]), entry(284, 3, [1])]
    body = b"".join(strips) + b"\0" * (ifd - at)
    return (b"II*\0" + struct.pack("<I", ifd) + body + struct.pack("<H", count) + b"".join(entries)
            + struct.pack("<I", 0) + arrays)

zeros = deflate(zero_rows(16384, 16385))
write("padded.png", png(16384, 16384, 8, 0, [zeros], pad=800 * 1024))
write("many_idat.png", png(16384, 16384, 8, 0, [zeros[i:i + 1] for i in range(len(zeros))]))
write("padded_small.png", png(8192, 8192, 8, 0, [deflate(zero_rows(8192, 8193))], pad=1024 * 1024))
write("dense_huge.png", png(16384, 16384, 8, 0, [deflate(sparse_rows(16384, 16385, 0))]))
write("huge_strip.tif", tiff(16384, 16384, [deflate(zero_rows(16384, 16384))], 16384))
write("dense_strip.tif", tiff(16000, 16000, [deflate(sparse_rows(16000, 16000, 7))], 16000))

# A bilevel scan: white, with a row of speckle every 64 rows.
w, h = 6000, 4000
rnd = random.Random(9)
scan = [b"\0" + (bytes(rnd.randrange(256) for _ in range(w // 8)) if y % 64 == 0 else b"\xff" * (w // 8))
        for y in range(h)]
write("scan.png", png(w, h, 1, 0, [deflate(scan)]))

# A photograph: smooth colour with grain.
w = h = 8000
rng = np.random.default_rng(7)
x = (np.arange(w, dtype=np.uint32) * 200 // w).astype(np.uint8)
y = (np.arange(h, dtype=np.uint32) * 180 // h).astype(np.uint8)
photo = np.empty((h, w, 3), dtype=np.uint8)
photo[:, :, 0] = x[None, :]
photo[:, :, 1] = y[:, None]
photo[:, :, 2] = (x[None, :] // 2 + y[:, None] // 2)
photo += rng.integers(0, 16, size=(h, w, 3), dtype=np.uint8)
im = Image.fromarray(photo, "RGB")
im.save(os.path.join(out, "photo.png"), compress_level=1)
im.save(os.path.join(out, "photo_strips.tif"), compression="tiff_adobe_deflate")
print("ok")
)";

// A picture of one colour in arithmetic coding, whose scans take a few
// kilobytes whatever its size, with a comment of 64 KB after its start.
std::vector<uint8_t> ArithmeticJpeg(uint32_t w, uint32_t h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  c.arith_code = TRUE;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t{w} * 3, 0x80);
  JSAMPROW r = row.data();
  while (c.next_scanline < h) jpeg_write_scanlines(&c, &r, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> file(out, out + size);
  std::free(out);
  std::vector<uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
  comment.resize(2 + 0xFFFF, ' ');
  file.insert(file.begin() + 2, comment.begin(), comment.end());
  return file;
}

std::string Utf8(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out;
}

class ImageLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new TempDir();
    std::string out;
    if (!vtest::RunPython(
            kFixtures, s_dir->path().string(), &out, &s_error,
            "python3's zlib, numpy and PIL write the fixtures (packages python3-numpy, python3-pil)"))
      return;
    WriteBytes(*s_dir / "arith.jpg", ArithmeticJpeg(8192, 8192));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

  static TempDir* s_dir;
  static std::string s_error;
};
TempDir* ImageLimits::s_dir = nullptr;
std::string ImageLimits::s_error;

TEST_F(ImageLimits, PicturesTheirDataCannotHoldAreRefusedNamingTheLimit) {
  struct Case {
    const char* file;
    const char* what;
    const char* kind;
    const char* reason;  // the limit, as the refusal names it
  } const cases[] = {
      {"padded.png", "268 million pixels from 261 KB of data, padded to 1 MB", "PNG",
       "a byte of data for every 256 pixels"},
      {"many_idat.png", "the same data in 1-byte chunks, 3.4 MB in all", "PNG",
       "a byte of data for every 256 pixels"},
      {"padded_small.png", "67 million pixels, within the budget, from 65 KB padded to 1 MB", "PNG",
       "8192 x 8192 pixels from only"},
      {"dense_huge.png", "honest data, but a gigabyte of pixels and the rows beside it", "PNG",
       "MiB to be read, more than the 1024 MiB one image may take"},
      {"huge_strip.tif", "one deflate strip of 268 million pixels in 261 KB", "TIFF",
       "a byte of data for every 256 pixels"},
      {"dense_strip.tif", "honest data, but the strip's 244 MiB beside the image's 977 MiB", "TIFF",
       "MiB to be read, more than the 1024 MiB one image may take"},
      {"arith.jpg", "arithmetic-coded scans of a few KB behind a 64 KB comment", "JPEG",
       "a byte of data for every 8192 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << ": " << c.what);
    const std::u16string path = s_dir->U(c.file);
    vtest::ResetPeakMemory();
    const uint64_t before = vtest::PeakMemoryMiB();
    ImgRef img(LoadImgFile(path.c_str()));
    const uint64_t peak = vtest::PeakMemoryMiB();
    EXPECT_FALSE(img);
    const std::string why = Utf8(ImgLastRefusal());
    EXPECT_EQ(why.rfind(std::string(c.kind) + " image " + Utf8(path.c_str()) + " refused: ", 0), 0u) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // The file is read whole, and nothing more is taken.
    EXPECT_LT(peak - before, 32u) << "MiB more at the peak";
  }
}

TEST_F(ImageLimits, LargeHonestPicturesRead) {
  struct Case {
    const char* file;
    int32_t width, height;
    uint32_t px;  // pixel (0, 0): the bottom row's first
  } const cases[] = {
      {"photo.png", 8000, 8000, 0},
      {"photo_strips.tif", 8000, 8000, 0},
      // 24 million pixels in 47 KB: too few bytes for 8-bit pixels, but each
      // byte holds 8 of these.
      {"scan.png", 6000, 4000, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::u16string path = s_dir->U(c.file);
    ImgRef img(LoadImgFile(path.c_str()));
    ASSERT_TRUE(img) << Utf8(ImgLastRefusal());
    EXPECT_EQ(Raster(img.get())->width, c.width);
    EXPECT_EQ(Raster(img.get())->height, c.height);
    EXPECT_STREQ(Utf8(ImgLastRefusal()).c_str(), "");
    if (c.px) {
      EXPECT_EQ(Px(img.get(), 0, 0), c.px);
    }
  }
}

TEST_F(ImageLimits, ARefusalIsForgottenByTheNextRead) {
  const std::u16string bad = s_dir->U("padded_small.png");
  EXPECT_FALSE(ImgRef(LoadImgFile(bad.c_str())));
  EXPECT_STRNE(Utf8(ImgLastRefusal()).c_str(), "");
  const std::vector<uint8_t> broken = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  EXPECT_FALSE(ImgRef(LoadPngMem(broken.data(), static_cast<uint32_t>(broken.size()))));
  EXPECT_STREQ(Utf8(ImgLastRefusal()).c_str(), "") << "a damaged file is no limit's refusal";
}

}  // namespace

}  // namespace image_limits_test
