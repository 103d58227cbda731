// The renderer's primitives as device calls: which curves the device draws
// and which are tessellated, widths, rectangles, images, triangles, and the
// counts and sizes of records, which are checked before anything is read.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>

#include "RenderKit.h"

namespace g_draw_prim_test {

using namespace rkit;

namespace {

// A world unit is a pixel: (0, 0) is the bottom-left corner of a 400 x 300 device.
struct PixRig : RecRig {
  PixRig() {
    View2D(0, 0, 400, 300);
    Send(MSG_GPSetLColor, 0xFF000001);
    Send(MSG_GPSetFColor, 0xFF000002);
    dev->log.clear();
  }
  size_t Count(const std::string& kind) const { return dev->Only(kind).size(); }
};

TEST(GDrawCurves, TheDeviceDrawsSmallCurvesInTwoDimensionalViewsOnly) {
  struct Case {
    const char* what;
    int32_t view;  // 0: two-dimensional, else the standard view's kind
    bool dashed, aa;
    MSGID id;
    double radius, rotation;
    const char* deviceCall;  // null: tessellated into lines
  } cases[] = {
      {"circle 599.4", 0, false, false, MSG_GPCir2, 599.4, 0, "circle"},
      {"circle 600", 0, false, false, MSG_GPCir2, 600, 0, nullptr},
      {"circle, 3-D view", 7, false, false, MSG_GPCir2, 20, 0, nullptr},
      // The drawing's own view, straight down: thin circles under 600
      // pixels as the device's, aliased as their polylines would be.
      {"circle, plain view", 1, false, false, MSG_GPCir2, 500, 0, "circle"},
      {"circle, plain view, anti-aliased", 1, false, true, MSG_GPCir2, 20, 0, "circle"},
      {"circle of 2000 units, plain view", 1, false, false, MSG_GPCir2, 2000, 0, nullptr},
      {"circle, plain view, dashed", 1, true, false, MSG_GPCir2, 20, 0, nullptr},
      {"arc, plain view", 1, false, false, MSG_GPArc2, 20, 0, nullptr},
      {"circle, dashed", 0, true, false, MSG_GPCir2, 20, 0, nullptr},
      {"circle, anti-aliased", 0, false, true, MSG_GPCir2, 20, 0, "circleaa"},
      {"ellipse", 0, false, false, MSG_GPElip2, 20, 0, "ellipse"},
      {"ellipse, dashed", 0, true, false, MSG_GPElip2, 20, 0, "ellipse"},
      {"ellipse, rotated 1e-12", 0, false, false, MSG_GPElip2, 20, 1e-12, nullptr},
      {"ellipse 600", 0, false, false, MSG_GPElip2, 600, 0, nullptr},
      {"arc, aliased", 0, false, false, MSG_GPArc2, 20, 0, nullptr},
      {"arc, anti-aliased", 0, false, true, MSG_GPArc2, 1999.4, 0, "arcaa"},
      {"arc 2000, anti-aliased", 0, false, true, MSG_GPArc2, 2000, 0, nullptr},
  };
  for (const Case& c : cases) {
    RecRig rig;
    MRef<CSession> sess(new CSession);
    sess->s.antialiasing = c.aa ? 1 : 0;
    pgp[hSessionMgr] = sess.get();
    MRef<CDashSource> dash(new CDashSource({3, 2}));
    if (c.view == 0) {
      rig.View2D(0, 0, 400, 300);
    } else {
      // The same window through another standard view.
      GEXT3 box{{0, 0, 0}, {400, 300, 0}, 1, {}};
      MSGS_GPStdView sv{c.view, 0, &box, 0, {}};
      rig.Send(MSG_GPStdView, &sv);
    }
    if (c.dashed) rig.Send(MSG_GPSetLStyleIB, dash.get());
    rig.Send(MSG_GPSetLColor, 0xFF000001);
    rig.dev->log.clear();
    const GCIR2D cir{{200, 150}, c.radius};
    const GELIP2D el{{200, 150}, c.radius, 0.5, c.rotation};
    const GARC2D arc{{{200, 150}, c.radius}, 0.5, 1.0};
    const void* rec = c.id == MSG_GPCir2    ? static_cast<const void*>(&cir)
                      : c.id == MSG_GPElip2 ? static_cast<const void*>(&el)
                                            : static_cast<const void*>(&arc);
    rig.Send(c.id, rec);
    pgp[hSessionMgr] = nullptr;
    if (c.deviceCall) {
      EXPECT_EQ(rig.dev->log.size(), 1u) << c.what;
      EXPECT_EQ(rig.dev->Only(c.deviceCall).size(), 1u) << c.what;
    } else {
      EXPECT_GE(rig.dev->Only("line").size(), 2u) << c.what;
      EXPECT_EQ(rig.dev->Only("line").size(), rig.dev->log.size()) << c.what;
    }
  }
}

// Curves inside a placing, in a two-dimensional view: the device draws a
// circle of the radius the placing gives it however the placing turns or
// mirrors it, and draws an arc or an ellipse only where its angles stay
// as they are; an uneven scale makes every curve an ellipse of the
// tessellation's.
TEST(GDrawCurves, PlacedCurvesAreDrawnTheSizeAndShapeTheirPlacingGives) {
  enum Kind { kCircle, kFilledCircle, kArcAA, kEllipse };
  struct Case {
    const char* what;
    double angle;   // radians
    double sx, sy;  // the placing's scale
    Kind kind;
    const char* want;  // the device call, or null: tessellated into lines
  } cases[] = {
      {"circle, unplaced scale", 0, 1, 1, kCircle, "circle 200 150 20"},
      {"circle, doubled", 0, 2, 2, kCircle, "circle 200 150 40"},
      {"circle, turned a quarter", 1.5707963267948966, 1, 1, kCircle, "circle 200 150 20"},
      {"circle, turned 30 degrees", 0.5235987755982988, 1, 1, kCircle, "circle 200 150 20"},
      {"circle, mirrored", 0, -1, 1, kCircle, "circle 200 150 20"},
      {"circle, mirrored and doubled", 0, -2, -2, kCircle, "circle 200 150 40"},
      {"circle, stretched", 0, 2, 1, kCircle, nullptr},
      {"filled circle, turned a quarter", 1.5707963267948966, 1, 1, kFilledCircle, "fillcircleaa 200 150 20"},
      {"filled circle, stretched", 0, 1, 3, kFilledCircle, nullptr},
      {"arc, doubled", 0, 2, 2, kArcAA, "arcaa"},
      {"arc, turned a quarter", 1.5707963267948966, 1, 1, kArcAA, nullptr},
      {"arc, mirrored", 0, -1, 1, kArcAA, nullptr},
      {"ellipse, doubled", 0, 2, 2, kEllipse, "ellipse 200 150 40 20"},
      {"ellipse, turned a quarter", 1.5707963267948966, 1, 1, kEllipse, nullptr},
      {"ellipse, mirrored", 0, 1, -1, kEllipse, nullptr},
  };
  for (const Case& c : cases) {
    RecRig rig;
    MRef<CSession> sess(new CSession);
    sess->s.antialiasing = c.kind == kArcAA ? 1 : 0;
    pgp[hSessionMgr] = sess.get();
    rig.View2D(0, 0, 400, 300);
    rig.Send(MSG_GPSetLColor, 0xFF000001);
    rig.Send(MSG_GPSetFColor, 0xFF000002);
    // The placing keeps the curve's centre where it is.
    auto* tms = static_cast<ITMStack*>(rig.Send(MSG_GPGetTMStack));
    tms->Msg(MSG_TMSPush, 0);
    const GPOINT3D to{200, 150, 0}, from{-200, -150, 0}, scale{c.sx, c.sy, 1};
    double angle = c.angle;
    tms->Msg(MSG_TMSPreTranslate, MpPtr(&to));
    tms->Msg(MSG_TMSPreRotXY, MpPtr(&angle));
    tms->Msg(MSG_TMSPreScale, MpPtr(&scale));
    tms->Msg(MSG_TMSPreTranslate, MpPtr(&from));
    rig.dev->log.clear();
    const GCIR2D cir{{200, 150}, 20};
    const GELIP2D el{{200, 150}, 20, 0.5, 0};
    const GARC2D arc{{{200, 150}, 20}, 0.5, 1.0};
    switch (c.kind) {
      case kCircle:
        rig.Send(MSG_GPCir2, &cir);
        break;
      case kFilledCircle:
        rig.Send(MSG_GPFillCir2, &cir);
        break;
      case kArcAA:
        rig.Send(MSG_GPArc2, &arc);
        break;
      case kEllipse:
        rig.Send(MSG_GPElip2, &el);
        break;
    }
    pgp[hSessionMgr] = nullptr;
    if (c.want) {
      ASSERT_EQ(rig.dev->log.size(), 1u) << c.what;
      EXPECT_EQ(rig.dev->log[0].rfind(c.want, 0), 0u) << c.what << ": " << rig.dev->log[0];
    } else {
      // Lines of the outline, or one polygon of a filled one.
      EXPECT_FALSE(rig.dev->log.empty()) << c.what;
      for (const std::string& call : rig.dev->log)
        EXPECT_TRUE(call.rfind("line", 0) == 0 || call.rfind("fillpoly", 0) == 0) << c.what << ": " << call;
    }
  }
}

TEST(GDrawCurves, ATessellatedCircleIsTheCurveServicesSixtyFivePoints) {
  PixRig rig;
  const GCIR2D cir{{200, 150}, 600};
  rig.Send(MSG_GPCir2, &cir);
  EXPECT_EQ(rig.Count("line"), 64u);
}

// Circles and arcs tessellated in a view that is not two-dimensional (a
// drawing window's; circles only where a placing turns them), from below a pixel to far past the device: a
// curve under about 200 pixels takes fewer segments than the curve service's 64 a turn, its points still on
// the curve and its ends where the curve's are; a larger one draws exactly the service's polyline.
TEST(GDrawCurves, SmallCurvesTakeFewerSegmentsAndLargeOnesTheServicesPolyline) {
  struct Curve {
    double sweep;  // 0: a circle
    double start;
  };
  const Curve curves[] = {{0, 0}, {0.3, 1.1}, {2.5, -0.7}, {-5.0, 2.0}};
  for (double px : {0.6, 2.0, 5.0, 12.0, 40.0, 120.0, 150.0, 230.0, 600.0, 5000.0})
    for (const Curve& k : curves)
      for (bool placed : {false, true}) {
        RecRig rig;
        // The world is a pixel a unit about the middle, as standard view 1 shows it.
        GEXT3 box{{0, 0, 0}, {400, 300, 0}, 1, {}};
        MSGS_GPStdView sv{1, 0, &box, 0, {}};
        rig.Send(MSG_GPStdView, &sv);
        if (placed) {
          // A placing matrix that turns and scales evenly.
          auto* tms = static_cast<ITMStack*>(rig.Send(MSG_GPGetTMStack));
          tms->Msg(MSG_TMSPush, 0);
          const GPOINT3D by{11.5, -7.25, 0}, scale{0.8, 0.8, 1};
          double angle = 0.6;
          tms->Msg(MSG_TMSPreTranslate, MpPtr(&by));
          tms->Msg(MSG_TMSPreRotXY, MpPtr(&angle));
          tms->Msg(MSG_TMSPreScale, MpPtr(&scale));
        }
        rig.Send(MSG_GPSetLColor, 0xFF000001);
        auto dev = [&](GPOINT2D w) {
          const GPOINT3D p{w.x, w.y, 0};
          POINT d{};
          MSGS_GPWorldToDev3 q{&p, &d};
          rig.Send(MSG_GPWorldToDev3, &q);
          return d;
        };
        const GPOINT2D centre{200.3, 150.6};
        // The radius in world units that shows px pixels.
        const POINT d0 = dev(centre), d1 = dev({centre.x + 1000, centre.y});
        const double perUnit = std::hypot(d1.x - d0.x, d1.y - d0.y) / 1000;
        const GARC2D arc{{centre, px / perUnit}, k.start, k.sweep};
        std::ostringstream what;
        what << (k.sweep == 0 ? "circle" : "arc") << " of " << px << " px, sweep " << k.sweep
             << (placed ? ", placed" : "");
        rig.dev->log.clear();
        if (k.sweep == 0)
          rig.Send(MSG_GPCir2, &arc.circle);
        else
          rig.Send(MSG_GPArc2, &arc);
        const std::vector<std::string> got = rig.dev->log;
        if (k.sweep == 0 && !placed && px < 600) {
          // Standard view 1 only scales and shifts: the device's circle.
          EXPECT_EQ(got.size(), 1u) << what.str();
          EXPECT_EQ(rig.dev->Only("circle").size(), 1u) << what.str();
          continue;
        }
        // The service's polyline, as the renderer draws any polyline.
        MSGS_GCCircle2 q{k.sweep == 0 ? static_cast<const void*>(&arc.circle) : &arc, 0};
        MRef<IArray> pts(
            static_cast<IArray*>(pgp[hGCurve]->Msg(k.sweep == 0 ? MSG_GCCircle2 : MSG_GCArc2, MpPtr(&q))));
        ASSERT_TRUE(pts) << what.str();
        rig.dev->log.clear();
        const MSGS_GPPoints2 poly{pts->ArCount(), 0, static_cast<const GPOINT2D*>(pts->ArData())};
        rig.Send(MSG_GPPoly2, &poly);
        const std::vector<std::string> service = rig.dev->log;
        if (px >= 230) {
          EXPECT_EQ(got, service) << what.str();
          continue;
        }
        ASSERT_FALSE(got.empty()) << what.str();
        if (px >= 2) {
          EXPECT_LT(got.size(), service.size()) << what.str();
        }
        // Every end of every segment on the curve, within the truncation to
        // pixels; the first and the last where the service's are.
        auto segment = [](const std::string& line, POINT* a, POINT* b) {
          std::istringstream in(line);
          std::string word;
          in >> word >> a->x >> a->y >> b->x >> b->y;
          return word == "line" && !in.fail();
        };
        std::vector<POINT> ends;
        for (const std::string& line : got) {
          POINT a{}, b{};
          ASSERT_TRUE(segment(line, &a, &b)) << what.str() << ": " << line;
          if (ends.empty()) {
            ends.push_back(a);
          } else {
            EXPECT_TRUE(ends.back().x == a.x && ends.back().y == a.y) << what.str() << ": a gap";
          }
          ends.push_back(b);
        }
        for (const POINT& e : ends) EXPECT_NEAR(std::hypot(e.x - d0.x, e.y - d0.y), px, 2.0) << what.str();
        POINT first{}, unused{};
        ASSERT_TRUE(segment(service.front(), &first, &unused));
        EXPECT_TRUE(first.x == ends.front().x && first.y == ends.front().y)
            << what.str() << ": the first point";
      }
}

TEST(GDrawCurves, DeviceCircleArgumentsFollowWidthAndOption) {
  PixRig rig;
  const GCIR2D cir{{100, 100}, 20};
  rig.Send(MSG_GPCir2, &cir);
  rig.Send(MSG_GPSetLWidth, 2);
  rig.Send(MSG_GPCir2, &cir);
  rig.Send(MSG_GPFillCir2, &cir);
  const GARC2D arc{{{100, 100}, 20}, -1.0, 8.0};
  MRef<CSession> sess(new CSession);
  sess->s.antialiasing = 1;
  pgp[hSessionMgr] = sess.get();
  rig.Send(MSG_GPArc2, &arc);
  pgp[hSessionMgr] = nullptr;
  EXPECT_EQ(rig.dev->Only("circle"), (std::vector<std::string>{"circle 100 200 20"}));
  EXPECT_EQ(rig.dev->Only("circleaa"), (std::vector<std::string>{"circleaa 100 200 20 2"}));
  EXPECT_EQ(rig.dev->Only("fillcircleaa"), (std::vector<std::string>{"fillcircleaa 100 200 20 ff000002"}));
  EXPECT_EQ(rig.dev->Only("arcaa"), (std::vector<std::string>{"arcaa 100 200 20 5.283185 0.716815 2"}));
}

TEST(GDrawLines, WidthUsesThePenForLinesAndForAntiAliasedPolylinesOnly) {
  struct Case {
    bool aa;
    MSGID id;
    size_t lines, pens;
  } cases[] = {{false, MSG_GPPoly2, 3, 0},
               {true, MSG_GPPoly2, 0, 1},
               {false, MSG_GPGLine2, 0, 1},
               {true, MSG_GPGLine2, 0, 1},
               {false, MSG_GPPgon2, 3, 0}};
  for (const Case& c : cases) {
    PixRig rig;
    MRef<CSession> sess(new CSession);
    sess->s.antialiasing = c.aa;
    pgp[hSessionMgr] = sess.get();
    rig.Send(MSG_GPSetLWidth, 3);
    rig.dev->log.clear();
    const GPOINT2D p[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    MSGS_GPPoints2 poly{4, 0, p};
    const GLINE2D l{{10, 10}, {50, 50}};
    rig.Send(c.id, c.id == MSG_GPGLine2 ? static_cast<const void*>(&l) : &poly);
    pgp[hSessionMgr] = nullptr;
    EXPECT_EQ(rig.Count("line"), c.lines) << c.id << " aa " << c.aa;
    ASSERT_EQ(rig.Count("polypen"), c.pens) << c.id << " aa " << c.aa;
    if (c.pens) {
      EXPECT_EQ(rig.dev->Only("polypen")[0].substr(0, 12),
                c.id == MSG_GPGLine2 ? "polypen 2 3 " : "polypen 4 3 ");
    }
  }
}

TEST(GDrawLines, PointListsOfFewerThanTwoPointsDrawNothing) {
  PixRig rig;
  const GPOINT2D p[1] = {{10, 10}};
  for (uint32_t n : {0u, 1u}) {
    MSGS_GPPoints2 poly{n, 0, p};
    rig.Send(MSG_GPPoly2, &poly);
    rig.Send(MSG_GPPgon2, &poly);
  }
  MSGS_GPPoints2 none{5, 0, nullptr};
  rig.Send(MSG_GPPoly2, &none);
  rig.Send(MSG_GPFillPgon2, &none);
  EXPECT_TRUE(rig.dev->log.empty());
}

TEST(GDrawRects, OutlinesFillsAndTheirColours) {
  PixRig rig;
  const GPRECT2 r{10, 50, 30, 20};
  rig.Send(MSG_GPRect2, &r);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"line 10 250 40 250", "line 40 250 40 270",
                                                    "line 40 270 10 270", "line 10 270 10 250"}));
  rig.dev->log.clear();
  rig.Send(MSG_GPFillRect2, &r);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"fillpoly 5 10,250 40,250 40,270 10,270 10,250"}));
  rig.Send(MSG_GPSetFColor, 0);
  rig.dev->log.clear();
  rig.Send(MSG_GPFillRect2, &r);
  EXPECT_TRUE(rig.dev->log.empty());  // fill colour 0: nothing
  rig.Send(MSG_GPRect2, &r);
  EXPECT_EQ(rig.Count("line"), 4u);  // the outline still draws
  rig.dev->log.clear();
  const MSGS_GPFrame3D2 f{{10, 50, 30, 20}, 2, 0};
  rig.Send(MSG_GPFrame3D2, &f);
  const MSGS_GPRect4Color2 c4{{10, 50, 30, 20}, {1, 2, 3, 4}};
  rig.Send(MSG_GPRect4Color2, &c4);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"frame3d 2 10 250 40 270",
                                                    "rect4color 10 250 40 270 00000001 00000004"}));
}

TEST(GDrawRects, RoundedRectangles) {
  PixRig rig;
  const GPRRECT2 r{10, 50, 40, 30, 5};
  rig.Send(MSG_GPFillRRect2, &r);  // two-dimensional view, plain fill: the device
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"fillroundrect 10 250 50 280 5 0 1 ff000002"}));
  rig.dev->log.clear();
  rig.Send(MSG_GPRRect2, &r);  // aliased: four arcs and four edges, one pixel longer
  EXPECT_EQ(rig.Count("line"), rig.dev->log.size());
  EXPECT_GE(rig.Count("line"), 4u * 2u + 4u);
  const auto lines = rig.dev->Only("line");
  EXPECT_EQ(lines[lines.size() - 4], "line 15 250 46 250");

  // In a three-dimensional view the fill goes through a fill group of its own.
  RecRig rig3;
  rig3.Send(MSG_GPSetLColor, 0xFF000001);
  rig3.Send(MSG_GPSetFColor, 0xFF000002);
  rig3.Send(MSG_GPFillRRect2, &r);
  EXPECT_EQ(rig3.builder->log.front(), "reset");
  EXPECT_EQ(rig3.dev->Only("fillpolypoly").size(), 1u);
  EXPECT_TRUE(rig3.dev->Only("line").empty());  // the line colour was 0 during the group
  EXPECT_EQ(AsU32(rig3.Send(MSG_GPGetLColor)), 0xFF000001u);
  EXPECT_EQ(rig3.Send(MSG_GPInFillGroup), nullptr);
}

TEST(GDrawImages, ScaledImagesAreCentredAndSizesAreChecked) {
  MRef<IBkImage> img(MakeMemDrawImage(20, 10, nullptr));
  ASSERT_TRUE(img);
  struct Case {
    int32_t n;
    const char* expect;  // null: nothing drawn
  } cases[] = {
      {-2, "imagerect 95 198 104 202 whole"},
      {1, "imagerect 90 195 109 204 whole"},
      {3, "imagerect 70 185 129 214 whole"},
      {0, nullptr},
      {INT_MIN, nullptr},
      {-21, nullptr},  // width 20 / 21 truncates to 0
      {INT_MAX, "imagerect -1073741723 -1073741623 -1073741725 -1073741625 whole"},
  };
  for (const Case& c : cases) {
    PixRig rig;
    MSGS_GPImageScaled2 s{img.get(), {100, 100}, c.n, 0};
    rig.Send(MSG_GPImageScaled2, &s);
    if (!c.expect) {
      EXPECT_TRUE(rig.dev->log.empty()) << c.n;
    } else if (c.n != INT_MAX) {
      EXPECT_EQ(rig.dev->log, (std::vector<std::string>{c.expect})) << c.n;
    } else {
      EXPECT_EQ(rig.Count("imagerect"), 1u);  // clamped, no overflow
    }
  }
  PixRig rig;
  MSGS_GPImageScaled2 none{nullptr, {100, 100}, 1, 0};
  rig.Send(MSG_GPImageScaled2, &none);
  MSGS_GPImageRect2 ir{img.get(), {10, 20}, {30, 5}};
  rig.Send(MSG_GPImageRect2, &ir);
  const GPOINT2D at{7, 8};
  MSGS_GPImageAt2 ia{img.get(), &at};
  rig.Send(MSG_GPImageAt2, &ia);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"imagerect 10 280 30 295 whole", "image 7 292"}));
}

TEST(GDrawImages, RotatedImagesMeasureTheirSizeWithoutTheStack) {
  PixRig rig;
  MRef<IBkImage> img(MakeMemDrawImage(4, 4, nullptr));
  auto* tms = static_cast<ITMStack*>(rig.Send(MSG_GPGetTMStack));
  tms->Msg(MSG_TMSPush, 0);
  const GPOINT3D twice{2, 2, 1};
  tms->Msg(MSG_TMSPreScale, MpPtr(&twice));
  MSGS_GPImageRot2 r{img.get(), {10, 10}, 30, 20, 0.5};
  rig.Send(MSG_GPImageRot2, &r);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"imagerot 20 280 30 20"}));
  // The stack is as it was.
  const GPOINT2D p{10, 10};
  POINT d{};
  MSGS_GPWorldToDev2 w{&p, &d};
  rig.Send(MSG_GPWorldToDev2, &w);
  EXPECT_EQ(d.x, 20);
}

TEST(GDrawCounts, TriangleAndPolygonCountsThatCannotBeRightAreRefused) {
  PixRig rig;
  const GPOINT2D t[3] = {{0, 0}, {10, 0}, {0, 10}};
  // 3 x 0x55555556 wraps to 2 in 32 bits: the count must be refused, not wrapped.
  MSGS_GPTriangles2 wrap{0x55555556u, 0, t};
  rig.Send(MSG_GPTriangles2, &wrap);
  MSGS_GPPoints2 huge{0xFFFFFFFFu, 0, t};
  rig.Send(MSG_GPFillPgon2, &huge);
  rig.Send(MSG_GPPoly2, &huge);
  rig.Send(MSG_GPPgon2, &huge);
  MSGS_GPPoints3 huge3{0xFFFFFFFFu, 0, nullptr};
  rig.Send(MSG_GPPoly3, &huge3);
  rig.Send(MSG_GPFillPgon3, &huge3);
  EXPECT_TRUE(rig.dev->log.empty());
  MSGS_GPTriangles2 one{1, 0, t};
  rig.Send(MSG_GPTriangles2, &one);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"triangles 1 0,300 10,300 0,290"}));
}

TEST(GDrawCounts, FarPointsAreClampedNotOverflowed) {
  PixRig rig;
  const GLINE2D l{{-1e300, 5}, {1e300, 5}};
  rig.Send(MSG_GPGLine2, &l);
  const GLINE2D nan{{std::nan(""), 5}, {5, 5}};
  rig.Send(MSG_GPGLine2, &nan);
  // The view's rotation leaves a trace of x in y: only the clamping is exact.
  ASSERT_EQ(rig.Count("line"), 2u);
  EXPECT_EQ(rig.dev->log[0].substr(0, 16), "line -1073741823");
  EXPECT_NE(rig.dev->log[0].find(" 1073741823 "), std::string::npos);
}

TEST(GDrawSpace, PrimitivesInSpaceAreSegmentsWithoutWidth) {
  PixRig rig;
  rig.Send(MSG_GPSetLWidth, 4);
  rig.dev->log.clear();
  const GPOINT3D p[3] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}};
  MSGS_GPPoints3 poly{3, 0, p};
  rig.Send(MSG_GPPoly3, &poly);
  const GLINE3D l{{1, 1, 1}, {2, 2, 2}};
  rig.Send(MSG_GPLine3, &l);
  rig.Send(MSG_GPPoint3, &p[0]);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"line 0 300 10 300", "line 10 300 10 290",
                                                    "line 1 299 2 298", "pixel 0 300"}));
  rig.dev->log.clear();
  const GPOINT3D corner{10, 20, 30};
  rig.Send(MSG_GPBox3, &corner);
  EXPECT_EQ(rig.Count("line"), 24u);  // six faces of four edges
}

TEST(GDrawCull, BoxesWhollyOffTheDeviceAreOutside) {
  PixRig rig;
  struct Case {
    GPOINT3D lo, hi;
    uint8_t valid;
    bool outside;
  } cases[] = {
      {{-50, 10, 0}, {-1.6, 20, 0}, 1, true},   {{-50, 10, 0}, {-1, 20, 0}, 1, false},
      {{-50, 10, 0}, {0, 20, 0}, 1, false},     {{400, 10, 0}, {500, 20, 0}, 1, true},
      {{399.4, 10, 0}, {500, 20, 0}, 1, false}, {{10, 301.6, 0}, {20, 400, 0}, 1, true},
      {{10, 300.6, 0}, {20, 400, 0}, 1, false}, {{10, -50, 0}, {20, -0.6, 0}, 1, true},
      {{-50, -50, 0}, {-10, -10, 0}, 0, false},
  };
  for (const Case& c : cases) {
    GEXT3 box{c.lo, c.hi, c.valid, {}};
    EXPECT_EQ(AsBool(rig.Send(MSG_GPIsOutside, &box)), c.outside) << c.lo.x << " " << c.lo.y;
  }
}

}  // namespace

}  // namespace g_draw_prim_test
