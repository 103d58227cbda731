#include "views/SheetCull.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "doc/DocFileMsgs.h"
#include "entities/VelEntity.h"
#include "tarne/PickIndex.h"

namespace veldb {

namespace {

// Below this many children a walk costs less than the cells do.
constexpr size_t kMinKids = 1024;
// About this many children a cell.
constexpr size_t kKidsPerCell = 16;

void GrowBox(GEXT3* into, const GEXT3& b) {
  if (!into->valid) {
    *into = b;
    return;
  }
  into->low = {std::min(into->low.x, b.low.x), std::min(into->low.y, b.low.y),
               std::min(into->low.z, b.low.z)};
  into->high = {std::max(into->high.x, b.high.x), std::max(into->high.y, b.high.y),
                std::max(into->high.z, b.high.z)};
}

bool FiniteBox(const GEXT3& b) {
  return std::isfinite(b.low.x) && std::isfinite(b.low.y) && std::isfinite(b.low.z) &&
         std::isfinite(b.high.x) && std::isfinite(b.high.y) && std::isfinite(b.high.z);
}

// How many children on a draw fetches a child's object, and how much of it:
// its header, its kept box and its shape.
constexpr size_t kAhead = 8;
constexpr size_t kFetchLines = 3;

void Fetch(const void* o) {
  const auto* p = static_cast<const char*>(o);
  for (size_t k = 0; k < kFetchLines; ++k) __builtin_prefetch(p + 64 * k);
}

}  // namespace

void CSheetCull::Draw(IDbObject* sheet, IGeoProc* gp) {
  // A child that draws the sheet again from its own draw gets the plain
  // walk: the cells and children the outer draw is going through stay.
  if (m_busy) {
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
    return;
  }
  m_busy = true;
  struct Done {
    bool* busy;
    ~Done() { *busy = false; }
  } done{&m_busy};
  if (!m_built || m_sheet != sheet || m_changes != EntPlaceChangeCount()) {
    Walk(sheet, gp);
    return;
  }
  IMObject* p = AsObj(gp);
  // A view that shows one object draws it through its sheet whole.
  const bool culls = AsU32(p->Msg(MSG_ViewGetObjId, 0)) == 0;
  m_off.assign(m_cells.size(), 0);
  if (culls) {
    // A line's pen has the weight times the document's factor for its
    // radius, as the renderer makes it.
    auto* doc = static_cast<IMObject*>(sheet->Msg(MSG_EntGetDoc, 0));
    const int64_t factor = std::max(1, doc ? AsInt(doc->Msg(MSG_DocFileGetLWFactor, 0)) : 1);
    for (size_t c = 0; c < m_cells.size(); ++c) {
      if (!m_cells[c].valid) continue;  // no child lies in it
      if (m_cellWeight[c] < 0) {
        m_off[c] = AsBool(p->Msg(MSG_GPBoxOffDevice, MpPtr(&m_cells[c])));
        continue;
      }
      const int64_t margin = std::min<int64_t>(m_cellWeight[c] * factor + kFringe, INT32_MAX / 2);
      const MSGS_GPBoxOffDeviceBy by{&m_cells[c], static_cast<int32_t>(margin), 0};
      m_off[c] = AsBool(p->Msg(MSG_GPBoxOffDeviceBy, MpPtr(&by)));
    }
  }
  m_sent = 0;
  const size_t count = m_kids.size();
  auto sends = [this](size_t i) { return m_cellOf[i] == kNoCell || !m_off[m_cellOf[i]]; };
  for (size_t i = 0; i < count; ++i) {
    // The children lie all over the heap: a child a few places on is
    // fetched while this one draws, or each would wait on its memory.
    if (i + kAhead < count && sends(i + kAhead)) Fetch(m_kids[i + kAhead]);
    if (!sends(i)) continue;
    IDbObject* o = m_kids[i];
    if (o->DbIsErased()) continue;
    o->Msg(MSG_EntDraw, MpPtr(gp));
    ++m_sent;
  }
}

// A child's box for the cells, as its class gives it now: its kept box, or
// its ink box with its pen's weight (-1 for none). False: no box.
bool CSheetCull::KidBox(IDbObject* o, uint8_t kind, GEXT3* box, int64_t* weight) {
  *weight = -1;
  if (kind == kKept) {
    const auto* b = static_cast<const GEXT3*>(o->Msg(MSG_EntGetCachedGeo, 0));
    if (!b || !b->valid || !FiniteBox(*b)) return false;
    *box = *b;
    return true;
  }
  uint32_t w = 0;
  if (kind != kInk || !static_cast<CVelEntity*>(o)->InkBox(box, &w) || !FiniteBox(*box)) return false;
  *weight = w;
  return true;
}

// Every child drawn as the sheet always drew them, their kept boxes taken
// after each one's draw refreshed it. Only how each child gives its box is
// kept: the cells read the boxes again, so that a million children's boxes
// are not held (and their pages not touched afresh at every walk).
void CSheetCull::Walk(IDbObject* sheet, IGeoProc* gp) {
  m_built = false;
  m_sheet = sheet;
  m_kids.clear();
  m_kind.clear();
  m_sent = 0;
  IDbObject* end = sheet->DbSLEnd();
  size_t count = 0;
  for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) ++count;
  m_kids.reserve(count);
  m_kind.reserve(count);
  Bounds bounds;
  for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (!o->DbIsErased()) {
      o->Msg(MSG_EntDraw, MpPtr(gp));
      ++m_sent;
    }
    uint8_t kind = kNone;
    if (auto* v = dynamic_cast<CVelEntity*>(o)) kind = v->CullsByKeptBox() ? kKept : kInk;
    GEXT3 box{};
    int64_t weight = -1;
    if (kind != kNone && KidBox(o, kind, &box, &weight))
      bounds.Take((box.low.x + box.high.x) / 2, (box.low.y + box.high.y) / 2);
    else
      kind = kNone;
    m_kids.push_back(o);
    m_kind.push_back(kind);
  }
  // Read after the walk: what the children did while they drew is in.
  m_changes = EntPlaceChangeCount();
  if (m_kids.size() >= kMinKids) Build(bounds);
  std::vector<uint8_t>().swap(m_kind);
}

// Cells by the size of the boxes, then by their centres. The boxes fall in
// classes of sizes that double from the first, which is the pitch of a
// square grid of about kKidsPerCell boxes a cell over the centres' bounds;
// each class has a grid of its own over the same bounds, as fine as holds
// about kKidsPerCell of its boxes a cell. A cell's box so reaches at most
// its class's size past its cell, and a view of a small part of the
// drawing meets few cells however many long lines and large circles cross
// the drawing elsewhere.
void CSheetCull::Build(const Bounds& bounds) {
  m_cells.clear();
  m_cellWeight.clear();
  m_cellOf.assign(m_kids.size(), kNoCell);
  if (bounds.boxed < kMinKids) return;
  const double x0 = bounds.x0, y0 = bounds.y0;
  const double span = std::max(bounds.x1 - x0, bounds.y1 - y0);
  auto grid = [](size_t boxes) {
    return std::max<size_t>(
        1, static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(boxes / kKidsPerCell)))));
  };
  double first = span / static_cast<double>(grid(bounds.boxed));
  // Centres all in one point, or beyond what doubles can divide: one class.
  if (!(first > 0) || !std::isfinite(first)) first = 0;
  auto classOf = [first](const GEXT3& b) {
    const double extent = std::max(b.high.x - b.low.x, b.high.y - b.low.y);
    uint32_t k = 0;
    for (double size = first; k + 1 < kClasses && size > 0 && !(size >= extent); size *= 2) ++k;
    return first > 0 ? k : kClasses - 1;
  };
  // The classes' counts first: m_cellOf holds each child's class meanwhile.
  struct Class {
    size_t count = 0, side = 1, base = 0;
    double pitch = 0;
  };
  std::array<Class, kClasses> classes{};
  for (size_t i = 0; i < m_kids.size(); ++i) {
    GEXT3 b{};
    int64_t weight = -1;
    if (m_kind[i] == kNone || !KidBox(m_kids[i], m_kind[i], &b, &weight)) continue;
    m_cellOf[i] = classOf(b);
    ++classes[m_cellOf[i]].count;
  }
  size_t total = 0;
  for (Class& c : classes) {
    c.base = total;
    if (!c.count) continue;
    c.side = first > 0 ? grid(c.count) : 1;
    c.pitch = span / static_cast<double>(c.side);
    total += c.side * c.side;
  }
  auto at = [](double v, double lo, const Class& c) {
    if (!(c.pitch > 0)) return size_t{0};
    const double f = (v - lo) / c.pitch;
    return std::min(c.side - 1, static_cast<size_t>(std::max(0.0, f)));
  };
  m_cells.assign(total, GEXT3{});
  m_cellWeight.assign(total, -1);
  for (size_t i = 0; i < m_kids.size(); ++i) {
    if (m_cellOf[i] == kNoCell) continue;
    GEXT3 b{};
    int64_t weight = -1;
    const Class& k = classes[m_cellOf[i]];
    m_cellOf[i] = kNoCell;
    // A class answers the same box it answered above, being unchanged.
    if (!KidBox(m_kids[i], m_kind[i], &b, &weight)) continue;
    const size_t c =
        k.base + at((b.low.y + b.high.y) / 2, y0, k) * k.side + at((b.low.x + b.high.x) / 2, x0, k);
    GrowBox(&m_cells[c], b);
    m_cellWeight[c] = std::max(m_cellWeight[c], weight);
    m_cellOf[i] = static_cast<uint32_t>(c);
  }
  m_built = true;
}

}  // namespace veldb
