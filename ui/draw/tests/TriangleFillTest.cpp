// Filled triangles cover their inside whichever side their long edge lies on:
// a triangle and its mirror image fill the same number of pixels, and the
// pixel at the centroid is always filled.
#include <gtest/gtest.h>

#include "tarnw.h"

namespace triangle_fill_test {

namespace {

struct TriCase {
  POINT a, b, c;
};

int FillAndCount(const TriCase& t, int32_t w, int32_t h, POINT probe, bool* probeFilled) {
  MRef<IBkImage> img(MakeMemDrawImage(w, h, nullptr));
  MRef<IDraw> d(MakeDraw(img.get()));
  img->ImgSetDraw(d.get());
  d->SetFillColor(0xFF0000FF);
  POINT corners[3] = {t.a, t.b, t.c};
  MSGS_DrawTriangles tri{1, corners};
  d->Msg(MSG_DrawFillTriangles, MpPtr(&tri));
  IMGRASTER* r = img->ImgGetRaster();
  int n = 0;
  for (uint32_t* p = r->pixels; p < r->end; ++p) n += *p != 0;
  *probeFilled = r->pixels[probe.x + size_t(r->height - 1 - probe.y) * r->width] != 0;
  img->ImgSetDraw(nullptr);
  return n;
}

TEST(TriangleFill, BothSidesOfTheLongEdgeFill) {
  const int32_t W = 40;
  const TriCase cases[] = {
      {{0, 0}, {20, 10}, {0, 20}},   // middle corner right of the long edge
      {{5, 2}, {30, 15}, {10, 30}},  // slanted long edge
      {{10, 0}, {30, 30}, {0, 30}},  // flat bottom
      {{0, 0}, {30, 0}, {15, 25}},   // flat top
  };
  for (const TriCase& t : cases) {
    auto mirror = [&](POINT p) { return POINT{W - 1 - p.x, p.y}; };
    POINT centroid{(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3};
    bool filled = false, mirroredFilled = false;
    int n = FillAndCount(t, W, W, centroid, &filled);
    int m = FillAndCount({mirror(t.a), mirror(t.b), mirror(t.c)}, W, W, mirror(centroid), &mirroredFilled);
    EXPECT_GT(n, 0) << t.b.x;
    EXPECT_TRUE(filled) << "centroid of the triangle through " << t.b.x << "," << t.b.y;
    EXPECT_TRUE(mirroredFilled) << "centroid of the mirrored triangle through " << t.b.x << "," << t.b.y;
    // Truncated x makes a mirror image differ by at most one pixel a row.
    EXPECT_NEAR(n, m, W) << t.b.x;
  }
}

}  // namespace

}  // namespace triangle_fill_test
