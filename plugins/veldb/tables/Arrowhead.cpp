/*
 * Draws an arrowhead by sending lines, polygons and circles to the caller's processor. Corners are
 * worked out backwards from the tip, then the type picks which are joined. Fill colour and line
 * width are read first and put back last, so a shape must leave the switch by break, not return.
 */
#include "tables/Arrowhead.h"

#include "tarnc/GPoint.h"
#include "tarne/GeoProc.h"

namespace veldb {

namespace {

constexpr double kPi = 3.141592654;
constexpr double kHalfPi = 1.570796327;

void Line(IGeoProc* gp, const GPOINT2D& a, const GPOINT2D& b) {
  GLINE2D l{a, b};
  gp->Msg(MSG_GPGLine2, MpPtr(&l));
}

void ArrowheadTriangle(IGeoProc* gp, const GPOINT2D& a, const GPOINT2D& b, const GPOINT2D& c) {
  // The first corner is repeated so that the outline closes.
  const GPOINT2D pts[4] = {a, b, c, a};
  MSGS_GPPoints2 r{4, 0, pts};
  gp->Msg(MSG_GPFillPgon2, MpPtr(&r));
  gp->Msg(MSG_GPPgon2, MpPtr(&r));
}

}  // namespace

void DrawArrowhead(IGeoProc* gp, const ARROWREC& arrow, const GPOINT2D& tip, double a) {
  const double h = arrow.width / 2.0;
  GPOINT2D base, right, left;
  // With a = 0, length 4, width 2 and the tip at (0, 0): base (-4, 0), right (-4, -1), left (-4,
  // 1).
  PConv2(&tip, a + kPi, arrow.length, &base);
  PConv2(&base, a + kPi + kHalfPi, h, &right);
  PConv2(&base, a + kPi - kHalfPi, h, &left);

  const auto fill = static_cast<uint32_t>(AsU32(gp->Msg(MSG_GPGetFColor, 0)));
  const auto width = static_cast<uint32_t>(AsU32(gp->Msg(MSG_GPGetLWidth, 0)));
  gp->Msg(MSG_GPSetFColor, MpU32(GP_COLOR_LINE));
  gp->Msg(MSG_GPSetLWidth, 0);
  switch (arrow.type) {
    case 0:
      ArrowheadTriangle(gp, tip, right, left);
      break;
    case 1:
      Line(gp, tip, right);
      Line(gp, tip, left);
      Line(gp, right, left);
      break;
    case 2:
      Line(gp, tip, right);
      Line(gp, tip, left);
      break;
    case 3:
      Line(gp, tip, left);
      break;
    case 4:
      Line(gp, tip, right);
      break;
    case 5:
      ArrowheadTriangle(gp, tip, base, left);
      break;
    case 6:
      ArrowheadTriangle(gp, tip, right, base);
      break;
    case 7: {
      GPOINT2D p, from, to;
      // A slanted tick through the tip, from (-h, -h) to (h, h) when a = 0; length plays no part.
      PConv2(&tip, a + kPi, h, &p);
      PConv2(&p, a + kPi + kHalfPi, h, &from);
      PConv2(&tip, a, h, &p);
      PConv2(&p, a + kHalfPi, h, &to);
      Line(gp, from, to);
      break;
    }
    case 8:
    case 9: {
      // Centred on the tip, so the circle reaches h beyond it.
      GCIR2D c{tip, h};
      if (arrow.type == 9) gp->Msg(MSG_GPFillCir2, MpPtr(&c));
      gp->Msg(MSG_GPCir2, MpPtr(&c));
      break;
    }
    default:
      break;
  }
  gp->Msg(MSG_GPSetLWidth, MpU32(width));
  gp->Msg(MSG_GPSetFColor, MpU32(fill));
}

}  // namespace veldb
