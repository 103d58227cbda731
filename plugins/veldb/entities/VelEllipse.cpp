#include "entities/VelEllipse.h"

#include <algorithm>
#include <cmath>

#include "entities/CurveMsgsImpl.h"
#include "file/FileFormat.h"
#include "tarnc/GEllipse.h"
#include "tarnc/GMatrix.h"
#include "tarne/GetInfo.h"

namespace veldb {

namespace {

// Files below version 25 hold 32-bit floats.
double ReadCoord(CBDScan& rec, uint32_t version) {
  return version >= kVersionOlder ? rec.ReadDouble() : static_cast<double>(rec.ReadFloat());
}

bool ReadDoubles(CBDScan& rec, uint32_t version, double* out, int n) {
  if (!rec.Need(static_cast<uint64_t>(n) * (version >= kVersionOlder ? 8 : 4))) return false;
  for (int i = 0; i < n; ++i) out[i] = ReadCoord(rec, version);
  return !rec.Failed();
}

// The linear part of a row-vector matrix as a column-vector map:
// x' = a x + b y, y' = c x + d y.
struct Lin2 {
  double a, b, c, d;
  GPOINT2D Apply(double x, double y) const { return {a * x + b * y, c * x + d * y}; }
  double Det() const { return a * d - b * c; }
};

Lin2 LinearPart(const TMATD* m) { return {m->m[0][0], m->m[1][0], m->m[0][1], m->m[1][1]}; }

bool IsPerspective(const TMATD* m) { return m->m[2][3] != 0.0; }

double Dir(const GPOINT2D& v) { return std::atan2(v.y, v.x); }

// The principal axes of the image of the ellipse: the singular values and
// the left singular direction of L·R·diag(major, minor).
void ImageAxes(const Lin2& l, const GELIP2D& e, double* major, double* ratio, double* rotation) {
  const double cr = std::cos(e.rotation), sr = std::sin(e.rotation);
  const double minor = e.major * e.ratio;
  // Columns: the images of the two semi-axes (conjugate semi-diameters).
  const GPOINT2D u = l.Apply(cr * e.major, sr * e.major);
  const GPOINT2D v = l.Apply(-sr * minor, cr * minor);
  // M = [u v]; M Mᵀ = [[p, q], [q, r]] holds the squared axes.
  const double p = u.x * u.x + v.x * v.x;
  const double q = u.x * u.y + v.x * v.y;
  const double r = u.y * u.y + v.y * v.y;
  const double mean = (p + r) / 2, diff = (p - r) / 2;
  const double root = std::hypot(diff, q);
  const double s1 = std::sqrt(std::max(0.0, mean + root));
  const double s2 = std::sqrt(std::max(0.0, mean - root));
  const double scale = std::sqrt(std::fabs(l.Det()));
  // A similarity map (its columns orthogonal and of one length) keeps the
  // ellipse's shape.
  const double colA = l.a * l.a + l.c * l.c, colB = l.b * l.b + l.d * l.d, cross = l.a * l.b + l.c * l.d;
  const double tol = 1e-12 * std::max(1.0, colA + colB);
  const bool similar = std::fabs(colA - colB) <= tol && std::fabs(cross) <= tol;
  if (similar) {
    // Circles and similarity maps: the major axis goes where the matrix
    // takes it, so a rotation turns the inclination by its own angle.
    *rotation = Dir(u);
    *major = e.major * scale;
    return;
  }
  *major = s1;
  *ratio = s1 > 0 ? s2 / s1 : e.ratio;
  *rotation = 0.5 * std::atan2(2 * q, p - r);
}

double Norm(double a) { return ANorm(a); }

}  // namespace

bool ReadElp2Body(CBDScan& rec, uint32_t version, GELIP2D* out) {
  double v[5];
  if (!ReadDoubles(rec, version, v, 5)) return false;
  *out = {{v[0], v[1]}, v[2], v[3], v[4]};
  return true;
}

bool ReadElA2Body(CBDScan& rec, uint32_t version, GELA2D* out) {
  double v[7];
  if (!ReadDoubles(rec, version, v, 7)) return false;
  *out = {{{v[0], v[1]}, v[2], v[3], v[4]}, v[5], v[6]};
  return true;
}

void WriteElp2Body(RecWriter& w, const GELIP2D& e) {
  for (double d : {e.centre.x, e.centre.y, e.major, e.ratio, e.rotation}) w.PutDouble(d);
}

void WriteElA2Body(RecWriter& w, const GELA2D& a) {
  WriteElp2Body(w, a.ellipse);
  w.PutDouble(a.start);
  w.PutDouble(a.sweep);
}

void TransformElip2(const TMATD* m, GELIP2D* e) {
  if (!m) return;
  const GELIP2D before = *e;
  TFormP2(m, &e->centre);
  if (IsPerspective(m)) return;
  const Lin2 l = LinearPart(m);
  ImageAxes(l, before, &e->major, &e->ratio, &e->rotation);
  e->rotation = Norm(e->rotation);
}

void TransformElA2(const TMATD* m, GELA2D* a) {
  if (!m) return;
  const GELA2D before = *a;
  TransformElip2(m, &a->ellipse);
  if (IsPerspective(m)) return;
  const Lin2 l = LinearPart(m);
  // The end points relative to the centre, and their images' directions.
  GPOINT2D p0{}, p1{};
  GELIP2D atOrigin = before.ellipse;
  atOrigin.centre = {0, 0};
  PtOnElip2(&atOrigin, before.start, &p0);
  PtOnElip2(&atOrigin, before.start + before.sweep, &p1);
  const double d0 = Dir(l.Apply(p0.x, p0.y));
  const double d1 = Dir(l.Apply(p1.x, p1.y));
  const double mag = std::fabs(before.sweep);
  const double sign = before.sweep < 0 ? -1.0 : 1.0;
  const bool mirror = l.Det() < 0;
  // The image arc runs from d0 to d1 in the sweep's sense, or in the other
  // sense under a mirror, where the former end becomes the start.
  const bool ccw = (sign > 0) != mirror;
  double from = ccw ? d0 : d1, to = ccw ? d1 : d0;
  double span = std::fmod(to - from, 2 * M_PI);
  if (span < 0) span += 2 * M_PI;
  // A full turn stays one; otherwise the span nearest the old sweep's
  // size is the right one of the two the wrap allows.
  if (mag >= GFULL_TURN - GTOLERANCE) {
    span = mag;
  } else if (span - mag > M_PI) {
    span -= 2 * M_PI;
  } else if (mag - span > M_PI) {
    span += 2 * M_PI;
  }
  if (sign > 0) {
    a->start = Norm(from);
    a->sweep = span;
  } else {
    // A clockwise arc keeps its negative sweep from the end that comes first clockwise.
    a->start = Norm(to);
    a->sweep = -span;
  }
}

}  // namespace veldb

// ---------------------------------------------------------------------------
// The entities

namespace veldb {

using namespace velcurve;

namespace {

constexpr uint32_t kMenuEllipse = 104;

// The point queries: quarter points of the ellipse, or the start, middle
// and end of the arc, as fractions of the full turn or of the sweep.
bool PointAt(const GELIP2D& e, double direction, GPOINT3D* out) {
  GPOINT2D p{};
  PtOnElip2(&e, direction, &p);
  *out = {p.x, p.y, 0};
  return true;
}

}  // namespace

CVelElp2::CVelElp2(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) { Msg(MSG_EntInitAttr, 0); }

void* CVelElp2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeElp2);
    case MSG_EntCanDropRcv:
      return RtnBool(true);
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
      TransformElip2(MPARMPTR(const TMATD*), &m_geo);
      m_ext.valid = 0;
      return nullptr;
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuEllipse);
    case MSG_EntRecType:
      return RtnU32(kTypeElp2);
    case MSG_EntGetFillAttr:
    case MSG_FSGetFillAttr:
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return nullptr;
    case MSG_EntSetRadius:
    case MSG_EntSetAngle:
    case MSG_EntSetParam:
    case MSG_EntSetPt2:
      return OnSet(idMsg, mp);
    case MSG_EntGetInfo: {
      const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
      if (r && GetInfoGElip2(&m_geo, r->code, r->input, r->output)) return RtnBool(true);
      break;
    }
    case MSG_EntGetKeyPt:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return RtnU32(kElp2BodySize);
  }
  return CDbEntity::Msg(idMsg, mp);
}

void* CVelElp2::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp)) return nullptr;
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  if (NeedsExtents(this, m_ext))
    RefreshExtents(this, &m_ext, [this](IGeoProc* ext) { ext->Msg(MSG_GPElip2, MpPtr(&m_geo)); });
  if (gp->GPIsOutside(&m_ext)) return nullptr;
  if (WantsFill(m_fill, gp)) gp->Msg(MSG_GPFillElip2, MpPtr(&m_geo));
  gp->Msg(MSG_GPElip2, MpPtr(&m_geo));
  return nullptr;
}

void* CVelElp2::OnSet(MSGID id, MPPTR mp) {
  if (id == MSG_EntSetPt2) {
    const auto* r = reinterpret_cast<const MSGS_EntSetPt2*>(mp);
    if (!r || r->index != 0) return nullptr;
    m_geo.centre = r->pt;
    return RtnBool(true);
  }
  const auto* r = reinterpret_cast<const MSGS_EntSetValue*>(mp);
  if (!r || r->index != 0) return nullptr;
  double* field = id == MSG_EntSetRadius  ? &m_geo.major
                  : id == MSG_EntSetAngle ? &m_geo.rotation
                                          : &m_geo.ratio;
  *field = r->value;
  return RtnBool(true);
}

void* CVelElp2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out) return nullptr;
  if (r->index == 0) {
    *r->out = {m_geo.centre.x, m_geo.centre.y, 0};
    return RtnBool(true);
  }
  if (r->index < 1 || r->index > 4) return nullptr;
  return RtnBool(PointAt(m_geo, m_geo.rotation + GFULL_TURN * 0.25 * (r->index - 1), r->out));
}

void* CVelElp2::OnCopy(const MSGS_EntCopy* r) {
  IMObject* parent = r && r->parent ? static_cast<IMObject*>(r->parent) : m_pParent;
  auto* c = new (std::nothrow) CVelElp2(m_pDoc, AsEntity(parent));
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  c->m_fill = m_fill;
  c->m_geo = m_geo;
  return static_cast<IMObject*>(c);
}

void* CVelElp2::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  if (!r || !ReadFront(rec, v, &m_props, &m_fill) || !ReadElp2Body(rec, v, &m_geo)) return RtnBool(false);
  m_ext.valid = 0;
  return RtnBool(true);
}

void* CVelElp2::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  return WriteRecord(r, kTypeElp2, m_nId, m_props, &m_fill, kElp2BodySize,
                     [this](RecWriter& w) { WriteElp2Body(w, m_geo); });
}

CVelElA2::CVelElA2(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {}

void* CVelElA2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeElA2);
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
      TransformElA2(MPARMPTR(const TMATD*), &m_geo);
      m_ext.valid = 0;
      return nullptr;
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuEllipse);
    case MSG_EntRecType:
      return RtnU32(kTypeElA2);
    case MSG_EntSetRadius:
    case MSG_EntSetSweep:
    case MSG_EntSetAngle:
    case MSG_EntSetParam:
    case MSG_EntSetPt2:
      return OnSet(idMsg, mp);
    case MSG_EntGetInfo: {
      const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
      if (r && GetInfoGElA2(&m_geo, r->code, r->input, r->output)) return RtnBool(true);
      break;
    }
    case MSG_EntGetKeyPt:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return RtnU32(kElA2BodySize);
  }
  return CDbEntity::Msg(idMsg, mp);
}

void* CVelElA2::OnDraw(IGeoProc* gp) {
  if (!gp) return nullptr;
  Msg(MSG_EntSetupGeoProc, MpPtr(gp));
  if (NeedsExtents(this, m_ext))
    RefreshExtents(this, &m_ext, [this](IGeoProc* ext) { ext->Msg(MSG_GPElA2, MpPtr(&m_geo)); });
  if (!gp->GPIsOutside(&m_ext)) gp->Msg(MSG_GPElA2, MpPtr(&m_geo));
  return nullptr;
}

void* CVelElA2::OnSet(MSGID id, MPPTR mp) {
  if (id == MSG_EntSetPt2) {
    const auto* r = reinterpret_cast<const MSGS_EntSetPt2*>(mp);
    if (!r || r->index != 0) return nullptr;
    m_geo.ellipse.centre = r->pt;
    return RtnBool(true);
  }
  const auto* r = reinterpret_cast<const MSGS_EntSetValue*>(mp);
  if (!r) return nullptr;
  double* field = nullptr;
  if (id == MSG_EntSetAngle && r->index == 1) {
    field = &m_geo.ellipse.rotation;
  } else if (r->index == 0) {
    field = id == MSG_EntSetRadius  ? &m_geo.ellipse.major
            : id == MSG_EntSetSweep ? &m_geo.sweep
            : id == MSG_EntSetAngle ? &m_geo.start
                                    : &m_geo.ellipse.ratio;
  }
  if (!field) return nullptr;
  *field = r->value;
  return RtnBool(true);
}

void* CVelElA2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out) return nullptr;
  if (r->index == 0) {
    *r->out = {m_geo.ellipse.centre.x, m_geo.ellipse.centre.y, 0};
    return RtnBool(true);
  }
  if (r->index < 1 || r->index > 3) return nullptr;
  return RtnBool(PointAt(m_geo.ellipse, m_geo.start + m_geo.sweep * 0.5 * (r->index - 1), r->out));
}

void* CVelElA2::OnCopy(const MSGS_EntCopy* r) {
  IMObject* parent = r && r->parent ? static_cast<IMObject*>(r->parent) : m_pParent;
  auto* c = new (std::nothrow) CVelElA2(m_pDoc, AsEntity(parent));
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  c->m_geo = m_geo;
  return static_cast<IMObject*>(c);
}

void* CVelElA2::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  if (!r || !ReadFront(rec, v, &m_props, nullptr) || !ReadElA2Body(rec, v, &m_geo)) return RtnBool(false);
  m_ext.valid = 0;
  return RtnBool(true);
}

void* CVelElA2::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  return WriteRecord(r, kTypeElA2, m_nId, m_props, nullptr, kElA2BodySize,
                     [this](RecWriter& w) { WriteElA2Body(w, m_geo); });
}

}  // namespace veldb
