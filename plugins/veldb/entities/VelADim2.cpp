/*
 * Keeps, stores and draws the dimension of an angle: an arc with two extension lines, two
 * arrowheads and a text. ReadBody, WriteBody and BodySize share one field order and size, so a
 * change to one needs the same change in the others. Draw works out text and geometry afresh from
 * the stored fields on each call.
 */
#include "entities/VelADim2.h"

#include <cmath>
#include <numbers>

#include "entities/ReadFiniteImpl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"

namespace veldb {

namespace {
// Ten doubles and the two bytes of arrows and flags: 10 * 8 + 2.
constexpr uint32_t kOwnSize = 82;
constexpr double kHalfTurn = 3.141592654;  // the stored files' π
}  // namespace

// Fills a local and assigns it only at the end, so a damaged record leaves this object as it was.
bool ADim2::ReadBody(CBDScan& c, uint32_t version) {
  ADim2 r;
  if (!ReadDimStyle(c, version, &r.dim.style)) return false;
  r.arc.circle.centre = {ReadFinite(c), ReadFinite(c)};
  r.arc.circle.radius = ReadFinite(c);
  r.arc.start = ReadFinite(c);
  r.arc.sweep = ReadFinite(c);
  r.L0_radius = ReadFinite(c);
  r.L1_radius = ReadFinite(c);
  r.txorg = {ReadFinite(c), ReadFinite(c)};
  r.dispdist = ReadFinite(c);
  r.arrows = c.Read8();
  r.flags = c.Read8();
  if (c.Failed() || !ReadRecStr(c, version, &r.dim.dimtext)) return false;
  // These three are not read from the body; without the copy the assignment below would reset
  // them.
  r.dim.font = dim.font;
  r.dim.textColor = dim.textColor;
  r.dim.gfont = dim.gfont;
  *this = std::move(r);
  return true;
}

void ADim2::WriteBody(RecWriter& w, uint32_t version) const {
  WriteDimStyle(w, version, dim.style);
  for (double v : {arc.circle.centre.x, arc.circle.centre.y, arc.circle.radius, arc.start, arc.sweep,
                   L0_radius, L1_radius, txorg.x, txorg.y, dispdist})
    w.PutDouble(v);
  w.Put8(arrows & 0xFF);
  w.Put8(flags & 0xFF);
  WriteRecStr(w, version, DimCleanText(dim.dimtext));
}

uint32_t ADim2::BodySize(uint32_t version) const {
  return DimStyleSize(version, dim.style) + kOwnSize + DimTextSize(version, DimCleanText(dim.dimtext));
}

void ADim2::Transform(const TMATD* m) {
  TFormP2(m, &arc.circle.centre);
  if (flags & ADIMF_TXORG) TFormP2(m, &txorg);
}

void ADim2::Draw(IDimHost& host, IGeoProc* gp) {
  if (!host.SetDrawAttrs(gp)) return;
  constexpr double kPi = std::numbers::pi;
  const DSTY& st = dim.style.rec;
  const GPOINT2D C = arc.circle.centre;
  const double R = arc.circle.radius, S = arc.start, W = arc.sweep, len = st.arrow.length;

  FormatDimAngle(&dim.formatted, dim.Template(), dispdist != 0 ? dispdist : W, st, dim.dimtext.empty());
  double bearing = 0;
  // The tangent at the arc's middle: S = 0 and W = π/2 give π/4 - π/2 = -π/4.
  if ((flags & ADIMF_TEXT_ALONG) && !(flags & ADIMF_TXORG)) bearing = W / 2 + S - kPi / 2;
  GTEXT2D rec = DimTextRec(st, bearing, DJUST_MID_CENTER,
                           (flags & ADIMF_TXORG) ? txorg : DimAt(C, S + W / 2, R), st.txlnthick > 0);

  // An extension line on a ray: from just off the measured point to just
  // past the arc, on whichever side of the arc the point lies.
  const auto ray = [&](double L, double ang) {
    // With R = 3, ldrofst = 0.1 and ldrext = 0.2, L = 1 runs from 1.1 to 3.2 and L = 5 from 4.9 to
    // 2.8.
    const double r0 = L <= R ? L + st.ldrofst : L - st.ldrofst;
    const double r1 = L <= R ? R + st.ldrext : R - st.ldrext;
    return GLINE2D{DimAt(C, ang, r0), DimAt(C, ang, r1)};
  };
  const GLINE2D ext0 = ray(L0_radius, S), ext1 = ray(L1_radius, S + W);

  const GPOINT2D A0 = DimAt(C, S, R), A1 = DimAt(C, S + W, R);
  const GPOINT2D Q0 = DimAt(A0, S - kPi / 2, 2 * len), Q1 = DimAt(A1, S + W + kPi / 2, 2 * len);
  double d0 = S - kPi / 2, d1 = S + W + kPi / 2;

  // 3 and 4 force the text outside, at Q0 or Q1; 2 keeps it inside; 0 and 1 move it out only when
  // it does not fit, to Q0 or Q1.
  const uint32_t k = st.hpos + (arrows != 0 ? 2u : 0u);
  bool outside = false, atQ0 = false;
  if (k == 3 || k == 4) {
    outside = true;
    atQ0 = k == 3;
  } else if (k != 2 && !(flags & ADIMF_TXORG) && W < kHalfTurn) {
    // The room is the chord between the arc's ends, which shrinks again past a half turn, hence
    // the limit on W.
    const double w = DimMeasure(dim.gfont, gp, rec, dim.formatted);
    if (Dist2Pts(&A0, &A1) <= w) {
      outside = true;
      atQ0 = k == 0;
    }
  }

  if (!outside) {
    gp->Msg(MSG_GPArc2, MpPtr(&arc));
  } else {
    const GPOINT2D& at = atQ0 ? Q0 : Q1;
    rec.origin = {at.x, at.y, 0.0};
    rec.just = (atQ0 ? A0.x : A1.x) > C.x ? DJUST_MID_FAR_RIGHT : DJUST_MID_FAR_LEFT;
    // Outside, the heads turn round to point at each other from beyond the arc's ends.
    d0 += kPi;
    d1 += kPi;
    DimLine(gp, A0, Q0);
    DimLine(gp, A1, Q1);
  }
  if (flags & ADIMF_EXT0) DimLine(gp, ext0.start, ext0.end);
  if (flags & ADIMF_EXT1) DimLine(gp, ext1.start, ext1.end);
  host.DrawArrowHead(gp, st.arrow, A0, d0);
  host.DrawArrowHead(gp, st.arrow, A1, d1);
  DimLabel(gp, host, dim.gfont, rec, dim.formatted, true);
}

}  // namespace veldb
