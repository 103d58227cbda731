/*
 * Keeps the ordinates in an array object and reads, writes, moves and draws the dimension built on
 * them. Field makes the array on demand and hands out the address of its pointer, so the array can
 * be replaced from outside; size and Data therefore test the element size on each call. ReadBody
 * and WriteBody must keep the same order of values, and BodySize must add up to what is written.
 */
#include "entities/VelODim2.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "entities/ReadFiniteImpl.h"
#include "tarnc/GMatrix.h"

namespace veldb {

namespace {
// The count (2), the bearing as a float (4) and three doubles (24); the style and the ordinates
// are added in BodySize.
constexpr uint32_t kVelODim2OwnSize = 30;
constexpr size_t kMaxOrdinates = 0xFFFF;
// A quarter turn as the single-precision bearing keeps it.
constexpr double kQuarterTurnF = static_cast<double>(static_cast<float>(std::numbers::pi / 2));
}  // namespace

OrdinateList::~OrdinateList() {
  if (m_ar) m_ar->Release();
}

OrdinateList& OrdinateList::operator=(const OrdinateList& o) {
  if (this != &o) Assign(o.begin(), o.size());
  return *this;
}

OrdinateList& OrdinateList::operator=(OrdinateList&& o) noexcept {
  // The former array goes to o, whose destructor releases it.
  std::swap(m_ar, o.m_ar);
  return *this;
}

OrdinateList& OrdinateList::operator=(std::initializer_list<Ordinate> l) {
  Assign(l.begin(), l.size());
  return *this;
}

IArray** OrdinateList::Field() {
  if (!m_ar) m_ar = MakeArray(sizeof(Ordinate), 0, alignof(double));
  return &m_ar;
}

bool OrdinateList::Assign(const Ordinate* first, size_t n) {
  // Copied first: the source may be this list's own array.
  std::vector<Ordinate> copy(first, first + n);
  if (!*Field()) return false;
  // An array of another element size may have been put in through Field; it is replaced here,
  // since appending ordinates to it would misread their bytes.
  if (m_ar->ArElemSize() != sizeof(Ordinate)) {
    m_ar->Release();
    m_ar = nullptr;
    if (!*Field()) return false;
  }
  m_ar->ArClear();
  if (copy.empty()) return true;
  if (m_ar->ArAppend(copy.data(), static_cast<uint32_t>(copy.size()))) return true;
  m_ar->ArClear();
  return false;
}

size_t OrdinateList::size() const {
  return m_ar && m_ar->ArElemSize() == sizeof(Ordinate) ? m_ar->ArCount() : 0;
}

const Ordinate* OrdinateList::Data() const {
  return size() ? static_cast<const Ordinate*>(m_ar->ArData()) : nullptr;
}

bool ODim2::ReadBody(CBDScan& c, uint32_t version) {
  DimStyle style;
  if (!ReadDimStyle(c, version, &style)) return false;
  const uint16_t n = c.Read16();
  const double b = ReadFiniteF(c);
  const GPOINT2D o{ReadFinite(c), ReadFinite(c)};
  const double len = ReadFinite(c);
  // Checked before the vector is made, so a false count cannot cause a large allocation: 65535
  // ordinates would need 1048560 bytes in the record.
  if (c.Failed() || !c.Need(uint64_t(n) * sizeof(Ordinate))) return false;
  std::vector<Ordinate> ods(n);
  for (Ordinate& od : ods) od = {ReadFinite(c), ReadFinite(c)};
  if (c.Failed()) return false;
  dim.style = std::move(style);
  origin = o;
  bearing = b;
  orglen = len;
  return odsets.Assign(ods.data(), ods.size());
}

void ODim2::WriteBody(RecWriter& w, uint32_t version) const {
  WriteDimStyle(w, version, dim.style);
  const size_t n = std::min(odsets.size(), kMaxOrdinates);
  w.Put16(static_cast<uint32_t>(n));
  w.PutFloatOf(bearing);
  w.PutDouble(origin.x);
  w.PutDouble(origin.y);
  w.PutDouble(orglen);
  for (size_t i = 0; i < n; ++i) {
    w.PutDouble(odsets[i].offset);
    w.PutDouble(odsets[i].length);
  }
}

uint32_t ODim2::BodySize(uint32_t version) const {
  return DimStyleSize(version, dim.style) + kVelODim2OwnSize +
         static_cast<uint32_t>(std::min(odsets.size(), kMaxOrdinates) * sizeof(Ordinate));
}

void ODim2::Transform(const TMATD* m) { TFormP2(m, &origin); }

void ODim2::Draw(IDimHost& host, IGeoProc* gp) {
  if (!host.SetDrawAttrs(gp)) return;
  constexpr double kPi = std::numbers::pi;
  const DSTY& st = dim.style.rec;
  const GPOINT2D O = origin;
  const double b = bearing;
  const bool flip = orglen < 0;
  // The gap takes the sign of orglen, which keeps it on the right side of the datum. With an
  // offset of 0.1, orglen 1 draws a leader of 0.9 and puts the label 0.1 the other way; orglen -1
  // gives -0.9 and -0.1, the mirror image.
  const double g = flip ? -double(st.ldrofst) : double(st.ldrofst);

  GTEXT2D rec = b == 0 ? DimTextRec(st, kQuarterTurnF, flip ? DJUST_MID_LEFT : DJUST_MID_RIGHT, O, false)
                       : DimTextRec(st, 0.0, flip ? DJUST_MID_RIGHT : DJUST_MID_LEFT, O, false);
  const auto label = [&](const GPOINT2D& foot, double value) {
    FormatDimValue(&dim.formatted, dim.style.fmttext, value, st);
    if (!dim.gfont) return;
    const GPOINT2D at = DimAt(foot, b - kPi / 2, g);
    rec.origin = {at.x, at.y, 0.0};
    // One text record serves all labels, so the box worked out for the previous one must not be
    // reused.
    rec.box.valid = 0;
    MSGS_GPText2 t{dim.gfont, &rec, dim.formatted.c_str(), 0, {}};
    gp->Msg(MSG_GPText2, MpPtr(&t));
  };

  DimLine(gp, O, DimAt(O, b + kPi / 2, orglen - g));
  gp->Msg(MSG_GPSetFColor, MpU32(host.BkColor()));
  label(O, 0.0);
  for (const Ordinate& od : odsets) {
    const GPOINT2D F = DimAt(O, b, od.offset);
    DimLine(gp, F, DimAt(F, b + kPi / 2, od.length - g));
    // Labels carry no sign: an offset of -2.5 is formatted as 2.5.
    label(F, std::fabs(od.offset));
  }
}

}  // namespace veldb
