// SCREENCAP in the running program on an Xvfb server: a rectangle picked
// with two clicks in the capture popup and sent to the clipboard (Enter at
// the centre prompt) holds, pixel for pixel, what xwd reads from the
// server's root window at the same place. The clipboard is read with xclip
// and its PNG decoded by python3.
#include <thread>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace screen_cap_on_x11_test {

using namespace apptest;
namespace {

// Decodes the PNG on standard input (8-bit RGB or RGBA, not interlaced)
// and prints the width, the height and one RRGGBB word a pixel.
const char kDecodePng[] = R"(
import sys, zlib, struct
data = sys.stdin.buffer.read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, w, h, depth, ctype, inter = 8, b'', 0, 0, 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    pos += 12 + n
    if kind == b'IHDR':
        w, h, depth, ctype, _, _, inter = struct.unpack('>IIBBBBB', body)
    elif kind == b'IDAT':
        idat += body
assert depth == 8 and ctype in (2, 6) and inter == 0, (depth, ctype, inter)
bpp = 4 if ctype == 6 else 3
raw = zlib.decompress(idat)
stride = w * bpp
prev = bytearray(stride)
out = [str(w), str(h)]
for y in range(h):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    prev = line
    for x in range(w):
        r, g, bl = line[x * bpp:x * bpp + 3]
        out.append('%02x%02x%02x' % (r, g, bl))
print(' '.join(out))
)";

class ScreenCapOnX11 : public ProgramOnX11 {
 protected:
  ScreenCapOnX11() : ProgramOnX11("velmora-cap", "cap.vmdwg", "") {}
};

TEST_F(ScreenCapOnX11, TheCapturedRectangleIsWhatTheServerShows) {
  ASSERT_FALSE(vtest::FindTool("xclip").empty())
      << "xclip is missing: install the package xclip (scripts/deps.sh)";
  Start();
  if (HasFatalFailure()) return;
  // The window's top: its menu bar and the edge of the canvas, which the
  // typing below does not change.
  const int32_t x1 = static_cast<int32_t>(origin.x) + 4, y1 = static_cast<int32_t>(origin.y) + 2;
  const int32_t x2 = x1 + 119, y2 = y1 + 29;
  // Wait until the window has been drawn: two screenshots alike.
  std::vector<uint32_t> shot, again;
  int32_t w = 0, h = 0;
  std::string why;
  for (const auto until = Clock::now() + std::chrono::seconds(60);;) {
    ASSERT_TRUE(xvfb.XwdScreenshot(&shot, &w, &h, &why)) << why;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(xvfb.XwdScreenshot(&again, &w, &h, &why)) << why;
    if (shot == again) break;
    ASSERT_LT(Clock::now(), until) << "the window never settled";
  }
  // The popup draws its cross-hair in magenta over the screen's copy.
  auto Popup = [&](bool shown) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      std::vector<uint32_t> px;
      int32_t pw = 0, ph = 0;
      if (!xvfb.Screenshot(&px, &pw, &ph, &why)) return false;
      bool magenta = false;
      for (uint32_t v : px) {
        const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        if (r >= 0x80 && b >= 0x80 && g < 0x40) {
          magenta = true;
          break;
        }
      }
      if (magenta == shown) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  ASSERT_TRUE(Type("SCREENCAP;"));
  // A click at each corner of the rectangle in the popup, which then goes;
  // Enter at the centre prompt sends the rectangle to the clipboard.
  ASSERT_TRUE(Popup(true)) << "the capture popup did not open; the program said: " << Said();
  ASSERT_TRUE(Click({double(x1), double(y1)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(Click({double(x2), double(y2)}));
  ASSERT_TRUE(Popup(false)) << "the capture popup stayed open";
  ASSERT_TRUE(Type(";"));
  std::string png;
  for (const auto until = Clock::now() + std::chrono::seconds(60);;) {
    std::string targets;
    if (vtest::RunTool({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, xvfb.Display(),
                       &targets) == 0 &&
        targets.find("image/png") != std::string::npos &&
        vtest::RunTool({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, xvfb.Display(), &png) ==
            0 &&
        !png.empty())
      break;
    ASSERT_LT(Clock::now(), until) << "no image reached the clipboard; the program said: " << Said();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string decoded, err;
  ASSERT_TRUE(vtest::RunPython(kDecodePng, png, &decoded, &err)) << err;
  std::istringstream in(decoded);
  int32_t cw = 0, ch = 0;
  in >> cw >> ch;
  ASSERT_EQ(cw, x2 - x1 + 1);
  ASSERT_EQ(ch, y2 - y1 + 1);
  int mismatches = 0, dark = 0;
  for (int32_t y = 0; y < ch; ++y)
    for (int32_t x = 0; x < cw; ++x) {
      std::string hex;
      in >> hex;
      const uint32_t got = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
      const uint32_t want = shot[size_t(y1 + y) * size_t(w) + size_t(x1 + x)] & 0xFFFFFFu;
      mismatches += got != want;
      dark += (got & 0xFF) < 0x80;
    }
  EXPECT_EQ(mismatches, 0) << "pixels that differ from xwd's";
  EXPECT_GT(dark, 0) << "the rectangle holds the menu bar's text";
}

}  // namespace

}  // namespace screen_cap_on_x11_test
