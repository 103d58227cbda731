#include "views/SheetCull.h"

#include <algorithm>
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
constexpr size_t kKidsPerCell = 64;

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
  if (!m_built || m_sheet != sheet || m_changes != EntChangeCount()) {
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
  for (size_t i = 0; i < m_kids.size(); ++i) {
    if (m_cellOf[i] != kNoCell && m_off[m_cellOf[i]]) continue;
    IDbObject* o = m_kids[i];
    if (o->DbIsErased()) continue;
    o->Msg(MSG_EntDraw, MpPtr(gp));
    ++m_sent;
  }
}

// Every child drawn as the sheet always drew them, their kept boxes taken
// after each one's draw refreshed it.
void CSheetCull::Walk(IDbObject* sheet, IGeoProc* gp) {
  m_built = false;
  m_sheet = sheet;
  m_kids.clear();
  m_boxes.clear();
  m_weight.clear();
  m_sent = 0;
  IDbObject* end = sheet->DbSLEnd();
  // Counted first: a million children's boxes are not copied as they grow.
  size_t count = 0;
  for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) ++count;
  m_kids.reserve(count);
  m_boxes.reserve(count);
  m_weight.reserve(count);
  for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    GEXT3 box{};
    if (!o->DbIsErased()) {
      o->Msg(MSG_EntDraw, MpPtr(gp));
      ++m_sent;
    }
    int64_t weight = -1;
    if (auto* v = dynamic_cast<CVelEntity*>(o)) {
      uint32_t w = 0;
      if (v->CullsByKeptBox()) {
        if (const auto* b = static_cast<const GEXT3*>(o->Msg(MSG_EntGetCachedGeo, 0));
            b && b->valid && FiniteBox(*b))
          box = *b;
      } else if (v->SolidLineBox(&box, &w) && FiniteBox(box)) {
        weight = w;
      } else {
        box = GEXT3{};
      }
    }
    m_kids.push_back(o);
    m_boxes.push_back(box);
    m_weight.push_back(weight);
  }
  // Read after the walk: what the children did while they drew is in.
  m_changes = EntChangeCount();
  if (m_kids.size() >= kMinKids) Build();
  // Only the cells are kept: the boxes are taken afresh by the next walk.
  std::vector<GEXT3>().swap(m_boxes);
  std::vector<int64_t>().swap(m_weight);
}

// Cells by the centres of the boxes on a square grid over their bounds.
void CSheetCull::Build() {
  m_cells.clear();
  m_cellOf.assign(m_kids.size(), kNoCell);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  size_t boxed = 0;
  for (const GEXT3& b : m_boxes) {
    if (!b.valid) continue;
    const double cx = (b.low.x + b.high.x) / 2, cy = (b.low.y + b.high.y) / 2;
    x0 = boxed ? std::min(x0, cx) : cx;
    y0 = boxed ? std::min(y0, cy) : cy;
    x1 = boxed ? std::max(x1, cx) : cx;
    y1 = boxed ? std::max(y1, cy) : cy;
    ++boxed;
  }
  if (boxed < kMinKids) return;
  const auto side = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(boxed / kKidsPerCell))));
  const double w = x1 - x0, h = y1 - y0;
  auto at = [&](double v, double lo, double span) {
    if (!(span > 0)) return size_t{0};
    const double f = (v - lo) / span * static_cast<double>(side);
    return std::min(side - 1, static_cast<size_t>(std::max(0.0, f)));
  };
  m_cells.assign(side * side, GEXT3{});
  m_cellWeight.assign(side * side, -1);
  for (size_t i = 0; i < m_kids.size(); ++i) {
    const GEXT3& b = m_boxes[i];
    if (!b.valid) continue;
    const size_t c = at((b.low.y + b.high.y) / 2, y0, h) * side + at((b.low.x + b.high.x) / 2, x0, w);
    GrowBox(&m_cells[c], b);
    m_cellWeight[c] = std::max(m_cellWeight[c], m_weight[i]);
    m_cellOf[i] = static_cast<uint32_t>(c);
  }
  m_built = true;
}

}  // namespace veldb
