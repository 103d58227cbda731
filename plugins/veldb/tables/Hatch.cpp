/*
 * Paints and stores two kinds of hatch fill, both made of families of parallel lines. PaintArea
 * makes the fill colour the line colour for a while and hands its sets or families one by one to
 * LayOut, which works in a frame where the lines are horizontal and sends the pieces back in world
 * coordinates. For kind 3 an editor works on a record beside the values: PublishValues fills it,
 * TakeValues brings changes back and FreeSets releases it. DataSize, WriteData and ReadData of a
 * kind describe one byte layout and have to change together.
 */
#include <cmath>

#include "tables/FStyle.h"
#include "tarnc/Array.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"
#include "tarne/GeoProc.h"

namespace veldb {

namespace {

// One family of parallel lines: angle, origin, along-line period, spacing
// and dashes, laid over the world bounds.
struct Family {
  // In the family's own frame the lines run along x, so period is measured along x and spacing
  // along y. A positive dash is drawn; a negative one is a gap of its absolute length.
  double angle, ox, oy, period, spacing;
  const std::vector<float>* dashes;
  bool alwaysRound;  // the ACAD kind rounds to both periods
  bool stopOnDoubleGap;
};

void LayOut(IGeoProc* gp, const double* b, const Family& f) {
  // Nothing is laid out for a spacing that is not a positive number.
  if (!(f.spacing > 0)) return;
  double pixel = 0;
  gp->Msg(MSG_GPPixelSize, MpPtr(&pixel));
  // Lines closer than one device pixel would be laid out in their
  // millions when zoomed far out and could not be told apart: below one
  // pixel per step the set is not laid out, as the grid stops below four.
  if (f.spacing < pixel) return;
  const std::vector<float>& dashes = *f.dashes;
  // Dashes and gaps both count by size: 0.5 and -0.25 give a period of 0.75. A list of zeros gives
  // 0 and would leave the walk along x standing still.
  double period = 0;
  for (float v : dashes) period += std::fabs(static_cast<double>(v));
  // A dash walk must advance, and by at least a pixel a pattern.
  if (!dashes.empty() && !(period > 0 && period >= pixel)) return;

  double tx = 0, ty = 0;
  if (const auto* vtm = static_cast<const TMATD*>(gp->Msg(MSG_GPGetViewTM, 0)))
    tx = vtm->m[3][0], ty = vtm->m[3][1];
  TMATD m, back;
  TMIdentity(&m);
  TMTran(&m, -f.ox, -f.oy, 0);
  TMTran(&m, -tx, -ty, 0);
  TMRotXY(&m, -f.angle);
  // back undoes m in reverse order: rotation, view offset, origin. A change to one needs the
  // opposite change in the other, or the lines miss the bounds they were worked out for.
  TMIdentity(&back);
  TMRotXY(&back, f.angle);
  TMTran(&back, tx, ty, 0);
  TMTran(&back, f.ox, f.oy, 0);

  GPOINT2D c[4] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (GPOINT2D& p : c) {
    TFormP2(&m, &p);
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x), y0 = std::fmin(y0, p.y), y1 = std::fmax(y1, p.y);
  }
  // Starting on a multiple of the period holds the dashes in place when the bounds move. Solid
  // lines of kind 3 have no such phase and keep their exact ends.
  if (!dashes.empty() || f.alwaysRound) x0 = RoundLow(x0, f.period), x1 = RoundHigh(x1, f.period);
  y0 = RoundLow(y0, f.spacing), y1 = RoundHigh(y1, f.spacing);

  auto send = [&](double xa, double xb, double y) {
    GPOINT2D p{xa, y}, q{xb, y};
    TFormP2(&back, &p);
    TFormP2(&back, &q);
    GLINE2D l{p, q};
    gp->Msg(MSG_GPLine2, MpPtr(&l));
  };
  // y1 itself is left out: with y0 = 0, y1 = 3 and spacing 1 the rows are 0, 1 and 2.
  for (double y = y0; y < y1; y += f.spacing) {
    if (dashes.empty()) {
      send(x0, x1, y);
      continue;
    }
    // The pattern begins again with its first dash in each row. With 0.5 and -0.25 from x0 = 0 it
    // sends 0 to 0.5, then 0.75 to 1.25; the last dash may pass x1, as nothing is cut here.
    size_t i = 0;
    bool lastGap = false;
    for (double x = x0; x < x1;) {
      const double v = dashes[i];
      i = (i + 1) % dashes.size();
      if (v > 0) {
        send(x, x + v, y);
        x += v;
        lastGap = false;
      } else {
        // The return leaves LayOut and so drops the remaining rows too, not just the rest of this
        // one. lastGap carries over when the list wraps, so a gap at its end and one at its start
        // count as two in succession.
        if (f.stopOnDoubleGap && lastGap) return;  // the family ends here
        x += std::fabs(v);
        lastGap = true;
      }
    }
  }
}

// Sets the fill colour as line colour for one scope; the destructor puts the old one back on any
// way out. The processor must not be null, which is why PaintArea tests gp first.
struct LineColour {
  IGeoProc* gp;
  uint32_t saved;
  explicit LineColour(IGeoProc* p) : gp(p), saved(AsU32(p->Msg(MSG_GPGetLColor, 0))) {
    gp->Msg(MSG_GPSetLColor, MpU32(AsU32(gp->Msg(MSG_GPGetFColor, 0))));
  }
  ~LineColour() { gp->Msg(MSG_GPSetLColor, MpU32(saved)); }
};

}  // namespace

// --- kind 3

int32_t CVelFStyle3::PaintArea(IGeoProc* gp, const double* bounds) {
  if (!gp || !bounds) return 0;
  LineColour colour(gp);
  for (const HatchSet& s : sets)
    LayOut(gp, bounds, {s.bearing, s.side, s.along, s.patternLength, s.spacing, &s.segments, false, false});
  return 0;
}

// The record holds the sets as FSHATCHSET elements, each with a segment
// list of its own; the editor inserts, deletes and replaces them in place.
CVelFStyle3::~CVelFStyle3() { FreeSets(); }

// The array holds bare pointers to the segment lists, so these are released while the elements can
// still be read. The null left behind makes a second call do nothing.
void CVelFStyle3::FreeSets() {
  if (!m_rec.sets) return;
  for (uint32_t i = 0; i < m_rec.sets->ArCount(); ++i)
    if (IArray* segs = static_cast<FSHATCHSET*>(m_rec.sets->ArAt(i))->segments) segs->Release();
  m_rec.sets->Release();
  m_rec.sets = nullptr;
}

void CVelFStyle3::PublishValues() {
  m_rec.sampleSize = sampleSize, m_rec.scale = scale;
  m_rec.sets = MakeArray(sizeof(FSHATCHSET), 4, alignof(FSHATCHSET));
  if (!m_rec.sets) return;
  for (const HatchSet& h : sets) {
    FSHATCHSET set{MakeArray(sizeof(float), 16, alignof(float)),
                   h.bearing,
                   h.side,
                   h.along,
                   h.patternLength,
                   h.spacing,
                   0};
    if (set.segments && !h.segments.empty())
      set.segments->ArAppend(h.segments.data(), static_cast<uint32_t>(h.segments.size()));
    m_rec.sets->ArAppend(&set, 1);
  }
}

// Answers true if the record differed and was taken over, false if nothing changed. A missing
// array counts as no sets and a missing list as no segments.
bool CVelFStyle3::TakeValues() {
  const uint32_t n = m_rec.sets ? m_rec.sets->ArCount() : 0;
  auto segCount = [](const FSHATCHSET& r) { return r.segments ? r.segments->ArCount() : 0u; };
  auto seg = [](const FSHATCHSET& r, uint32_t i) { return *static_cast<const float*>(r.segments->ArAt(i)); };
  bool same = m_rec.sampleSize == sampleSize && m_rec.scale == scale && n == sets.size();
  for (uint32_t i = 0; same && i < n; ++i) {
    const auto& r = *static_cast<const FSHATCHSET*>(m_rec.sets->ArAt(i));
    const HatchSet& h = sets[i];
    same = r.bearing == h.bearing && r.side == h.side && r.along == h.along && r.length == h.patternLength &&
           r.spacing == h.spacing && segCount(r) == h.segments.size();
    for (uint32_t k = 0; same && k < h.segments.size(); ++k) same = seg(r, k) == h.segments[k];
  }
  if (same) return false;
  sampleSize = m_rec.sampleSize, scale = m_rec.scale;
  sets.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const auto& r = *static_cast<const FSHATCHSET*>(m_rec.sets->ArAt(i));
    HatchSet& h = sets[i];
    h.bearing = r.bearing, h.side = r.side, h.along = r.along, h.patternLength = r.length,
    h.spacing = r.spacing;
    h.segments.resize(segCount(r));
    for (uint32_t k = 0; k < h.segments.size(); ++k) h.segments[k] = seg(r, k);
  }
  return true;
}

void CVelFStyle3::CopyValues(const CVelFStyle& o) {
  const auto& h = static_cast<const CVelFStyle3&>(o);
  sets = h.sets, sampleSize = h.sampleSize, scale = h.scale;
}

uint32_t CVelFStyle3::DataSize(uint32_t) const {
  // The head takes 16 bytes, a set 24 (five floats and a count) and a segment 4, so one set with
  // two segments makes 48.
  size_t n = 16;
  for (const HatchSet& s : sets) n += 24 + 4 * s.segments.size();
  return static_cast<uint32_t>(n);
}

void CVelFStyle3::WriteData(RecWriter& w, uint32_t) const {
  w.PutDouble(sampleSize);
  w.Put32(static_cast<uint32_t>(sets.size()));
  w.PutFloat(scale);
  for (const HatchSet& s : sets) {
    for (float v : {s.bearing, s.side, s.along, s.patternLength, s.spacing}) w.PutFloat(v);
    w.Put32(static_cast<uint32_t>(s.segments.size()));
    for (float v : s.segments) w.PutFloat(v);
  }
}

bool CVelFStyle3::ReadData(CBDScan& d, uint32_t version) {
  std::vector<HatchSet> read;
  // The old layout has four fixed slots of 18 bytes. Its angles are in degrees, so 45 becomes
  // about 0.785, and a slot without a positive spacing is dropped. The slots hold no segments, so
  // their lines are solid.
  if (version < kVersionOlder) {
    for (int i = 0; i < 4; ++i) {
      d.Skip(2);
      HatchSet s;
      s.spacing = d.ReadFloat();
      s.bearing = static_cast<float>(d.ReadFloat() * 3.141592654 / 180);
      s.side = d.ReadFloat();
      s.along = d.ReadFloat();
      if (d.Failed()) return false;
      if (s.spacing > 0) read.push_back(std::move(s));
    }
    sets = std::move(read), sampleSize = 2.0, scale = 1.0f;
    return true;
  }
  const double sample = d.ReadDouble();
  const uint32_t n = d.Read32();
  const float sc = d.ReadFloat();
  // Each set takes at least 24 bytes: a count the data cannot hold fails
  // before anything is made.
  if (d.Failed() || !d.Need(24ull * n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    HatchSet s;
    s.bearing = d.ReadFloat(), s.side = d.ReadFloat(), s.along = d.ReadFloat();
    s.patternLength = d.ReadFloat(), s.spacing = d.ReadFloat();
    const uint32_t m = d.Read32();
    // The product is made in 64 bits: in 32, a count of 0x40000000 would wrap to 0 and pass.
    // Testing before resize keeps a bad count from allocating memory.
    if (d.Failed() || !d.Need(4ull * m)) return false;
    s.segments.resize(m);
    for (float& v : s.segments) v = d.ReadFloat();
    read.push_back(std::move(s));
  }
  if (d.Failed()) return false;
  sets = std::move(read), sampleSize = sample, scale = sc;
  return true;
}

// --- kind 6

int32_t CVelFStyle6::PaintArea(IGeoProc* gp, const double* bounds) {
  if (!gp || !bounds) return 0;
  LineColour colour(gp);
  // dx is the period along the lines and dy the spacing between them. Both flags are on, so solid
  // rows are rounded to dx as well.
  for (const AHatchFamily& f : families)
    LayOut(gp, bounds, {f.angle, f.ox, f.oy, f.dx, f.dy, &f.dashes, true, true});
  return 0;
}

void CVelFStyle6::CopyValues(const CVelFStyle& o) {
  const auto& h = static_cast<const CVelFStyle6&>(o);
  families = h.families, value1 = h.value1, value2 = h.value2, value3 = h.value3;
}

uint32_t CVelFStyle6::DataSize(uint32_t) const {
  // The head takes 24 bytes, a family 42 (five doubles and a 16-bit count) and a dash 8, so one
  // family with two dashes makes 82.
  size_t n = 24;
  for (const AHatchFamily& f : families) n += 42 + 8 * f.dashes.size();
  return static_cast<uint32_t>(n);
}

void CVelFStyle6::WriteData(RecWriter& w, uint32_t) const {
  w.Put32(static_cast<uint32_t>(families.size()));
  w.PutDouble(value1);
  w.PutDouble(value2);
  w.Put32(static_cast<uint32_t>(value3));
  for (const AHatchFamily& f : families) {
    for (double v : {double(f.angle), double(f.ox), double(f.oy), f.dx, f.dy}) w.PutDouble(v);
    w.Put16(static_cast<uint32_t>(f.dashes.size()));
    for (float v : f.dashes) w.PutDouble(v);
  }
}

bool CVelFStyle6::ReadData(CBDScan& d, uint32_t) {
  const uint32_t n = d.Read32();
  const double v1 = d.ReadDouble(), v2 = d.ReadDouble();
  const int32_t v3 = static_cast<int32_t>(d.Read32());
  if (d.Failed() || !d.Need(42ull * n)) return false;
  std::vector<AHatchFamily> read(n);
  for (AHatchFamily& f : read) {
    f.angle = static_cast<float>(d.ReadDouble());
    f.ox = static_cast<float>(d.ReadDouble());
    f.oy = static_cast<float>(d.ReadDouble());
    f.dx = d.ReadDouble();
    f.dy = d.ReadDouble();
    const uint32_t m = d.Read16();
    if (d.Failed() || !d.Need(8ull * m)) return false;
    f.dashes.resize(m);
    for (float& v : f.dashes) v = static_cast<float>(d.ReadDouble());
  }
  if (d.Failed()) return false;
  families = std::move(read), value1 = v1, value2 = v2, value3 = v3;
  return true;
}

}  // namespace veldb
