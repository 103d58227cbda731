/*
 * Fills a rectangle with copies of a symbol set out on a grid, by drawing the symbol's objects
 * once per grid point under a changed matrix. The checks that can give up come before the first
 * push, so each push has its pop, and the line and fill colours read at the start are put back at
 * the end. The result is 0 in every case.
 */
#include <cmath>

#include "tables/FStyleTbl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"
#include "tarnc/TMStack.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"

namespace veldb {

int32_t CVelFStyle5::PaintArea(IGeoProc* gp, const double* b) {
  if (!gp || !b) return 0;
  auto* tms = static_cast<IMObject*>(gp->Msg(MSG_GPGetTMStack, 0));
  const uint32_t line = AsU32(gp->Msg(MSG_GPGetLColor, 0)), fill = AsU32(gp->Msg(MSG_GPGetFColor, 0));
  ITableDoc* doc = m_table->Doc();
  // The id found by name is kept, so later paints skip the search; while the symbol is missing it
  // stays 0 and the name is tried again.
  if (symDefId == 0)
    if (IMObject* def = doc->FindSymDef(symbolName)) symDefId = AsU32(def->Msg(MSG_EntGetId, 0));
  auto* def = symDefId ? static_cast<IDbObject*>(doc->ObjectOfId(symDefId)) : nullptr;
  if (!def || !tms) return 0;

  const double xStep = values[1], yStep = values[2], rot = values[6];
  double pixel = 0;
  gp->Msg(MSG_GPPixelSize, MpPtr(&pixel));
  // Steps that are not positive numbers would never end the grid; copies
  // closer than one device pixel would be placed in their millions when
  // zoomed far out and could not be seen: no copy is placed then, as the
  // grid stops drawing below four pixels.
  if (!(xStep > 0 && yStep > 0 && xStep >= pixel && yStep >= pixel)) return 0;

  GPOINT3D base{0, 0, 0};
  MSGS_EntGetInfo q{EGI_ORG_PT, nullptr, &base};
  def->Msg(MSG_EntGetInfo, MpPtr(&q));

  TMATD turn;
  TMIdentity(&turn);
  TMRotXY(&turn, -rot);
  GPOINT2D c[4] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (GPOINT2D& p : c) {
    TFormP2(&turn, &p);
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x), y0 = std::fmin(y0, p.y), y1 = std::fmax(y1, p.y);
  }
  const double xs = RoundLow(x0, xStep), xe = RoundHigh(x1 + xStep, xStep);
  const double ys = RoundLow(y0, yStep), ye = RoundHigh(y1 + yStep, yStep);
  // back carries the symbol's base point to the origin, so that this point lands on the grid
  // point.
  GPOINT3D scale{values[3], values[4], 1}, back{-base.x, -base.y, -base.z};
  double angle = rot;
  IDbObject* end = def->DbSLEnd();
  for (double y = ys; y < ye; y += yStep)
    for (double x = xs; x < xe; x += xStep) {
      GPOINT3D at{x, y, 0};
      tms->Msg(MSG_TMSPush, 0);
      tms->Msg(MSG_TMSPreTranslate, MpPtr(&at));
      tms->Msg(MSG_TMSPreRotXY, MpPtr(&angle));
      tms->Msg(MSG_TMSPreScale, MpPtr(&scale));
      tms->Msg(MSG_TMSPreTranslate, MpPtr(&back));
      gp->Msg(MSG_GPTMChanged, 0);
      for (IDbObject* o = def->DbFirstSL(); o && o != end; o = o->DbNextMain())
        if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
      // No notice is needed here: the next copy sends its own after changing the matrix, and the
      // one below the loops covers the last pop.
      tms->Msg(MSG_TMSPop, 0);
    }
  gp->Msg(MSG_GPTMChanged, 0);
  gp->Msg(MSG_GPSetLColor, MpU32(line));
  gp->Msg(MSG_GPSetFColor, MpU32(fill));
  return 0;
}

}  // namespace veldb
