#include "entities/VelBezier.h"

#include <cmath>

#include "entities/CurveMsgsImpl.h"
#include "entities/ReadFiniteImpl.h"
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
  for (uint32_t i = 0; i < n * 2; ++i) out[i] = ReadFinite(rec);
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
  h.startparm = ReadFinite(rec);
  h.endparm = ReadFinite(rec);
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
  return n > kMaxNodesU16 ? kBodyTooLarge : static_cast<int32_t>(20 + 16 * n);
}

bool ReadArrowBody(CBDScan& rec, ArrowHead* arrow, IArray* nodes) {
  ArrowHead a;
  a.style.length = ReadFiniteF(rec);
  a.style.height = ReadFiniteF(rec);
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
  return n > kMaxNodes16 ? kBodyTooLarge : static_cast<int32_t>(13 + 16 * n);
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

constexpr VelMakerRow kMakers[] = {
    {kClassBezier2, MakeVelBezier2},
    {kClassArrow, MakeVelArrow},
};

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

void ReplaceNodes(IArray** slot, IArray* from) {
  if (IArray* dup = from ? from->ArDup() : nullptr) {
    if (*slot) (*slot)->Release();
    *slot = dup;
  }
}

}  // namespace

extern const VelFamily kVelBeziers;
const VelFamily kVelBeziers{"Bezier curves and arrows", kMakers};

CVelEntity* MakeVelBezier2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelBezier2>(doc, parent); }
CVelEntity* MakeVelArrow(IDocFile* doc, IEntity* parent) { return MakeVel<CVelArrow>(doc, parent); }

// ---------------------------------------------------------------------------
// The Bezier curve

CVelBezier2::CVelBezier2(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  m_pNodes = MakeNodeArray(false, 4);
}

CVelBezier2::~CVelBezier2() {
  if (m_pNodes) m_pNodes->Release();
}

const VelClassInfo* CVelBezier2::ClassInfo() const { return VelClassOf<kClassBezier2>(); }

void* CVelBezier2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntTransform:
      TransformNodes2(MPARMPTR(const TMATD*), m_pNodes);
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart:
      return RtnInt(CheckResizeXT(MPARMPTR(MOUSEPKT*), &m_cache.box));
    case MSG_EntResizeTo:
      if (PrepResizeXT(MPARMPTR(GPOINT2D*)) && Count(m_pNodes))
        ResizeNodes2XT(Count(m_pNodes), static_cast<GPOINT2D*>(m_pNodes->ArData()));
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntStartDynEdit:
      StartDynEdit(u"$DEPATH2", MPARMPTR(GPOINT3D*));
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"smtype", &m_head.smtype, ENTDATA_UINT);
        Report(p, svc, u"segres", &m_head.segres, ENTDATA_UINT);
        Report(p, svc, u"startparm", &m_head.startparm, ENTDATA_DBL);
        Report(p, svc, u"endparm", &m_head.endparm, ENTDATA_DBL);
        Report(p, svc, u"nodelist2", &m_pNodes, ENTDATA_NLIST2);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

bool CVelBezier2::ReadBody(CBDScan& body, uint32_t) {
  if (!m_pNodes || !ReadBezierBody(body, &m_head, m_pNodes)) return false;
  m_cache.valid = 0;
  return true;
}

void CVelBezier2::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelBezier2*>(copy);
  c->m_head = m_head;
  ReplaceNodes(&c->m_pNodes, m_pNodes);
}

void* CVelBezier2::OnDraw(IGeoProc* gp) {
  if (!gp || IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  PointsHolder pts{MakeBezierPoints(m_head, m_pNodes)};
  MSGS_GPPoints2 p = Points2(pts.a);
  if (p.n) AsObj(gp)->Msg(MSG_GPPoly2, MpPtr(&p));
  RefreshExtents(m_cache, [&p](IGeoProc* ext) {
    if (p.n) AsObj(ext)->Msg(MSG_GPPoly2, MpPtr(&p));
  });
  DrawHandles(gp, m_cache);
  return IM_RTN_NOTHING;
}

void* CVelBezier2::OnListText(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  ListHeader(s);
  AppendLine(s, 220, u"  start=%1 end=%2 segments=%3\n", u"vvi", m_head.startparm, m_head.endparm,
             static_cast<int32_t>(m_head.segres));
  for (uint32_t i = 0; i < Count(m_pNodes); ++i)
    AppendLine(s, 151, u"  %1: %2\n", u"ip", static_cast<int32_t>(i), m_pNodes->ArAt(i));
  s->StrAppendLF();
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// The arrow

CVelArrow::CVelArrow(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  m_pNodes = MakeNodeArray(false);
  if (doc)
    if (const auto* defs = static_cast<const ASTY*>(DocObj()->Msg(MSG_DocFileGetArrowDefs, 0)))
      m_arrow.style = *defs;
}

CVelArrow::~CVelArrow() {
  if (m_pNodes) m_pNodes->Release();
}

const VelClassInfo* CVelArrow::ClassInfo() const { return VelClassOf<kClassArrow>(); }

void* CVelArrow::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntTransform:
      TransformNodes2(MPARMPTR(const TMATD*), m_pNodes);
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoNList2(m_pNodes, false, r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"nodelist2", &m_pNodes, ENTDATA_NLIST2);
        Report(p, svc, u"hasStartArrow", &m_arrow.hasStart, ENTDATA_BOOL);
        Report(p, svc, u"hasEndArrow", &m_arrow.hasEnd, ENTDATA_BOOL);
        Report(p, svc, u"DrawAsSpline", &m_arrow.drawAsSpline, ENTDATA_BOOL);
        Report(p, svc, u"ArrowStyle", &m_arrow.style, ENTDATA_ASTY);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

bool CVelArrow::ReadBody(CBDScan& body, uint32_t) {
  if (!m_pNodes || !ReadArrowBody(body, &m_arrow, m_pNodes)) return false;
  m_cache.valid = 0;
  return true;
}

void CVelArrow::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelArrow*>(copy);
  c->m_arrow = m_arrow;
  ReplaceNodes(&c->m_pNodes, m_pNodes);
}

void* CVelArrow::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  MSGS_GPPoints2 nodes = Points2(m_pNodes);
  // The box is the nodes', not the smoothed curve's.
  RefreshExtents(m_cache, [&nodes](IGeoProc* ext) {
    if (nodes.n) AsObj(ext)->Msg(MSG_GPPoly2, MpPtr(&nodes));
  });
  if (IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  if (m_arrow.drawAsSpline) {
    PointsHolder pts{MakeArrowPoints(m_pNodes)};
    MSGS_GPPoints2 p = Points2(pts.a);
    if (p.n) AsObj(gp)->Msg(MSG_GPPoly2, MpPtr(&p));
  } else if (nodes.n) {
    AsObj(gp)->Msg(MSG_GPPoly2, MpPtr(&nodes));
  }
  GPOINT2D tip{};
  double angle = 0;
  if (m_arrow.hasStart && ArrowStartHead(nodes.points, nodes.n, &tip, &angle)) DrawHead(gp, tip, angle);
  if (m_arrow.hasEnd && ArrowEndHead(nodes.points, nodes.n, &tip, &angle)) DrawHead(gp, tip, angle);
  return IM_RTN_NOTHING;
}

void CVelArrow::DrawHead(IGeoProc* gp, const GPOINT2D& tip, double angle) {
  if (!m_pDoc) return;
  MSGS_DocFileDrawArrowHead r{gp, &m_arrow.style, &tip, angle};
  DocObj()->Msg(MSG_DocFileDrawArrow, MpPtr(&r));
}

void* CVelArrow::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out || r->index < 0 || static_cast<uint32_t>(r->index) >= Count(m_pNodes))
    return RtnBool(false);
  const auto* p = static_cast<const GPOINT2D*>(m_pNodes->ArAt(static_cast<uint32_t>(r->index)));
  *r->out = {p->x, p->y, 0};
  return RtnBool(true);
}

void* CVelArrow::OnListText(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  ListHeader(s);
  for (uint32_t i = 0; i < Count(m_pNodes); ++i)
    AppendLine(s, 185, u"  %1: %2\n", u"ip", static_cast<int32_t>(i), m_pNodes->ArAt(i));
  s->StrAppendLF();
  return IM_RTN_NOTHING;
}

}  // namespace veldb
