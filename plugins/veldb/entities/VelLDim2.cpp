/*
 * Reads, writes, sizes and draws a linear dimension. ReadBody, WriteBody and BodySize describe one
 * record layout and must change together. Draw works in steps that depend on each other: it lays
 * out the lines, formats and measures the value, uses that width to choose inside or outside
 * placement, and only then draws.
 */
#include "entities/VelLDim2.h"

#include <cmath>
#include <numbers>

#include "entities/ReadFiniteImpl.h"
#include "tarnc/GMatrix.h"

namespace veldb {

namespace {
// Nine doubles and two bytes: 9 * 8 + 2 = 74.
constexpr uint32_t kVelLDim2OwnSize = 74;  // the own fields before the dimension text
}

bool LDim2::ReadBody(CBDScan& c, uint32_t version) {
  LDim2 r;
  if (!ReadDimStyle(c, version, &r.dim.style)) return false;
  // Braced initialisers are evaluated left to right, so x is read before y.
  r.origin = {ReadFinite(c), ReadFinite(c)};
  r.txorg = {ReadFinite(c), ReadFinite(c)};
  r.bang = ReadFinite(c);
  r.ldrlen0 = ReadFinite(c);
  r.ldrlen1 = ReadFinite(c);
  r.realdist = ReadFinite(c);
  r.dispdist = ReadFinite(c);
  r.arrows = c.Read8();
  r.flags = c.Read8();
  if (c.Failed() || !ReadRecStr(c, version, &r.dim.dimtext)) return false;
  // These three are not read from the body, so the current ones are carried over before the move
  // replaces the object.
  r.dim.font = dim.font;
  r.dim.textColor = dim.textColor;
  r.dim.gfont = dim.gfont;
  *this = std::move(r);
  return true;
}

void LDim2::WriteBody(RecWriter& w, uint32_t version) const {
  WriteDimStyle(w, version, dim.style);
  for (double v : {origin.x, origin.y, txorg.x, txorg.y, bang, ldrlen0, ldrlen1, realdist, dispdist})
    w.PutDouble(v);
  w.Put8(arrows & 0xFF);
  w.Put8(flags & 0xFF);
  WriteRecStr(w, version, DimCleanText(dim.dimtext));
}

uint32_t LDim2::BodySize(uint32_t version) const {
  return DimStyleSize(version, dim.style) + kVelLDim2OwnSize +
         DimTextSize(version, DimCleanText(dim.dimtext));
}

void LDim2::Transform(const TMATD* m) {
  TFormP2(m, &origin);
  if (flags & LDIMF_TXORG) TFormP2(m, &txorg);
}

void LDim2::Draw(IDimHost& host, IGeoProc* gp) {
  if (!host.SetDrawAttrs(gp)) return;
  constexpr double kPi = std::numbers::pi;
  const DSTY& st = dim.style.rec;
  const GPOINT2D O = origin;
  const double b = bang, L = realdist, len = st.arrow.length;

  // Extension lines from the dimension line towards the measured points,
  // running "ldrext" past the line and stopping "ldrofst" short.
  const double s0 = ldrlen0 >= 0 ? 1.0 : -1.0;
  // With ldrlen0 = 5, ldrext = 0.5 and ldrofst = 0.25 the line runs from -0.5 to 4.75; with
  // ldrlen0 = -5 the sign flips it to run from 0.5 to -4.75.
  const GLINE2D ext0{DimAt(O, b + kPi / 2, -s0 * st.ldrext),
                     DimAt(O, b + kPi / 2, ldrlen0 - s0 * st.ldrofst)};
  const GPOINT2D E = DimAt(O, b, L);
  double a = 2.0 * len, t = b;
  if (L < 0) {
    t = b + kPi;
    a = -a;
  }
  // A0 and A1 lie two arrow lengths outside the ends. For len = 1 and L = 10 they are at -2 and 12
  // along the base angle; for L = -10, at 2 and -12.
  const GPOINT2D A0 = DimAt(O, b, -a), A1 = DimAt(E, b, a);
  const double s1 = ldrlen1 >= 0 ? 1.0 : -1.0;
  const GLINE2D ext1{DimAt(E, b + kPi / 2, -s1 * st.ldrext),
                     DimAt(E, b + kPi / 2, ldrlen1 - s1 * st.ldrofst)};

  FormatDimValue(&dim.formatted, dim.Template(), dispdist != 0 ? dispdist : std::fabs(L), st);

  double bearing = b;
  int32_t just = st.vpos == 0 ? DJUST_ABOVE_CENTER : st.vpos == 2 ? DJUST_BELOW_CENTER : DJUST_MID_CENTER;
  if (!(st.dflags & DSTYF_TEXT_ALONG)) {
    bearing = 0;
    just = DJUST_MID_CENTER;
  }
  bool background = just == DJUST_MID_CENTER;
  const GPOINT2D mid{(O.x + E.x) / 2, (O.y + E.y) / 2};
  GTEXT2D rec = DimTextRec(st, bearing, just, (flags & LDIMF_TXORG) ? txorg : mid, false);
  const double w = DimMeasure(dim.gfont, gp, rec, dim.formatted);

  // A style hpos of 2, 3 or 4 forces arrows to 0, 1 or 2. The member itself changes, so later
  // writes carry the forced value.
  if (st.hpos >= 2) arrows = st.hpos - 2u;
  // With txheight 2, width 6 and len 1 the value needs 10 units, so it fits at a distance of 10
  // but not at 9.9.
  const bool fits = (flags & LDIMF_TXORG) || st.hpos >= 2 || st.txheight + w + 2.0 * len <= std::fabs(L);
  uint32_t k = arrows;
  if (k == 0 && !fits) k = st.hpos + 1u;
  if (k == 1 || k == 2) {
    // Value 1 picks the end lying lower along the base angle and 2 the higher one, so a negative L
    // swaps A0 and A1.
    const GPOINT2D& at = (k == 1) == (L > 0) ? A0 : A1;
    rec.origin = {at.x, at.y, 0.0};
    rec.just = k == 1 ? DJUST_MID_FAR_RIGHT : DJUST_MID_FAR_LEFT;
    background = false;
  }

  if (ldrlen0 != 0) DimLine(gp, ext0.start, ext0.end);
  if (ldrlen1 != 0) DimLine(gp, ext1.start, ext1.end);
  // Any non-zero k puts the arrows outside, but only 1 and 2 move the text.
  if (k == 0) {
    DimLine(gp, O, E);
    host.DrawArrowHead(gp, st.arrow, E, t);
    host.DrawArrowHead(gp, st.arrow, O, t + kPi);
  } else {
    DimLine(gp, O, A0);
    DimLine(gp, E, A1);
    host.DrawArrowHead(gp, st.arrow, E, t + kPi);
    host.DrawArrowHead(gp, st.arrow, O, t);
  }
  DimLabel(gp, host, dim.gfont, rec, dim.formatted, background);
  if (st.tolfmt == TOLFMT_BASIC) DimBox(gp, dim.gfont, rec, w);
}

}  // namespace veldb
