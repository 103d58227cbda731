// Fill groups: what primitives hand to the builder, nesting, what the end of
// the outermost group draws, and areas of many contours.
#include <gtest/gtest.h>

#include "GeoProcFakes.h"
#include "RenderKit.h"

namespace g_draw_fill_test {

using namespace rkit;

namespace {

// Sends fill-group messages to the renderer and checks two logs: what the fill-area builder was
// handed, and what reached the device. Between the begin and end messages primitives only feed the
// builder; the end of the outermost group turns the collected contours into device calls. The rig
// sets up a 400 x 300 two-dimensional view with distinct line and fill colours, then clears the
// device log so that set-up calls don't count. The last test does without the rig, so that the
// renderer's own builder does the joining.
struct FillRig : RecRig {
  FillRig() {
    View2D(0, 0, 400, 300);
    Send(MSG_GPSetLColor, 0xFF000001);
    Send(MSG_GPSetFColor, 0xFF000002);
    dev->log.clear();
  }
};

TEST(GDrawFill, PrimitivesInAGroupGoToTheBuilderAndDrawNothing) {
  FillRig rig;
  MRef<CStyleSource> none;
  rig.Send(MSG_GPBeginFill);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPInFillGroup)), 1u);
  const GLINE2D l{{0, 0}, {10, 0}};
  const GPOINT2D p[3] = {{10, 0}, {10, 10}, {0, 10}};
  MSGS_GPPoints2 poly{3, 0, p};
  const GCIR2D cir{{50, 50}, 5};
  const GARC2D arc{{{50, 50}, 5}, 0, 1};
  const GLINE3D l3{{0, 0, 0}, {1, 1, 1}};
  const GPOINT3D p3[2] = {{0, 0, 0}, {1, 2, 3}};
  MSGS_GPPoints3 poly3{2, 0, p3};
  const GPRECT2 r{0, 10, 10, 10};
  // The table holds raw pointers to the records above, so those must stay alive until the loop
  // ends.
  struct Step {
    MSGID id;
    const void* rec;
    // Compared as a prefix of the log entry: "3294 " for the arc leaves its point count open,
    // while "3292 65" pins the circle to 65 points.
    std::string handed;  // what the builder got, or "" for nothing
  } steps[] = {
      {MSG_GPGLine2, &l, "3294 2"},   {MSG_GPLine2, &l, "3294 2"},     {MSG_GPPoly2, &poly, "3294 3"},
      {MSG_GPPgon2, &poly, "3292 3"}, {MSG_GPCir2, &cir, "3292 65"},   {MSG_GPArc2, &arc, "3294 "},
      {MSG_GPGLine3, &l3, "3295 2"},  {MSG_GPPoly3, &poly3, "3295 2"}, {MSG_GPPgon3, &poly3, "3295 2"},
      {MSG_GPRect2, &r, "3294 5"},    {MSG_GPPoint2, &p[0], ""},       {MSG_GPFillPgon2, &poly, ""},
      {MSG_GPFillRect2, &r, ""},      {MSG_GPFillCir2, &cir, ""},      {MSG_GPPoint3, &p3[0], ""},
  };
  for (const Step& s : steps) {
    // The size before each step shows that the message added exactly one entry, or none; a look at
    // the last entry alone could match one left by an earlier step.
    const size_t before = rig.builder->log.size();
    rig.gd->Msg(s.id, MpPtr(s.rec));
    if (s.handed.empty()) {
      EXPECT_EQ(rig.builder->log.size(), before) << s.id;
    } else {
      ASSERT_EQ(rig.builder->log.size(), before + 1) << s.id;
      EXPECT_EQ(rig.builder->log.back().substr(0, s.handed.size()), s.handed) << s.id;
    }
  }
  EXPECT_TRUE(rig.dev->log.empty());
}

TEST(GDrawFill, OnlyTheOutermostEndJoinsFillsAndStrokes) {
  FillRig rig;
  rig.Send(MSG_GPBeginFill);
  rig.Send(MSG_GPBeginFill);  // nested: no second reset
  const GPOINT2D outer[5] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}};
  const GPOINT2D inner[5] = {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}};
  MSGS_GPPoints2 a{5, 0, outer}, b{5, 0, inner};
  rig.Send(MSG_GPPgon2, &a);
  // This closes only the nested group, so the device must still have seen nothing and the second
  // polygon must join the same area.
  rig.Send(MSG_GPEndFill);
  EXPECT_TRUE(rig.dev->log.empty());
  rig.Send(MSG_GPPgon2, &b);
  rig.Send(MSG_GPEndFill);
  // One "reset" for two begins and one "join" for two ends: the nested pair leaves no trace in the
  // builder.
  EXPECT_EQ(rig.builder->log,
            (std::vector<std::string>{"reset", "3292 5", "3292 5", "join", "fill", "stroke"}));
  ASSERT_GE(rig.dev->log.size(), 2u);
  EXPECT_EQ(rig.dev->log[0], "clean 2");
  EXPECT_EQ(rig.dev->log[1], "fillpolypoly 2 5 5");
  // Each contour has five points with the first repeated, hence four edges; two contours make 8
  // lines.
  EXPECT_EQ(rig.dev->Only("line").size(), 8u);  // every edge in the line colour
  EXPECT_EQ(rig.Send(MSG_GPInFillGroup), nullptr);
}

// A colour of 0 switches its half off: line only gives 4 edges and no fill, fill only gives one
// area and no edges, and neither gives nothing.
TEST(GDrawFill, ColoursDecideWhetherTheGroupFillsOrStrokes) {
  struct Case {
    uint32_t line, fill;
    size_t fills, lines;
  } cases[] = {{0xFF000001, 0, 0, 4}, {0, 0xFF000002, 1, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    FillRig rig;
    rig.Send(MSG_GPSetLColor, c.line);
    rig.Send(MSG_GPSetFColor, c.fill);
    rig.dev->log.clear();
    rig.Send(MSG_GPBeginFill);
    const GLINE2D edges[4] = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
    for (const GLINE2D& e : edges) rig.Send(MSG_GPGLine2, &e);  // joined into one square
    rig.Send(MSG_GPEndFill);
    EXPECT_EQ(rig.dev->Only("fillpolypoly").size(), c.fills) << c.line << " " << c.fill;
    EXPECT_EQ(rig.dev->Only("line").size(), c.lines) << c.line << " " << c.fill;
  }
}

TEST(GDrawFill, APainterPaintsTheAreaThroughAClip) {
  FillRig rig;
  MRef<CStyleSource> src(new CStyleSource);
  MRef<CPainter> hatch(new CPainter(4, 40));
  // Style number 40 here must equal the one in the fill record below, which is how the area finds
  // its painter.
  src->styles = {{40, hatch.get()}};
  GFILLREC fr{40, 0xFF000005, 0};
  MSGS_GPSetFillProps fp{src.get(), &fr};
  rig.Send(MSG_GPSetFillProps, &fp);
  // With line colour 0 the group strokes nothing, so the device log below holds the clip calls
  // alone.
  rig.Send(MSG_GPSetLColor, 0);
  rig.dev->log.clear();
  rig.Send(MSG_GPBeginFill);
  const GPOINT2D sq[5] = {{10, 20}, {50, 20}, {50, 60}, {10, 60}, {10, 20}};
  MSGS_GPPoints2 a{5, 0, sq};
  rig.Send(MSG_GPPgon2, &a);
  rig.Send(MSG_GPEndFill);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"clean 1", "clippush", "clippolypoly 1", "clippop"}));
  // The painter is given the area's bounds in world units, larger y first: the square spans x 10
  // to 50 and y 20 to 60. Device rows would read 240 and 280 instead.
  EXPECT_EQ(hatch->log, (std::vector<std::string>{"area 10 60 50 20"}));
}

// A fixed table of 1,024 vertex counts would be written past here: the
// renderer's table grows with the area instead.
TEST(GDrawFill, AreasOfMoreThanATableOfContoursAreDrawnWhole) {
  // Counts just below, at and just above 1,024 catch an error at the boundary; 5,000 needs a table
  // several times that size.
  for (uint32_t contours : {1023u, 1024u, 1025u, 5000u}) {
    FillRig rig;
    rig.Send(MSG_GPPathBegin);
    for (uint32_t i = 0; i < contours; ++i) {
      // Lays the triangles out 100 to a row, 4 units apart with legs of 2, so none touch. Contour
      // 250 starts at (200, 8), and the last of 5,000 at (396, 196), still inside the view.
      const double x = (i % 100) * 4.0, y = (i / 100) * 4.0;
      const GPOINT3D pts[3] = {{x, y, 0}, {x + 2, y, 0}, {x, y + 2, 0}};
      for (const GPOINT3D& p : pts) rig.Send(MSG_GPPathVertex, &p);
      // A null vertex ends the current contour; without it the next triangle's points would run on
      // in the same one.
      rig.Send(MSG_GPPathVertex, MPPTR{0});
    }
    rig.Send(MSG_GPPathEnd);
    ASSERT_EQ(rig.dev->Only("fillpolypoly").size(), 1u) << contours;
    // 13 is the length of "fillpolypoly " with its space, so the comparison covers the contour
    // count and stops before the vertex counts.
    EXPECT_EQ(rig.dev->Only("fillpolypoly")[0].substr(0, 13 + std::to_string(contours).size()),
              "fillpolypoly " + std::to_string(contours))
        << contours;
    // Three vertices a contour with no closing point added: 5,000 contours make 15,000.
    EXPECT_EQ(rig.dev->lastTotal, int32_t(contours * 3)) << contours;
  }
}

TEST(GDrawFill, APathWithNoClosedContourDrawsNothing) {
  FillRig rig;
  rig.Send(MSG_GPPathBegin);
  const GPOINT3D p{1, 2, 0};
  // One vertex and no null vertex after it, so the path ends with its contour still open.
  rig.Send(MSG_GPPathVertex, &p);
  rig.Send(MSG_GPPathEnd);
  EXPECT_TRUE(rig.dev->log.empty());
}

// The renderer with the fill-area builder it makes for itself.
TEST(GDrawFill, TheRenderersOwnBuilderJoinsFillsAndStrokes) {
  struct Case {
    const char* what;
    std::vector<std::vector<GPOINT2D>> lines;  // open paths, each sent as a polyline
    // Each ring repeats its first point at the end.
    std::vector<std::vector<GPOINT2D>> rings;  // closed contours
    std::vector<std::string> fills;
    size_t strokes;
  } cases[] = {
      {"four lines end to end",
       {{{10, 10}, {50, 10}}, {{50, 50}, {10, 50}}, {{50, 10}, {50, 50}}, {{10, 50}, {10, 10}}},
       {},
       {"fillpolypoly 1 5"},
       8},  // every entry's edge, the joins' zero-length ones too
      {"a square with a hole",
       {},
       {{{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}},
        {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}}},
       {"fillpolypoly 2 5 5"},
       10},  // the repeated first points make an edge each
      {"nothing but fills", {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    // Declared before the renderer, so both slots outlive it when the locals are destroyed in
    // reverse order.
    gptest::SysSlot sys;
    CurveSlot curves;
    MRef<CRecDraw> dev(new CRecDraw);
    MRef<IGeoProc> gd(MakeGDraw(nullptr));
    ASSERT_TRUE(gd);
    const RECT rc{0, 0, 399, 299};
    MSGS_GPSetDevice d{dev.get(), &rc, 0, 0};
    gd->Msg(MSG_GPSetDevice, MpPtr(&d));
    const GEXT3 box{{0, 0, 0}, {400, 300, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
    gd->Msg(MSG_GPSetLColor, 0xFF000001);
    gd->Msg(MSG_GPSetFColor, 0xFF000002);
    dev->log.clear();
    gd->Msg(MSG_GPBeginFill, 0);
    for (const auto& l : c.lines) {
      MSGS_GPPoints2 r{uint32_t(l.size()), 0, l.data()};
      gd->Msg(MSG_GPPoly2, MpPtr(&r));
    }
    for (const auto& l : c.rings) {
      MSGS_GPPoints2 r{uint32_t(l.size()), 0, l.data()};
      gd->Msg(MSG_GPPgon2, MpPtr(&r));
    }
    // A point and a filled rectangle go into every group and must leave no mark, neither as an
    // added contour nor as a direct "pixel" or "fillpoly" call. In the last case they are all the
    // group holds.
    const GPOINT2D pt{5, 5};
    gd->Msg(MSG_GPPoint2, MpPtr(&pt));
    const GPRECT2 fr{0, 100, 20, 20};
    gd->Msg(MSG_GPFillRect2, MpPtr(&fr));
    gd->Msg(MSG_GPEndFill, 0);
    EXPECT_EQ(dev->Only("fillpolypoly"), c.fills) << c.what;
    EXPECT_EQ(dev->Only("line").size(), c.strokes) << c.what;
    EXPECT_TRUE(dev->Only("pixel").empty() && dev->Only("fillpoly").empty()) << c.what;
  }
}

}  // namespace

}  // namespace g_draw_fill_test
