/*
 * Drives images through creation, resizing, painting, copying and caching, then reads pixels back
 * to judge the result. The paint tests install an in-memory present, so what reaches a window can
 * be compared pixel by pixel and its presents counted. Rasters keep their bottom row first while
 * the window surfaces are top row first, so a pair of small accessors flips y for the tests. The
 * paint hold and the manager's slot in pgp live outside the test objects, and the tests that set
 * them clear them again at their end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PythonPeer.h"
#include "draw/PaintQueueImpl.h"
#include "tarnw.h"

namespace image_m_test {

namespace {

// The raster's first row is the bottom one, so row y from the top is stored row height - 1 - y: in
// a 5 x 3 image, (0, 0) is index 10. Nothing checks the range, so x and y must lie inside the
// image.
uint32_t At(IImage* img, int32_t x, int32_t y) {  // y down from the top row
  IMGRASTER* r = img->ImgGetRaster();
  return r->pixels[x + size_t(r->height - 1 - y) * r->width];
}
void Put(IImage* img, int32_t x, int32_t y, uint32_t v) {
  IMGRASTER* r = img->ImgGetRaster();
  r->pixels[x + size_t(r->height - 1 - y) * r->width] = v;
}

// Must be declared before the images of a test: locals go in reverse order, so the images are
// destroyed while the present is still installed, and the pointer is cleared before mem itself
// goes.
struct PresentGuard {
  CMemPresent mem;
  PresentGuard() { SetPresent(&mem); }
  ~PresentGuard() { SetPresent(nullptr); }
};

TEST(ImageM, StartingPixelsAndRefusedSizes) {
  MRef<IBkImage> bk(MakeBkImage(5, 3, nullptr, nullptr));
  ASSERT_TRUE(bk);
  IMGRASTER* r = bk->ImgGetRaster();
  EXPECT_EQ(r->width, 5);
  EXPECT_EQ(r->height, 3);
  // Four bytes a pixel with no padding: 5 x 4 = 20 a row, 20 x 3 = 60 in all. The end pointer is
  // one past the last of the 15 pixels.
  EXPECT_EQ(r->rowBytes, 20);
  EXPECT_EQ(r->byteSize, 60);
  EXPECT_EQ(r->end - r->pixels, 15);
  for (uint32_t* p = r->pixels; p < r->end; ++p) ASSERT_EQ(*p, 0xFF000000u);

  uintptr_t dc = 0;
  MRef<IBkImage> mem(MakeMemDrawImage(4, 4, &dc));
  ASSERT_TRUE(mem);
  EXPECT_NE(dc, 0u);
  EXPECT_EQ(mem->ImgGetDevice()->dc, dc);
  EXPECT_EQ(mem->ImgGetInfo()->kind, DEVICE_MEMORY);
  EXPECT_EQ(mem->ImgGetInfo()->dpiX, 96);
  for (uint32_t* p = mem->ImgGetRaster()->pixels; p < mem->ImgGetRaster()->end; ++p) ASSERT_EQ(*p, 0u);

  struct Case {
    uint32_t w, h;
  } refused[] = {{0, 5}, {5, 0}, {0x80000000u, 1}, {1u << 15, 1u << 15}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
  // Besides the zero sides, these catch arithmetic that wraps: 0x80000000 is negative as an
  // int32_t, and 2^15 x 2^15 pixels of four bytes make 2^32 bytes, which is 0 in 32 bits.
  for (const Case& c : refused) {
    EXPECT_EQ(MakeBkImage(c.w, c.h, nullptr, nullptr), nullptr) << c.w << "x" << c.h;
    EXPECT_EQ(MakeMemDrawImage(c.w, c.h, nullptr), nullptr) << c.w << "x" << c.h;
  }
}

TEST(ImageM, ResizeFollowsTheRecordUnlessFixed) {
  DEVICE dev{};
  // Right and bottom are inclusive, so 10..19 is 10 pixels wide and 20..24 is 5 high.
  dev.rect = {10, 20, 19, 24};
  MRef<IBkImage> img(MakeBkImage(&dev));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->ImgGetRaster()->width, 10);
  EXPECT_EQ(img->ImgGetRaster()->height, 5);
  RECT bigger{0, 0, 29, 9};
  img->ImgResize(&bigger);
  EXPECT_EQ(img->ImgGetRaster()->width, 30);
  EXPECT_EQ(img->ImgGetDevice()->rect.right, 29);
  // An inverted or absurd rectangle leaves no pixels rather than a wrapped size.
  RECT bad[] = {{5, 5, 4, 10}, {INT32_MIN, 0, INT32_MAX, 0}, {0, 0, 99999, 99999}};
  // The widths show why the size needs care: 4 - 5 + 1 is 0, INT32_MIN..INT32_MAX spans 2^32
  // columns, which wraps to 0 in 32 bits, and the last asks for 10^10 pixels.
  for (const RECT& b : bad) {
    img->ImgResize(&b);
    EXPECT_EQ(img->ImgGetRaster()->pixels, nullptr);
    EXPECT_EQ(img->ImgGetRaster()->byteSize, 0);
    img->ImgPaint();  // nothing to paint, no crash
  }

  MRef<IBkImage> fixed(MakeBkImage(3, 2, nullptr, nullptr));
  fixed->ImgResize(&bigger);
  EXPECT_EQ(fixed->ImgGetRaster()->width, 3);
}

TEST(ImageM, PaintCopiesToTheWindowAndClearsAlpha) {
  PresentGuard g;
  DEVICE dev{};
  dev.window = 77;
  // Inclusive again, so it is 4 x 3 like the image: image pixel (0, 0) belongs at window (4, 6)
  // and (3, 2) at (7, 8), the two places read below.
  RECT inOwner{4, 6, 7, 8};
  MRef<IBkImage> img(MakeBkImage(4, 3, &dev, &inOwner));
  Put(img.get(), 0, 0, 0xFF112233);
  Put(img.get(), 3, 2, 0x80445566);
  img->Msg(MSG_ImgLockPaint, 0);
  img->ImgPaintRect();
  EXPECT_EQ(g.mem.Window(77), nullptr) << "locked";
  img->ImgPaint();  // ignores the lock
  const CMemPresent::Surface* s = g.mem.Window(77);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pixels[size_t(6) * s->width + 4], 0x00112233u);
  EXPECT_EQ(s->pixels[size_t(8) * s->width + 7], 0x00445566u);
  // The paint clears alpha in the image's own raster too, not just in the window's copy.
  for (uint32_t* p = img->ImgGetRaster()->pixels; p < img->ImgGetRaster()->end; ++p) ASSERT_EQ(*p >> 24, 0u);

  // Layered: the whole raster with per-pixel alpha, 180 while dimmed.
  img->ImgSetLayered(true);
  img->Msg(MSG_WinSetDimmed, 2);
  img->ImgPaint();
  EXPECT_TRUE(g.mem.Window(77)->layered);
  EXPECT_EQ(g.mem.Window(77)->alpha, 180);
  img->Msg(MSG_WinSetDimmed, 1);
  img->ImgPaint();
  EXPECT_EQ(g.mem.Window(77)->alpha, 255);
}

// While the loop holds paints, each image's requests gather into one
// rectangle that reaches the window once, at the flush; an image that goes
// before the flush leaves the queue.
TEST(ImageM, HeldPaintsReachTheWindowOnceAsTheirUnion) {
  PresentGuard g;
  DEVICE dev{};
  dev.window = 78;
  dev.rect = {0, 0, 39, 29};
  MRef<IBkImage> img(MakeBkImage(&dev));
  ASSERT_TRUE(img);
  // Each pixel gets its own value, so a shifted copy shows. The + 1 keeps pixel (0, 0) apart from
  // the 0 of places never presented.
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) Put(img.get(), x, y, 0xFF000000u | uint32_t(y * 40 + x + 1));
  draw::HoldPaints(true);
  // Each rectangle sets a side of the union: the first gives left 2, the second top 1 and right
  // 12, the third bottom 9. Losing one of them would change the result.
  const RECT asked[] = {{2, 3, 4, 5}, {10, 1, 12, 2}, {6, 8, 7, 9}};
  for (const RECT& r : asked) img->ImgPaintRect(&r);
  {
    // Another image asks and goes before the flush.
    DEVICE other = dev;
    // A window of its own, so a present made for the destroyed image would show up as surface 79.
    other.window = 79;
    MRef<IBkImage> gone(MakeBkImage(&other));
    gone->ImgPaint();
  }
  EXPECT_EQ(g.mem.Window(78), nullptr) << "held until the loop is idle";
  draw::FlushPaints();
  draw::FlushPaints();  // nothing waits any more
  const CMemPresent::Surface* s = g.mem.Window(78);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->presents, 1);
  EXPECT_EQ(g.mem.Window(79), nullptr);
  // The union of the asked rectangles, 2..12 x 1..9, shows the buffer; the
  // rest of the window was never presented.
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) {
      const bool in = x >= 2 && x <= 12 && y >= 1 && y <= 9;
      ASSERT_EQ(s->pixels[size_t(y) * s->width + x], in ? uint32_t(y * 40 + x + 1) : 0u) << x << "," << y;
    }
  // Releasing the hold presents what waits; paints then go out at once.
  img->ImgPaint();
  // Lifting the hold flushes by itself, taking the count from 1 to 2. Pixel (30, 20) lies outside
  // the earlier union, so its value proves that the whole image went out.
  draw::HoldPaints(false);
  EXPECT_EQ(g.mem.Window(78)->presents, 2);
  EXPECT_EQ(g.mem.Window(78)->pixels[size_t(20) * g.mem.Window(78)->width + 30], uint32_t(20 * 40 + 30 + 1));
  img->ImgPaintRect(&asked[0]);
  EXPECT_EQ(g.mem.Window(78)->presents, 3);
}

TEST(ImageM, ScreenCaptureIsOpaqueAndUpright) {
  PresentGuard g;
  EXPECT_EQ(MakeScreenCapture(), nullptr) << "no screen";
  // Six pixels, top row first, so the fourth is (0, 1). Its alpha of 0x10 must become 0xFF like
  // the zero alphas of the others.
  g.mem.SetScreen(3, 2, {0x00000001, 0x00000002, 0x00000003, 0x10000004, 0x00000005, 0x00000006});
  MRef<IBkImage> cap(MakeScreenCapture());
  ASSERT_TRUE(cap);
  EXPECT_EQ(At(cap.get(), 0, 0), 0xFF000001u);
  EXPECT_EQ(At(cap.get(), 0, 1), 0xFF000004u);
  EXPECT_EQ(At(cap.get(), 2, 1), 0xFF000006u);
  EXPECT_EQ(cap->ImgGetInfo()->kind, DEVICE_SCREEN);
}

TEST(ImageM, CopyAndFlatten) {
  MRef<IBkImage> src(MakeMemDrawImage(2, 1, nullptr));
  Put(src.get(), 0, 0, 0x00102030);
  Put(src.get(), 1, 0, 0x80FF0000);
  MRef<IBkImage> opaque(MakeBkImage(src.get()));
  EXPECT_EQ(At(opaque.get(), 0, 0), 0xFF102030u) << "alpha not significant: copies are opaque";
  src->ImgSetLayered(true);
  MRef<IBkImage> kept(MakeBkImage(src.get()));
  EXPECT_EQ(At(kept.get(), 1, 0), 0x80FF0000u);

  MRef<IImage> flat(src->ImgFlatten(0x400000FF));
  ASSERT_TRUE(flat);
  // blue: R(0 x 0x80 + 0xFF x 0x7F) = 0x7F; red: R(0xFF x 0x80) = 0x80.
  EXPECT_EQ(At(flat.get(), 1, 0), 0x4080007Fu);
  // A source alpha of 0 leaves the background alone, so 0x102030 adds nothing. The result's alpha
  // is the 0x40 of the argument in both pixels.
  EXPECT_EQ(At(flat.get(), 0, 0), 0x400000FFu);
}

// The written file is judged by pngcheck and PIL, and the cache loads once.
TEST(ImageMgr, PutSavesGetLoadsOnceReleaseDrops) {
  ASSERT_EQ(::access("/usr/bin/pngcheck", X_OK), 0) << "pngcheck is missing: scripts/deps.sh installs it";
  MRef<IMObject> mgr(MakeImageMgr());
  ASSERT_EQ(pgp[hImageMgr], mgr.get());
  std::string path = "/tmp/velimgmgr_" + std::to_string(getpid()) + ".png";
  std::u16string wpath(path.begin(), path.end());
  MRef<IBkImage> img(MakeBkImage(3, 2, nullptr, nullptr));
  Put(img.get(), 2, 1, 0xFFFF0000);  // red
  MSGS_ImgMgrPut put{wpath.c_str(), img.get()};
  mgr->Msg(MSG_ImgMgrPut, MpPtr(&put));
  // One reference is the test's, the other the cache's.
  EXPECT_EQ(img->RefCount(), 2);
  EXPECT_EQ(mgr->Msg(MSG_ImgMgrFind, MpPtr(wpath.c_str())), img.get());

  std::string cmd = "/usr/bin/pngcheck -q " + path + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "pngcheck refused " << path;
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython("from PIL import Image\nim = Image.open('" + path +
                           "').convert('RGBA')\nprint(im.size, im.getpixel((2, 1)), im.getpixel((0, 0)))\n",
                       "", &out, &err))
      << err;
  EXPECT_EQ(out, "(3, 2) (255, 0, 0, 255) (0, 0, 0, 255)\n");

  // A second manager reads the file: two gets, one load, the same image.
  MRef<IMObject> mgr2(MakeImageMgr());
  // This manager's cache starts empty, so the image must come from the file. The count of 3 below
  // is one reference for the cache and one for each get, and each get is paired with a release.
  auto* a = static_cast<IImage*>(mgr2->Msg(MSG_ImgMgrGet, MpPtr(wpath.c_str())));
  auto* b = static_cast<IImage*>(mgr2->Msg(MSG_ImgMgrGet, MpPtr(wpath.c_str())));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount(), 3);
  mgr2->Msg(MSG_ImgMgrRelease, MpPtr(a));
  mgr2->Msg(MSG_ImgMgrRelease, MpPtr(b));
  EXPECT_EQ(mgr2->Msg(MSG_ImgMgrFind, MpPtr(wpath.c_str())), a) << "the cache keeps its own reference";
  std::u16string missing = u"/nonexistent/velmora.png";
  EXPECT_EQ(mgr2->Msg(MSG_ImgMgrGet, MpPtr(missing.c_str())), nullptr);
  // A failed load must not leave an entry behind.
  EXPECT_EQ(mgr2->Msg(MSG_ImgMgrFind, MpPtr(missing.c_str())), nullptr);
  EXPECT_EQ(mgr2->Msg(MSG_ImgMgrGet, MpPtr(u"")), nullptr);
  mgr2.reset();
  mgr.reset();
  std::remove(path.c_str());
  EXPECT_EQ(pgp[hImageMgr], nullptr);
}

}  // namespace

}  // namespace image_m_test
