// The pick index: device boxes of a list's children on a uniform grid.
//
// Invariants:
// - entries hold the children in list order; a child that sent no geometry
//   in bounds mode has no entry (no pick can touch it), a child that
//   answered its hit test in bounds mode is always a candidate.
// - The boxes belong to the key they were built under (view, pick mode,
//   shown object, entity change count); a pick under another key rebuilds.
// - Each grid cell lists the entries whose box overlaps it, in ascending
//   order; entries that overlap more than kMaxCells cells are kept aside in
//   wide and tested by their box on every pick.
// - Every entry and every sheet of a walk in enumerator order is an entity
//   of the entity base, so the change count sees what happens to it; a list
//   that holds anything else is walked at every pick.
#include "tarne/PickIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/entity/EntityImpl.h"
#include "graphics/render/GPickImpl.h"

namespace {

constexpr int64_t kMaxCells = 16;
// Beyond this many entries set aside a pick costs more than a rebuild saves.
constexpr size_t kMaxAside = 4096;

// What the parent's mapping from world to device depends on, compared byte
// for byte: the view's matrix and frame where the parent tells them, and a
// few projected points. A key that differs only in a zero's sign costs a
// rebuild, never a stale box.
struct ViewKey {
  uint8_t bytes[sizeof(TMATD) + sizeof(GPVIEWINFO) + 7 * sizeof(POINT)];
};

void ReadViewKey(IGeoProc* parent, ViewKey* k) {
  std::memset(k, 0, sizeof *k);
  uint8_t* at = k->bytes;
  if (const auto* m = static_cast<const TMATD*>(parent->Msg(MSG_GPGetViewTM, 0)))
    std::memcpy(at, m, sizeof *m);
  at += sizeof(TMATD);
  GPVIEWINFO info{};
  parent->Msg(MSG_GPGetViewInfo, MpPtr(&info));
  std::memcpy(at, &info, sizeof info);
  at += sizeof info;
  const GPOINT2D w2[3] = {{0, 0}, {1024, 0}, {0, 1024}};
  for (const GPOINT2D& w : w2) {
    POINT d{0, 0};
    MSGS_GPWorldToDev2 r{&w, &d};
    parent->Msg(MSG_GPWorldToDev2, MpPtr(&r));
    std::memcpy(at, &d, sizeof d);
    at += sizeof d;
  }
  const GPOINT3D w3[4] = {{0, 0, 0}, {1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}};
  for (const GPOINT3D& w : w3) {
    POINT d{0, 0};
    MSGS_GPWorldToDev3 r{&w, &d};
    parent->Msg(MSG_GPWorldToDev3, MpPtr(&r));
    std::memcpy(at, &d, sizeof d);
    at += sizeof d;
  }
}

// What a pick takes: every object and every answer for the list's own hit
// test; for a command's pick only visible objects, never the skipped one.
struct PickFilter {
  bool visibleOnly = false;
  IMObject* skip = nullptr;
  bool Takes(IDbObject* o) const {
    return o != skip && (!visibleOnly || AsBool(o->Msg(MSG_EntIsVisible, 0)));
  }
  bool Answers(void* h) const { return h && h != skip; }
};

// The list in the index's order.
template <class F>
void WalkList(IDbObject* list, PickWalk walk, F&& f) {
  if (walk == PickWalk::kChildren)
    entimpl::ForEachLiveChild(list, f);
  else
    entimpl::ForEachChild(list, f);
}

// The sheets an enumerator may enter or pass over, with whether each was
// shown; false when one is not an entity of the base.
bool CollectSheets(IDbObject* list, std::vector<std::pair<IDbObject*, bool>>* out, int depth = 0) {
  if (depth > 64) return false;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (!o->DbAskIsSheet()) continue;
    if (!dynamic_cast<CDbEntity*>(o)) return false;
    out->emplace_back(o, o->DbAskSheetVis());
    if (!CollectSheets(o, out, depth + 1)) return false;
  }
  return true;
}

bool Touches(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The boxes of one pick mode.
struct PickGrid {
  struct Entry {
    RECT box;
    IDbObject* obj;
    bool always;
    bool none = false;  // measured again and sent nothing
  };

  bool built = false;
  // A list found holding objects the index cannot follow, at this count.
  bool refused = false;
  uint64_t changes = 0;
  IGeoProc* parent = nullptr;
  int32_t mode = 0;
  uint32_t viewId = 0;
  void* viewObj = nullptr;
  ViewKey view{};

  std::vector<Entry> entries;
  std::vector<uint32_t> wide;
  int64_t gx0 = 0, gy0 = 0, cell = 1, nx = 0, ny = 0;
  std::vector<uint32_t> cellStart;  // nx * ny + 1 offsets into cellItems
  std::vector<uint32_t> cellItems;
  std::vector<uint32_t> cand;  // reused by every pick
  // Entries by object, made at the first update; the entries appended since
  // (few: they stay aside, and too many ask for a rebuild); the changes.
  std::vector<std::pair<IDbObject*, uint32_t>> byObj;
  std::vector<std::pair<IDbObject*, uint32_t>> appended;
  std::vector<entimpl::EntChangeNote> changed;
  std::vector<IDbObject*> made, tail;
  std::vector<std::pair<IDbObject*, size_t>> gone;  // destroyed entities, by their place in changed
  // In enumerator order: every sheet under the list and whether it showed.
  std::vector<std::pair<IDbObject*, bool>> sheets;

  bool SameView(CGPick* pick, const ViewKey& key) const {
    return built && parent == pick->Parent() && mode == pick->Mode() &&
           viewId == AsU32(pick->Msg(MSG_ViewGetObjId, 0)) && viewObj == pick->Msg(MSG_ViewGetObj, 0) &&
           std::memcmp(view.bytes, key.bytes, sizeof key.bytes) == 0;
  }
  // Sheets shown or hidden since the build change what an enumerator answers.
  bool SameSheets() const {
    for (const auto& s : sheets)
      if (s.first->DbAskSheetVis() != s.second) return false;
    return true;
  }
  // Whether an entry holds the object, by its address alone.
  bool Holds(IDbObject* o) const {
    const auto it = std::lower_bound(byObj.begin(), byObj.end(), std::make_pair(o, uint32_t{0}));
    if (it != byObj.end() && it->first == o) return true;
    for (const auto& a : appended)
      if (a.first == o) return true;
    return false;
  }
  bool IsSheet(IDbObject* o) const {
    for (const auto& s : sheets)
      if (s.first == o) return true;
    return false;
  }
  bool Build(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r, const ViewKey& key);
  bool Update(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r);
  // The entry of the object, or of the first of its owners the index holds;
  // -1 when none is held, with *inList telling whether the object lies in
  // the list at all.
  int64_t FindEntry(IDbObject* list, IDbObject* o, bool* inList, IDbObject** held);
  // The objects made since the last pick that end the list, in list order:
  // they can be appended as its last entries.
  void FindMadeTail(IDbObject* list, PickWalk walk);
  // Whether every parent of o below the list is a sheet the index knows, shown.
  bool InShownSheets(IDbObject* list, IDbObject* o) const;
  void SetAside(uint32_t i) {
    const auto w = std::lower_bound(wide.begin(), wide.end(), i);
    if (w == wide.end() || *w != i) wide.insert(w, i);
  }
  void BuildGrid();
  void* Query(CGPick* pick, const MSGS_EntHitTest* r, const PickFilter& f);
};

}  // namespace

// Commands pick in more than one mode (the cursor's tooltip in one, a
// request in another), so each mode keeps its own boxes.
struct CPickIndex::Impl {
  Impl(IDbObject* l, PickWalk w) : list(l), walk(w) {}
  void* Pick(const MSGS_EntHitTest* r, const PickFilter& f);
  PickGrid* For(int32_t mode) {
    for (PickGrid& g : grids)
      if (g.mode == mode) return &g;
    if (grids.size() == kModes) grids.erase(grids.begin());
    grids.emplace_back();
    grids.back().mode = mode;
    return &grids.back();
  }
  static constexpr size_t kModes = 3;
  IDbObject* list;
  PickWalk walk;
  std::vector<PickGrid> grids;
  uint32_t builds = 0;
};

namespace {

// A pick processor in bounds mode like the caller's.
CGPick* Recorder(CGPick* pick) {
  auto* rec = new (std::nothrow) CGPick(pick->Parent());
  if (!rec) return nullptr;
  rec->Msg(MSG_GPSetPickMode, MpU32(static_cast<uint32_t>(pick->Mode())));
  rec->Msg(MSG_ViewSetObjId, MpU32(AsU32(pick->Msg(MSG_ViewGetObjId, 0))));
  rec->Msg(MSG_ViewSetObj, MpPtr(pick->Msg(MSG_ViewGetObj, 0)));
  rec->RecordBounds(true);
  return rec;
}

// The entry's box; false when the object sent nothing and did not answer.
bool Measure(CGPick* rec, const MSGS_EntHitTest* h, PickGrid::Entry* e) {
  rec->ResetBounds();
  // An answer that no geometry earned does not depend on where the pick is.
  e->always = e->obj->Msg(MSG_EntHitTest, MpPtr(h)) != nullptr;
  e->none = !rec->RecordedBounds(&e->box) && !e->always;
  return !e->none;
}

}  // namespace

int64_t PickGrid::FindEntry(IDbObject* list, IDbObject* o, bool* inList, IDbObject** held) {
  *inList = false;
  *held = nullptr;
  int depth = 0;
  for (IDbObject* at = o; at && ++depth <= 64;) {
    const auto it = std::lower_bound(byObj.begin(), byObj.end(), std::make_pair(at, uint32_t{0}));
    if (it != byObj.end() && it->first == at) {
      *held = at;
      return it->second;
    }
    for (const auto& a : appended) {
      if (a.first == at) {
        *held = at;
        return a.second;
      }
    }
    if (at == list || IsSheet(at)) {
      *inList = true;
      return -1;
    }
    IDbObject* up = at->DbParent();
    at = up == at ? nullptr : up;
  }
  return -1;
}

void PickGrid::FindMadeTail(IDbObject* list, PickWalk walk) {
  tail.clear();
  if (made.empty()) return;
  if (walk == PickWalk::kEnum && !sheets.empty()) {
    // The enumerator follows the chain, each shown sheet's objects right
    // after it: made objects that end the chain, each inside shown sheets
    // only, end its walk too. What it passes over (end marks, erased
    // objects) is passed over here.
    IDbObject* end = list->DbSLEnd();
    for (IDbObject* p = end ? end->DbPrior() : nullptr; p && p != list && p != end; p = p->DbPrior()) {
      const bool isMade = std::find(made.begin(), made.end(), p) != made.end();
      if (!isMade && !p->DbAskIsSheet() && (p->DbIsErased() || AsU32(p->Msg(MSG_DbOType, 0)) < DBOT_LISTED))
        continue;
      if (!isMade || p->DbAskIsSheet() || !InShownSheets(list, p)) break;
      tail.push_back(p);
    }
  } else {
    for (IDbObject* p = list->DbLastMainSL(); p && p != list; p = p->DbPriorMain()) {
      if (std::find(made.begin(), made.end(), p) == made.end()) break;
      tail.push_back(p);
    }
  }
  std::reverse(tail.begin(), tail.end());
}

bool PickGrid::InShownSheets(IDbObject* list, IDbObject* o) const {
  int depth = 0;
  for (IDbObject* q = o->DbParent(); q != list; q = q->DbParent()) {
    if (!q || ++depth > 64 || !IsSheet(q) || !q->DbAskSheetVis()) return false;
  }
  return true;
}

// Objects whose shape changed, or that were erased or brought back, are
// measured again and kept aside with the wide ones; their old cells still
// name them, and every candidate's box is checked anyway. An erased entry
// keeps its place and is left out of picks. An entity made at the end of
// the list is appended and kept aside. Anything else (an object the index
// does not hold, too many set aside) asks for a rebuild.
bool PickGrid::Update(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r) {
  if (!entimpl::EntChangesSince(changes, &changed)) return false;
  if (byObj.empty()) {
    byObj.reserve(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) byObj.emplace_back(entries[i].obj, i);
    std::sort(byObj.begin(), byObj.end());
  }
  // Notes of an entity destroyed later in the log name a dead object: they
  // are passed over, and its destruction matters only where it was held.
  gone.clear();
  for (size_t i = 0; i < changed.size(); ++i) {
    if (changed[i].kind != entimpl::EntChangeKind::kGone) continue;
    IDbObject* o = changed[i].obj;
    if (o == list || IsSheet(o) || Holds(o)) return false;
    gone.emplace_back(o, i);
  }
  auto diesLater = [this](IDbObject* o, size_t i) {
    for (const auto& g : gone)
      if (g.first == o && g.second > i) return true;
    return false;
  };
  made.clear();
  for (size_t i = 0; i < changed.size(); ++i) {
    if (changed[i].kind == entimpl::EntChangeKind::kMade && !diesLater(changed[i].obj, i))
      made.push_back(changed[i].obj);
  }
  FindMadeTail(list, walk);
  MRef<CGPick> rec(Recorder(pick));
  if (!rec) return false;
  MSGS_EntHitTest h{r->pt, rec.get(), r->reserved};
  for (size_t i = 0; i < changed.size(); ++i) {
    const entimpl::EntChangeNote& c = changed[i];
    if (c.kind == entimpl::EntChangeKind::kGone || diesLater(c.obj, i)) continue;
    IDbObject* o = c.obj;
    // The list's and a sheet's own shape pick nothing; a sheet made, erased
    // or brought back changes what an enumerator answers.
    if (o == list || IsSheet(o)) {
      if (c.kind == entimpl::EntChangeKind::kShape) continue;
      return false;
    }
    // A change inside an entry changes the entry: up to the first object the
    // index holds.
    bool inList = false;
    IDbObject* held = nullptr;
    const int64_t at = FindEntry(list, o, &inList, &held);
    if (at < 0) {
      // What ends the list is appended below, in list order.
      if (inList && std::find(tail.begin(), tail.end(), o) != tail.end()) continue;
      if (inList) return false;  // in the list, but the index does not hold it
      continue;                  // not in this list
    }
    Entry& e = entries[static_cast<size_t>(at)];
    if (c.kind == entimpl::EntChangeKind::kErased && held == o && o->DbIsErased()) {
      e.none = true;
      continue;
    }
    Measure(rec.get(), &h, &e);
    SetAside(static_cast<uint32_t>(at));
  }
  for (IDbObject* o : tail) {
    // Taken as the walk takes it: an entity of the base, listed, not erased.
    if (!dynamic_cast<CDbEntity*>(o)) return false;
    if (o->DbIsErased() || AsU32(o->Msg(MSG_DbOType, 0)) < DBOT_LISTED) continue;
    Entry e{{}, o, false};
    Measure(rec.get(), &h, &e);
    entries.push_back(e);
    const auto i = static_cast<uint32_t>(entries.size() - 1);
    appended.emplace_back(o, i);
    wide.push_back(i);  // the highest entry: wide stays sorted
  }
  if (wide.size() > kMaxAside || appended.size() > kMaxAside) return false;
  changes = EntChangeCount();
  return true;
}

bool PickGrid::Build(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r,
                     const ViewKey& key) {
  built = false;
  refused = false;
  entries.clear();
  wide.clear();
  byObj.clear();
  appended.clear();
  sheets.clear();
  cellStart.clear();
  cellItems.clear();
  MRef<CGPick> rec(Recorder(pick));
  if (!rec) return false;
  MSGS_EntHitTest h{r->pt, rec.get(), r->reserved};
  bool foreign = false;
  WalkList(list, walk, [&](IDbObject* o) {
    if (foreign || !dynamic_cast<CDbEntity*>(o)) {
      foreign = true;
      return;
    }
    Entry e{{}, o, false};
    if (Measure(rec.get(), &h, &e)) entries.push_back(e);
  });
  if (!foreign && walk == PickWalk::kEnum) foreign = !CollectSheets(list, &sheets);
  if (foreign) {
    entries.clear();
    sheets.clear();
    refused = true;
    changes = EntChangeCount();
    return false;
  }
  BuildGrid();
  parent = pick->Parent();
  mode = pick->Mode();
  viewId = AsU32(pick->Msg(MSG_ViewGetObjId, 0));
  viewObj = pick->Msg(MSG_ViewGetObj, 0);
  view = key;
  // Read after the walk: what the children did while they were measured is in.
  changes = EntChangeCount();
  built = true;
  return true;
}

void PickGrid::BuildGrid() {
  int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  size_t boxed = 0;
  for (const Entry& e : entries) {
    if (e.always) continue;
    if (boxed++ == 0) {
      x0 = e.box.left, y0 = e.box.top, x1 = e.box.right, y1 = e.box.bottom;
      continue;
    }
    x0 = std::min<int64_t>(x0, e.box.left);
    y0 = std::min<int64_t>(y0, e.box.top);
    x1 = std::max<int64_t>(x1, e.box.right);
    y1 = std::max<int64_t>(y1, e.box.bottom);
  }
  nx = ny = 0;
  if (boxed == 0) {
    for (uint32_t i = 0; i < entries.size(); ++i) wide.push_back(i);
    return;
  }
  // About one box a cell.
  const int64_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  cell = std::max<int64_t>(
      1, static_cast<int64_t>(std::ceil(
             std::sqrt(static_cast<double>(w) * static_cast<double>(h) / static_cast<double>(boxed)))));
  nx = (w + cell - 1) / cell;
  ny = (h + cell - 1) / cell;
  gx0 = x0;
  gy0 = y0;
  const auto cellsOf = [&](const RECT& b, int64_t* cx0, int64_t* cy0, int64_t* cx1, int64_t* cy1) {
    *cx0 = (b.left - gx0) / cell;
    *cy0 = (b.top - gy0) / cell;
    *cx1 = (b.right - gx0) / cell;
    *cy1 = (b.bottom - gy0) / cell;
  };
  cellStart.assign(static_cast<size_t>(nx * ny + 1), 0);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    int64_t cx0, cy0, cx1, cy1;
    if (!e.always) cellsOf(e.box, &cx0, &cy0, &cx1, &cy1);
    if (e.always || (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCells) {
      wide.push_back(i);
      continue;
    }
    for (int64_t y = cy0; y <= cy1; ++y)
      for (int64_t x = cx0; x <= cx1; ++x) ++cellStart[static_cast<size_t>(y * nx + x + 1)];
  }
  for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
  cellItems.resize(cellStart.back());
  std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
  size_t w_at = 0;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (w_at < wide.size() && wide[w_at] == i) {
      ++w_at;
      continue;
    }
    int64_t cx0, cy0, cx1, cy1;
    cellsOf(entries[i].box, &cx0, &cy0, &cx1, &cy1);
    for (int64_t y = cy0; y <= cy1; ++y)
      for (int64_t x = cx0; x <= cx1; ++x) cellItems[fill[static_cast<size_t>(y * nx + x)]++] = i;
  }
}

// The candidates from the last back; the first answer is the one the
// linear walk would have kept last.
void* PickGrid::Query(CGPick* pick, const MSGS_EntHitTest* r, const PickFilter& f) {
  const RECT ap = pick->Aperture();
  cand.clear();
  for (uint32_t i : wide)
    if (!entries[i].none && (entries[i].always || Touches(entries[i].box, ap))) cand.push_back(i);
  if (nx > 0) {
    const int64_t cx0 = std::max<int64_t>(0, FloorDiv(ap.left - gx0, cell));
    const int64_t cy0 = std::max<int64_t>(0, FloorDiv(ap.top - gy0, cell));
    const int64_t cx1 = std::min<int64_t>(nx - 1, FloorDiv(ap.right - gx0, cell));
    const int64_t cy1 = std::min<int64_t>(ny - 1, FloorDiv(ap.bottom - gy0, cell));
    for (int64_t y = cy0; y <= cy1; ++y)
      for (int64_t x = cx0; x <= cx1; ++x) {
        const size_t c = static_cast<size_t>(y * nx + x);
        for (uint32_t k = cellStart[c]; k < cellStart[c + 1]; ++k)
          if (const Entry& e = entries[cellItems[k]]; !e.none && !e.always && Touches(e.box, ap))
            cand.push_back(cellItems[k]);
      }
  }
  std::sort(cand.begin(), cand.end(), [](uint32_t a, uint32_t b) { return a > b; });
  cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
  for (uint32_t i : cand) {
    IDbObject* o = entries[i].obj;
    if (!f.Takes(o)) continue;
    if (void* h = o->Msg(MSG_EntHitTest, MpPtr(r)); f.Answers(h)) return h;
  }
  return nullptr;
}

void* CPickIndex::Impl::Pick(const MSGS_EntHitTest* r, const PickFilter& f) {
  if (auto* pick = dynamic_cast<CGPick*>(r->gp)) {
    PickGrid* g = For(pick->Mode());
    const bool walkOnly = g->refused && g->changes == EntChangeCount();
    if (!walkOnly) {
      ViewKey key;
      ReadViewKey(pick->Parent(), &key);
      // Update first: it answers false for any list change, after which a
      // sheet may be gone.
      if (g->SameView(pick, key) && (g->changes == EntChangeCount() || g->Update(list, walk, pick, r)) &&
          g->SameSheets())
        return g->Query(pick, r, f);
      if (g->Build(list, walk, pick, r, key)) {
        ++builds;
        return g->Query(pick, r, f);
      }
    }
  }
  void* hit = nullptr;
  WalkList(list, walk, [&](IDbObject* o) {
    if (!f.Takes(o)) return;
    if (void* h = o->Msg(MSG_EntHitTest, MpPtr(r)); f.Answers(h)) hit = h;
  });
  return hit;
}

CPickIndex::CPickIndex(IDbObject* list, PickWalk walk) : m_p(new (std::nothrow) Impl(list, walk)) {}

CPickIndex::~CPickIndex() = default;

void* CPickIndex::HitTest(const MSGS_EntHitTest* r) {
  if (!m_p || !m_p->list || !r || !r->gp) return nullptr;
  return m_p->Pick(r, PickFilter{});
}

void* CPickIndex::HitTestVisible(const MSGS_EntHitTest* r, IMObject* skip) {
  if (!m_p || !m_p->list || !r || !r->gp) return nullptr;
  return m_p->Pick(r, PickFilter{true, skip});
}

void CPickIndex::Invalidate() {
  if (m_p) m_p->grids.clear();
}

size_t CPickIndex::Size() const {
  size_t n = 0;
  if (m_p)
    for (const PickGrid& g : m_p->grids)
      if (g.built) n = std::max(n, g.entries.size());
  return n;
}

uint32_t CPickIndex::Builds() const { return m_p ? m_p->builds : 0; }
