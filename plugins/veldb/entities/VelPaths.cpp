/*
 * Implements paths, polygons and multi-polygons as message handlers over node lists or sublist
 * entities. A polygon's Msg answers fill messages and its own cases first, then passes the rest to
 * the path class, which passes what it does not settle to CVelEntity. Open and closed shapes share
 * most code, and Closed chooses the outline, the handling of the doubled end node and whether a
 * split is allowed. Classes with an extents cache must have it marked invalid after a geometry
 * change, because drawing relies on it to skip shapes out of view.
 */
#include "entities/VelPaths.h"

#include <algorithm>

#include "entities/VelHelpersImpl.h"

namespace veldb {
namespace {

// Pairs each class with its maker; kVelPaths below hands the table out, so a new class in this
// family needs a row here.
constexpr VelMakerRow kVelPathsMakers[] = {
    {kClassPath2, MakeVelPath2}, {kClassPoly2, MakeVelPoly2},   {kClassPath3, MakeVelPath3},
    {kClassPoly3, MakeVelPoly3}, {kClassMPoly2, MakeVelMPoly2}, {kClassMPoly3, MakeVelMPoly3},
};

// One pair serves all 2-D paths, so splitting any other path overwrites it too.
IEntity* g_pathSplit[2] = {};  // the 2-D path's split results, until the next split

// A path body in doubles: the 16-bit node count, then the nodes.
template <class P>
bool ReadCountedNodes(CBDScan& body, VelNodes<P>* nodes) {
  // The cast turns a count above 32767 negative, 0x8000 into -32768, and ReadNodes refuses a
  // negative count.
  const auto n = static_cast<int16_t>(body.Read16());
  return ReadNodes(body, n, false, nodes);
}
template <class P>
void WriteCountedNodes(RecWriter& w, const VelNodes<P>& nodes) {
  // Never more than the count holds: the save refused such a list first.
  const uint32_t n = std::min(nodes.Count(), kMaxRecNodes);
  w.Put16(n);
  WriteNodes(w, nodes, n);
}
static_assert(sizeof(GPOINT2D) == 16 && sizeof(GPOINT3D) == 24);
template <class P>
int64_t CountedNodesSize(const VelNodes<P>& nodes) {
  // A record counts its nodes in 16 signed bits.
  if (nodes.Count() > kMaxRecNodes) return kBodyTooLarge;
  // Three nodes take 2 + 3 * 16 = 50 bytes in 2-D and 2 + 3 * 24 = 74 in 3-D.
  return 2 + static_cast<int64_t>(sizeof(P)) * nodes.Count();
}

}  // namespace

// A const at namespace scope is private to its source file unless it is first declared extern, so
// the definition below needs this line to be visible elsewhere.
extern const VelFamily kVelPaths;
const VelFamily kVelPaths{"paths and polygons", kVelPathsMakers};

CVelEntity* MakeVelPath2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelPath2>(doc, parent); }
CVelEntity* MakeVelPoly2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelPoly2>(doc, parent); }
CVelEntity* MakeVelPath3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelPath3>(doc, parent); }
CVelEntity* MakeVelPoly3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelPoly3>(doc, parent); }
CVelEntity* MakeVelMPoly2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelMPoly2>(doc, parent); }
CVelEntity* MakeVelMPoly3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelMPoly3>(doc, parent); }

// ---------------------------------------------------------------------------
// The 2-D path and polygon

const VelClassInfo* CVelPath2::ClassInfo() const { return VelClassOf<kClassPath2>(); }
const VelClassInfo* CVelPoly2::ClassInfo() const { return VelClassOf<kClassPoly2>(); }

// Cases that return end the message here, while those that break do their part and let CVelEntity
// handle it as well. CVelPoly2 arrives here too for whatever it does not answer itself.
void* CVelPath2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      // Breaks rather than returns, so that the base class also learns of the change.
      break;
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        const bool closed = Closed();
        for (uint32_t i = 0; i < m_nodes.Count(); ++i)
          AppendLine(s, closed ? 114 : 116, u"  %1: %2\n", u"ip", static_cast<int>(i), m_nodes.At(i));
        s->StrAppendLF();
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(const TMATD*))
        for (uint32_t i = 0; i < m_nodes.Count(); ++i) TFormP2(tm, m_nodes.At(i));
      // Sent as a message instead of clearing the flag directly, so that the base class's handling
      // runs as well.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*); r && (r->flags & 1))
        for (uint32_t i = 0; i < m_nodes.Count(); ++i) SnapPt2(r->grid, m_nodes.At(i));
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSplitAt:
      // Closed shapes are refused here and in the next case, as OnSplitAt and OnSubCurve cut an
      // open list with two ends.
      return Closed() ? nullptr : OnSplitAt(MPARMPTR(const double*));
    case MSG_EntSubCurve:
      return Closed() ? nullptr : OnSubCurve(MPARMPTR(const MSGS_EntSubCurve*));
    case MSG_EntGetGeo2:
      // Hands out the live array, not a duplicate; OnSplitAt and OnSubCurve use this to edit the
      // nodes of their copies.
      return mp == 4 ? m_nodes.Array() : nullptr;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoNList2(m_nodes.Array(), Closed(), r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint: {
      const auto* r = MPARMPTR(const MSGS_EntGetPt*);
      // A negative index is refused before the cast, which would turn it into a huge one; At
      // refuses those past the end.
      const GPOINT2D* p = r && r->index >= 0 ? m_nodes.At(static_cast<uint32_t>(r->index)) : nullptr;
      return p ? PointAnswer(r->out, {p->x, p->y, 0}) : RtnBool(false);
    }
    case MSG_EntResizeStart:
      return RtnInt(CheckResizeXT(MPARMPTR(MOUSEPKT*), &m_cache.box));
    case MSG_EntResizeTo:
      return OnResizeTo(MPARMPTR(MOUSEPKT*));
    case MSG_EntStartDynEdit:
      StartDynEdit(u"$DEPATH2", MPARMPTR(GPOINT3D*));
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"nodelist2", m_nodes.Slot(), ENTDATA_NLIST2);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelPoly2::Msg(MSGDISPATCH) {
  // Fill messages are settled first; a non-null answer ends the handling.
  if (void* answer = nullptr; FillMsg(idMsg, mp, m_fill, &answer)) return answer;
  switch (idMsg) {
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntSetPt2:
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      return OnSetPt2(MPARMPTR(const MSGS_EntSetPt2*));
    case MSG_EntSetNodes2:
      return OnSetNodes(MPARMPTR(const MSGS_EntSetNodes*));
    case MSG_EntGetNodes2:
      return mp == 0 ? m_nodes.Array() : nullptr;
  }
  return CVelPath2::Msg(idMsg, mp);
}

// Measures the outline into the cache when needed, leaves early if the shape is out of view or its
// kept box was enough, and only then sets attributes and draws. The point packet refers to the
// node array itself, so the list must not change while this runs.
void* CVelPath2::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  const bool closed = Closed();
  if (closed && SOWinDraw(gp)) return IM_RTN_NOTHING;
  MSGS_GPPoints2 pts{m_nodes.Count(), 0, m_nodes.Data()};
  const MSGID outline = closed ? MSG_GPPgon2 : MSG_GPPoly2;
  RefreshExtents(m_cache, [&](IGeoProc* ext) { AsObj(ext)->Msg(outline, MpPtr(&pts)); });
  if (IsOutside(gp, m_cache) || MeasuredByKeptBox(gp, m_cache)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  // The fill goes first so that the outline is drawn over it.
  if (closed && FillsNow(gp)) p->Msg(MSG_GPFillPgon2, MpPtr(&pts));
  p->Msg(outline, MpPtr(&pts));
  DrawHandles(gp, m_cache);
  return IM_RTN_NOTHING;
}

// Index 0 stands for the last node, and setting the last node sets node 0
// too, so the polygon stays closed.
void* CVelPath2::OnSetPt2(const MSGS_EntSetPt2* r) {
  if (!r || r->index < 0) return RtnBool(false);
  const uint32_t n = m_nodes.Count();
  // In a closed square of 5 nodes, index 0 becomes 4, and nodes 4 and 0 both get the point, while
  // index 2 changes node 2 alone. With an empty list the index stays 0 and At refuses it, so n - 1
  // is never used there.
  const uint32_t i = r->index == 0 && n ? n - 1 : static_cast<uint32_t>(r->index);
  GPOINT2D* p = m_nodes.At(i);
  if (!p) return RtnBool(false);
  *p = r->pt;
  if (i == n - 1) *m_nodes.At(0) = r->pt;
  return RtnBool(true);
}

void* CVelPath2::OnSetNodes(const MSGS_EntSetNodes* r) {
  if (!r || r->index != 0) return nullptr;
  Msg(MSG_DbSetExtInvalid, MpBool(true));
  // The caller's array is duplicated and stays the caller's. A null array empties the list; one
  // with another element size is refused with a null answer and the nodes are kept.
  return m_nodes.TakeCopyOf(r->nodes) ? m_nodes.Array() : nullptr;
}

// Makes two full copies and trims each to its side of the split point. With nodes A B C D and a
// point P on segment 1, between B and C, the first copy becomes A B P and the second P C D. This
// path itself is not changed.
void* CVelPath2::OnSplitAt(const double* t) {
  // Written as a negated range so that a NaN is refused too; 0 and 1 are refused because one part
  // would have no length.
  if (!t || !(*t > 0.0 && *t < 1.0)) return nullptr;
  GPOINT3D at{};
  if (!GetInfoNList2(m_nodes.Array(), false, EGI_PT_AT_T, t, &at)) return nullptr;
  int32_t seg = -1;
  // The segment is looked up from the point, as the first query gives only a position.
  if (!GetInfoNList2(m_nodes.Array(), false, EGI_NEAR_SEG, &at, &seg) || seg < 0) return nullptr;
  IEntity* first = Ent()->EntCopy(false, nullptr);
  IEntity* second = Ent()->EntCopy(false, nullptr);
  if (!first || !second) return nullptr;
  const GPOINT2D p{at.x, at.y};
  const uint32_t k = static_cast<uint32_t>(seg);
  auto* a = static_cast<IArray*>(first->Msg(MSG_EntGetGeo2, 4));
  auto* b = static_cast<IArray*>(second->Msg(MSG_EntGetGeo2, 4));
  if (a && b) {
    const uint32_t n = a->ArCount();
    // ArDelete takes the number of nodes first and the starting index second.
    if (k + 1 < n) a->ArDelete(n - (k + 1), k + 1);
    a->ArAppend(&p, 1);
    b->ArDelete(k + 1 < n ? k + 1 : n, 0);
    b->ArInsert(&p, 1, 0);
  }
  // The nodes were edited through the array, which the copies cannot notice, and an open path's
  // copy brings a cache that may still be valid for the whole path.
  first->Msg(MSG_EntDataChanged, 0);
  second->Msg(MSG_EntDataChanged, 0);
  g_pathSplit[0] = first;
  g_pathSplit[1] = second;
  return g_pathSplit;
}

// Trims a copy to the stretch between two parameters. With nodes A B C D E, t0 on segment 1 and t1
// on segment 2, the tail is cut to A B C D, the last node is set to the end point, one leading
// node is dropped and the first is set to the start point: P0 C P1.
void* CVelPath2::OnSubCurve(const MSGS_EntSubCurve* r) {
  if (!r) return nullptr;
  IEntity* copy = Ent()->EntCopy(false, nullptr);
  if (!copy) return nullptr;
  GPOINT3D p0{}, p1{};
  int32_t k0 = 0, k1 = 0;
  Ent()->EntGetInfo(EGI_PT_AT_T, const_cast<double*>(&r->t0), &p0);
  Ent()->EntGetInfo(EGI_NEAR_SEG, &p0, &k0);
  Ent()->EntGetInfo(EGI_PT_AT_T, const_cast<double*>(&r->t1), &p1);
  Ent()->EntGetInfo(EGI_NEAR_SEG, &p1, &k1);
  auto* a = static_cast<IArray*>(copy->Msg(MSG_EntGetGeo2, 4));
  const int32_t count = a ? static_cast<int32_t>(a->ArCount()) : 0;
  if (count >= 2) {
    const int32_t n = count - 2;
    // Segment count - 2 is the last one, so m + 2 cannot exceed the node count.
    const int32_t m = k1 < n ? k1 : n;
    if (k0 < 0) k0 = 0;
    if (m + 2 < count) a->ArDelete(static_cast<uint32_t>(count - (m + 2)), static_cast<uint32_t>(m + 2));
    // The end is finished before leading nodes are dropped, since dropping them shifts the indexes
    // that m refers to.
    static_cast<GPOINT2D*>(a->ArData())[m + 1] = {p1.x, p1.y};
    // The cap leaves at least one node, so that index 0 below exists even when the start segment
    // lies after the end segment.
    const uint32_t drop = static_cast<uint32_t>(k0 < m + 1 ? k0 : m + 1);
    if (drop) a->ArDelete(drop, 0);
    static_cast<GPOINT2D*>(a->ArData())[0] = {p0.x, p0.y};
  }
  copy->Msg(MSG_EntDataChanged, 0);
  // A void pointer carries no type, so the answer is fixed as an IMObject pointer, and the
  // receiver must cast it back to that.
  return static_cast<IMObject*>(copy);
}

// Ignores the mouse packet and takes the grid cursor from the global pointer table, or the point
// (0, 0) when there is none. ResizeNodes2XT is not given the cursor, so PrepResizeXT has to run
// before it.
void* CVelPath2::OnResizeTo(MOUSEPKT*) {
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrGrid]);
  GPOINT2D at = csr ? GPOINT2D{csr->x, csr->y} : GPOINT2D{};
  PrepResizeXT(&at);
  ResizeNodes2XT(m_nodes.Count(), m_nodes.Data());
  Msg(MSG_EntDataChanged, 0);
  return IM_RTN_NOTHING;
}

void CVelPath2::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelPath2*>(copy);
  // Duplicates the array, so that editing the copy leaves this entity's nodes alone.
  c->m_nodes.CopyFrom(m_nodes);
  // The path's copy takes its cache along; the polygon's starts invalid.
  c->m_cache = Closed() ? VelExtCache{} : m_cache;
}

void CVelPoly2::CopyGeometryTo(CVelEntity* copy) { CVelPath2::CopyGeometryTo(copy); }

bool CVelPath2::ReadBody(CBDScan& body, uint32_t version) {
  if (version < kVersionOlder) {
    // The shared path record of the oldest files: the spline fields first.
    body.Skip(10);
    const auto n = static_cast<int16_t>(body.Read16());
    body.Skip(2);
    if (!ReadNodes(body, n, true, &m_nodes)) return false;
    // The old record of a polygon does not repeat its first corner, whereas the list in memory
    // ends with it: a triangle read as 3 nodes becomes 4. An empty list has no node to repeat.
    if (Closed() && m_nodes.Count()) m_nodes.Append(*m_nodes.At(0));
    return !body.Failed();
  }
  return ReadCountedNodes(body, &m_nodes);
}

// The version is ignored: nodes are written as doubles, and the old float layout is only read.
// BodySize below counts on the same.
void CVelPath2::WriteBody(RecWriter& w, uint32_t) { WriteCountedNodes(w, m_nodes); }

int64_t CVelPath2::BodySize(uint32_t) { return CountedNodesSize(m_nodes); }

// ---------------------------------------------------------------------------
// The 3-D path and polygon

const VelClassInfo* CVelPath3::ClassInfo() const { return VelClassOf<kClassPath3>(); }
const VelClassInfo* CVelPoly3::ClassInfo() const { return VelClassOf<kClassPoly3>(); }

// Serves the open path and, through CVelPoly3, the polygon. Unlike in 2-D, setting points and
// whole lists is answered here, so open paths accept it too. Drawing sends the outline without any
// test for being out of view, as no extents are kept at this level.
void* CVelPath3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*)) {
        MSGS_GPPoints3 pts{m_nodes.Count(), 0, m_nodes.Data()};
        SetDrawAttrs(gp);
        AsObj(gp)->Msg(MSG_GPPoly3, MpPtr(&pts));
      }
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        for (uint32_t i = 0; i < m_nodes.Count(); ++i)
          AppendLine(s, Closed() ? 138 : 140, u"  %1: %2\n", u"iz", static_cast<int>(i), m_nodes.At(i));
        s->StrAppendLF();
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(const TMATD*))
        for (uint32_t i = 0; i < m_nodes.Count(); ++i) TFormP3(tm, m_nodes.At(i));
      // Msg is virtual, so for a polygon this reaches CVelPoly3, which invalidates its cache.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*); r && (r->flags & 1))
        for (uint32_t i = 0; i < m_nodes.Count(); ++i) SnapPt3(r->grid, m_nodes.At(i));
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSetPt3:
      return OnSetPt3(MPARMPTR(const MSGS_EntSetPt3*));
    case MSG_EntSetNodes3:
      return OnSetNodes(MPARMPTR(const MSGS_EntSetNodes*));
    case MSG_EntGetNodes3:
      return mp == 0 ? m_nodes.Array() : nullptr;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoNList3(m_nodes.Array(), Closed(), r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint: {
      const auto* r = MPARMPTR(const MSGS_EntGetPt*);
      const GPOINT3D* p = r && r->index >= 0 ? m_nodes.At(static_cast<uint32_t>(r->index)) : nullptr;
      return p ? PointAnswer(r->out, *p) : RtnBool(false);
    }
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"nodelist3", m_nodes.Slot(), ENTDATA_NLIST3);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelPoly3::Msg(MSGDISPATCH) {
  if (void* answer = nullptr; FillMsg(idMsg, mp, m_fill, &answer)) return answer;
  switch (idMsg) {
    case MSG_EntDataChanged:
      // The 3-D polygon answers at once, without the base's handling.
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*)) {
        IMObject* p = AsObj(gp);
        MSGS_GPPoints3 pts{m_nodes.Count(), 0, m_nodes.Data()};
        RefreshExtents(m_cache, [&](IGeoProc* ext) { AsObj(ext)->Msg(MSG_GPPgon3, MpPtr(&pts)); });
        SetDrawAttrs(gp);
        // A processor that says it is not drawing gets only the outline.
        if (FillsNow(gp) && AsBool(p->Msg(MSG_GPIsDraw, 0))) p->Msg(MSG_GPFillPgon3, MpPtr(&pts));
        p->Msg(MSG_GPPgon3, MpPtr(&pts));
      }
      return IM_RTN_NOTHING;
  }
  return CVelPath3::Msg(idMsg, mp);
}

void* CVelPath3::OnSetPt3(const MSGS_EntSetPt3* r) {
  if (!r || r->index < 0) return RtnBool(false);
  const uint32_t n = m_nodes.Count();
  const bool closed = Closed();
  // Only a closed shape redirects index 0 to its last node; in an open path the first and last
  // nodes are independent.
  const uint32_t i = closed && r->index == 0 && n ? n - 1 : static_cast<uint32_t>(r->index);
  GPOINT3D* p = m_nodes.At(i);
  if (!p) return RtnBool(false);
  *p = r->pt;
  if (closed && i == n - 1) *m_nodes.At(0) = r->pt;
  return RtnBool(true);
}

void* CVelPath3::OnSetNodes(const MSGS_EntSetNodes* r) {
  if (!r || r->index != 0) return nullptr;
  return m_nodes.TakeCopyOf(r->nodes) ? m_nodes.Array() : nullptr;
}

void CVelPath3::CopyGeometryTo(CVelEntity* copy) { static_cast<CVelPath3*>(copy)->m_nodes.CopyFrom(m_nodes); }
void CVelPoly3::CopyGeometryTo(CVelEntity* copy) { CVelPath3::CopyGeometryTo(copy); }

// The 3-D classes keep doubles in every version.
bool CVelPath3::ReadBody(CBDScan& body, uint32_t) { return ReadCountedNodes(body, &m_nodes); }

void CVelPath3::WriteBody(RecWriter& w, uint32_t) { WriteCountedNodes(w, m_nodes); }

int64_t CVelPath3::BodySize(uint32_t) { return CountedNodesSize(m_nodes); }

// ---------------------------------------------------------------------------
// Multi-polygons

const VelClassInfo* CVelMPoly2::ClassInfo() const { return VelClassOf<kClassMPoly2>(); }
const VelClassInfo* CVelMPoly3::ClassInfo() const { return VelClassOf<kClassMPoly3>(); }

void* CVelMPoly2::Msg(MSGDISPATCH) {
  if (void* answer = nullptr; FillMsg(idMsg, mp, m_fill, &answer)) return answer;
  switch (idMsg) {
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      break;
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        s->StrAppendLF();
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      TFormSublistEnts(MPARMPTR(TMATD*));
      // The cache is cleared directly and the message ends here, so the base class does not see
      // the transform.
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsAll(MPARMPTR(IEntity**));
    case MSG_DbDropRcv:
      return OnDropRcvSWO(MPARMPTR(IMObject*));
    case MSG_MDMEnumData:
      // The empty callback adds no attributes of this class's own to the enumeration.
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [](MDPARM*, IMetadata*) {});
  }
  return CVelEntity::Msg(idMsg, mp);
}

// Replaces three answers and leaves the rest, drawing included, to CVelMPoly2. A data change stops
// here instead of going on to the base class.
void* CVelMPoly3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      TFormSublistEnts(MPARMPTR(TMATD*));
      return IM_RTN_NOTHING;
  }
  return CVelMPoly2::Msg(idMsg, mp);
}

// Draws the parts as one shape: their geometry is sent between the begin and end of a single fill.
void* CVelMPoly2::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  RefreshExtents(m_cache, [this](IGeoProc* ext) { EnumSublistGeo(ext); });
  // Only flat shapes are tested for being out of view; a 3-D one goes on to drawing regardless of
  // its cached extents.
  if (!Is3D() && IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  p->Msg(MSG_GPBeginFill, 0);
  EnumSublistGeo(gp);
  // Set again after the parts have run, so that the fill ends under this entity's attributes
  // whatever the parts did to them.
  SetDrawAttrs(gp);
  p->Msg(MSG_GPEndFill, 0);
  // Names the multi-polygon itself as the object hit, rather than the part whose geometry was
  // struck.
  p->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return IM_RTN_NOTHING;
}

}  // namespace veldb
