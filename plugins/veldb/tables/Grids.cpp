/*
 * Stores, reads back and reports the values of the circular, angular and hexagonal grids.
 * WriteValues and ReadValues mirror each other field by field, with kVersionWide deciding what is
 * stored, and their byte count must equal ValuesSize in the header. ReadOldest decodes a layout of
 * floats and is given the grid's name by its caller. The readers collect into locals and assign
 * members after testing the scan, so a failed read leaves these values as they were.
 */
#include "tables/Grids.h"

#include <cmath>

namespace veldb {

namespace {

constexpr double kSixty = 1.047197551;  // radians

void PutDoubles(RecWriter& w, std::initializer_list<double> values) {
  for (double v : values) w.PutDouble(v);
}

}  // namespace

// --- circular

void CVelGrid1::WriteValues(RecWriter& w, uint32_t version) const {
  // Seven doubles, a 32-bit count and three doubles make 56 + 4 + 24 = 84 bytes; the three words
  // of the wide layout bring that to 96.
  PutDoubles(w, {origin.x, origin.y, origin.z, deltaa, deltar, deltaz, extra});
  w.Put32(static_cast<uint32_t>(nsnap));
  PutDoubles(w, {rotxy, rotyz, rotzx});
  if (version < kVersionWide) return;
  w.Put32(static_cast<uint32_t>(nmajor));
  w.Put32(minorColor);
  w.Put32(majorColor);
}

bool CVelGrid1::ReadValues(CBDScan& b, uint32_t version) {
  double v[7];
  for (double& d : v) d = b.ReadDouble();
  const int32_t snap = static_cast<int32_t>(b.Read32());
  double r[3];
  for (double& d : r) d = b.ReadDouble();
  int32_t major = nmajor;
  uint32_t minorC = minorColor, majorC = majorColor;
  if (version >= kVersionWide) {
    // The three words are read even when TakeColors refuses them, so that the scan moves past
    // them; the grid then keeps its present nmajor and colours.
    const int32_t m = static_cast<int32_t>(b.Read32());
    const uint32_t c1 = b.Read32(), c2 = b.Read32();
    if (TakeColors()) major = m, minorC = c1, majorC = c2;
  }
  if (b.Failed()) return false;
  origin = {v[0], v[1], v[2]};
  deltaa = v[3], deltar = v[4], deltaz = v[5], extra = v[6];
  nsnap = snap;
  rotxy = r[0], rotyz = r[1], rotzx = r[2];
  nmajor = major, minorColor = minorC, majorColor = majorC;
  return true;
}

// Takes 27 bytes: one skipped, six floats and a signed 16-bit count. The rotations, extra and
// nmajor are not read here and keep their values.
bool CVelGrid1::ReadOldest(CBDScan& b, const std::u16string& name) {
  b.Skip(1);
  float f[6];
  for (float& v : f) v = b.ReadFloat();
  const int16_t snap = static_cast<int16_t>(b.Read16());
  if (b.Failed()) return false;
  SetName(name);
  origin = {f[0], f[1], f[2]};
  deltaa = f[3], deltar = f[4], deltaz = f[5];
  nsnap = snap;
  DataChanged(nullptr);
  return true;
}

// --- angular

void CVelGrid2::WriteValues(RecWriter& w, uint32_t version) const {
  PutDoubles(w, {origin.x, origin.y, origin.z, gdelta.x, gdelta.y, gdelta.z});
  w.Put32(static_cast<uint32_t>(nsnap));
  PutDoubles(w, {rotxy, rotyz, rotzx});
  if (version < kVersionWide) return;
  w.Put32(static_cast<uint32_t>(nmajor));
  w.Put32(minorColor);
  w.Put32(majorColor);
}

bool CVelGrid2::ReadValues(CBDScan& b, uint32_t version) {
  double v[6];
  for (double& d : v) d = b.ReadDouble();
  const int32_t snap = static_cast<int32_t>(b.Read32());
  double r[3];
  for (double& d : r) d = b.ReadDouble();
  int32_t major = nmajor;
  uint32_t minorC = minorColor, majorC = majorColor;
  if (version >= kVersionWide) {  // the angular grid always takes them
    major = static_cast<int32_t>(b.Read32());
    minorC = b.Read32();
    majorC = b.Read32();
  }
  if (b.Failed()) return false;
  origin = {v[0], v[1], v[2]};
  gdelta = {v[3], v[4], v[5]};
  nsnap = snap;
  rotxy = r[0], rotyz = r[1], rotzx = r[2];
  nmajor = major, minorColor = minorC, majorColor = majorC;
  return true;
}

bool CVelGrid2::ReadOldest(CBDScan& b, const std::u16string& name) {
  // The start is kept because the rotations are found by their distance from it. The first part
  // takes 1 + 24 + 2 + 1 = 28 bytes, the rotations begin at byte 41, and the 13 bytes between are
  // passed over.
  const uint8_t* start = b.GetPos();
  b.Skip(1);
  float f[6];
  for (float& v : f) v = b.ReadFloat();
  const int16_t snap = static_cast<int16_t>(b.Read16());
  const uint8_t flagByte = b.Read8();
  b.SetPos(start);
  b.Skip(41);
  float r[3];
  for (float& v : r) v = b.ReadFloat();
  if (b.Failed()) return false;
  SetName(name);
  origin = {f[0], f[1], f[2]};
  gdelta = {f[3], f[4], f[5]};
  nsnap = snap;
  extraFlag = flagByte & 1;
  rotxy = r[0], rotyz = r[1], rotzx = r[2];
  DataChanged(nullptr);
  return true;
}

// --- hexagonal

CVelGrid3::CVelGrid3(ITableDoc* doc) : CVelGrid(doc, kGridHex), height(1 / std::sin(kSixty)) {
  DataChanged(nullptr);
}

// Recomputes the nine values whatever field has changed. With width 1, height 1.1547 and vertical
// off, cell begins 1.5, 0.5, 0.75 and ends with the three taken from height: 0.577, 0.289, 0.577.
void CVelGrid3::DataChanged(const void* field) {
  CVelGrid::DataChanged(field);
  const double w = width, h = height;
  if (vertical)
    cell = {w, std::sin(kSixty) * w, 0.5 * w, 0.5 * w, 0.25 * w, 0.5 * w, 0.25 * h, 0.375 * h, 0.375 * h};
  else
    cell = {1.5 * w, 0.5 * w, 0.75 * w, 0.25 * w, 0.375 * w, 0.375 * w, 0.5 * h, 0.25 * h, 0.5 * h};
}

// Drawing flags take bits 0 to 2 and snapping flags bits 4 to 6, so a new grid with the six
// switched on gives 0x77. SetOptions must use the same masks.
uint32_t CVelGrid3::Options() const {
  return (drawCenPts ? 1u : 0u) | (drawEndPts ? 2u : 0u) | (drawMidPts ? 4u : 0u) |
         (snapCenPts ? 0x10u : 0u) | (snapEndPts ? 0x20u : 0u) | (snapMidPts ? 0x40u : 0u);
}

void CVelGrid3::SetOptions(uint32_t o) {
  drawCenPts = o & 1, drawEndPts = o & 2, drawMidPts = o & 4;
  snapCenPts = o & 0x10, snapEndPts = o & 0x20, snapMidPts = o & 0x40;
}

void CVelGrid3::WriteValues(RecWriter& w, uint32_t version) const {
  PutDoubles(w, {origin.x, origin.y, origin.z, width, height});
  // Older layouts carry the 72 bytes of cell values, which makes 120 bytes against 52. DataChanged
  // must have run since width, height or vertical last changed, or stale values are written.
  if (version < kVersionWide)
    for (double v : cell) w.PutDouble(v);
  w.Put32(Options());
  // Vertical is stored as 2 and the other orientation as 1; on reading, anything but 2 means not
  // vertical.
  w.Put32(vertical ? 2 : 1);
  if (version >= kVersionWide) w.Put32(minorColor);
}

bool CVelGrid3::ReadValues(CBDScan& b, uint32_t version) {
  double v[5];
  for (double& d : v) d = b.ReadDouble();
  if (version < kVersionWide) b.Skip(72);  // the cell values: derived again
  const uint32_t options = b.Read32();
  const uint32_t orientation = b.Read32();
  uint32_t colour = minorColor;
  if (version >= kVersionWide) {
    const uint32_t c = b.Read32();
    if (TakeColors()) colour = c;
  }
  if (b.Failed()) return false;
  origin = {v[0], v[1], v[2]};
  width = v[3], height = v[4];
  SetOptions(options);
  vertical = orientation == 2;
  minorColor = colour;
  return true;
}

bool CVelGrid3::ReadOldest(CBDScan& b, const std::u16string& name) {
  b.Skip(1);
  // The first five floats are origin, width and height. The other nine are read just to get past
  // them, since DataChanged works the cell values out again.
  float f[14];
  for (float& v : f) v = b.ReadFloat();
  const uint32_t options = b.Read32();
  const uint32_t orientation = b.Read32();
  if (b.Failed()) return false;
  SetName(name);
  origin = {f[0], f[1], f[2]};
  width = f[3], height = f[4];
  SetOptions(options);
  vertical = orientation == 2;
  DataChanged(nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// The fields each kind offers to the metadata service, after "name" and
// "origin".

void CVelGrid1::ReportFields(const FieldReport& report) {
  report(u"deltaa", &deltaa, ENTDATA_AWID);
  report(u"deltar", &deltar, ENTDATA_DIST);
  report(u"deltaz", &deltaz, ENTDATA_DIST);
  ReportRotations(report, &rotxy, &rotyz, &rotzx);
  ReportSnapAndColours(report, &nsnap, &nmajor);
}

void CVelGrid2::ReportFields(const FieldReport& report) {
  report(u"gdelta", &gdelta, ENTDATA_GPOINT3D);
  ReportRotations(report, &rotxy, &rotyz, &rotzx);
  ReportSnapAndColours(report, &nsnap, &nmajor);
}

void CVelGrid3::ReportFields(const FieldReport& report) {
  // Height is reported on its own and does not follow width, so editing one of them alone changes
  // the proportions of the hexagon.
  report(u"width", &width, ENTDATA_DIST);
  report(u"height", &height, ENTDATA_DIST);
  report(u"vertical", &vertical, ENTDATA_BOOL);
  report(u"color", &minorColor, ENTDATA_COLOR);
  report(u"autocolor", &autoColor, ENTDATA_BOOL);
  report(u"DrawCenPts", &drawCenPts, ENTDATA_BOOL);
  report(u"DrawEndPts", &drawEndPts, ENTDATA_BOOL);
  report(u"DrawMidPts", &drawMidPts, ENTDATA_BOOL);
  report(u"SnapCenPts", &snapCenPts, ENTDATA_BOOL);
  report(u"SnapEndPts", &snapEndPts, ENTDATA_BOOL);
  report(u"SnapMidPts", &snapMidPts, ENTDATA_BOOL);
}

}  // namespace veldb
