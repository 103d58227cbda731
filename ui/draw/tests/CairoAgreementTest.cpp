// Anti-aliased coverage beside cairo's for the same shapes: away from the
// edges the two agree within 2 levels, and the total coverage (the shape's
// area) within 1.5 %.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tarnw.h"

namespace cairo_agreement_test {

namespace {

constexpr int32_t W = 96, H = 80;

// Our coverage: white drawn over transparent black in mode 0 leaves it in each colour byte.
std::vector<int> Ours(const std::function<void(IDraw*)>& draw) {
  MRef<IBkImage> img(MakeMemDrawImage(W, H, nullptr));
  MRef<IDraw> d(MakeDraw(img.get()));
  d->SetPenColor(0xFFFFFFFF);
  d->SetFillColor(0xFFFFFFFF);
  d->SetMode(0);
  draw(d.get());
  std::vector<int> cov(size_t(W) * H);
  IMGRASTER* r = img->ImgGetRaster();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) cov[size_t(y) * W + x] = r->pixels[x + size_t(H - 1 - y) * W] & 0xFF;
  return cov;
}

std::vector<int> Cairo(const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::vector<int> cov(size_t(W) * H);
  const unsigned char* p = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) cov[size_t(y) * W + x] = p[size_t(y) * stride + x];
  cairo_surface_destroy(s);
  return cov;
}

// dist(x, y): the pixel centre's distance from the shape's outline (ours: pixel centres on integers).
void Compare(const std::vector<int>& ours, const std::vector<int>& theirs,
             const std::function<double(int, int)>& dist, const char* what, double margin = 1.0,
             bool area = true) {
  int far = 0, bad = 0;
  double sumOurs = 0, sumTheirs = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      int a = ours[size_t(y) * W + x], b = theirs[size_t(y) * W + x];
      sumOurs += a;
      sumTheirs += b;
      if (dist(x, y) > margin) {
        ++far;
        if (std::abs(a - b) > 2) ++bad;
      }
    }
  EXPECT_GT(far, 1000) << what;
  EXPECT_EQ(bad, 0) << what << ": pixels away from the edges that differ by more than 2 levels";
  if (area) {
    EXPECT_NEAR(sumOurs / sumTheirs, 1.0, 0.015) << what;
  }
}

TEST(CairoAgreement, DiscsRingsAndPens) {
  struct Disc {
    int32_t cx, cy, r;
  } discs[] = {{48, 40, 20}, {30, 35, 7}, {50, 41, 33}};
  for (const Disc& c : discs) {
    auto ours = Ours([&](IDraw* d) {
      MSGS_DrawCircle a{c.cx, c.cy, c.r};
      d->Msg(MSG_DrawFillCircleAA, MpPtr(&a));
    });
    // The disc's edge is half covered at r + 1.5 from the centre pixel.
    auto theirs = Cairo([&](cairo_t* cr) {
      cairo_arc(cr, c.cx + 0.5, c.cy + 0.5, c.r + 1.5, 0, 2 * M_PI);
      cairo_fill(cr);
    });
    Compare(
        ours, theirs, [&](int x, int y) { return std::abs(std::hypot(x - c.cx, y - c.cy) - (c.r + 1.5)); },
        "disc");
  }
  struct Ring {
    int32_t cx, cy, r, w;
  } rings[] = {{48, 40, 25, 3}, {40, 40, 15, 6}, {48, 40, 30, 1}};
  for (const Ring& c : rings) {
    auto ours = Ours([&](IDraw* d) {
      MSGS_DrawCircleAA a{c.cx, c.cy, c.r, c.w};
      d->Msg(MSG_DrawCircleAA, MpPtr(&a));
    });
    auto theirs = Cairo([&](cairo_t* cr) {
      cairo_arc(cr, c.cx + 0.5, c.cy + 0.5, c.r, 0, 2 * M_PI);
      cairo_set_line_width(cr, 2.0 * c.w);
      cairo_stroke(cr);
    });
    Compare(
        ours, theirs,
        [&](int x, int y) {
          double d = std::hypot(x - c.cx, y - c.cy);
          return std::min(std::abs(d - (c.r + c.w)), std::abs(d - (c.r - c.w)));
        },
        "ring");
  }
  // Thick pen polylines: a round pen of radius r covers a band r + 1/2 wide on each side. The pen is
  // stamped at both pixels of each anti-aliased step, so its soft edge reaches a pixel further than an
  // ideal stroke's: the interior and the outside beyond 2 pixels from the edge agree, the area does not.
  struct Pen {
    int32_t r;
  } pens[] = {{3}, {5}, {8}};
  for (const Pen& p : pens) {
    POINT pts[2] = {{15, 20}, {80, 55}};
    auto ours = Ours([&](IDraw* d) {
      MSGS_DrawPolylinePen a{pts, 2, p.r};
      d->Msg(MSG_DrawPolylinePen, MpPtr(&a));
    });
    auto theirs = Cairo([&](cairo_t* cr) {
      cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
      cairo_line_to(cr, pts[1].x + 0.5, pts[1].y + 0.5);
      cairo_set_line_width(cr, 2.0 * p.r + 1);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    });
    const double dx = pts[1].x - pts[0].x, dy = pts[1].y - pts[0].y, len = std::hypot(dx, dy);
    Compare(
        ours, theirs,
        [&](int x, int y) {
          double t = std::clamp(((x - pts[0].x) * dx + (y - pts[0].y) * dy) / (len * len), 0.0, 1.0);
          double d = std::hypot(x - (pts[0].x + t * dx), y - (pts[0].y + t * dy));
          return std::abs(d - (p.r + 0.5));
        },
        "pen", 2.0, false);
  }
}

}  // namespace

}  // namespace cairo_agreement_test
