#include "entities/VelSpline.h"

#include "entities/CurveMsgsImpl.h"
#include "file/FileFormat.h"
#include "tarnc/Array.h"
#include "tarnc/GCurve.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GlobalPtrs.h"

namespace veldb {

namespace {

constexpr uint32_t kSegsPerSpan = 16;

uint32_t NodeSize(bool threeD) { return threeD ? 24 : 16; }

IMObject* CurveService() { return pgp ? GPObj(hGCurve) : nullptr; }

}  // namespace

IArray* MakeNodeArray(bool threeD, uint32_t growBy) { return MakeArray(NodeSize(threeD), growBy, 8); }

bool ReadSplineBody(CBDScan& rec, uint32_t version, bool threeD, SplineHead* head, IArray* nodes) {
  const bool old = !threeD && version < kVersionOlder;
  SplineHead h;
  h.smtype = rec.Read8();
  h.segres = rec.Read8();
  h.startparm = old ? rec.ReadFloat() : rec.ReadDouble();
  h.endparm = old ? rec.ReadFloat() : rec.ReadDouble();
  const auto n = static_cast<int16_t>(rec.Read16());
  if (old) rec.Skip(2);
  if (rec.Failed()) return false;
  const uint32_t coordSize = old ? 4 : 8, dims = threeD ? 3 : 2;
  if (n < 0 || !rec.Need(static_cast<uint64_t>(n) * coordSize * dims)) {
    rec.Fail();
    return false;
  }
  nodes->ArClear();
  if (!nodes->ArSetCount(static_cast<uint32_t>(n))) return false;
  auto* out = static_cast<double*>(nodes->ArData());
  for (uint32_t i = 0; i < static_cast<uint32_t>(n) * dims; ++i)
    out[i] = old ? rec.ReadFloat() : rec.ReadDouble();
  *head = h;
  return true;
}

void WriteSplineBody(RecWriter& w, bool threeD, const SplineHead& head, IArray* nodes) {
  const uint32_t n = nodes ? nodes->ArCount() : 0;
  w.Put8(head.smtype & 0xFF);
  w.Put8(head.segres & 0xFF);
  w.PutDouble(head.startparm);
  w.PutDouble(head.endparm);
  w.Put16(n);
  const uint32_t dims = threeD ? 3 : 2;
  const auto* d = n ? static_cast<const double*>(nodes->ArData()) : nullptr;
  for (uint32_t i = 0; i < n * dims; ++i) w.PutDouble(d[i]);
}

int32_t SplineBodySize(bool threeD, IArray* nodes) {
  const uint32_t n = nodes ? nodes->ArCount() : 0;
  if (n > kMaxNodes16) return kNoBody;
  return static_cast<int32_t>(20 + NodeSize(threeD) * n);
}

IArray* MakeSplinePoints(const SplineHead& head, IArray* nodes, bool threeD, bool closed) {
  IMObject* svc = CurveService();
  if (!svc || !nodes) return nullptr;
  svc->Msg(MSG_GCSetSegs, MpU32(kSegsPerSpan));
  MSGS_GCSpline2Spans r{static_cast<int32_t>(head.smtype),
                        closed ? 1u : 0u,
                        threeD ? static_cast<int32_t>(head.segres) : 0,
                        static_cast<int32_t>(nodes->ArCount()),
                        nodes->ArData(),
                        head.startparm,
                        head.endparm};
  return static_cast<IArray*>(svc->Msg(threeD ? MSG_GCSpline3Spans : MSG_GCSpline2Spans, MpPtr(&r)));
}

// ---------------------------------------------------------------------------
// The entities

using namespace velcurve;

namespace {

constexpr uint32_t kMenuSpline2 = 111;
constexpr uint32_t kMenu3D = 104;

// Releases a point array made for one draw.
struct PointsHolder {
  IArray* a = nullptr;
  ~PointsHolder() {
    if (a) a->Release();
  }
};

}  // namespace

CVelSplineBase::CVelSplineBase(IDocFile* doc, IEntity* parent, uint32_t type, bool threeD, bool closed)
    : CDbEntity(doc, parent), m_type(type), m_b3D(threeD), m_bClosed(closed) {
  m_pNodes = MakeNodeArray(threeD);
  if (closed) Msg(MSG_EntInitAttr, 0);
}

CVelSplineBase::~CVelSplineBase() {
  if (m_pNodes) m_pNodes->Release();
}

CVelSplineBase* CVelSpline2::MakeSame(IEntity* parent) {
  return new (std::nothrow) CVelSpline2(m_pDoc, parent);
}
CVelSplineBase* CVelSPoly2::MakeSame(IEntity* parent) {
  return new (std::nothrow) CVelSPoly2(m_pDoc, parent);
}
CVelSplineBase* CVelSpline3::MakeSame(IEntity* parent) {
  return new (std::nothrow) CVelSpline3(m_pDoc, parent);
}
CVelSplineBase* CVelSPoly3::MakeSame(IEntity* parent) {
  return new (std::nothrow) CVelSPoly3(m_pDoc, parent);
}

void* CVelSplineBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + m_type);
    case MSG_EntCanDropRcv:
      if (!m_bClosed) break;
      return RtnBool(true);
    case MSG_EntDataChanged:
      return OnDataChanged(MPARMPTR(void*));
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetCachedGeo:
      return m_ext.valid ? &m_ext : nullptr;
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntGetMenuNum:
      return RtnU32(m_b3D ? kMenu3D : kMenuSpline2);
    case MSG_EntRecType:
      return RtnU32(m_type);
    case MSG_EntGetFillAttr:
    case MSG_FSGetFillAttr:
      if (!m_bClosed) break;
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (!m_bClosed) break;
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return nullptr;
    case MSG_EntSetPt2:
    case MSG_EntSetPt3:
      if ((idMsg == MSG_EntSetPt3) != m_b3D) break;
      return OnSetPt(MPARMPTR(const void*));
    case MSG_EntSetSplineInt:
      return OnSetInt(MPARMPTR(const void*));
    case MSG_EntSetParam:
      return OnSetParam(MPARMPTR(const void*));
    case MSG_EntSetNodes2:
    case MSG_EntSetNodes3:
      if ((idMsg == MSG_EntSetNodes3) != m_b3D) break;
      return OnSetNodes(MPARMPTR(const void*));
    case MSG_EntGetNodes2:
    case MSG_EntGetNodes3:
      if ((idMsg == MSG_EntGetNodes3) != m_b3D) break;
      return mp == 0 ? m_pNodes : nullptr;
    case MSG_EntGetKeyPt:
      return nullptr;
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return reinterpret_cast<void*>(static_cast<intptr_t>(SplineBodySize(m_b3D, m_pNodes)));
  }
  return CDbEntity::Msg(idMsg, mp);
}

void CVelSplineBase::MarkExtInvalid() { DbSetExtInvalid(true); }

void* CVelSplineBase::OnDraw(IGeoProc* gp) {
  if (!gp) return nullptr;
  if (m_bClosed)
    DrawClosed(gp);
  else if (m_b3D)
    DrawOpen3(gp);
  else
    DrawOpen2(gp);
  return nullptr;
}

// The visibility test runs on the box of the last draw; the box is then
// measured from the points just made.
void CVelSplineBase::DrawOpen2(IGeoProc* gp) {
  if (m_ext.valid && gp->GPIsOutside(&m_ext)) return;
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  PointsHolder pts{MakeSplinePoints(m_head, m_pNodes, false, false)};
  MSGS_GPPoints2 p = Points2(pts.a);
  if (p.n) gp->Msg(MSG_GPPoly2, MpPtr(&p));
  if (NeedsExtents(this, m_ext))
    RefreshExtents(this, &m_ext, [&p](IGeoProc* ext) {
      if (p.n) ext->Msg(MSG_GPPoly2, MpPtr(&p));
    });
  DrawHandlesIf(this, gp, &m_ext);
}

void CVelSplineBase::DrawOpen3(IGeoProc* gp) {
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  PointsHolder pts{MakeSplinePoints(m_head, m_pNodes, true, false)};
  MSGS_GPPoints3 p = Points3(pts.a);
  if (p.n) gp->Msg(MSG_GPPoly3, MpPtr(&p));
}

void CVelSplineBase::DrawClosed(IGeoProc* gp) {
  if (!m_b3D && SOWinDraw(gp)) return;
  PointsHolder pts;
  const MSGID outline = m_b3D ? MSG_GPPgon3 : MSG_GPPgon2;
  const MSGID filled = m_b3D ? MSG_GPFillPgon3 : MSG_GPFillPgon2;
  // Both point records share their layout: a count and the points.
  auto send = [&](IMObject* to, MSGID id) {
    if (!pts.a || pts.a->ArCount() == 0) return;
    MSGS_GPPoints2 p = Points2(pts.a);
    to->Msg(id, MpPtr(&p));
  };
  if (NeedsExtents(this, m_ext)) {
    pts.a = MakeSplinePoints(m_head, m_pNodes, m_b3D, true);
    RefreshExtents(this, &m_ext, [&](IGeoProc* ext) { send(ext, outline); });
  }
  if (!m_b3D && gp->GPIsOutside(&m_ext)) return;
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  if (!pts.a) pts.a = MakeSplinePoints(m_head, m_pNodes, m_b3D, true);
  if (WantsFill(m_fill, gp)) send(gp, filled);
  send(gp, outline);
  if (!m_b3D) DrawHandlesIf(this, gp, &m_ext);
}

void* CVelSplineBase::OnDataChanged(void* arg) {
  m_ext.valid = 0;
  // The open 3-D spline keeps no box and leaves changes to the base.
  if (m_b3D && !m_bClosed) return CDbEntity::Msg(MSG_EntDataChanged, MpPtr(arg));
  return nullptr;
}

void* CVelSplineBase::OnTransform(const TMATD* tm) {
  const uint32_t n = m_pNodes ? m_pNodes->ArCount() : 0;
  if (m_b3D) {
    auto* p = n ? static_cast<GPOINT3D*>(m_pNodes->ArData()) : nullptr;
    for (uint32_t i = 0; i < n; ++i) TFormP3(tm, &p[i]);
  } else {
    auto* p = n ? static_cast<GPOINT2D*>(m_pNodes->ArData()) : nullptr;
    for (uint32_t i = 0; i < n; ++i) TFormP2(tm, &p[i]);
  }
  if (!(m_b3D && m_bClosed)) m_ext.valid = 0;
  return nullptr;
}

void* CVelSplineBase::OnSetPt(const void* arg) {
  if (!arg || !m_pNodes) return nullptr;
  const auto index = *static_cast<const int32_t*>(arg);
  if (index < 0 || static_cast<uint32_t>(index) >= m_pNodes->ArCount()) return nullptr;
  if (!m_b3D) MarkExtInvalid();
  if (m_b3D)
    *static_cast<GPOINT3D*>(m_pNodes->ArAt(static_cast<uint32_t>(index))) =
        static_cast<const MSGS_EntSetPt3*>(arg)->pt;
  else
    *static_cast<GPOINT2D*>(m_pNodes->ArAt(static_cast<uint32_t>(index))) =
        static_cast<const MSGS_EntSetPt2*>(arg)->pt;
  return RtnBool(true);
}

void* CVelSplineBase::OnSetInt(const void* arg) {
  const auto* r = static_cast<const MSGS_EntSetInt*>(arg);
  if (!r || (r->index != 0 && r->index != 1)) return nullptr;
  if (!m_b3D) MarkExtInvalid();
  (r->index == 0 ? m_head.smtype : m_head.segres) = static_cast<uint32_t>(r->value);
  return RtnBool(true);
}

void* CVelSplineBase::OnSetParam(const void* arg) {
  const auto* r = static_cast<const MSGS_EntSetValue*>(arg);
  if (!r || (r->index != 0 && r->index != 1)) return nullptr;
  if (!m_b3D) MarkExtInvalid();
  (r->index == 0 ? m_head.startparm : m_head.endparm) = r->value;
  return RtnBool(true);
}

void* CVelSplineBase::OnSetNodes(const void* arg) {
  const auto* r = static_cast<const MSGS_EntSetNodes*>(arg);
  if (!r || r->index != 0 || !r->nodes) return nullptr;
  if (!m_b3D) MarkExtInvalid();
  IArray* dup = r->nodes->ArDup();
  if (!dup) return nullptr;
  if (m_pNodes) m_pNodes->Release();
  m_pNodes = dup;
  return m_pNodes;
}

void* CVelSplineBase::OnCopy(const MSGS_EntCopy* r) {
  IMObject* parent = r && r->parent ? static_cast<IMObject*>(r->parent) : m_pParent;
  CVelSplineBase* c = MakeSame(AsEntity(parent));
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  c->m_fill = m_fill;
  c->m_head = m_head;
  if (IArray* dup = m_pNodes ? m_pNodes->ArDup() : nullptr) {
    if (c->m_pNodes) c->m_pNodes->Release();
    c->m_pNodes = dup;
  }
  return static_cast<IMObject*>(c);
}

void* CVelSplineBase::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  if (!r || !m_pNodes || !ReadFront(rec, v, &m_props, m_bClosed ? &m_fill : nullptr) ||
      !ReadSplineBody(rec, v, m_b3D, &m_head, m_pNodes))
    return RtnBool(false);
  m_ext.valid = 0;
  return RtnBool(true);
}

void* CVelSplineBase::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  const int32_t size = SplineBodySize(m_b3D, m_pNodes);
  if (size < 0) return nullptr;
  return WriteRecord(r, m_type, m_nId, m_props, m_bClosed ? &m_fill : nullptr, static_cast<uint32_t>(size),
                     [this](RecWriter& w) { WriteSplineBody(w, m_b3D, m_head, m_pNodes); });
}

}  // namespace veldb
