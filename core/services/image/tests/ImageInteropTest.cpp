// Outside tools judge our files, and we read theirs: python3's PIL, pngcheck
// and tiffinfo. A missing tool fails the test with the package to install.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace image_interop_test {

using namespace imgtest;

namespace {

// Prints each file as PIL reads it: name, size, then RGBA top row first.
constexpr const char* kDumpScript = R"PY(
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path)
    im.load()
    im = im.convert('RGBA')
    w, h = im.size
    px = ''.join('%02x%02x%02x%02x' % p for p in im.getdata())
    print(path.rsplit('/', 1)[-1], w, h, px)
)PY";

// Writes files of many layouts into the folder given, and prints for each
// its name, size, tolerance and the RGBA it should read as, top row first,
// or its name and "refused".
constexpr const char* kWriteScript = R"PY(
import sys
from PIL import Image
out = sys.argv[1]
W, H = 7, 5
def colour(x, y):
    return ((x * 37) % 256, (y * 53 + 11) % 256, (x * y * 3 + 5) % 256, 255 if (x + y) % 3 else (x * 40) % 256)
def grey(x, y):
    return (x * 30 + y * 7) % 256
def emit(name, w, h, tol, f):
    print(name, w, h, tol, ''.join('%02x%02x%02x%02x' % f(x, y) for y in range(h) for x in range(w)))
def make(mode, f):
    im = Image.new(mode, (W, H))
    im.putdata([f(x, y) for y in range(H) for x in range(W)])
    return im
rgba = make('RGBA', colour)
rgb = make('RGB', lambda x, y: colour(x, y)[:3])
l = make('L', grey)
la = make('LA', lambda x, y: (grey(x, y), colour(x, y)[3]))
opaque = lambda f: (lambda x, y: f(x, y)[:3] + (255,))
grey4 = lambda x, y: (grey(x, y),) * 3 + (255,)

rgba.save(out + '/rgba.png'); emit('rgba.png', W, H, 0, colour)
rgb.save(out + '/rgb.png'); emit('rgb.png', W, H, 0, opaque(colour))
l.save(out + '/grey.png'); emit('grey.png', W, H, 0, grey4)
la.save(out + '/greyalpha.png'); emit('greyalpha.png', W, H, 0, lambda x, y: (grey(x, y),) * 3 + (colour(x, y)[3],))
p = Image.new('P', (W, H)); p.putpalette([10, 20, 30, 200, 100, 50, 0, 255, 0] + [0] * 759)
p.putdata([(x + y) % 3 for y in range(H) for x in range(W)])
p.save(out + '/palette.png', transparency=bytes([255, 0, 128]))
pal = [(10, 20, 30, 255), (200, 100, 50, 0), (0, 255, 0, 128)]
emit('palette.png', W, H, 0, lambda x, y: pal[(x + y) % 3])
one = make('1', lambda x, y: 255 if (x * y) % 2 else 0)
one.save(out + '/bits1.png'); emit('bits1.png', W, H, 0, lambda x, y: (255,) * 4 if (x * y) % 2 else (0, 0, 0, 255))
g16 = Image.new('I;16', (W, H)); g16.putdata([grey(x, y) * 257 + x for y in range(H) for x in range(W)])
g16.save(out + '/grey16.png'); emit('grey16.png', W, H, 0, grey4)
p.save(out + '/interlaced.png', transparency=bytes([255, 0, 128]), interlace=1)
emit('interlaced.png', W, H, 0, lambda x, y: pal[(x + y) % 3])

rgb.save(out + '/rgb.bmp'); emit('rgb.bmp', W, H, 0, opaque(colour))
rgba.save(out + '/rgba.bmp'); emit('rgba.bmp', W, H, 0, colour)
l.save(out + '/grey.bmp'); emit('grey.bmp', W, H, 0, grey4)
one.save(out + '/bits1.bmp'); print('bits1.bmp refused')

rgba.save(out + '/bmp32.ico', bitmap_format='bmp', sizes=[(W, H)]); emit('bmp32.ico', W, H, 0, colour)
rgba.save(out + '/png.ico', sizes=[(W, H)]); print('png.ico refused')

for name, im in (('rgb.jpg', rgb), ('grey.jpg', l)):
    im.save(out + '/' + name, quality=90)
    back = Image.open(out + '/' + name).convert('RGBA')
    emit(name, W, H, 1, lambda x, y: back.getpixel((x, y)))
rgb.save(out + '/progressive.jpg', quality=90, progressive=True)
back = Image.open(out + '/progressive.jpg').convert('RGBA')
emit('progressive.jpg', W, H, 1, lambda x, y: back.getpixel((x, y)))

rgb.save(out + '/rgb.tif'); emit('rgb.tif', W, H, 0, opaque(colour))
rgb.save(out + '/deflate.tif', compression='tiff_adobe_deflate'); emit('deflate.tif', W, H, 0, opaque(colour))
rgb.save(out + '/packbits.tif', compression='packbits'); emit('packbits.tif', W, H, 0, opaque(colour))
l.save(out + '/grey.tif', compression='tiff_lzw'); emit('grey.tif', W, H, 0, grey4)
# Unassociated alpha comes through the library's RGBA reader premultiplied.
rgba.save(out + '/rgba.tif', compression='tiff_lzw')
pre = lambda c: tuple((v * c[3] + 127) // 255 for v in c[:3]) + (c[3],)
emit('rgba.tif', W, H, 1, lambda x, y: pre(colour(x, y)))
)PY";

// One image as PIL read it. After a failed dump the sides stay 0 and the pixels empty, so the size
// checks in the tests stop before anything is indexed.
struct Dumped {
  int w = 0, h = 0;
  std::vector<uint32_t> rgba;  // 0xRRGGBBAA, top row first
};

// Takes eight hex digits for each pixel, so "ff000080" becomes 0xFF000080. An incomplete group at
// the end is dropped, and text that doesn't start with a hex number makes std::stoul throw.
std::vector<uint32_t> ParseHex(const std::string& hex) {
  std::vector<uint32_t> px;
  for (size_t i = 0; i + 8 <= hex.size(); i += 8)
    px.push_back(static_cast<uint32_t>(std::stoul(hex.substr(i, 8), nullptr, 16)));
  return px;
}

// 0xAARRGGBB of ours as 0xRRGGBBAA.
uint32_t AsRgba(uint32_t px) { return px << 8 | px >> 24; }

// Gives the largest difference over the four channels, so one tolerance covers them all:
// 0x10203040 against 0x10233041 gives 3. The channels become signed before the subtraction, since
// an unsigned one would wrap when b is larger.
int MaxChannelDiff(uint32_t a, uint32_t b) {
  int d = 0;
  for (int k = 0; k < 32; k += 8)
    d = std::max(d, std::abs(static_cast<int>(a >> k & 0xFF) - static_cast<int>(b >> k & 0xFF)));
  return d;
}

// Holds a temporary folder and the helpers that run Python in it. GoogleTest makes a new fixture
// object for each test, so scripts and images of one test don't meet those of another.
class ImageInterop : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no path is built on an empty folder
  // name.
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  // Runs a script of ours with PIL and answers its output lines.
  std::vector<std::string> Python(const char* script, const std::string& args) {
    // The pointer pair stops at the closing zero, so the file holds the script's text alone. A
    // second run in the same test writes to the same name.
    WriteBytes(dir / "script.py", std::vector<uint8_t>(script, script + std::strlen(script)));
    int status = 0;
    std::string out =
        RunTool(std::string(kPython) + " " + (dir / "script.py").string() + " " + args, &status);
    // An ASSERT can't be used in a function that returns a value, so a failing script is recorded
    // and its output still returned. Callers therefore check the number of lines or pixels
    // themselves.
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }

  // Has PIL read one file from the folder and parses the line it prints. The fields are split at
  // spaces, so the file name must not contain any.
  Dumped Dump(const std::string& name) {
    Dumped d;
    std::vector<std::string> lines = Python(kDumpScript, (dir / name).string());
    // One file gives exactly one line. An error trace or an empty output gives another count and
    // is reported as a failure.
    if (lines.size() != 1) {
      ADD_FAILURE() << "PIL could not read " << name;
      return d;
    }
    std::istringstream in(lines[0]);
    std::string got, hex;
    in >> got >> d.w >> d.h >> hex;
    d.rgba = ParseHex(hex);
    return d;
  }

  TempDir dir;
};

TEST_F(ImageInterop, PilReadsOurFiles) {
  IMG_REQUIRE_PIL();
  struct Case {
    const char* name;
    bool alpha;  // whether PIL sees our alpha: not in 32-bit BMP without masks, nor in JPEG
    int tolerance;
    bool asWeRead;  // compared with our own reading: lossy JPEG, icon alpha from the mask
  };
  // The TIFF is written bottom row first with its orientation tag saying so;
  // PIL shows it upright like the others.
  const Case cases[] = {
      {"ours.png", true, 0, false}, {"ours.bmp", false, 0, false}, {"ours.tif", true, 0, false},
      {"ours.jpg", false, 1, true}, {"ours.ico", true, 0, true},
  };
  const int w = 23, h = 11;
  // Every fourth diagonal is half-transparent black, 0x80000000, and the rest is opaque. The
  // channels reach at most 22 * 11 = 242 and 10 * 23 = 230, so they stay within their bytes.
  ImgRef img = MakeFrom(w, h, [](uint32_t x, uint32_t y) {
    return (x + y) % 4 ? 0xFF000000u | (x * 11) << 16 | (y * 23) << 8 | 0x40 : 0x00000000u | 0x80u << 24;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveImgFile(dir.U(c.name).c_str(), img.get()));
    // The expected pixels are either our own reading of the file just saved or the source image
    // itself.
    ImgRef expected = c.asWeRead ? ImgRef(LoadImgFile(dir.U(c.name).c_str())) : ImgRef::Share(img.get());
    ASSERT_TRUE(expected);
    Dumped d = Dump(c.name);
    ASSERT_EQ(d.w, w);
    ASSERT_EQ(d.h, h);
    // The loop below indexes up to w * h - 1, so the pixel count is checked apart from the printed
    // sides.
    ASSERT_EQ(d.rgba.size(), static_cast<size_t>(w * h));
    for (int top = 0; top < h; ++top)
      for (int x = 0; x < w; ++x) {
        // Our row 0 is the bottom one and PIL's is the top one, so top = 0 is compared with our
        // row 10. The channel order changes too: 0xFF0B1740 becomes 0x0B1740FF.
        uint32_t want = AsRgba(Px(expected.get(), x, h - 1 - top));
        // Where PIL doesn't see our alpha it reports opaque pixels, so the same is expected for
        // the half-transparent ones.
        if (!c.alpha) want |= 0xFF;
        ASSERT_LE(MaxChannelDiff(d.rgba[top * w + x], want), c.tolerance) << x << "," << top;
      }
  }
}

TEST_F(ImageInterop, PilReadsOurIconsOfEveryDepth) {
  IMG_REQUIRE_PIL();
  // By the writer's steps these counts give icons of 1, 4, 8 and 32 bits. The image has 480
  // pixels, so all 400 colours of the last round occur.
  for (uint32_t colours : {2u, 9u, 200u, 400u}) {
    SCOPED_TRACE(colours);
    ImgRef img = MakeFrom(24, 20, [&](uint32_t x, uint32_t y) {
      uint32_t i = (y * 24 + x) % colours;
      // Alpha is either 0 or 0xFF, which a one-bit mask can hold, so an exact match is possible at
      // every depth. The product is cut to 24 bits because larger indices would otherwise change
      // the alpha.
      return (i % 5 == 0 ? 0u : 0xFFu) << 24 | (i * 0x030507u & 0xFFFFFFu);
    });
    ASSERT_TRUE(SaveIcoFile(img.get(), dir.U("d.ico").c_str()));
    Dumped d = Dump("d.ico");
    ASSERT_EQ(d.rgba.size(), 24u * 20u);
    for (int top = 0; top < 20; ++top)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(d.rgba[top * 24 + x], AsRgba(Px(img.get(), x, 19 - top))) << x << "," << top;
  }
}

TEST_F(ImageInterop, PngcheckAcceptsOurPng) {
  IMG_REQUIRE_TOOL("/usr/bin/pngcheck");
  ImgRef img = Pattern(64, 40);
  ASSERT_TRUE(SavePngFile(img.get(), dir.U("a.png").c_str()));
  int status = 0;
  // The -v option makes pngcheck list the chunks, which the search for sBIT below depends on.
  std::string out = RunTool("/usr/bin/pngcheck -v " + (dir / "a.png").string(), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("64 x 40 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << out;
  EXPECT_NE(out.find("chunk sBIT"), std::string::npos) << out;
  EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
}

TEST_F(ImageInterop, TiffinfoAcceptsOurTiff) {
  IMG_REQUIRE_TOOL("/usr/bin/tiffinfo");
  ImgRef img = Pattern(64, 40);
  ASSERT_TRUE(SaveTiffFile(img.get(), dir.U("a.tif").c_str()));
  int status = 0;
  std::string out = RunTool("/usr/bin/tiffinfo " + (dir / "a.tif").string(), &status);
  EXPECT_EQ(status, 0) << out;
  // The wording must match what tiffinfo prints. 40 rows in a strip means the whole image is one
  // strip, and the orientation line tells readers that the bottom row is stored first.
  for (const char* want : {"Image Width: 64 Image Length: 40", "Bits/Sample: 8", "Compression Scheme: LZW",
                           "Photometric Interpretation: RGB color", "Orientation: row 0 bottom, col 0 lhs",
                           "Samples/Pixel: 4", "Rows/Strip: 40", "Planar Configuration: single image plane"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  // Leaving out the first letter finds both "Error" and "error", including messages printed while
  // the exit status is 0.
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
}

TEST_F(ImageInterop, WeReadPilFiles) {
  IMG_REQUIRE_PIL();
  std::vector<std::string> lines = Python(kWriteScript, dir.path().string());
  // The script prints 22 lines when it runs to its end. Without a lower limit, one that stopped
  // early would leave the loop below with little or nothing to check, and the test could pass.
  ASSERT_GE(lines.size(), 20u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string name, word;
    in >> name >> word;
    SCOPED_TRACE(name);
    ImgRef img(LoadImgFile(dir.U(name).c_str()));
    // The second word is either "refused" or the width. A refused file is a valid image in a
    // layout our reader doesn't take, and it has to give null rather than wrong pixels.
    if (word == "refused") {
      EXPECT_FALSE(img);
      continue;
    }
    int w = std::stoi(word), h = 0, tolerance = 0;
    // The tolerance comes from the script for each file: 0 for exact formats, 1 for JPEG and for
    // the TIFF whose colours are multiplied by alpha, where rounding may differ.
    std::string hex;
    in >> h >> tolerance >> hex;
    std::vector<uint32_t> want = ParseHex(hex);
    ASSERT_TRUE(img);
    ASSERT_EQ(Raster(img.get())->width, w);
    ASSERT_EQ(Raster(img.get())->height, h);
    // The script lists the top row first, so rows are flipped here as well: with h = 5, top = 0 is
    // our row 4.
    for (int top = 0; top < h; ++top)
      for (int x = 0; x < w; ++x)
        ASSERT_LE(MaxChannelDiff(AsRgba(Px(img.get(), x, h - 1 - top)), want[top * w + x]), tolerance)
            << x << "," << top << std::hex << " got " << AsRgba(Px(img.get(), x, h - 1 - top)) << " want "
            << want[top * w + x];
  }
}

}  // namespace

}  // namespace image_interop_test
