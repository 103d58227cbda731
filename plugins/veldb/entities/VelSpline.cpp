/*
 * Stores, edits, saves and draws spline curves, open or closed, in 2-D and 3-D. One base class
 * does the work, branching on two flags fixed at construction, m_b3D and m_bClosed; the four leaf
 * classes add only their flags and class info. Msg routes requests to handlers that work on the
 * curve record and the node array, and the body functions move the same two to and from a file
 * record. Curve points are not kept: a draw gets them from the curve service and releases them
 * when done. 2-D drawing culls by the cached box, so geometry changes must mark it stale.
 */
#include "entities/VelSpline.h"

#include "entities/CurveMsgsImpl.h"
#include "entities/ReadFiniteImpl.h"
#include "file/FileFormat.h"
#include "tarnc/Array.h"
#include "tarnc/GCurve.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GlobalPtrs.h"

namespace veldb {

namespace {

// The density given to the curve service; it is separate from the entity's own segres, which is
// stored and listed but reaches the service only in 3-D.
constexpr uint32_t kVelSplineSegsPerSpan = 16;

uint32_t NodeSize(bool threeD) { return threeD ? 24 : 16; }

IMObject* VelSplineCurveService() { return pgp ? GPObj(hGCurve) : nullptr; }

}  // namespace

// The element size is settled here, so an array must be used with the same threeD flag for its
// whole life: the code casts its data to GPOINT2D or GPOINT3D without checking.
IArray* MakeNodeArray(bool threeD, uint32_t growBy) { return MakeArray(NodeSize(threeD), growBy, 8); }

bool ReadSplineBody(CBDScan& rec, uint32_t version, bool threeD, SplineHead* head, IArray* nodes) {
  // Only 2-D bodies have the float layout; a 3-D body is read as doubles whatever the version.
  const bool old = !threeD && version < kVersionOlder;
  SplineHead h;
  h.smtype = rec.Read8();
  h.segres = rec.Read8();
  h.startparm = old ? ReadFiniteF(rec) : ReadFinite(rec);
  h.endparm = old ? ReadFiniteF(rec) : ReadFinite(rec);
  // The signed cast makes a stored 0xFFFF come out as -1, which the test below refuses.
  const auto n = static_cast<int16_t>(rec.Read16());
  // In the float layout the count ends at offset 12 (1 + 1 + 4 + 4 + 2) and the nodes start at 14,
  // so two bytes are passed over.
  if (old) rec.Skip(2);
  if (rec.Failed()) return false;
  const uint32_t coordSize = old ? 4 : 8, dims = threeD ? 3 : 2;
  // The sign is tested first, since a negative n cast to 64 bits would become a huge size. Three
  // nodes need 24 bytes as 2-D floats, 48 as 2-D doubles and 72 in 3-D. The old nodes are still
  // untouched at this point.
  if (n < 0 || !rec.Need(static_cast<uint64_t>(n) * coordSize * dims)) {
    rec.Fail();
    return false;
  }
  nodes->ArClear();
  if (!nodes->ArSetCount(static_cast<uint32_t>(n))) return false;
  auto* out = static_cast<double*>(nodes->ArData());
  // Fills the points as one flat run of doubles, x y or x y z, so three 2-D nodes take six values;
  // this relies on the point types holding nothing but their coordinates.
  for (uint32_t i = 0; i < static_cast<uint32_t>(n) * dims; ++i)
    out[i] = old ? ReadFiniteF(rec) : ReadFinite(rec);
  *head = h;
  return true;
}

// Writes the double layout only. The count must be at most kMaxNodes16, which SplineBodySize
// tests: a larger one would read back as negative or cut short.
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
  if (n > kMaxNodes16) return kBodyTooLarge;
  // The fixed part is 1 + 1 + 8 + 8 + 2 = 20 bytes and must match WriteSplineBody. Three nodes
  // give 68 bytes in 2-D and 92 in 3-D; the limit above keeps the largest size, 786428, well
  // inside int32_t.
  return static_cast<int32_t>(20 + NodeSize(threeD) * n);
}

IArray* MakeSplinePoints(const SplineHead& head, IArray* nodes, bool threeD, bool closed) {
  IMObject* svc = VelSplineCurveService();
  if (!svc || !nodes) return nullptr;
  // The service is a global object, so the density is set before each request instead of being
  // taken as still in force.
  svc->Msg(MSG_GCSetSegs, MpU32(kVelSplineSegsPerSpan));
  // One record type serves both messages; segres is passed on in 3-D and sent as 0 in 2-D. The
  // nodes go as a bare pointer into the array, which must therefore stay alive and unchanged
  // during the call.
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

constexpr VelMakerRow kVelSplineMakers[] = {
    {kClassSpline2, MakeVelSpline2},
    {kClassSPoly2, MakeVelSPoly2},
    {kClassSpline3, MakeVelSpline3},
    {kClassSPoly3, MakeVelSPoly3},
};

// Releases a point array made for one draw.
struct VelSplinePointsHolder {
  // May stay null, when there is no curve or before DrawClosed has made the points; otherwise the
  // holder owns the one reference and drops it on every way out of a draw.
  IArray* a = nullptr;
  ~VelSplinePointsHolder() {
    if (a) a->Release();
  }
};

}  // namespace

// A const object at namespace scope has internal linkage in C++; this earlier extern declaration
// is what lets other sources link to kVelSplines.
extern const VelFamily kVelSplines;
const VelFamily kVelSplines{"splines", kVelSplineMakers};

CVelEntity* MakeVelSpline2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelSpline2>(doc, parent); }
CVelEntity* MakeVelSPoly2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelSPoly2>(doc, parent); }
CVelEntity* MakeVelSpline3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelSpline3>(doc, parent); }
CVelEntity* MakeVelSPoly3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelSPoly3>(doc, parent); }

const VelClassInfo* CVelSpline2::ClassInfo() const { return VelClassOf<kClassSpline2>(); }
const VelClassInfo* CVelSPoly2::ClassInfo() const { return VelClassOf<kClassSPoly2>(); }
const VelClassInfo* CVelSpline3::ClassInfo() const { return VelClassOf<kClassSpline3>(); }
const VelClassInfo* CVelSPoly3::ClassInfo() const { return VelClassOf<kClassSPoly3>(); }

CVelSplineBase::CVelSplineBase(IDocFile* doc, IEntity* parent, bool threeD, bool closed)
    : CVelEntity(doc, parent), m_b3D(threeD), m_bClosed(closed) {
  // The element size follows m_b3D, and both are fixed from here on. Later code tests m_pNodes for
  // null before using it.
  m_pNodes = MakeNodeArray(threeD);
  // Once more, now that the fill record is there to take the current fill.
  if (closed) Msg(MSG_EntInitAttr, 0);
}

CVelSplineBase::~CVelSplineBase() {
  if (m_pNodes) m_pNodes->Release();
}

// A case that does not suit this spline's space or closedness breaks out of the switch and so
// reaches CVelEntity::Msg; a return ends the handling here.
void* CVelSplineBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntCanDropRcv:
      if (!m_bClosed) break;
      return RtnBool(true);
    case MSG_EntDataChanged:
      return OnDataChanged(MPARMPTR(void*));
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntGetFillRec:
    case MSG_FSGetFillAttr:
      if (!m_bClosed) break;
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (!m_bClosed) break;
      // A null record leaves the fill as it was, yet the message still counts as handled.
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return IM_RTN_NOTHING;
    case MSG_EntSetPt2:
    case MSG_EntSetPt3:
      // Both ids share this case, and the one for the other space goes to the base: MSG_EntSetPt3
      // sent to a 2-D spline compares true with false and breaks.
      if ((idMsg == MSG_EntSetPt3) != m_b3D) break;
      return OnSetPt(MPARMPTR(const void*));
    case MSG_EntSetSplineInt:
      return OnSetInt(MPARMPTR(const MSGS_EntSetInt*));
    case MSG_EntSetParam:
      return OnSetParam(MPARMPTR(const MSGS_EntSetValue*));
    case MSG_EntSetNodes2:
    case MSG_EntSetNodes3:
      if ((idMsg == MSG_EntSetNodes3) != m_b3D) break;
      return OnSetNodes(MPARMPTR(const MSGS_EntSetNodes*));
    case MSG_EntGetNodes2:
    case MSG_EntGetNodes3:
      if ((idMsg == MSG_EntGetNodes3) != m_b3D) break;
      // Only list 0 exists. The answer is the entity's own array, not a copy, and no reference is
      // added here, so it can go away once the nodes are replaced or the entity is destroyed.
      return mp == 0 ? m_pNodes : nullptr;
    case MSG_EntGetPoint:
      return RtnBool(false);
    case MSG_EntResizeStart:
      if (m_b3D) break;
      return RtnInt(CheckResizeXT(MPARMPTR(MOUSEPKT*), &m_cache.box));
    case MSG_EntResizeTo:
      if (m_b3D) break;
      if (PrepResizeXT(MPARMPTR(GPOINT2D*)) && m_pNodes && m_pNodes->ArCount())
        ResizeNodes2XT(m_pNodes->ArCount(), static_cast<GPOINT2D*>(m_pNodes->ArData()));
      // Sent even when no node was resized; it leads to OnDataChanged, which drops the cached box
      // so that the next draw measures it again.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntStartDynEdit:
      if (m_b3D || m_bClosed) break;
      StartDynEdit(u"$DEPATH2", MPARMPTR(GPOINT3D*));
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
  }
  return CVelEntity::Msg(idMsg, mp);
}

bool CVelSplineBase::ReadBody(CBDScan& body, uint32_t version) {
  if (!m_pNodes || !ReadSplineBody(body, version, m_b3D, &m_head, m_pNodes)) return false;
  // The cached box belongs to the nodes held before the read. A failed read returns earlier and
  // leaves the flag alone.
  m_cache.valid = 0;
  return true;
}

// The version is ignored here and in BodySize alike, so the announced size and the bytes written
// agree.
void CVelSplineBase::WriteBody(RecWriter& w, uint32_t) { WriteSplineBody(w, m_b3D, m_head, m_pNodes); }

int64_t CVelSplineBase::BodySize(uint32_t) { return SplineBodySize(m_b3D, m_pNodes); }

// The copy must be a spline of the same space, as the cast is unchecked. It gets its own node
// array, and its old one is released only once the duplicate exists, so a failed ArDup leaves the
// copy with valid nodes.
void CVelSplineBase::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelSplineBase*>(copy);
  c->m_head = m_head;
  if (IArray* dup = m_pNodes ? m_pNodes->ArDup() : nullptr) {
    if (c->m_pNodes) c->m_pNodes->Release();
    c->m_pNodes = dup;
  }
}

void CVelSplineBase::MarkExtInvalid() { Msg(MSG_DbSetExtInvalid, MpBool(true)); }

void* CVelSplineBase::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  // Closed is tested first because DrawClosed serves both spaces; the two branches after it are
  // for open splines only.
  if (m_bClosed)
    DrawClosed(gp);
  else if (m_b3D)
    DrawOpen3(gp);
  else
    DrawOpen2(gp);
  return IM_RTN_NOTHING;
}

// The visibility test runs on the box of the last draw; the box is then
// measured from the points just made.
void CVelSplineBase::DrawOpen2(IGeoProc* gp) {
  if (IsOutside(gp, m_cache)) return;
  SetDrawAttrs(gp);
  VelSplinePointsHolder pts{MakeSplinePoints(m_head, m_pNodes, false, false)};
  MSGS_GPPoints2 p = Points2(pts.a);
  if (p.n) AsObj(gp)->Msg(MSG_GPPoly2, MpPtr(&p));
  // Replays the points already made into the measuring processor, so the curve is computed once
  // per draw; pts has to outlive this call.
  RefreshExtents(m_cache, [&p](IGeoProc* ext) {
    if (p.n) AsObj(ext)->Msg(MSG_GPPoly2, MpPtr(&p));
  });
  DrawHandles(gp, m_cache);
}

// The open 3-D spline is drawn without a visibility test, box or handles.
void CVelSplineBase::DrawOpen3(IGeoProc* gp) {
  SetDrawAttrs(gp);
  VelSplinePointsHolder pts{MakeSplinePoints(m_head, m_pNodes, true, false)};
  MSGS_GPPoints3 p = Points3(pts.a);
  if (p.n) AsObj(gp)->Msg(MSG_GPPoly3, MpPtr(&p));
}

void CVelSplineBase::DrawClosed(IGeoProc* gp) {
  if (!m_b3D && SOWinDraw(gp)) return;
  VelSplinePointsHolder pts;
  const MSGID outline = m_b3D ? MSG_GPPgon3 : MSG_GPPgon2;
  const MSGID filled = m_b3D ? MSG_GPFillPgon3 : MSG_GPFillPgon2;
  // Both point records share their layout: a count and the points.
  auto send = [&](IGeoProc* to, MSGID id) {
    if (!pts.a || pts.a->ArCount() == 0) return;
    MSGS_GPPoints2 p = Points2(pts.a);
    AsObj(to)->Msg(id, MpPtr(&p));
  };
  // Here the box is brought up to date before the visibility test, the reverse of DrawOpen2. The
  // points are made inside the callback, so a 2-D polygon whose kept box lies outside the view can
  // be skipped without computing its curve.
  RefreshExtents(m_cache, [&](IGeoProc* ext) {
    pts.a = MakeSplinePoints(m_head, m_pNodes, m_b3D, true);
    send(ext, outline);
  });
  if (!m_b3D && IsOutside(gp, m_cache)) return;
  SetDrawAttrs(gp);
  // The callback may not have run, in which case the points are still to be made.
  if (!pts.a) pts.a = MakeSplinePoints(m_head, m_pNodes, m_b3D, true);
  // The fill goes first so that the outline is drawn over it.
  if (FillsNow(gp)) send(gp, filled);
  send(gp, outline);
  if (!m_b3D) DrawHandles(gp, m_cache);
}

void* CVelSplineBase::OnDataChanged(void* arg) {
  m_cache.valid = 0;
  // The open 3-D spline keeps no box and leaves changes to the base.
  if (m_b3D && !m_bClosed) return CVelEntity::Msg(MSG_EntDataChanged, MpPtr(arg));
  return IM_RTN_NOTHING;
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
  if (!(m_b3D && m_bClosed)) m_cache.valid = 0;
  return IM_RTN_NOTHING;
}

void* CVelSplineBase::OnSetPt(const void* arg) {
  if (!arg || !m_pNodes) return RtnBool(false);
  // The index is read before the record's type is settled, which works only while it is the first
  // field of both MSGS_EntSetPt2 and MSGS_EntSetPt3. With four nodes, 0 to 3 are accepted.
  const auto index = *static_cast<const int32_t*>(arg);
  if (index < 0 || static_cast<uint32_t>(index) >= m_pNodes->ArCount()) return RtnBool(false);
  void* at = m_pNodes->ArAt(static_cast<uint32_t>(index));
  if (m_b3D) {
    *static_cast<GPOINT3D*>(at) = static_cast<const MSGS_EntSetPt3*>(arg)->pt;
  } else {
    MarkExtInvalid();
    *static_cast<GPOINT2D*>(at) = static_cast<const MSGS_EntSetPt2*>(arg)->pt;
  }
  return RtnBool(true);
}

// Index 0 sets the curve kind, 1 the segments. The value is kept here at full width but saved as
// its low byte, so a segres of 300 comes back from a file as 44.
void* CVelSplineBase::OnSetInt(const MSGS_EntSetInt* r) {
  if (!r || (r->index != 0 && r->index != 1)) return RtnBool(false);
  if (!m_b3D) MarkExtInvalid();
  (r->index == 0 ? m_head.smtype : m_head.segres) = static_cast<uint32_t>(r->value);
  return RtnBool(true);
}

// Index 0 sets the start of the parameter range and 1 its end; any other index is refused before
// anything changes.
void* CVelSplineBase::OnSetParam(const MSGS_EntSetValue* r) {
  if (!r || (r->index != 0 && r->index != 1)) return RtnBool(false);
  if (!m_b3D) MarkExtInvalid();
  (r->index == 0 ? m_head.startparm : m_head.endparm) = r->value;
  return RtnBool(true);
}

void* CVelSplineBase::OnSetNodes(const MSGS_EntSetNodes* r) {
  if (!r || r->index != 0 || !r->nodes) return nullptr;
  if (!m_b3D) MarkExtInvalid();
  // Duplicating before the release matters when the caller passes back the entity's own array, as
  // got from MSG_EntGetNodes2 or MSG_EntGetNodes3. If it fails, the old nodes stay and the answer
  // is null.
  IArray* dup = r->nodes->ArDup();
  if (!dup) return nullptr;
  if (m_pNodes) m_pNodes->Release();
  m_pNodes = dup;
  return m_pNodes;
}

void* CVelSplineBase::OnListText(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  ListHeader(s);
  const char16_t* kind = m_head.smtype == 1 ? u"Cubic B-Spline" : u"Parabolic B-Spline";
  // Picks the text id: 142 for open 3-D, 120 for closed in either space, 118 for open 2-D.
  const int32_t text = m_b3D && !m_bClosed ? 142 : m_bClosed ? 120 : 118;
  // Each letter of the type string describes one argument in order, here a string, two doubles and
  // an integer, so the two must be changed together.
  AppendLine(s, text, u"  %1 start=%2 end=%3 segments=%4\n", u"svvi", kind, m_head.startparm, m_head.endparm,
             static_cast<int32_t>(m_head.segres));
  const uint32_t n = m_pNodes ? m_pNodes->ArCount() : 0;
  for (uint32_t i = 0; i < n; ++i) {
    const void* at = m_pNodes->ArAt(i);
    // 3-D nodes are listed with their index whether open or closed; in 2-D the closed polygon
    // lists the bare point.
    if (m_b3D)
      AppendLine(s, 151, u"  %1: %2\n", u"iz", static_cast<int32_t>(i), at);
    else if (m_bClosed)
      AppendLine(s, 152, u"  %1\n", u"p", at);
    else
      AppendLine(s, 151, u"  %1: %2\n", u"ip", static_cast<int32_t>(i), at);
  }
  s->StrAppendLF();
  return IM_RTN_NOTHING;
}

void* CVelSplineBase::OnEnumData(const MSGS_MDMEnumData* r) {
  return EnumData(r, [this](MDPARM* p, IMetadata* svc) {
    Report(p, svc, u"smtype", &m_head.smtype, ENTDATA_UINT);
    Report(p, svc, u"segres", &m_head.segres, ENTDATA_UINT);
    Report(p, svc, u"startparm", &m_head.startparm, ENTDATA_DBL);
    Report(p, svc, u"endparm", &m_head.endparm, ENTDATA_DBL);
    // The name and type follow the space, and what is passed is the address of the pointer member,
    // not the array itself.
    Report(p, svc, m_b3D ? u"nodelist3" : u"nodelist2", &m_pNodes, m_b3D ? ENTDATA_NLIST3 : ENTDATA_NLIST2);
  });
}

}  // namespace veldb
