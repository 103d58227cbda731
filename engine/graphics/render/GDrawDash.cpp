// Dash walks: single lines start the pattern afresh; polylines run one
// pattern over their whole length, across their vertices.
#include <cmath>

#include "graphics/render/GDrawImpl.h"

namespace {

// More stretches than any line can show: a pattern of dashes far below a
// pixel (a style read from a file may have them) would take for ever.
constexpr uint32_t kMaxStretches = 1u << 20;

// Asks the dash source for the next stretch. A source that does not move the
// position on (or answers no number) would keep the walk going for ever: its
// position is taken as the end of the line, as it is after the last stretch
// a walk may take.
int32_t NextDash(ILStyleIB* src, IGeoProc* gp, double* t, double* length, uint32_t* asked) {
  const double t0 = *t;
  const int32_t pen = src->LSNextDash(gp, t, length);
  if (!(*t > t0) || ++*asked >= kMaxStretches) *t = 1.0;
  if (*t > 1.0) *t = 1.0;
  return pen;
}

}  // namespace

void CGDraw::DashLine2(const GLINE2D* l) {
  const TMATD* m = StackM();
  const GPOINT2D a = l->start, b = l->end;
  double t = 0, length = Dist2Pts(&a, &b);
  uint32_t asked = 0;
  POINT prev = ToDev2(m, a);
  for (;;) {
    const int32_t s = NextDash(m_pDash, this, &t, &length, &asked);
    const POINT cur = ToDev2(m, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    // The last piece is drawn whatever the pen state, but a line that is one
    // gap from end to end (a style without a line) stays undrawn.
    if (s == 1 || (t >= 1.0 && asked > 1)) DrawPiece(prev, cur, true);
    prev = cur;
    if (t >= 0.9999999) break;
  }
}

void CGDraw::DashPoly2(uint32_t n, const GPOINT2D* p) {
  const TMATD* m = StackM();
  double total = LengthPath2(n, p);
  double t = 0, dashRest = 0, segRest = 0, segLen = 0;
  int32_t pen = 0;
  uint32_t seg = 0;  // the current segment runs from p[seg - 1] to p[seg]
  uint32_t asked = 0;
  POINT prev = ToDev2(m, p[0]);
  for (;;) {
    if (dashRest <= 1e-8) {
      if (t >= 0.9999999) break;
      const double t0 = t;
      pen = NextDash(m_pDash, this, &t, &total, &asked);
      dashRest = (t - t0) * total;
    }
    if (segRest <= 0) {
      if (++seg >= n) break;
      segRest = segLen = Dist2Pts(&p[seg - 1], &p[seg]);
    }
    POINT cur;
    if (dashRest >= segRest) {
      cur = ToDev2(m, p[seg]);
      dashRest -= segRest;
      segRest = 0;
    } else {
      const double f = (segLen - segRest + dashRest) / segLen;
      const GPOINT2D& s = p[seg - 1];
      cur = ToDev2(m, {s.x + (p[seg].x - s.x) * f, s.y + (p[seg].y - s.y) * f});
      segRest -= dashRest;
      dashRest = 0;
    }
    if (pen == 1) DrawPiece(prev, cur, true);
    prev = cur;
  }
}
