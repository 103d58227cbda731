// The pick index: world boxes of a list's children on a grid with levels.
//
// Invariants:
// - entries hold the children in list order; a child that sent no geometry
//   in bounds mode has no entry (no pick can touch it), a child that
//   answered its hit test in bounds mode is always a candidate.
// - Boxes are in world units, measured through the view's transformation
//   stack as it stood at the build (the key, with the pick mode, the view
//   object and the shown object), so a zoom or a pan changes none of them: a
//   pick maps its aperture into the world instead. A pick under another key
//   rebuilds.
// - Each placed entry lies in exactly one cell: the cell of its box's low
//   corner on the level whose cells are at least as large as the box, so it
//   reaches at most the next cell on each axis. Boxes too large for every
//   level, not finite, or of entries that answer without geometry lie in
//   the wide list, which every pick walks. Erased and dead entries lie in
//   none.
// - Every entry and every sheet of a walk in enumerator order is an entity
//   of the entity base, so the change count sees what happens to it; a list
//   that holds anything else is walked at every pick.
#include "tarne/PickIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "graphics/entity/EntityImpl.h"
#include "graphics/render/GPickImpl.h"

namespace {

// Cells grow twice as large a level; a box larger than the last level's
// cells is wide.
constexpr int kLevels = 48;
constexpr int kWide = kLevels;
constexpr int kUnplaced = -1;
// Cell coordinates stay within this, so that a key holds both.
constexpr double kMaxCell = 1073741824.0;
// Device pixels the aperture is widened by before it is mapped into the
// world: device points are truncated, and a clipped segment runs between
// truncated ends.
constexpr int32_t kSlack = 3;

// What the boxes depend on besides the entities: the stack's matrix that
// carries the list's geometry into the world, compared byte for byte.
struct StackKey {
  uint8_t bytes[sizeof(TMATD) + 1];
};

void ReadStackKey(IGeoProc* parent, StackKey* k) {
  std::memset(k, 0, sizeof *k);
  if (auto* tms = static_cast<IMObject*>(parent->Msg(MSG_GPGetTMStack, 0))) {
    TMATD m{};
    tms->Msg(MSG_TMSGet, MpPtr(&m));
    std::memcpy(k->bytes, &m, sizeof m);
    k->bytes[sizeof m] = 1;
  }
}

// An axis-aligned world rectangle, edges included.
struct Rect2 {
  double x0, y0, x1, y1;
};

// Where the aperture's geometry may lie in the world: a rectangle, or
// anywhere when the view cannot say.
struct WorldAperture {
  bool anywhere = false;
  Rect2 r{};
};

// The world direction the view looks along: geometry anywhere along it
// lands on the same pixel. False for a view with perspective, which has no
// such direction, and for a parent that tells nothing of its view and whose
// device points follow z.
bool ViewDirection(IGeoProc* parent, GPOINT3D* n) {
  if (const auto* m = static_cast<const TMATD*>(parent->Msg(MSG_GPGetViewTM, 0))) {
    if (m->m[0][3] != 0.0 || m->m[1][3] != 0.0 || m->m[2][3] != 0.0) return false;
    const GPOINT3D a{m->m[0][0], m->m[1][0], m->m[2][0]}, b{m->m[0][1], m->m[1][1], m->m[2][1]};
    *n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return std::isfinite(n->x) && std::isfinite(n->y) && std::isfinite(n->z) &&
           (n->x != 0.0 || n->y != 0.0 || n->z != 0.0);
  }
  const GPOINT3D w[3] = {{0, 0, 0}, {0, 0, 1024}, {1024, 1024, -1e6}};
  POINT d[3] = {};
  for (int i = 0; i < 3; ++i) {
    MSGS_GPWorldToDev3 r{&w[i], &d[i]};
    parent->Msg(MSG_GPWorldToDev3, MpPtr(&r));
  }
  const GPOINT3D w3{1024, 1024, 0};
  POINT d3{};
  MSGS_GPWorldToDev3 r{&w3, &d3};
  parent->Msg(MSG_GPWorldToDev3, MpPtr(&r));
  if (d[0].x != d[1].x || d[0].y != d[1].y || d[2].x != d3.x || d[2].y != d3.y) return false;
  *n = {0, 0, 1};
  return true;
}

// The world rectangle that holds every point, with z between zlo and zhi,
// whose device point may fall in the aperture; false when the parent cannot
// map device points into the world at all.
bool MapAperture(CGPick* pick, double zlo, double zhi, WorldAperture* out) {
  IGeoProc* parent = pick->Parent();
  GPOINT3D n{};
  if (!ViewDirection(parent, &n)) return false;
  const RECT ap = pick->Aperture();
  const int64_t l = int64_t{ap.left} - kSlack, t = int64_t{ap.top} - kSlack;
  const int64_t r = int64_t{ap.right} + kSlack, b = int64_t{ap.bottom} + kSlack;
  if (l < INT32_MIN || t < INT32_MIN || r > INT32_MAX || b > INT32_MAX) {
    out->anywhere = true;
    return true;
  }
  const POINT corners[4] = {{static_cast<int32_t>(l), static_cast<int32_t>(t)},
                            {static_cast<int32_t>(r), static_cast<int32_t>(t)},
                            {static_cast<int32_t>(l), static_cast<int32_t>(b)},
                            {static_cast<int32_t>(r), static_cast<int32_t>(b)}};
  const bool alongZ = n.x == 0.0 && n.y == 0.0;
  if (!alongZ && n.z == 0.0) {
    // Looking along the plane: a pixel covers a strip of it without end.
    out->anywhere = true;
    return true;
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  auto take = [&](double x, double y) {
    x0 = first ? x : std::min(x0, x), y0 = first ? y : std::min(y0, y);
    x1 = first ? x : std::max(x1, x), y1 = first ? y : std::max(y1, y);
    first = false;
  };
  for (const POINT& c : corners) {
    GPOINT3D w{};
    MSGS_GPDevToWorld3 q{&c, &w};
    if (!parent->Msg(MSG_GPDevToWorld3, MpPtr(&q))) return false;
    if (alongZ) {
      take(w.x, w.y);
      continue;
    }
    // Along the view's direction down to the lowest box and up to the highest.
    for (const double z : {zlo, zhi}) {
      const double s = (z - w.z) / n.z;
      take(w.x + s * n.x, w.y + s * n.y);
    }
  }
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    out->anywhere = true;
    return true;
  }
  // Rounding in the mappings: a little more than the last bits of the values.
  const double ex = (std::fabs(x0) + std::fabs(x1) + (x1 - x0)) * 1e-9;
  const double ey = (std::fabs(y0) + std::fabs(y1) + (y1 - y0)) * 1e-9;
  out->r = {x0 - ex, y0 - ey, x1 + ex, y1 + ey};
  return true;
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

bool Touches(const GEXT3& a, const Rect2& b) {
  return a.low.x <= b.x1 && b.x0 <= a.high.x && a.low.y <= b.y1 && b.y0 <= a.high.y;
}

bool Finite(const GEXT3& b) {
  return std::isfinite(b.low.x) && std::isfinite(b.low.y) && std::isfinite(b.low.z) &&
         std::isfinite(b.high.x) && std::isfinite(b.high.y) && std::isfinite(b.high.z);
}

// The boxes of one pick mode.
struct PickGrid {
  struct Entry {
    GEXT3 box;
    IDbObject* obj;
    bool always;
    bool none = false;  // measured again and sent nothing, or erased
    int8_t level = kUnplaced;
    uint32_t slot = 0;  // in its cell
    uint64_t cell = 0;
  };
  // What a cell keeps of an entry: its box in the plane, next to the others
  // of the cell, so that a pick reads them in one run.
  struct Item {
    Rect2 box;
    uint32_t entry;
  };
  // The cells of one level that hold entries.
  struct Level {
    std::unordered_map<uint64_t, std::vector<Item>> cells;
    double size = 1;  // of a cell, in world units
  };

  bool built = false;
  // A list found holding objects the index cannot follow, at this count.
  bool refused = false;
  uint64_t changes = 0;
  int32_t mode = 0;
  uint32_t viewId = 0;
  void* viewObj = nullptr;
  StackKey stack{};

  std::vector<Entry> entries;
  std::array<Level, kLevels + 1> levels;  // the last one holds the wide list, in one cell
  double ox = 0, oy = 0;                  // where cell 0 starts
  double zlo = 0, zhi = 0;                // of every box placed since the build
  bool zset = false;
  size_t placed = 0, placedAtGrid = 0;
  std::vector<uint32_t> cand;  // reused by every pick
  // Entries by object; the changes.
  std::unordered_map<IDbObject*, uint32_t> byObj;
  std::vector<entimpl::EntChangeNote> changed;
  std::vector<IDbObject*> made, tail;
  std::vector<std::pair<IDbObject*, size_t>> gone;  // destroyed entities, by their place in changed
  // In enumerator order: every sheet under the list and whether it showed.
  std::vector<std::pair<IDbObject*, bool>> sheets;

  bool SameKey(CGPick* pick, const StackKey& key) const {
    return built && mode == pick->Mode() && viewId == AsU32(pick->Msg(MSG_ViewGetObjId, 0)) &&
           viewObj == pick->Msg(MSG_ViewGetObj, 0) &&
           std::memcmp(stack.bytes, key.bytes, sizeof key.bytes) == 0;
  }
  // Sheets shown or hidden since the build change what an enumerator answers.
  bool SameSheets() const {
    for (const auto& s : sheets)
      if (s.first->DbAskSheetVis() != s.second) return false;
    return true;
  }
  bool Holds(IDbObject* o) const { return byObj.count(o) != 0; }
  bool IsSheet(IDbObject* o) const {
    for (const auto& s : sheets)
      if (s.first == o) return true;
    return false;
  }
  bool Build(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r, const StackKey& key);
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
  // Chooses the cells' sizes for the boxes at hand and places every entry.
  void BuildGrid();
  // Takes the entry out of its cell and puts it where its box says now.
  void Place(uint32_t i);
  void Unplace(uint32_t i);
  void CollectLevel(int level, const Rect2& q);
  void* Query(CGPick* pick, const MSGS_EntHitTest* r, const PickFilter& f, bool* mapped);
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
    if (const auto it = byObj.find(at); it != byObj.end()) {
      *held = at;
      return it->second;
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
// measured again and placed anew; an erased entry keeps its place in the
// list and is left out of picks. An entity made at the end of the list is
// appended. Anything else (an object the index does not hold) asks for a
// rebuild.
bool PickGrid::Update(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r) {
  if (!entimpl::EntChangesSince(changes, &changed)) return false;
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
    const auto k = static_cast<uint32_t>(at);
    Entry& e = entries[k];
    if (c.kind == entimpl::EntChangeKind::kErased && held == o && o->DbIsErased())
      e.none = true;
    else
      Measure(rec.get(), &h, &e);
    Place(k);
  }
  for (IDbObject* o : tail) {
    // Taken as the walk takes it: an entity of the base, listed, not erased.
    if (!dynamic_cast<CDbEntity*>(o)) return false;
    if (o->DbIsErased() || AsU32(o->Msg(MSG_DbOType, 0)) < DBOT_LISTED) continue;
    Entry e{{}, o, false};
    Measure(rec.get(), &h, &e);
    entries.push_back(e);
    const auto k = static_cast<uint32_t>(entries.size() - 1);
    byObj[o] = k;
    Place(k);
  }
  // Cells chosen for far fewer boxes than there are now hold too many each.
  if (placed > 4 * placedAtGrid + 1024) BuildGrid();
  changes = EntChangeCount();
  return true;
}

bool PickGrid::Build(IDbObject* list, PickWalk walk, CGPick* pick, const MSGS_EntHitTest* r,
                     const StackKey& key) {
  built = false;
  refused = false;
  entries.clear();
  byObj.clear();
  sheets.clear();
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
    for (Level& l : levels) l.cells.clear();
    refused = true;
    changes = EntChangeCount();
    return false;
  }
  byObj.reserve(entries.size());
  for (uint32_t i = 0; i < entries.size(); ++i) byObj.emplace(entries[i].obj, i);
  zset = false;
  BuildGrid();
  mode = pick->Mode();
  viewId = AsU32(pick->Msg(MSG_ViewGetObjId, 0));
  viewObj = pick->Msg(MSG_ViewGetObj, 0);
  stack = key;
  // Read after the walk: what the children did while they were measured is in.
  changes = EntChangeCount();
  built = true;
  return true;
}

// Cells of the first level hold about one box each where the boxes lie
// (their middle nine tenths, so that a few far-off boxes do not stretch
// it); larger boxes go up the levels.
void PickGrid::BuildGrid() {
  std::vector<double> xs, ys;
  xs.reserve(entries.size());
  ys.reserve(entries.size());
  for (const Entry& e : entries) {
    if (e.none || !e.obj || e.always || !Finite(e.box)) continue;
    xs.push_back(e.box.low.x / 2 + e.box.high.x / 2);
    ys.push_back(e.box.low.y / 2 + e.box.high.y / 2);
  }
  double size = 1;
  ox = oy = 0;
  if (!xs.empty()) {
    const size_t n = xs.size(), lo = n / 20, hi = n - 1 - n / 20, mid = n / 2;
    auto at = [](std::vector<double>& v, size_t k) {
      std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
      return v[k];
    };
    ox = at(xs, mid);
    oy = at(ys, mid);
    const double w = at(xs, hi) - at(xs, lo), h = at(ys, hi) - at(ys, lo);
    const double area = std::max(w, 0.0) * std::max(h, 0.0) / 0.81;
    if (area > 0 && std::isfinite(area)) {
      size = std::sqrt(area / static_cast<double>(n));
    } else if (std::max(w, h) > 0 && std::isfinite(std::max(w, h))) {
      size = std::max(w, h) / static_cast<double>(n);  // on one line
    }
    if (!(size > 0) || !std::isfinite(size)) size = 1;
  }
  for (int l = 0; l < kLevels; ++l) {
    levels[static_cast<size_t>(l)].cells.clear();
    levels[static_cast<size_t>(l)].size = std::ldexp(size, l);
  }
  levels[kWide].cells.clear();
  placed = 0;
  for (Entry& e : entries) e.level = kUnplaced;
  for (uint32_t i = 0; i < entries.size(); ++i) Place(i);
  placedAtGrid = placed;
}

void PickGrid::Unplace(uint32_t i) {
  Entry& e = entries[i];
  if (e.level == kUnplaced) return;
  auto& cells = levels[static_cast<size_t>(e.level)].cells;
  const auto it = cells.find(e.cell);
  std::vector<Item>& items = it->second;
  // The cell's last item takes the place of the one that goes.
  items[e.slot] = items.back();
  entries[items[e.slot].entry].slot = e.slot;
  items.pop_back();
  if (items.empty()) cells.erase(it);
  e.level = kUnplaced;
  --placed;
}

void PickGrid::Place(uint32_t i) {
  Unplace(i);
  Entry& e = entries[i];
  if (e.none || !e.obj) return;
  int level = kWide;
  uint64_t cell = 0;
  if (!e.always && Finite(e.box)) {
    if (!zset) {
      zlo = e.box.low.z, zhi = e.box.high.z;
      zset = true;
    }
    zlo = std::min(zlo, e.box.low.z);
    zhi = std::max(zhi, e.box.high.z);
    const double extent = std::max(e.box.high.x - e.box.low.x, e.box.high.y - e.box.low.y);
    int l = 0;
    while (l < kLevels && levels[static_cast<size_t>(l)].size < extent) ++l;
    if (l < kLevels) {
      const double side = levels[static_cast<size_t>(l)].size;
      const double cx = std::floor((e.box.low.x - ox) / side), cy = std::floor((e.box.low.y - oy) / side);
      if (std::fabs(cx) < kMaxCell && std::fabs(cy) < kMaxCell) {
        level = l;
        cell = (static_cast<uint64_t>(static_cast<int64_t>(cx) + 0x80000000LL) << 32) |
               static_cast<uint64_t>(static_cast<int64_t>(cy) + 0x80000000LL);
      }
    }
  }
  std::vector<Item>& items = levels[static_cast<size_t>(level)].cells[cell];
  e.slot = static_cast<uint32_t>(items.size());
  items.push_back({{e.box.low.x, e.box.low.y, e.box.high.x, e.box.high.y}, i});
  e.level = static_cast<int8_t>(level);
  e.cell = cell;
  ++placed;
}

// The level's entries whose boxes touch q: a box lies in the cell of its low
// corner and reaches at most into the next one, so the cells from one before
// q's to q's last hold all of them. Where q spans more cells than the level
// holds, the level's cells are walked instead.
void PickGrid::CollectLevel(int level, const Rect2& q) {
  const Level& lv = levels[static_cast<size_t>(level)];
  if (lv.cells.empty()) return;
  auto take = [&](const std::vector<Item>& items) {
    for (const Item& it : items)
      if (it.box.x0 <= q.x1 && q.x0 <= it.box.x1 && it.box.y0 <= q.y1 && q.y0 <= it.box.y1)
        cand.push_back(it.entry);
  };
  const double side = lv.size;
  // Rounding in the division may put a box's corner one cell off.
  const double cx0 = std::floor((q.x0 - ox) / side) - 2, cx1 = std::floor((q.x1 - ox) / side) + 1;
  const double cy0 = std::floor((q.y0 - oy) / side) - 2, cy1 = std::floor((q.y1 - oy) / side) + 1;
  const double span = (cx1 - cx0 + 1) * (cy1 - cy0 + 1);
  if (!(span <= static_cast<double>(lv.cells.size()))) {
    for (const auto& c : lv.cells) take(c.second);
    return;
  }
  for (double cx = cx0; cx <= cx1; ++cx)
    for (double cy = cy0; cy <= cy1; ++cy) {
      if (std::fabs(cx) >= kMaxCell || std::fabs(cy) >= kMaxCell) continue;
      const uint64_t key = (static_cast<uint64_t>(static_cast<int64_t>(cx) + 0x80000000LL) << 32) |
                           static_cast<uint64_t>(static_cast<int64_t>(cy) + 0x80000000LL);
      if (const auto it = lv.cells.find(key); it != lv.cells.end()) take(it->second);
    }
}

// The candidates from the last back; the first answer is the one the
// linear walk would have kept last. False in *mapped when the view cannot
// tell where its aperture lies in the world.
void* PickGrid::Query(CGPick* pick, const MSGS_EntHitTest* r, const PickFilter& f, bool* mapped) {
  WorldAperture q;
  *mapped = MapAperture(pick, zlo, zhi, &q);
  if (!*mapped) return nullptr;
  cand.clear();
  if (q.anywhere) {
    for (uint32_t i = 0; i < entries.size(); ++i)
      if (entries[i].level != kUnplaced) cand.push_back(i);
  } else {
    for (const auto& c : levels[kWide].cells)
      for (const Item& it : c.second)
        if (entries[it.entry].always || Touches(entries[it.entry].box, q.r)) cand.push_back(it.entry);
    for (int l = 0; l < kLevels; ++l) CollectLevel(l, q.r);
  }
  // Most picks stop at one of the last candidates: a heap hands them out
  // from the last without ordering the rest.
  std::make_heap(cand.begin(), cand.end());
  for (auto end = cand.end(); end != cand.begin(); --end) {
    std::pop_heap(cand.begin(), end);
    IDbObject* o = entries[*(end - 1)].obj;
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
      StackKey key;
      ReadStackKey(pick->Parent(), &key);
      bool mapped = false;
      void* hit = nullptr;
      // Update first: it answers false for any list change, after which a
      // sheet may be gone.
      if (g->SameKey(pick, key) && (g->changes == EntChangeCount() || g->Update(list, walk, pick, r)) &&
          g->SameSheets()) {
        hit = g->Query(pick, r, f, &mapped);
      } else if (g->Build(list, walk, pick, r, key)) {
        ++builds;
        hit = g->Query(pick, r, f, &mapped);
      }
      if (mapped) return hit;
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
