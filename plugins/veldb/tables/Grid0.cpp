/*
 * Snaps points to a rectangular lattice, holds them to one axis in ortho mode and draws the
 * lattice as lines. DataChanged turns spacing, nsnap and the two shape flags into the steps sx, sy
 * and sz that Snap and SnapPt3 use, so it must run after a change to them. Draw works from spacing
 * directly. Records come in through ReadValues or ReadOldest, and below kVersionWide FixOldSpacing
 * replaces zero spacings before the steps are derived.
 */
#include "tables/Grid0.h"

#include <cmath>

#include "tarnc/GPoint.h"
#include "tarnc/GVector.h"
#include "tarne/GeoProc.h"

namespace veldb {

namespace {
// The height of an equilateral triangle of side 1, sqrt(3)/2.
constexpr double kTriangular = 0.866025403;
}

CVelGrid0::CVelGrid0(ITableDoc* doc) : CVelGrid(doc, kGridRect) { DataChanged(nullptr); }

void CVelGrid0::DataChanged(const void* field) {
  CVelGrid::DataChanged(field);
  // Keeps the divisions below from dividing by zero.
  if (nsnap == 0) nsnap = 1;
  if (square) spacing.y = spacing.z = spacing.x;
  // Comes after the square case on purpose: with both flags set, this replaces the y just copied.
  // Spacing x 2 then gives y 1.732050806 and z 2, and with nsnap 4 sx is 0.5.
  if (triangular) spacing.y = kTriangular * spacing.x;
  sx = spacing.x / nsnap;
  sy = spacing.y / nsnap;
  sz = spacing.z / nsnap;
}

// The bools are one byte each, as the metadata service writes them.
void CVelGrid0::ReportFields(const FieldReport& report) {
  report(u"gdelta", &spacing, ENTDATA_GPOINT3D);
  ReportSnapAndColours(report, &nsnap, &nmajor);
  report(u"style", &style, ENTDATA_INT);
  report(u"Lsquare", &square, ENTDATA_BOOL);
  report(u"trigrid", &triangular, ENTDATA_BOOL);
}

int32_t CVelGrid0::Snap(GPOINT2D* pt) {
  int32_t answer = 0;
  if (m_doc->IsSnapOn()) {
    pt->x = Round(pt->x, sx);
    pt->y = Round(pt->y, sy);
    answer = 1;
  }
  // Ortho works on the point as snapped above. The coordinate it holds takes the last point's
  // exact value, even off a snap position.
  if (!m_doc->OrthoAllowed() || !m_doc->IsOrthoOn()) return answer;
  const GPOINT3D last = m_doc->LastPoint();
  // The axis with the larger move stays free: last (0, 0) and point (3, 1) give (3, 0). Equal
  // moves keep y and hold x.
  if (std::fabs(last.x - pt->x) > std::fabs(last.y - pt->y))
    pt->y = last.y;
  else
    pt->x = last.x;
  return 1;
}

int32_t CVelGrid0::SnapPt3(GPOINT3D* pt) {
  int32_t answer = 0;
  if (m_doc->IsSnapOn()) {
    pt->x = Round(pt->x, sx);
    pt->y = Round(pt->y, sy);
    pt->z = Round(pt->z, sz);
    answer = 1;
  }
  if (!m_doc->OrthoAllowed() || !m_doc->IsOrthoOn()) return answer;
  const GPOINT3D last = m_doc->LastPoint();
  const double dx = std::fabs(last.x - pt->x), dy = std::fabs(last.y - pt->y), dz = std::fabs(last.z - pt->z);
  // x wins only over a strictly smaller y; against z a tie keeps z.
  int keep = 2;
  if (dx > dy)
    keep = dx > dz ? 0 : 2;
  else
    keep = dy > dz ? 1 : 2;
  // Moves of 2, 5 and 1 in x, y and z make keep 1, so y stays and x and z return to the last
  // point's values.
  if (keep != 0) pt->x = last.x;
  if (keep != 1) pt->y = last.y;
  if (keep != 2) pt->z = last.z;
  return 1;
}

int32_t CVelGrid0::Draw(IGeoProc* proc) {
  uint32_t minor = 0, major = 0;
  if (!Prepare(proc, &minor, &major)) return 0;
  // Zero cannot be a divisor for the % below. With 999999 the line through zero, index 0, still
  // comes out major.
  const int32_t every = nmajor == 0 ? 999999 : nmajor;
  double pixel = 0;
  proc->Msg(MSG_GPPixelSize, MpPtr(&pixel));
  const double dx = spacing.x, dy = spacing.y;
  // Lines closer than 4 pixels are not drawn; written so that a spacing of
  // zero, a negative one or not a number draws nothing either.
  if (!(dx > 0 && dy > 0 && dx >= 4 * pixel && dy >= 4 * pixel)) return 0;

  GPLANE3 plane;
  SetXYPlane3(&plane);
  const auto* corners = static_cast<const GPOINT3D*>(proc->Msg(MSG_GPViewOnPlane, MpPtr(&plane)));
  if (!corners) return 0;
  // An extents processor turns the four view corners into an upright box, which covers the view
  // even when it is turned.
  MRef<IGeoProc> ext(MakeGExtents());
  if (!ext) return 0;
  MSGS_GPPoints3 poly{4, 0, corners};
  ext->Msg(MSG_GPPoly3, MpPtr(&poly));
  const auto* box = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0));
  if (!box || !box->valid) return 0;
  const double xmax = box->high.x, ymax = box->high.y;
  // Starts one spacing before the box edge, on a multiple of the spacing, so that v / step in
  // colour comes close to a whole number.
  const double x0 = RoundDown(box->low.x - dx, dx), y0 = RoundDown(box->low.y - dy, dy);

  auto colour = [&](double v, double step) {
    if (every < 0) return minor;
    // Repeated adding lets v drift, so the index is rounded, not cut: 5.9999 counts as 6. With
    // every 5 and a step of 2, y = -10 has index 5 and is major, while y = 6 has index 3 and is
    // minor.
    const int64_t i = static_cast<int64_t>(std::fabs(v / step) + 0.5);
    return i % every == 0 ? major : minor;
  };
  for (double y = y0; y <= ymax; y += dy) {
    proc->Msg(MSG_GPSetLColor, MpU32(colour(y, dy)));
    GLINE2D line{{x0, y}, {xmax, y}};
    proc->Msg(MSG_GPLine2, MpPtr(&line));
  }
  for (double x = x0; x <= xmax; x += dx) {
    proc->Msg(MSG_GPSetLColor, MpU32(colour(x, dx)));
    GLINE2D line{{x, y0}, {x, ymax}};
    proc->Msg(MSG_GPLine2, MpPtr(&line));
  }
  return 0;
}

// Six doubles and nsnap make 52 bytes; the four values from kVersionWide on bring it to 68.
// ValuesSize and ReadValues must keep the same layout.
void CVelGrid0::WriteValues(RecWriter& w, uint32_t version) const {
  for (double v : {origin.x, origin.y, origin.z, spacing.x, spacing.y, spacing.z}) w.PutDouble(v);
  w.Put32(static_cast<uint32_t>(nsnap));
  if (version < kVersionWide) return;
  w.Put32(static_cast<uint32_t>(nmajor));
  w.Put32(static_cast<uint32_t>(style));
  w.Put32(minorColor);
  w.Put32(majorColor);
}

bool CVelGrid0::ReadValues(CBDScan& body, uint32_t version) {
  GPOINT3D o, s;
  o.x = body.ReadDouble(), o.y = body.ReadDouble(), o.z = body.ReadDouble();
  s.x = body.ReadDouble(), s.y = body.ReadDouble(), s.z = body.ReadDouble();
  const int32_t snap = static_cast<int32_t>(body.Read32());
  int32_t major = nmajor, st = style;
  uint32_t minorC = minorColor, majorC = majorColor;
  if (version >= kVersionWide) {
    major = static_cast<int32_t>(body.Read32());
    const int32_t readStyle = static_cast<int32_t>(body.Read32());
    const uint32_t readMinor = body.Read32(), readMajor = body.Read32();
    // Style and colours are read even when the format says not to take them, so a short record
    // still fails; nmajor is taken for any format.
    if (TakeColors()) st = readStyle, minorC = readMinor, majorC = readMajor;
  }
  // Up to here just locals have changed, so a failed read leaves the grid as it was.
  if (body.Failed()) return false;
  origin = o;
  spacing = s;
  nsnap = snap;
  nmajor = major;
  style = st;
  minorColor = minorC;
  majorColor = majorC;
  if (version < kVersionWide) FixOldSpacing();
  return true;
}

// ReadBody returns this result directly, so the name, flags and derived steps are all set here.
bool CVelGrid0::ReadOldest(CBDScan& body, const std::u16string& name) {
  body.Skip(1);
  float f[6];
  for (float& v : f) v = body.ReadFloat();
  const int16_t snap = static_cast<int16_t>(body.Read16());
  const uint16_t flags = body.Read16();
  if (body.Failed()) return false;
  SetName(name);
  origin = {f[0], f[1], f[2]};
  spacing = {f[3], f[4], f[5]};
  nsnap = snap;
  SetOwnFlags(flags);
  // Must precede DataChanged, which copies or scales spacing.x and divides by nsnap.
  FixOldSpacing();
  DataChanged(nullptr);
  return true;
}

void CVelGrid0::FixOldSpacing() {
  // x is filled in first because y and z copy it: (0, 0, 0) becomes (1, 1, 1) and (2, 0, 3)
  // becomes (2, 2, 3).
  if (spacing.x == 0) spacing.x = 1;
  if (spacing.y == 0) spacing.y = spacing.x;
  if (spacing.z == 0) spacing.z = spacing.x;
}

}  // namespace veldb
