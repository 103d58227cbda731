#include "entities/VelCDim2.h"

#include <cmath>

#include "entities/ReadFiniteImpl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"

namespace veldb {

namespace {
constexpr uint32_t kVelCDim2OwnSize = 97;
}

bool CDim2::ReadBody(CBDScan& c, uint32_t version) {
  CDim2 r;
  if (!ReadDimStyle(c, version, &r.dim.style)) return false;
  for (GPOINT2D* p : {&r.origin, &r.arworg, &r.bendorg, &r.ldrorg, &r.txorg})
    *p = {ReadFinite(c), ReadFinite(c)};
  r.dispdist = ReadFinite(c);
  c.Skip(8);  // zeros
  r.flags = c.Read8();
  if (c.Failed() || !ReadRecStr(c, version, &r.dim.dimtext)) return false;
  r.dim.font = dim.font;
  r.dim.textColor = dim.textColor;
  r.dim.gfont = dim.gfont;
  *this = std::move(r);
  return true;
}

void CDim2::WriteBody(RecWriter& w, uint32_t version) const {
  WriteDimStyle(w, version, dim.style);
  for (const GPOINT2D* p : {&origin, &arworg, &bendorg, &ldrorg, &txorg}) {
    w.PutDouble(p->x);
    w.PutDouble(p->y);
  }
  w.PutDouble(dispdist);
  w.PutZeros(8);
  w.Put8(flags & 0xFF);
  WriteRecStr(w, version, DimCleanText(dim.dimtext));
}

uint32_t CDim2::BodySize(uint32_t version) const {
  return DimStyleSize(version, dim.style) + kVelCDim2OwnSize +
         DimTextSize(version, DimCleanText(dim.dimtext));
}

void CDim2::Transform(const TMATD* m) {
  TFormP2(m, &origin);
  TFormP2(m, &arworg);
  if (flags & CDIMF_BENT) {
    TFormP2(m, &bendorg);
    TFormP2(m, &ldrorg);
  }
  if (flags & CDIMF_TXORG) TFormP2(m, &txorg);
}

double CDim2::Value() const {
  double v = dispdist != 0 ? dispdist : Dist2Pts(&origin, &arworg);
  if (flags & CDIMF_DIAMETER) v *= 2;
  return v * dim.style.rec.valscale;
}

void CDim2::Draw(IDimHost& host, IGeoProc* gp) {
  if (!host.SetDrawAttrs(gp)) return;
  constexpr double kPi = 3.14159265358979323846;
  const DSTY& st = dim.style.rec;
  const GPOINT2D O = origin, A = arworg, B = bendorg, L = ldrorg;
  const double len = st.arrow.length;

  const char16_t prefix = !dim.dimtext.empty() ? u' ' : (flags & CDIMF_DIAMETER) ? u'\u00D8' : u'R';
  FormatDimValue(&dim.formatted, dim.Template(), Value(), st, prefix);
  GTEXT2D rec = DimTextRec(st, 0.0, DJUST_MID_CENTER, L, st.txlnthick > 0);
  bool background = false;

  if (flags & CDIMF_BENT) {
    DimLine(gp, A, B);
    DimLine(gp, B, L);
    host.DrawArrowHead(gp, st.arrow, A, Ang2Pts(&B, &A));
    const bool left = L.x <= B.x;
    rec.just = st.vpos == 0   ? (left ? DJUST_ABOVE_FAR_LEFT : DJUST_ABOVE_FAR_RIGHT)
               : st.vpos == 2 ? (left ? DJUST_BELOW_FAR_LEFT : DJUST_BELOW_FAR_RIGHT)
                              : (left ? DJUST_MID_FAR_RIGHT : DJUST_MID_FAR_LEFT);
  } else {
    const double a = Ang2Pts(&O, &A);
    host.DrawArrowHead(gp, st.arrow, A, a);
    GPOINT2D end = O;
    if (flags & CDIMF_DIAMETER) {
      end = {2 * O.x - A.x, 2 * O.y - A.y};
      host.DrawArrowHead(gp, st.arrow, end, a + kPi);
    }
    DimLine(gp, A, end);
    rec.origin = {(A.x + end.x) / 2, (A.y + end.y) / 2, 0.0};
    rec.just = st.vpos == 0 ? DJUST_ABOVE_CENTER : st.vpos == 2 ? DJUST_BELOW_CENTER : DJUST_MID_CENTER;
    background = rec.just == DJUST_MID_CENTER;
    if (st.dflags & DSTYF_TEXT_ALONG) rec.angle = a;
  }
  DimLabel(gp, host, dim.gfont, rec, dim.formatted, background);
  if (st.tolfmt == TOLFMT_BASIC) DimBox(gp, dim.gfont, rec, DimMeasure(dim.gfont, gp, rec, dim.formatted));

  if (st.dflags & (DSTYF_CENTRE_MARK | DSTYF_CENTRE_LINES)) {
    const double m = 0.75 * len;
    DimLine(gp, {O.x - m, O.y}, {O.x + m, O.y});
    DimLine(gp, {O.x, O.y - m}, {O.x, O.y + m});
  }
  if (st.dflags & DSTYF_CENTRE_LINES) {
    const double g = 1.5 * len, r = Dist2Pts(&O, &A) + len;
    DimLine(gp, {O.x + g, O.y}, {O.x + r, O.y});
    DimLine(gp, {O.x, O.y + g}, {O.x, O.y + r});
    DimLine(gp, {O.x - g, O.y}, {O.x - r, O.y});
    DimLine(gp, {O.x, O.y - g}, {O.x, O.y - r});
  }
}

}  // namespace veldb
