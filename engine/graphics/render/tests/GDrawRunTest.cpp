// Curves and polylines that the renderer converts as runs of points and sends
// to the device as polylines, on a real back buffer, byte for byte against
// the same world points taken one by one through core's transforms and the
// device mapping, each segment sent to the device as a line of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderKit.h"

namespace g_draw_run_test {

using namespace rkit;

namespace {

constexpr int32_t W = 160, H = 120;
constexpr double kPix = 0.37;  // world units a pixel

// How the device and the renderer are set for a case.
enum class Look { Copy, Over, Dotted, DottedOver, Reveal, MaskColours, NoBlend, Clipped, DeviceAA, PenAA };
struct LookRow {
  Look look;
  const char* name;
  uint32_t pen;  // colour value
};
constexpr LookRow kLooks[] = {
    {Look::Copy, "copy", 0xFF2040C0},
    {Look::Over, "alpha pen over", 0x80A03010},
    {Look::Dotted, "dotted", 0xFF2040C0},
    {Look::DottedOver, "dotted alpha pen", 0x6040E020},
    {Look::Reveal, "alpha pen revealing the save-under", 0x90102030},
    {Look::MaskColours, "opaque pen through mask colours", 0xFF2040C0},
    {Look::NoBlend, "alpha pen, blending off", 0x70C0C000},
    {Look::Clipped, "clipped", 0xFF2040C0},
    {Look::DeviceAA, "device anti-aliasing", 0xFF2040C0},
    {Look::PenAA, "width-1 anti-aliased pen", 0xFF2040C0},
};

// Every pixel different, the alpha byte included, so that blends show.
uint32_t Ground(int32_t i, uint32_t salt) { return (uint32_t(i) * 2654435761u) ^ salt; }

struct Device {
  MRef<IBkImage> img{MakeMemDrawImage(W, H, nullptr)};
  MRef<IDraw> draw{MakeDraw(img.get())};
  explicit Device(const LookRow& l) {
    img->ImgSetDraw(draw.get());
    IMGRASTER* r = Raster();
    const int32_t n = r->width * r->height;
    for (int32_t i = 0; i < n; ++i) r->pixels[i] = Ground(i, 0x5A5A1234);
    if (l.look == Look::Reveal) {
      // What the save-under keeps differs from what is shown.
      draw->Msg(MSG_DrawSaveAll, 0);
      for (int32_t i = 0; i < n; ++i) r->pixels[i] = Ground(i, 0x0F0F9876);
      draw->Msg(MSG_DrawSetMode, DRAW_MODE_REVEAL);
    }
    if (l.look == Look::Over || l.look == Look::DottedOver) draw->Msg(MSG_DrawSetMode, DRAW_MODE_OVER);
    if (l.look == Look::Dotted || l.look == Look::DottedOver) draw->Msg(MSG_DrawSetDotted, 1);
    if (l.look == Look::NoBlend) draw->Msg(MSG_DrawSetBlend, 0);
    if (l.look == Look::MaskColours) {
      // Without a second mask colour every plot mixes with the pixel it lands on.
      const MSGS_DrawMaskColors m{0xC0306090, 0};
      draw->Msg(MSG_DrawSetMaskColors, MpPtr(&m));
      draw->Msg(MSG_DrawUseMaskColors, 1);
    }
    if (l.look == Look::DeviceAA) draw->Msg(MSG_DrawAntialiasOn, 0);
    if (l.look == Look::Clipped) {
      const RECT clip{23, 17, 131, 96};
      draw->Msg(MSG_DrawClipRect, MpPtr(&clip));
    }
    draw->Msg(MSG_DrawSetPenColor, l.pen);
  }
  ~Device() { img->ImgSetDraw(nullptr); }
  IMGRASTER* Raster() { return img->ImgGetRaster(); }
  bool SameAs(Device& o) {
    IMGRASTER *a = Raster(), *b = o.Raster();
    return a->byteSize == b->byteSize && std::memcmp(a->pixels, b->pixels, size_t(a->byteSize)) == 0;
  }
};

// One shape, as the renderer is sent it; its world points are the curve
// service's for curves.
struct Shape {
  const char* name;
  MSGID id;  // MSG_GPCir2, MSG_GPArc2, MSG_GPPoly2, MSG_GPPgon2 or MSG_GPPoly3
  GARC2D arc;
  std::vector<GPOINT3D> pts;
};

// Radii in pixels: far below one, one, ten, just below where a device circle
// would be drawn in a two-dimensional view, and above it. A large curve's
// centre lies to the left, so that its right side crosses the device; the
// arcs run across angle 0.
std::vector<Shape> Shapes() {
  std::vector<Shape> v;
  for (double r : {0.3, 1.0, 10.0, 599.0, 700.0}) {
    const double cx = (r > 50 ? 110.3 - r : 80.3) * kPix, cy = 61.7 * kPix;
    v.push_back({"circle", MSG_GPCir2, {{{cx, cy}, r * kPix}, 0, 0}, {}});
    v.push_back({"arc", MSG_GPArc2, {{{cx + 0.11, cy - 0.07}, r * kPix}, -0.4, 2.9}, {}});
    v.push_back({"arc, clockwise", MSG_GPArc2, {{{cx, cy}, r * kPix}, 0.6, -4.1}, {}});
  }
  // Curves far smaller than a pixel, within one or across a pixel's edge.
  for (double r : {0.0, 0.02, 0.2})
    for (double at : {80.3, 80.47, 80.49, 80.5, 80.51, 80.97}) {
      const double cx = at * kPix, cy = (at - 19.2) * kPix;
      v.push_back({"small circle", MSG_GPCir2, {{{cx, cy}, r * kPix}, 0, 0}, {}});
      v.push_back({"small arc", MSG_GPArc2, {{{cx, cy}, r * kPix}, 2.1, 1.3}, {}});
    }
  const double a = 40.2 * kPix, b = 30.6 * kPix, t = 0.2 * kPix;  // t: within one pixel
  const std::vector<GPOINT3D> repeats = {
      {a, b, 0},          {a, b, 0},         {a, b, 0},          {a + t, b, 0},
      {a + t, b + t, 0},  {a + 40, b, 0},    {a + 40, b, 0},     {a + 40, b + t, 0},
      {a + 40, b + 9, 1}, {a, b + 20, 2},    {a, b + 20, 2},     {a, b, 0},
      {a, b, 0},          {a + 3, b + 3, 0}, {a + 3, b + 3, -4}, {a + 3, b + 3, 0}};
  v.push_back({"polyline with repeated points", MSG_GPPoly2, {}, repeats});
  v.push_back({"polygon with repeated points", MSG_GPPgon2, {}, repeats});
  v.push_back({"3-D polyline with repeated points", MSG_GPPoly3, {}, repeats});
  // More plots of the one pixel than a dot period.
  v.push_back(
      {"polyline of one repeated point", MSG_GPPoly2, {}, std::vector<GPOINT3D>(9, GPOINT3D{a, b, 0})});
  v.push_back({"polyline of two points", MSG_GPPoly2, {}, {{a, b, 0}, {a + 51.3, b + 17.9, 0}}});
  return v;
}

// The shape's world points: its own, or for a curve the curve service's
// walk, turned from the start by equal steps; a curve of few pixels is
// drawn with fewer segments than the service gives it (`segs`, when not 0),
// walked the same way.
std::vector<GPOINT3D> WorldPoints(const Shape& s, uint32_t segs = 0) {
  if (s.id != MSG_GPCir2 && s.id != MSG_GPArc2) return s.pts;
  MSGS_GCCircle2 q{s.id == MSG_GPCir2 ? static_cast<const void*>(&s.arc.circle) : &s.arc, 0};
  MRef<IArray> ar(
      static_cast<IArray*>(pgp[hGCurve]->Msg(s.id == MSG_GPCir2 ? MSG_GCCircle2 : MSG_GCArc2, MpPtr(&q))));
  std::vector<GPOINT3D> v;
  if (!ar) return v;
  const auto* p = static_cast<const GPOINT2D*>(ar->ArData());
  if (segs == 0 || segs + 1 >= ar->ArCount()) {
    for (uint32_t i = 0; i < ar->ArCount(); ++i) v.push_back({p[i].x, p[i].y, 0});
    return v;
  }
  const bool arc = s.id == MSG_GPArc2;
  const double a0 = arc ? s.arc.start : 0.0, step = (arc ? s.arc.sweep : GFULL_TURN) / segs;
  const double c = std::cos(step), sn = std::sin(step), r = s.arc.circle.radius;
  double x = r * std::cos(a0), y = r * std::sin(a0);
  for (uint32_t i = 0; i <= segs; ++i) {
    v.push_back({x + s.arc.circle.centre.x, y + s.arc.circle.centre.y, 0});
    const double nx = x * c - y * sn;
    y = x * sn + y * c;
    x = nx;
  }
  return v;
}

void Send(IGeoProc* gd, const Shape& s) {
  if (s.id == MSG_GPCir2) {
    gd->Msg(s.id, MpPtr(&s.arc.circle));
  } else if (s.id == MSG_GPArc2) {
    gd->Msg(s.id, MpPtr(&s.arc));
  } else if (s.id == MSG_GPPoly3) {
    MSGS_GPPoints3 r{uint32_t(s.pts.size()), 0, s.pts.data()};
    gd->Msg(s.id, MpPtr(&r));
  } else {
    std::vector<GPOINT2D> p;
    for (const GPOINT3D& q : s.pts) p.push_back({q.x, q.y});
    if (s.id == MSG_GPPgon2) p.push_back(p.front());
    MSGS_GPPoints2 r{uint32_t(p.size()), 0, p.data()};
    gd->Msg(s.id, MpPtr(&r));
  }
}

// The device point of a world point by the rule the renderer follows: the
// stack's matrix, the view matrix, then the window mapped onto the device,
// truncated toward zero; what lies beyond +-1073741823 is clamped there and
// what is not a number is 0.
POINT ByTheRule(IGeoProc* gd, const TMATD* stack, GPOINT3D p, bool flat, POINT topLeft = {0, 0}) {
  if (flat) {
    GPOINT2D q{p.x, p.y};
    if (stack) TFormP2(stack, &q);
    p = {q.x, q.y, 0.0};
  } else if (stack) {
    TFormP3(stack, &p);
  }
  TFormP3(static_cast<const TMATD*>(gd->Msg(MSG_GPGetViewTM, 0)), &p);
  double ww = 0, wh = 0;
  MSGS_GPGetWinSize ws{&ww, &wh};
  gd->Msg(MSG_GPGetWinSize, MpPtr(&ws));
  auto clamp = [](double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::fmin(std::fmax(v, -1073741823.0), 1073741823.0));
  };
  return {clamp((p.x / ww + 0.5) * W + topLeft.x + 0.5),
          clamp((1.0 - (p.y / wh + 0.5)) * H + topLeft.y + 0.5)};
}

// The view (kept in v, which must outlive the renderer's use) and the
// stack; answers the stack's matrix, null for none.
const TMATD* ViewAndStack(IGeoProc* gd, bool placed, bool tilted, GVIEW* v) {
  // A view that is not a two-dimensional one, as a drawing window's is.
  v->centre = {W * kPix / 2 + 0.013, H * kPix / 2 - 0.021, 0};
  v->width = W * kPix;
  v->height = H * kPix;
  v->direction = tilted ? GPOINT3D{0.3, -0.4, -1} : GPOINT3D{0, 0, -1};
  v->up = {0, 1, 0};
  v->angle = 0.785398163;
  gd->Msg(MSG_GPSetView, MpPtr(v));
  if (!placed) return nullptr;
  auto* tms = static_cast<ITMStack*>(gd->Msg(MSG_GPGetTMStack, 0));
  tms->Msg(MSG_TMSPush, 0);
  const GPOINT3D by{3.17, -2.29, 0.5}, scale{1.13, 0.91, 1.0};
  double angle = 0.41;
  tms->Msg(MSG_TMSPreTranslate, MpPtr(&by));
  tms->Msg(MSG_TMSPreRotXY, MpPtr(&angle));
  tms->Msg(MSG_TMSPreScale, MpPtr(&scale));
  return static_cast<const TMATD*>(tms->Msg(MSG_TMSGetPtr, 0));
}

struct Case {
  const LookRow* look;
  const Shape* shape;
  bool placed;  // a placing matrix on the stack
  bool tilted;  // a view that looks at the plane at a slant
};

std::string Name(const Case& c) {
  char r[40] = "";
  if (c.shape->pts.empty()) std::snprintf(r, sizeof r, " of %.4g px", c.shape->arc.circle.radius / kPix);
  return std::string(c.shape->name) + r + ", " + c.look->name + (c.placed ? ", placed" : "") +
         (c.tilted ? ", tilted view" : "");
}

// The renderer's pixels and the reference's for one case; true when equal.
// *onePixel: whether all the reference's points landed on one pixel.
bool Compare(const Case& c, std::string* why, bool* onePixel) {
  CurveSlot curves;
  MRef<CSession> sess(new CSession);
  sess->s.antialiasing = c.look->look == Look::PenAA ? 1 : 0;
  pgp[hSessionMgr] = c.look->look == Look::PenAA ? sess.get() : nullptr;
  Device got(*c.look), want(*c.look);
  GVIEW v{};
  MRef<CGDraw> gd(CGDraw::Make(nullptr));
  const RECT rc{0, 0, W - 1, H - 1};
  MSGS_GPSetDevice sd{got.draw.get(), &rc, 0, 0};
  gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
  const TMATD* stack = ViewAndStack(gd.get(), c.placed, c.tilted, &v);
  gd->Msg(MSG_GPSetLColor, c.look->pen);
  if (c.look->look == Look::PenAA) gd->Msg(MSG_GPSetLWidth, 1);
  Send(gd.get(), *c.shape);

  // How many segments the renderer gives the shape, seen on a recording
  // device in the same view.
  uint32_t segs = 0;
  bool deviceCircle = false;
  {
    RecRig rec(W, H);
    GVIEW rv{};
    ViewAndStack(rec.gd.get(), c.placed, c.tilted, &rv);
    rec.Send(MSG_GPSetLColor, c.look->pen);
    // The pen's width, its polyline recorded as lines without anti-aliasing.
    IMObject* const session = pgp[hSessionMgr];
    pgp[hSessionMgr] = nullptr;
    if (c.look->look == Look::PenAA) rec.Send(MSG_GPSetLWidth, 1);
    Send(rec.gd.get(), *c.shape);
    pgp[hSessionMgr] = session;
    segs = static_cast<uint32_t>(rec.dev->Only("line").size());
    deviceCircle = rec.dev->Only("circle").size() == 1;
  }
  std::vector<POINT> d;
  MSGS_DrawCircle circle{};
  if (deviceCircle) {
    // A thin circle in a view that only scales and shifts is the device's
    // circle about the rule's pixel of its centre, its radius rounded.
    if (c.shape->id != MSG_GPCir2 || c.placed || c.tilted) {
      *why = "the device drew a circle that is not a thin one in a plain view";
      return false;
    }
    const GCIR2D& cir = c.shape->arc.circle;
    const POINT at = ByTheRule(gd.get(), stack, {cir.centre.x, cir.centre.y, 0}, true);
    double ww = 0, wh = 0;
    MSGS_GPGetWinSize ws{&ww, &wh};
    gd->Msg(MSG_GPGetWinSize, MpPtr(&ws));
    circle = {at.x, at.y, static_cast<int32_t>(cir.radius / ww * W + 0.5)};
    d = {at, at};
  } else {
    const std::vector<GPOINT3D> world = WorldPoints(*c.shape, segs);
    for (const GPOINT3D& p : world) d.push_back(ByTheRule(gd.get(), stack, p, c.shape->id != MSG_GPPoly3));
    if (c.shape->id == MSG_GPPgon2) d.push_back(d.front());
  }
  *onePixel = std::all_of(d.begin(), d.end(), [&](POINT p) { return p.x == d[0].x && p.y == d[0].y; });
  if (deviceCircle) {
    want.draw->Msg(MSG_DrawCircle, MpPtr(&circle));
  } else if (c.look->look == Look::PenAA && c.shape->id != MSG_GPPoly3) {
    // The pen draws 2-D polylines; 3-D ones are thin lines whatever the width.
    MSGS_DrawPolylinePen pen{d.data(), int32_t(d.size()), 1};
    want.draw->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  } else {
    for (size_t i = 0; i + 1 < d.size(); ++i) {
      const RECT l{d[i].x, d[i].y, d[i + 1].x, d[i + 1].y};
      want.draw->Msg(MSG_DrawLine, MpPtr(&l));
    }
  }
  pgp[hSessionMgr] = nullptr;
  if (d.size() < 2) {
    *why = "no points";
    return false;
  }
  // A case that leaves the buffer as it was shows nothing; but a curve of a
  // pixel or two, drawn with a few segments, may fall in a dotted
  // device's gaps.
  Device blank(*c.look);
  const bool dotted = c.look->look == Look::Dotted || c.look->look == Look::DottedOver;
  const bool tiny = c.shape->pts.empty() && c.shape->arc.circle.radius <= 1.0 * kPix;
  if (want.SameAs(blank) && !(dotted && tiny)) {
    *why = "the reference drew nothing";
    return false;
  }
  if (!got.SameAs(want)) {
    IMGRASTER *a = got.Raster(), *b = want.Raster();
    int32_t n = 0, first = -1;
    for (int32_t i = 0; i < a->width * a->height; ++i)
      if (a->pixels[i] != b->pixels[i] && n++ == 0) first = i;
    *why = std::to_string(n) + " pixels differ, the first at x " + std::to_string(first % W) + ", row " +
           std::to_string(first / W) + " from the bottom";
    return false;
  }
  return true;
}

TEST(GDrawRuns, CurvesAndPolylinesDrawTheSamePixelsAsTheirSegmentsOneByOne) {
  const std::vector<Shape> shapes = Shapes();
  int failures = 0;
  // Small curves of both kinds: all points on one pixel, and across an edge.
  int onOne = 0, across = 0;
  for (const LookRow& look : kLooks)
    for (const Shape& shape : shapes)
      for (bool placed : {false, true})
        for (bool tilted : {false, true}) {
          const Case c{&look, &shape, placed, tilted};
          std::string why;
          bool onePixel = false;
          if (!Compare(c, &why, &onePixel) && ++failures <= 20) ADD_FAILURE() << Name(c) << ": " << why;
          if (std::strncmp(shape.name, "small", 5) == 0 && !placed) ++(onePixel ? onOne : across);
        }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(onOne, 0);
  EXPECT_GT(across, 0);
}

// Where a world point's pixel changes between two neighbouring doubles, a
// point one step either side lands on one pixel or the other: a division
// turned into a multiplication by the reciprocal, a sum regrouped or a
// multiply-add fused moves some of them across. Far-off points and points
// that are not numbers end the list. Single points and runs.
TEST(GDrawRuns, PointsAtPixelEdgesAndFarOffLandWhereTheRuleSays) {
  for (bool placed : {false, true})
    for (bool tilted : {false, true}) {
      RecRig rig(W, H);
      // A device whose top left pixel is not the origin.
      const POINT tl{7, 5};
      const RECT rc{tl.x, tl.y, tl.x + W - 1, tl.y + H - 1};
      MSGS_GPSetDevice sd{rig.dev.get(), &rc, 0, 0};
      rig.Send(MSG_GPSetDevice, &sd);
      GVIEW v{};
      const TMATD* stack = ViewAndStack(rig.gd.get(), placed, tilted, &v);
      auto dev = [&](GPOINT2D p, bool alongX) {
        const POINT d = ByTheRule(rig.gd.get(), stack, {p.x, p.y, 0}, true, tl);
        return alongX ? d.x : d.y;
      };
      std::vector<GPOINT2D> pts;
      for (int32_t k = 0; k < 40; ++k) {
        const bool alongX = k % 2 == 0;
        // A short world stretch along one axis, crossing at least one pixel edge.
        const double u = 8.3 + k * 0.57, w = 9.1 + k * 0.31;
        GPOINT2D lo = alongX ? GPOINT2D{u, w} : GPOINT2D{w, u};
        GPOINT2D hi = alongX ? GPOINT2D{u + 2 * kPix, w} : GPOINT2D{w, u + 2 * kPix};
        double& a = alongX ? lo.x : lo.y;
        double& b = alongX ? hi.x : hi.y;
        const int32_t first = dev(lo, alongX);
        ASSERT_NE(first, dev(hi, alongX)) << "no pixel edge in stretch " << k;
        while (std::nextafter(a, b) != b) {
          GPOINT2D mid = lo;
          (alongX ? mid.x : mid.y) = a + (b - a) / 2;
          if (dev(mid, alongX) == first)
            a = alongX ? mid.x : mid.y;
          else
            b = alongX ? mid.x : mid.y;
        }
        for (int32_t step = -3; step <= 3; ++step) {
          GPOINT2D p = lo;
          double& c = alongX ? p.x : p.y;
          for (int32_t i = 0; i < std::abs(step); ++i) c = std::nextafter(c, step < 0 ? -1e300 : 1e300);
          pts.push_back(p);
        }
      }
      const double inf = INFINITY, nan = NAN;
      for (GPOINT2D far :
           {GPOINT2D{1e300, 5}, GPOINT2D{-1e300, 5}, GPOINT2D{5, 1e300}, GPOINT2D{5, -1e300},
            GPOINT2D{5e9, 5}, GPOINT2D{-5e9, 5}, GPOINT2D{inf, 5}, GPOINT2D{nan, 5}, GPOINT2D{5, nan},
            GPOINT2D{nan, nan}, GPOINT2D{-inf, 5}, GPOINT2D{5, -inf}, GPOINT2D{5, 5}})
        pts.push_back(far);
      std::string want, single;
      for (size_t i = 0; i < pts.size(); ++i) {
        const POINT d = ByTheRule(rig.gd.get(), stack, {pts[i].x, pts[i].y, 0}, true, tl);
        POINT got{};
        MSGS_GPWorldToDev2 r{&pts[i], &got};
        rig.Send(MSG_GPWorldToDev2, &r);
        single += Ints({got.x, got.y}) + " ";
        want += Ints({d.x, d.y}) + " ";
      }
      EXPECT_EQ(single, want) << "single points" << (placed ? ", placed" : "") << (tilted ? ", tilted" : "");
      MSGS_GPPoints2 poly{uint32_t(pts.size()), 0, pts.data()};
      rig.Send(MSG_GPPoly2, &poly);
      std::string run;
      const auto lines = rig.dev->Only("line");
      for (size_t i = 0; i < lines.size(); ++i) {
        int32_t x1, y1, x2, y2;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2), 4);
        run += Ints({x1, y1}) + " ";
        if (i + 1 == lines.size()) run += Ints({x2, y2}) + " ";
      }
      EXPECT_EQ(run, want) << "a run" << (placed ? ", placed" : "") << (tilted ? ", tilted" : "");
    }
}

}  // namespace

}  // namespace g_draw_run_test
