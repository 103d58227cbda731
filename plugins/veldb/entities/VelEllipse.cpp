#include "entities/VelEllipse.h"

#include <algorithm>
#include <cmath>

#include "entities/ReadFiniteImpl.h"
#include "file/FileFormat.h"
#include "tarnc/GEllipse.h"
#include "tarnc/GMatrix.h"
#include "tarne/GetInfo.h"

namespace veldb {

namespace {

bool ReadDoubles(CBDScan& rec, uint32_t version, double* out, int n) {
  if (!rec.Need(static_cast<uint64_t>(n) * (version >= kVersionOlder ? 8 : 4))) return false;
  // Files below version 25 hold 32-bit floats.
  for (int i = 0; i < n; ++i) out[i] = ReadCoord(rec, version < kVersionOlder);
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

namespace {

constexpr VelMakerRow kVelEllipseMakers[] = {
    {kClassElp2, MakeVelElp2},
    {kClassElA2, MakeVelElA2},
};

// The point queries: quarter points of the ellipse, or the start, middle
// and end of the arc, as fractions of the full turn or of the sweep.
void* PointAt(const GELIP2D& e, double direction, GPOINT3D* out) {
  GPOINT2D p{};
  PtOnElip2(&e, direction, &p);
  *out = {p.x, p.y, 0};
  return RtnBool(true);
}

}  // namespace

extern const VelFamily kVelEllipses;
const VelFamily kVelEllipses{"ellipses", kVelEllipseMakers};

CVelEntity* MakeVelElp2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelElp2>(doc, parent); }
CVelEntity* MakeVelElA2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelElA2>(doc, parent); }

// ---------------------------------------------------------------------------
// The ellipse

CVelElp2::CVelElp2(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  // Once more, now that the fill record is there to take the current fill.
  Msg(MSG_EntInitAttr, 0);
}

const VelClassInfo* CVelElp2::ClassInfo() const { return VelClassOf<kClassElp2>(); }

void* CVelElp2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 110, u"  center=%1 radius=%2 ratio=%3 inclination=%4\n", u"pdvb", &m_geo.centre,
                   m_geo.major, m_geo.ratio, m_geo.rotation);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      TransformElip2(MPARMPTR(const TMATD*), &m_geo);
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntGetFillRec:
    case MSG_FSGetFillAttr:
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return IM_RTN_NOTHING;
    case MSG_EntSetRadius:
    case MSG_EntSetAngle:
    case MSG_EntSetParam:
    case MSG_EntSetPt2:
      return OnSet(idMsg, mp);
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoGElip2(&m_geo, r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"center", &m_geo.centre, ENTDATA_GPOINT2D);
        Report(p, svc, u"radius", &m_geo.major, ENTDATA_DBL);
        Report(p, svc, u"eccentricity", &m_geo.ratio, ENTDATA_DBL);
        Report(p, svc, u"inclination", &m_geo.rotation, ENTDATA_BRNG);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelElp2::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp)) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  RefreshExtents(m_cache, [this](IGeoProc* ext) { AsObj(ext)->Msg(MSG_GPElip2, MpPtr(&m_geo)); });
  if (IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  if (FillsNow(gp)) AsObj(gp)->Msg(MSG_GPFillElip2, MpPtr(&m_geo));
  AsObj(gp)->Msg(MSG_GPElip2, MpPtr(&m_geo));
  return IM_RTN_NOTHING;
}

void* CVelElp2::OnSet(MSGID id, MPPTR mp) {
  if (id == MSG_EntSetPt2) {
    return SetAt0(reinterpret_cast<const MSGS_EntSetPt2*>(mp), &m_geo.centre);
  }
  const auto* r = reinterpret_cast<const MSGS_EntSetValue*>(mp);
  if (!r || r->index != 0) return RtnBool(false);
  double* field = id == MSG_EntSetRadius  ? &m_geo.major
                  : id == MSG_EntSetAngle ? &m_geo.rotation
                                          : &m_geo.ratio;
  *field = r->value;
  return RtnBool(true);
}

void* CVelElp2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out) return RtnBool(false);
  if (r->index == 0) {
    *r->out = {m_geo.centre.x, m_geo.centre.y, 0};
    return RtnBool(true);
  }
  if (r->index < 1 || r->index > 4) return RtnBool(false);
  return PointAt(m_geo, m_geo.rotation + GFULL_TURN * 0.25 * (r->index - 1), r->out);
}

// ---------------------------------------------------------------------------
// The elliptical arc

const VelClassInfo* CVelElA2::ClassInfo() const { return VelClassOf<kClassElA2>(); }

void* CVelElA2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 112, u"  center=%1 radius=%2 ratio=%3 inclination=%4 start=%5 sweep=%6\n", u"pdvbba",
                   &m_geo.ellipse.centre, m_geo.ellipse.major, m_geo.ellipse.ratio, m_geo.ellipse.rotation,
                   m_geo.start, m_geo.sweep);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      TransformElA2(MPARMPTR(const TMATD*), &m_geo);
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntSetRadius:
    case MSG_EntSetSweep:
    case MSG_EntSetAngle:
    case MSG_EntSetParam:
    case MSG_EntSetPt2:
      return OnSet(idMsg, mp);
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoGElA2(&m_geo, r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"center", &m_geo.ellipse.centre, ENTDATA_GPOINT2D);
        Report(p, svc, u"radius", &m_geo.ellipse.major, ENTDATA_DBL);
        Report(p, svc, u"eccentricity", &m_geo.ellipse.ratio, ENTDATA_DBL);
        Report(p, svc, u"inclination_angle", &m_geo.ellipse.rotation, ENTDATA_BRNG);
        Report(p, svc, u"starting_angle", &m_geo.start, ENTDATA_BRNG);
        Report(p, svc, u"arc_width", &m_geo.sweep, ENTDATA_AWID);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelElA2::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  SetDrawAttrs(gp);
  RefreshExtents(m_cache, [this](IGeoProc* ext) { AsObj(ext)->Msg(MSG_GPElA2, MpPtr(&m_geo)); });
  if (!IsOutside(gp, m_cache)) AsObj(gp)->Msg(MSG_GPElA2, MpPtr(&m_geo));
  return IM_RTN_NOTHING;
}

void* CVelElA2::OnSet(MSGID id, MPPTR mp) {
  if (id == MSG_EntSetPt2) {
    return SetAt0(reinterpret_cast<const MSGS_EntSetPt2*>(mp), &m_geo.ellipse.centre);
  }
  const auto* r = reinterpret_cast<const MSGS_EntSetValue*>(mp);
  if (!r) return RtnBool(false);
  double* field = nullptr;
  if (id == MSG_EntSetAngle && r->index == 1) {
    field = &m_geo.ellipse.rotation;
  } else if (r->index == 0) {
    field = id == MSG_EntSetRadius  ? &m_geo.ellipse.major
            : id == MSG_EntSetSweep ? &m_geo.sweep
            : id == MSG_EntSetAngle ? &m_geo.start
                                    : &m_geo.ellipse.ratio;
  }
  if (!field) return RtnBool(false);
  *field = r->value;
  return RtnBool(true);
}

void* CVelElA2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out) return RtnBool(false);
  if (r->index == 0) {
    *r->out = {m_geo.ellipse.centre.x, m_geo.ellipse.centre.y, 0};
    return RtnBool(true);
  }
  if (r->index < 1 || r->index > 3) return RtnBool(false);
  return PointAt(m_geo.ellipse, m_geo.start + m_geo.sweep * 0.5 * (r->index - 1), r->out);
}

}  // namespace veldb
