#include "entities/VelBezier.h"

#include <cmath>

#include "entities/CurveMsgsImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GCurve.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GlobalPtrs.h"
#include "tarne/GetInfo.h"

namespace veldb {

namespace {

constexpr uint32_t kSegsPerSpan = 16;

IMObject* CurveService() { return pgp ? GPObj(hGCurve) : nullptr; }

// n nodes of two doubles each, checked against the record first.
bool ReadNodes2(CBDScan& rec, uint32_t n, IArray* nodes) {
  if (!rec.Need(static_cast<uint64_t>(n) * 16)) return false;
  nodes->ArClear();
  if (!nodes->ArSetCount(n)) return false;
  auto* out = static_cast<double*>(nodes->ArData());
  for (uint32_t i = 0; i < n * 2; ++i) out[i] = rec.ReadDouble();
  return !rec.Failed();
}

void WriteNodes2(RecWriter& w, IArray* nodes, uint32_t n) {
  const auto* d = n ? static_cast<const double*>(nodes->ArData()) : nullptr;
  for (uint32_t i = 0; i < n * 2; ++i) w.PutDouble(d[i]);
}

uint32_t Count(IArray* nodes) { return nodes ? nodes->ArCount() : 0; }

double Ang(const GPOINT2D& from, const GPOINT2D& to) {
  return ANorm(std::atan2(to.y - from.y, to.x - from.x));
}

}  // namespace

bool ReadBezierBody(CBDScan& rec, SplineHead* head, IArray* nodes) {
  SplineHead h;
  h.smtype = rec.Read8();
  h.segres = rec.Read8();
  h.startparm = rec.ReadDouble();
  h.endparm = rec.ReadDouble();
  const uint32_t n = rec.Read16();
  if (rec.Failed() || !ReadNodes2(rec, n, nodes)) return false;
  *head = h;
  return true;
}

void WriteBezierBody(RecWriter& w, const SplineHead& head, IArray* nodes) {
  const uint32_t n = Count(nodes);
  w.Put8(head.smtype & 0xFF);
  w.Put8(head.segres & 0xFF);
  w.PutDouble(head.startparm);
  w.PutDouble(head.endparm);
  w.Put16(n);
  WriteNodes2(w, nodes, n);
}

int32_t BezierBodySize(IArray* nodes) {
  const uint32_t n = Count(nodes);
  return n > kMaxNodesU16 ? kNoBody : static_cast<int32_t>(20 + 16 * n);
}

bool ReadArrowBody(CBDScan& rec, ArrowHead* arrow, IArray* nodes) {
  ArrowHead a;
  a.style.length = rec.ReadFloat();
  a.style.height = rec.ReadFloat();
  a.style.astyle = rec.Read8();
  a.style.thick = rec.Read8();
  const uint8_t flags = rec.Read8();
  const auto n = static_cast<int16_t>(rec.Read16());
  if (rec.Failed()) return false;
  if (n < 0) {
    rec.Fail();
    return false;
  }
  if (!ReadNodes2(rec, static_cast<uint32_t>(n), nodes)) return false;
  a.hasStart = (flags & kArrowStart) ? 1 : 0;
  a.hasEnd = (flags & kArrowEnd) ? 1 : 0;
  a.drawAsSpline = (flags & kArrowSpline) ? 1 : 0;
  *arrow = a;
  return true;
}

void WriteArrowBody(RecWriter& w, const ArrowHead& a, IArray* nodes) {
  const uint32_t n = Count(nodes);
  w.PutFloat(a.style.length);
  w.PutFloat(a.style.height);
  w.Put8(a.style.astyle);
  w.Put8(a.style.thick);
  w.Put8((a.hasStart ? kArrowStart : 0) | (a.hasEnd ? kArrowEnd : 0) | (a.drawAsSpline ? kArrowSpline : 0));
  w.Put16(n);
  WriteNodes2(w, nodes, n);
}

int32_t ArrowBodySize(IArray* nodes) {
  const uint32_t n = Count(nodes);
  return n > kMaxNodes16 ? kNoBody : static_cast<int32_t>(13 + 16 * n);
}

IArray* MakeBezierPoints(const SplineHead& head, IArray* nodes) {
  IMObject* svc = CurveService();
  if (!svc || !nodes) return nullptr;
  svc->Msg(MSG_GCSetSegs, MpU32(kSegsPerSpan));
  MSGS_GCBezier2 r{static_cast<int32_t>(head.smtype), static_cast<int32_t>(head.segres), head.startparm,
                   head.endparm, nodes};
  return static_cast<IArray*>(svc->Msg(MSG_GCBezier2, MpPtr(&r)));
}

IArray* MakeArrowPoints(IArray* nodes) {
  const uint32_t n = Count(nodes);
  if (n < 2) return nullptr;
  SplineHead h;
  h.smtype = 1;
  h.startparm = 0;
  h.endparm = static_cast<double>(n - 1);
  return MakeSplinePoints(h, nodes, false, false);
}

bool ArrowStartHead(const GPOINT2D* nodes, uint32_t n, GPOINT2D* tip, double* angle) {
  if (n < 2) return false;
  *tip = nodes[0];
  *angle = Ang(nodes[1], nodes[0]);
  return true;
}

bool ArrowEndHead(const GPOINT2D* nodes, uint32_t n, GPOINT2D* tip, double* angle) {
  if (n < 2) return false;
  uint32_t last = n - 1;
  // A path that ends on a duplicate of its last node draws the head on the
  // last real segment.
  if (n > 2 && DNSame2(&nodes[last], &nodes[last - 1])) --last;
  *tip = nodes[last];
  *angle = Ang(nodes[last - 1], nodes[last]);
  return true;
}

// ---------------------------------------------------------------------------
// The entities

using namespace velcurve;

namespace {

constexpr uint32_t kMenuBezier = 111;
constexpr uint32_t kMenuArrow = 104;

struct PointsHolder {
  IArray* a = nullptr;
  ~PointsHolder() {
    if (a) a->Release();
  }
};

void TransformNodes2(const TMATD* tm, IArray* nodes) {
  const uint32_t n = Count(nodes);
  auto* p = n ? static_cast<GPOINT2D*>(nodes->ArData()) : nullptr;
  for (uint32_t i = 0; i < n; ++i) TFormP2(tm, &p[i]);
}

template <class T>
T* NewLike(IDocFile* doc, const MSGS_EntCopy* r, IMObject* ownParent) {
  IMObject* parent = r && r->parent ? static_cast<IMObject*>(r->parent) : ownParent;
  return new (std::nothrow) T(doc, AsEntity(parent));
}

void ReplaceNodes(IArray** slot, IArray* from) {
  if (IArray* dup = from ? from->ArDup() : nullptr) {
    if (*slot) (*slot)->Release();
    *slot = dup;
  }
}

}  // namespace

CVelBezier2::CVelBezier2(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {
  m_pNodes = MakeNodeArray(false, 4);
}

CVelBezier2::~CVelBezier2() {
  if (m_pNodes) m_pNodes->Release();
}

void* CVelBezier2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeBezier2);
    case MSG_EntDataChanged:
      m_ext.valid = 0;
      return nullptr;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetCachedGeo:
      return m_ext.valid ? &m_ext : nullptr;
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuBezier);
    case MSG_EntRecType:
      return RtnU32(kTypeBezier2);
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return reinterpret_cast<void*>(static_cast<intptr_t>(BezierBodySize(m_pNodes)));
  }
  return CDbEntity::Msg(idMsg, mp);
}

void* CVelBezier2::OnDraw(IGeoProc* gp) {
  if (!gp) return nullptr;
  if (m_ext.valid && gp->GPIsOutside(&m_ext)) return nullptr;
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  PointsHolder pts{MakeBezierPoints(m_head, m_pNodes)};
  MSGS_GPPoints2 p = Points2(pts.a);
  if (p.n) gp->Msg(MSG_GPPoly2, MpPtr(&p));
  if (NeedsExtents(this, m_ext))
    RefreshExtents(this, &m_ext, [&p](IGeoProc* ext) {
      if (p.n) ext->Msg(MSG_GPPoly2, MpPtr(&p));
    });
  DrawHandlesIf(this, gp, &m_ext);
  return nullptr;
}

void* CVelBezier2::OnTransform(const TMATD* tm) {
  TransformNodes2(tm, m_pNodes);
  m_ext.valid = 0;
  return nullptr;
}

void* CVelBezier2::OnCopy(const MSGS_EntCopy* r) {
  auto* c = NewLike<CVelBezier2>(m_pDoc, r, m_pParent);
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  c->m_head = m_head;
  ReplaceNodes(&c->m_pNodes, m_pNodes);
  return static_cast<IMObject*>(c);
}

void* CVelBezier2::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  if (!r || !m_pNodes || !ReadFront(rec, v, &m_props, nullptr) || !ReadBezierBody(rec, &m_head, m_pNodes))
    return RtnBool(false);
  m_ext.valid = 0;
  return RtnBool(true);
}

void* CVelBezier2::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  const int32_t size = BezierBodySize(m_pNodes);
  if (size < 0) return nullptr;
  return WriteRecord(r, kTypeBezier2, m_nId, m_props, nullptr, static_cast<uint32_t>(size),
                     [this](RecWriter& w) { WriteBezierBody(w, m_head, m_pNodes); });
}

CVelArrow::CVelArrow(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {
  m_pNodes = MakeNodeArray(false);
  if (doc)
    if (const auto* defs = static_cast<const ASTY*>(DocObj()->Msg(MSG_DocFileGetArrowDefs, 0)))
      m_arrow.style = *defs;
}

CVelArrow::~CVelArrow() {
  if (m_pNodes) m_pNodes->Release();
}

void* CVelArrow::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeArrow);
    case MSG_EntDataChanged:
      m_ext.valid = 0;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetCachedGeo:
      return m_ext.valid ? &m_ext : nullptr;
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuArrow);
    case MSG_EntRecType:
      return RtnU32(kTypeArrow);
    case MSG_EntGetInfo: {
      const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
      if (r && GetInfoNList2(m_pNodes, false, r->code, r->input, r->output)) return RtnBool(true);
      break;
    }
    case MSG_EntGetKeyPt:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return reinterpret_cast<void*>(static_cast<intptr_t>(ArrowBodySize(m_pNodes)));
  }
  return CDbEntity::Msg(idMsg, mp);
}

void* CVelArrow::OnDraw(IGeoProc* gp) {
  if (!gp) return nullptr;
  MSGS_GPPoints2 nodes = Points2(m_pNodes);
  // The box is the nodes', not the smoothed curve's.
  if (NeedsExtents(this, m_ext))
    RefreshExtents(this, &m_ext, [&nodes](IGeoProc* ext) {
      if (nodes.n) ext->Msg(MSG_GPPoly2, MpPtr(&nodes));
    });
  if (gp->GPIsOutside(&m_ext)) return nullptr;
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  if (m_arrow.drawAsSpline) {
    PointsHolder pts{MakeArrowPoints(m_pNodes)};
    MSGS_GPPoints2 p = Points2(pts.a);
    if (p.n) gp->Msg(MSG_GPPoly2, MpPtr(&p));
  } else if (nodes.n) {
    gp->Msg(MSG_GPPoly2, MpPtr(&nodes));
  }
  GPOINT2D tip{};
  double angle = 0;
  if (m_arrow.hasStart && ArrowStartHead(nodes.points, nodes.n, &tip, &angle)) DrawHead(gp, tip, angle);
  if (m_arrow.hasEnd && ArrowEndHead(nodes.points, nodes.n, &tip, &angle)) DrawHead(gp, tip, angle);
  return nullptr;
}

void CVelArrow::DrawHead(IGeoProc* gp, const GPOINT2D& tip, double angle) {
  if (!m_pDoc) return;
  MSGS_DocFileDrawArrowHead r{gp, &m_arrow.style, &tip, angle};
  DocObj()->Msg(MSG_DocFileDrawArrowHead, MpPtr(&r));
}

void* CVelArrow::OnTransform(const TMATD* tm) {
  TransformNodes2(tm, m_pNodes);
  m_ext.valid = 0;
  return nullptr;
}

void* CVelArrow::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out || r->index < 0 || static_cast<uint32_t>(r->index) >= Count(m_pNodes)) return nullptr;
  const auto* p = static_cast<const GPOINT2D*>(m_pNodes->ArAt(static_cast<uint32_t>(r->index)));
  *r->out = {p->x, p->y, 0};
  return RtnBool(true);
}

void* CVelArrow::OnCopy(const MSGS_EntCopy* r) {
  auto* c = NewLike<CVelArrow>(m_pDoc, r, m_pParent);
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  c->m_arrow = m_arrow;
  ReplaceNodes(&c->m_pNodes, m_pNodes);
  return static_cast<IMObject*>(c);
}

void* CVelArrow::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  if (!r || !m_pNodes || !ReadFront(rec, v, &m_props, nullptr) || !ReadArrowBody(rec, &m_arrow, m_pNodes))
    return RtnBool(false);
  m_ext.valid = 0;
  return RtnBool(true);
}

void* CVelArrow::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  const int32_t size = ArrowBodySize(m_pNodes);
  if (size < 0) return nullptr;
  return WriteRecord(r, kTypeArrow, m_nId, m_props, nullptr, static_cast<uint32_t>(size),
                     [this](RecWriter& w) { WriteArrowBody(w, m_arrow, m_pNodes); });
}

}  // namespace veldb
