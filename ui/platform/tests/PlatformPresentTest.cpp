/*
 * Exercises CPlatformPresent on a headless platform: drawing part of a raster into a window,
 * refusing inconsistent rasters, and capturing the screen. The Raster helper gives each pixel a
 * value that encodes its position, so a probe shows which source pixel landed where.
 */
#include "HeadlessFixtureImpl.h"
#include "tarnw/PlatformPresent.h"

namespace platform_present_test {

using namespace wplat;

namespace {

// A raster of w x h whose pixel at image (x, y), y down, is 0xFF000000 | (y << 8) | x.
struct Raster {
  std::vector<uint32_t> pix;
  IMGRASTER r{};
  // Rows are stored bottom up: in a 4 x 3 raster, image pixel (3, 2) sits at pix[3]. The pointers
  // in r refer to this object's own pix, so r is usable only while the Raster lives.
  Raster(int32_t w, int32_t h) : pix(static_cast<size_t>(w) * h) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x)
        pix[static_cast<size_t>(h - 1 - y) * w + x] = 0xFF000000u | (y << 8) | x;
    }
    r.pixels = pix.data();
    r.end = pix.data() + pix.size();
    r.byteSize = static_cast<int32_t>(pix.size() * 4);
    r.rowBytes = 4 * w;
    r.bytesPerPixel = 4;
    r.width = w;
    r.height = h;
    r.right = w - 1;
    r.bottom = h - 1;
  }
};

using PlatformPresent = HeadlessTest;

TEST_F(PlatformPresent, RectOfTheImageLandsAtThePoint) {
  Raster img(4, 3);
  struct Case {
    RECT src;
    int32_t x, y;
    int32_t probeX, probeY;  // a window pixel and what it must show
    uint32_t want;
  };
  // Source rectangles are inclusive: {1, 1, 2, 2} is 2 x 2 pixels and, drawn at (5, 4), covers
  // window x 5 to 6 and y 4 to 5. With left at -2, image x 3 lands at window x 5.
  const Case cases[] = {
      {{0, 0, 3, 2}, 0, 0, 3, 2, 0xFF000203},
      {{1, 1, 2, 2}, 5, 4, 5, 4, 0xFF000101},
      {{1, 1, 2, 2}, 5, 4, 6, 5, 0xFF000202},
      {{1, 1, 2, 2}, 5, 4, 7, 4, 0xFF000000},   // beyond src: untouched
      {{-2, 0, 0, 0}, 0, 0, 2, 0, 0xFF000000},  // cut to the raster: lands at x + 2
      {{-2, 0, 5, 0}, 0, 0, 5, 0, 0xFF000003},
  };
  for (const Case& c : cases) {
    const WinId w = Make(kWinDocument, {0, 0, 10, 10});
    CPlatformPresent present(p.get());
    ASSERT_TRUE(present.PresentRect(w, &img.r, &c.src, c.x, c.y));
    std::vector<uint32_t> s;
    int32_t sw = 0, sh = 0;
    p->Surface(w, &s, &sw, &sh);
    EXPECT_EQ(s[static_cast<size_t>(c.probeY) * sw + c.probeX], c.want) << c.src.left << "," << c.src.top;
    p->DestroyWin(w);
  }
}

TEST_F(PlatformPresent, RefusesRastersThatDoNotHoldTheirSize) {
  const WinId w = Make(kWinDocument, {0, 0, 10, 10});
  CPlatformPresent present(p.get());
  Raster img(4, 3);
  // Each copy breaks one field. A 4 x 3 raster of 4-byte pixels needs 48 bytes in all and 16 a
  // row, so 40 and 8 are too small.
  IMGRASTER bad[4] = {img.r, img.r, img.r, img.r};
  bad[0].pixels = nullptr;
  bad[1].byteSize = 40;
  bad[2].rowBytes = 8;
  bad[3].bytesPerPixel = 3;
  for (const IMGRASTER& r : bad) EXPECT_FALSE(present.PresentRect(w, &r, nullptr, 0, 0));
  EXPECT_FALSE(present.PresentRect(w, nullptr, nullptr, 0, 0));

  ASSERT_TRUE(present.PresentLayered(w, &img.r, 128));
  EXPECT_EQ(p->Opacity(w), 128);
}

TEST_F(PlatformPresent, ScreenCaptureComesBackBottomUp) {
  // The monitor is made exactly as large as the window, so a capture of the screen must equal the
  // whole image.
  p->SetMonitors({Monitor{{0, 0, 3, 2}, {0, 0, 3, 2}, 1}});
  Raster img(3, 2);
  const WinId w = Make(kWinDocument, {0, 0, 3, 2});
  CPlatformPresent present(p.get());
  ASSERT_TRUE(present.PresentRect(w, &img.r, nullptr, 0, 0));
  int32_t sw = 0, sh = 0;
  ASSERT_TRUE(present.ScreenSize(&sw, &sh));
  EXPECT_EQ(sw, 3);
  EXPECT_EQ(sh, 2);
  Raster shot(3, 2);
  std::fill(shot.pix.begin(), shot.pix.end(), 0u);
  ASSERT_TRUE(present.CaptureScreen(&shot.r));
  EXPECT_EQ(shot.pix, img.pix);
  Raster wrong(2, 2);
  EXPECT_FALSE(present.CaptureScreen(&wrong.r));
}

}  // namespace

}  // namespace platform_present_test
