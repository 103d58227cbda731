#include "entities/VelCircles.h"

#include <cmath>

#include "entities/ReadFiniteImpl.h"
#include "entities/VelHelpersImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Tables.h"
#include "tarnw/DocFile.h"

using namespace velpeer;

namespace veldb {
namespace {

constexpr VelMakerRow kVelCirclesMakers[] = {
    {kClassCir2, MakeVelCir2},
    {kClassArc2, MakeVelArc2},
    {kClassCir3, MakeVelCir3},
    {kClassArc3, MakeVelArc3},
};

IEntity* g_cirSplit[2] = {};  // the split results of each class, until its next split
IEntity* g_arcSplit[2] = {};

void PutOrient(RecWriter& w, const QROT& q, OANG* angles) {
  QRot2OAng(&q, angles);
  w.PutDouble(angles->xy);
  w.PutDouble(angles->yz);
  w.PutDouble(angles->zx);
}

void GetOrient(CBDScan& s, OANG* angles, QROT* q) {
  angles->xy = ReadFinite(s);
  angles->yz = ReadFinite(s);
  angles->zx = ReadFinite(s);
  OAng2QRot(angles, q);
}

}  // namespace

extern const VelFamily kVelCircles;
const VelFamily kVelCircles{"circles and arcs", kVelCirclesMakers};

CVelEntity* MakeVelCir2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelCir2>(doc, parent); }
CVelEntity* MakeVelArc2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelArc2>(doc, parent); }
CVelEntity* MakeVelCir3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelCir3>(doc, parent); }
CVelEntity* MakeVelArc3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelArc3>(doc, parent); }

// ---------------------------------------------------------------------------
// The 2-D circle

const VelClassInfo* CVelCir2::ClassInfo() const { return VelClassOf<kClassCir2>(); }

void* CVelCir2::Msg(MSGDISPATCH) {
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
        AppendLine(s, 106, u"  center=%1 radius=%2\n", u"pd", &m_cir.centre, m_cir.radius);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntSnapToGrid:
      return OnSnap(MPARMPTR(const MSGS_EntSnapToGrid*));
    case MSG_EntSplitAt:
      return OnSplitAt(MPARMPTR(const double*));
    case MSG_EntGetGeo2:
      return mp == 2 ? &m_cir : nullptr;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*))
        GetInfoGCir2(&m_cir, r->code, r->input, r->output);
      return RtnBool(true);
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"center", &m_cir.centre, ENTDATA_GPOINT2D);
        Report(p, svc, u"radius", &m_cir.radius, ENTDATA_DBL);
        Report(p, svc, u"factory", &m_props.flags, ENTDATA_BITFLAG, MdMaskPtr(ENTF_READONLY));
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelCir2::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  // Off the device it costs only its box test, as the arc and the path do.
  RefreshExtents(m_cache, [this](IGeoProc* ext) { AsObj(ext)->Msg(MSG_GPFillCir2, MpPtr(&m_cir)); });
  if (IsOutside(gp, m_cache) || MeasuredByKeptBox(gp, m_cache)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  if (FillsNow(gp)) p->Msg(MSG_GPFillCir2, MpPtr(&m_cir));
  p->Msg(MSG_GPCir2, MpPtr(&m_cir));
  return IM_RTN_NOTHING;
}

// The top point and the centre move; the radius is their new distance, so
// a circle stays a circle and follows the vertical scale.
void* CVelCir2::OnTransform(const TMATD* tm) {
  if (tm) {
    GPOINT2D top{m_cir.centre.x, m_cir.centre.y + m_cir.radius};
    TFormP2(tm, &top);
    TFormP2(tm, &m_cir.centre);
    m_cir.radius = Dist2Pts(&m_cir.centre, &top);
  }
  Msg(MSG_EntDataChanged, 0);
  m_cache.valid = 0;
  return IM_RTN_NOTHING;
}

void* CVelCir2::OnSnap(const MSGS_EntSnapToGrid* r) {
  if (r && (r->flags & 1)) SnapPt2(r->grid, &m_cir.centre);
  if (r && (r->flags & 4)) {
    MSGS_GridSnapSize d{&m_cir.radius, 1};
    MsgTo(r->grid, MSG_GridSnapSize, MpPtr(&d));
  }
  Msg(MSG_EntDataChanged, 0);
  return IM_RTN_NOTHING;
}

// The circle opens into one full arc starting at t's angle. The arc takes
// the circle's attributes (and its fill, when it keeps one), not the
// document's current ones.
void* CVelCir2::OnSplitAt(const double* t) {
  if (!t || !(*t >= 0.0 && *t <= 1.0)) return nullptr;
  GPOINT3D at{};
  if (!GetInfoGCir2(&m_cir, EGI_PT_AT_T, t, &at) || !m_pDoc) return nullptr;
  MSGS_DocFileMakeEntity make{kClassArc2, nullptr};
  auto* arc = static_cast<IMObject*>(DocObj()->Msg(MSG_DocFileMakeEntity, MpPtr(&make)));
  if (!arc) return nullptr;
  if (auto* props = static_cast<ENTPROPS*>(arc->Msg(MSG_EntGetProps, 0))) *props = m_props;
  if (auto* fill = static_cast<GFILLREC*>(arc->Msg(MSG_FSGetFillAttr, 0))) *fill = m_fill;
  GPOINT2D centre = m_cir.centre;
  double radius = m_cir.radius;
  double start = *t * GFULL_TURN;
  double sweep = GFULL_TURN;
  SetByName(arc, u"center", &centre, ENTDATA_GPOINT2D);
  SetByName(arc, u"radius", &radius, ENTDATA_DIST);
  SetByName(arc, u"starting_angle", &start, ENTDATA_BRNG);
  SetByName(arc, u"arc_width", &sweep, ENTDATA_AWID);
  arc->Msg(MSG_EntDataChanged, 0);
  g_cirSplit[0] = AsEntity(arc);
  g_cirSplit[1] = nullptr;
  return g_cirSplit;
}

void* CVelCir2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || r->index < 0 || r->index > 4) return RtnBool(false);
  const GPOINT2D& c = m_cir.centre;
  const double rad = m_cir.radius;
  const GPOINT2D pts[5] = {c, {c.x + rad, c.y}, {c.x, c.y + rad}, {c.x - rad, c.y}, {c.x, c.y - rad}};
  return PointAnswer(r->out, pts[r->index]);
}

void* CVelCir2::OnHitTest(const MSGS_EntHitTest* r) {
  const uint32_t noFill = AsU32(MsgTo(DocObj(), MSG_FSGetNoFillId, 0));
  if (!r || m_fill.color == 0 || m_fill.styleId == noFill) return CVelEntity::Msg(MSG_EntHitTest, MpPtr(r));
  const GPOINT2D p{r->pt.x, r->pt.y};
  return Dist2Pts(&p, &m_cir.centre) <= m_cir.radius ? static_cast<IMObject*>(this) : nullptr;
}

bool CVelCir2::ReadBody(CBDScan& body, uint32_t version) {
  const bool floats = version < kVersionOlder;
  m_cir.centre.x = ReadCoord(body, floats);
  m_cir.centre.y = ReadCoord(body, floats);
  m_cir.radius = ReadCoord(body, floats);
  return !body.Failed();
}

void CVelCir2::WriteBody(RecWriter& w, uint32_t) {
  const double v[] = {m_cir.centre.x, m_cir.centre.y, m_cir.radius};
  w.PutDoubles(v, 3);
}

// ---------------------------------------------------------------------------
// The 2-D arc

const VelClassInfo* CVelArc2::ClassInfo() const { return VelClassOf<kClassArc2>(); }

void* CVelArc2::Msg(MSGDISPATCH) {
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
        AppendLine(s, 108, u"  center=%1 radius=%2 start=%3 sweep=%4\n", u"pdba", &m_arc.circle.centre,
                   m_arc.circle.radius, m_arc.start, m_arc.sweep);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntSplitAt:
      return OnSplitAt(MPARMPTR(const double*));
    case MSG_EntSubCurve:
      return OnSubCurve(MPARMPTR(const MSGS_EntSubCurve*));
    case MSG_EntSetRadius:
      return SetAt0(MPARMPTR(const MSGS_EntSetValue*), &m_arc.circle.radius);
    case MSG_EntSetSweep:
      return SetAt0(MPARMPTR(const MSGS_EntSetValue*), &m_arc.sweep);
    case MSG_EntSetAngle:
      // Every index is taken; only index 0 sets the start.
      if (const auto* r = MPARMPTR(const MSGS_EntSetValue*); r && r->index == 0) m_arc.start = r->value;
      return RtnBool(true);
    case MSG_EntSetPt2:
      return SetAt0(MPARMPTR(const MSGS_EntSetPt2*), &m_arc.circle.centre);
    case MSG_EntGetGeo2:
      return mp == 3 ? &m_arc : nullptr;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoGArc2(&m_arc, r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"center", &m_arc.circle.centre, ENTDATA_GPOINT2D);
        Report(p, svc, u"radius", &m_arc.circle.radius, ENTDATA_DIST);
        Report(p, svc, u"starting_angle", &m_arc.start, ENTDATA_BRNG);
        Report(p, svc, u"arc_width", &m_arc.sweep, ENTDATA_AWID);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelArc2::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  RefreshExtents(m_cache, [this](IGeoProc* ext) { AsObj(ext)->Msg(MSG_GPArc2, MpPtr(&m_arc)); });
  if (IsOutside(gp, m_cache) || MeasuredByKeptBox(gp, m_cache)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  AsObj(gp)->Msg(MSG_GPArc2, MpPtr(&m_arc));
  return IM_RTN_NOTHING;
}

void* CVelArc2::OnTransform(const TMATD* tm) {
  if (tm) {
    GPOINT2D& c = m_arc.circle.centre;
    GPOINT2D top{c.x, c.y + m_arc.circle.radius};
    GPOINT2D start;
    PConv2(&c, m_arc.start, m_arc.circle.radius, &start);
    TFormP2(tm, &top);
    TFormP2(tm, &start);
    TFormP2(tm, &c);
    m_arc.circle.radius = Dist2Pts(&c, &top);
    m_arc.start = Ang2Pts(&c, &start);
    // A mirror turns the arc around: its former end is now its start.
    if (AskMirrorTForm(tm)) m_arc.start = ANorm(m_arc.start - m_arc.sweep);
  }
  Msg(MSG_EntDataChanged, 0);
  m_cache.valid = 0;
  return IM_RTN_NOTHING;
}

void* CVelArc2::OnSplitAt(const double* t) {
  if (!t || !(*t >= 0.0 && *t <= 1.0)) return nullptr;
  IEntity* first = Ent()->EntCopy(false, nullptr);
  IEntity* second = Ent()->EntCopy(false, nullptr);
  if (!first || !second) return nullptr;
  double c = m_arc.sweep * *t;
  double start = ANorm(m_arc.start + c);
  double rest = m_arc.sweep - c;
  SetByName(first, u"arc_width", &c, ENTDATA_AWID);
  SetByName(second, u"starting_angle", &start, ENTDATA_BRNG);
  SetByName(second, u"arc_width", &rest, ENTDATA_AWID);
  g_arcSplit[0] = first;
  g_arcSplit[1] = second;
  return g_arcSplit;
}

void* CVelArc2::OnSubCurve(const MSGS_EntSubCurve* r) {
  if (!r) return nullptr;
  IEntity* copy = Ent()->EntCopy(false, nullptr);
  if (!copy) return nullptr;
  if (auto* arc = static_cast<GARC2D*>(copy->Msg(MSG_EntGetGeo2, 3))) {
    arc->start = ANorm(m_arc.start + r->t0 * m_arc.sweep);
    arc->sweep = (r->t1 - r->t0) * m_arc.sweep;
  }
  copy->Msg(MSG_EntDataChanged, 0);
  return static_cast<IMObject*>(copy);
}

void* CVelArc2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || r->index < 0 || r->index > 2) return RtnBool(false);
  const double angles[3] = {m_arc.start + m_arc.sweep * 0.5, m_arc.start, m_arc.start + m_arc.sweep};
  GPOINT2D p;
  PConv2(&m_arc.circle.centre, angles[r->index], m_arc.circle.radius, &p);
  return PointAnswer(r->out, p);
}

bool CVelArc2::ReadBody(CBDScan& body, uint32_t version) {
  const bool floats = version < kVersionOlder;
  m_arc.circle.centre.x = ReadCoord(body, floats);
  m_arc.circle.centre.y = ReadCoord(body, floats);
  m_arc.circle.radius = ReadCoord(body, floats);
  m_arc.start = ReadCoord(body, floats);
  m_arc.sweep = ReadCoord(body, floats);
  return !body.Failed();
}

void CVelArc2::WriteBody(RecWriter& w, uint32_t) {
  w.PutDouble(m_arc.circle.centre.x);
  w.PutDouble(m_arc.circle.centre.y);
  w.PutDouble(m_arc.circle.radius);
  w.PutDouble(m_arc.start);
  w.PutDouble(m_arc.sweep);
}

// ---------------------------------------------------------------------------
// The 3-D circle and arc: no label, list text, copy or transform of their
// own; those reach the entity base.

CVelCir3::CVelCir3(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) { QIdentity(&m_cir.orient); }
CVelArc3::CVelArc3(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) { QIdentity(&m_arc.orient); }

const VelClassInfo* CVelCir3::ClassInfo() const { return VelClassOf<kClassCir3>(); }
const VelClassInfo* CVelArc3::ClassInfo() const { return VelClassOf<kClassArc3>(); }

void* CVelCir3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*)) {
        SetDrawAttrs(gp);
        if (FillsNow(gp)) AsObj(gp)->Msg(MSG_GPFillCir3, MpPtr(&m_cir));
        AsObj(gp)->Msg(MSG_GPCir3, MpPtr(&m_cir));
      }
      return IM_RTN_NOTHING;
    case MSG_EntCopy:
    case MSG_EntListText:
    case MSG_EntTransform:
      return CDbEntity::Msg(idMsg, mp);
    case MSG_EntSetRadius:
      return SetAt0(MPARMPTR(const MSGS_EntSetValue*), &m_cir.radius);
    case MSG_EntSetPt3:
      return SetAt0(MPARMPTR(const MSGS_EntSetPt3*), &m_cir.centre);
    case MSG_EntSetQRot:
      return SetAt0(MPARMPTR(const MSGS_EntSetQRot*), &m_cir.orient);
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"center", &m_cir.centre, ENTDATA_GPOINT3D);
        Report(p, svc, u"radius", &m_cir.radius, ENTDATA_DBL);
        Report(p, svc, u"quaternion_rotation", &m_cir.orient, ENTDATA_QROT);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelArc3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*)) {
        SetDrawAttrs(gp);
        AsObj(gp)->Msg(MSG_GPArc3, MpPtr(&m_arc));
      }
      return IM_RTN_NOTHING;
    case MSG_EntCopy:
    case MSG_EntListText:
    case MSG_EntTransform:
      return CDbEntity::Msg(idMsg, mp);
    case MSG_EntSetRadius:
      return SetAt0(MPARMPTR(const MSGS_EntSetValue*), &m_arc.radius);
    case MSG_EntSetSweep:
      return SetAt0(MPARMPTR(const MSGS_EntSetValue*), &m_arc.sweep);
    case MSG_EntSetAngle:
      return SetAt0(MPARMPTR(const MSGS_EntSetValue*), &m_arc.start);
    case MSG_EntSetPt3:
      return SetAt0(MPARMPTR(const MSGS_EntSetPt3*), &m_arc.centre);
    case MSG_EntSetQRot:
      return SetAt0(MPARMPTR(const MSGS_EntSetQRot*), &m_arc.orient);
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        // By name only x and y of the centre are reached.
        Report(p, svc, u"center", &m_arc.centre, ENTDATA_GPOINT2D);
        Report(p, svc, u"radius", &m_arc.radius, ENTDATA_DBL);
        Report(p, svc, u"starting_angle", &m_arc.start, ENTDATA_BRNG);
        Report(p, svc, u"arc_width", &m_arc.sweep, ENTDATA_AWID);
        Report(p, svc, u"quaternion_rotation", &m_arc.orient, ENTDATA_QROT);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

// The 3-D classes keep doubles in every version.
bool CVelCir3::ReadBody(CBDScan& body, uint32_t) {
  m_cir.centre = {ReadFinite(body), 0, 0};
  m_cir.centre.y = ReadFinite(body);
  m_cir.centre.z = ReadFinite(body);
  m_cir.radius = ReadFinite(body);
  GetOrient(body, &m_angles, &m_cir.orient);
  return !body.Failed();
}

void CVelCir3::WriteBody(RecWriter& w, uint32_t) {
  w.PutDouble(m_cir.centre.x);
  w.PutDouble(m_cir.centre.y);
  w.PutDouble(m_cir.centre.z);
  w.PutDouble(m_cir.radius);
  PutOrient(w, m_cir.orient, &m_angles);
}

bool CVelArc3::ReadBody(CBDScan& body, uint32_t) {
  m_arc.centre = {ReadFinite(body), 0, 0};
  m_arc.centre.y = ReadFinite(body);
  m_arc.centre.z = ReadFinite(body);
  m_arc.radius = ReadFinite(body);
  GetOrient(body, &m_angles, &m_arc.orient);
  m_arc.start = ReadFinite(body);
  m_arc.sweep = ReadFinite(body);
  return !body.Failed();
}

void CVelArc3::WriteBody(RecWriter& w, uint32_t) {
  w.PutDouble(m_arc.centre.x);
  w.PutDouble(m_arc.centre.y);
  w.PutDouble(m_arc.centre.z);
  w.PutDouble(m_arc.radius);
  PutOrient(w, m_arc.orient, &m_angles);
  w.PutDouble(m_arc.start);
  w.PutDouble(m_arc.sweep);
}

}  // namespace veldb
