/*
 * Implements the 2-D point, the 2-D line and the 3-D line as message-driven entities. Each class
 * answers the messages it knows in its Msg switch, working straight on its stored coordinates, and
 * passes the rest to CVelEntity. The family table ties class codes to makers, through which copies
 * and new entities are created. ReadBody and WriteBody must keep the same field order. The names
 * reported to the metadata service matter as well, since splitting a 2-D line sets its new ends
 * through them.
 */
#include "entities/VelLines.h"

#include <algorithm>

#include "entities/ReadFiniteImpl.h"
#include "entities/VelHelpersImpl.h"

namespace veldb {
namespace {

// A class is found by its code through this table, so a new class here needs both a row and a
// maker.
constexpr VelMakerRow kVelLinesMakers[] = {
    {kClassPoint2, MakeVelPoint2},
    {kClassLine2, MakeVelLine2},
    {kClassLine3, MakeVelLine3},
};

// All 2-D lines share this array, so a caller must take both pointers out before any other line is
// split.
IEntity* g_lineSplit[2] = {};  // the 2-D line's split results, until the next split

void WritePt2(RecWriter& w, const GPOINT2D& p) {
  const double v[] = {p.x, p.y};
  w.PutDoubles(v, 2);
}
void WritePt3(RecWriter& w, const GPOINT3D& p) {
  w.PutDouble(p.x);
  w.PutDouble(p.y);
  w.PutDouble(p.z);
}
// The x coordinate is read in its own statement so that it comes off the cursor before y. With
// floats set, the coordinates are read in the older form.
GPOINT2D ReadPt2(CBDScan& s, bool floats) {
  const double x = ReadCoord(s, floats);
  return {x, ReadCoord(s, floats)};
}
GPOINT3D ReadPt3(CBDScan& s) {
  const double x = ReadFinite(s);
  const double y = ReadFinite(s);
  return {x, y, ReadFinite(s)};
}

}  // namespace

// A const object at namespace scope is local to its file by default; this extern declaration lets
// the family list refer to it.
extern const VelFamily kVelPointsLines;
const VelFamily kVelPointsLines{"points and lines", kVelLinesMakers};

CVelEntity* MakeVelPoint2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelPoint2>(doc, parent); }
CVelEntity* MakeVelLine2(IDocFile* doc, IEntity* parent) { return MakeVel<CVelLine2>(doc, parent); }
CVelEntity* MakeVelLine3(IDocFile* doc, IEntity* parent) { return MakeVel<CVelLine3>(doc, parent); }

// ---------------------------------------------------------------------------
// The 2-D point

const VelClassInfo* CVelPoint2::ClassInfo() const { return VelClassOf<kClassPoint2>(); }

void* CVelPoint2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      SetDrawAttrs(MPARMPTR(IGeoProc*));
      AsObj(MPARMPTR(IGeoProc*))->Msg(MSG_GPPoint2, MpPtr(&m_pt));
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 104, u"  pt=%1\n", u"p", &m_pt);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (mp) TFormP2(MPARMPTR(const TMATD*), &m_pt);
      return IM_RTN_NOTHING;
    case MSG_EntSetPt2:
      return SetAt0(MPARMPTR(const MSGS_EntSetPt2*), &m_pt);
    case MSG_EntGetGeo2:
      // Hands out the address of the stored point, not a copy, so a write through it changes the
      // entity. Only index 0 exists for a point.
      return mp == 0 ? &m_pt : nullptr;
    case MSG_EntGetInfo:
      return OnGetInfo(MPARMPTR(const MSGS_EntGetInfo*));
    case MSG_EntGetPoint: {
      const auto* r = MPARMPTR(const MSGS_EntGetPt*);
      if (!r || r->index != 0) return RtnBool(false);
      return PointAnswer(r->out, {m_pt.x, m_pt.y, 0});
    }
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*),
                      [this](MDPARM* p, IMetadata* svc) { Report(p, svc, u"pt", &m_pt, ENTDATA_GPOINT2D); });
  }
  return CVelEntity::Msg(idMsg, mp);
}

// A point has a single position, so all codes from EGI_ORG_PT to EGI_CEN_PT get it, with z set to
// 0. The test relies on those codes being consecutive. Other codes, or a request without an
// output, go to the base class.
void* CVelPoint2::OnGetInfo(const MSGS_EntGetInfo* r) {
  if (r && r->output && r->code >= EGI_ORG_PT && r->code <= EGI_CEN_PT)
    return PointAnswer(static_cast<GPOINT3D*>(r->output), {m_pt.x, m_pt.y, 0});
  return CVelEntity::Msg(MSG_EntGetInfo, MpPtr(r));
}

// Versions below kVersionOlder take the float path. The point is assigned before the cursor is
// checked, so after a false result its value must not be relied on.
bool CVelPoint2::ReadBody(CBDScan& body, uint32_t version) {
  m_pt = ReadPt2(body, version < kVersionOlder);
  return !body.Failed();
}

void CVelPoint2::WriteBody(RecWriter& w, uint32_t) { WritePt2(w, m_pt); }

// ---------------------------------------------------------------------------
// The 2-D line

const VelClassInfo* CVelLine2::ClassInfo() const { return VelClassOf<kClassLine2>(); }

// A dashing style draws by a pattern of its own.
bool CVelLine2::InkBox(GEXT3* box, uint32_t* weight) {
  // Returning false leaves box and weight untouched, so the caller may use them only after true.
  if (DashStyle()) return false;
  *weight = m_props.weight;
  // The ends may come in any order, so minimum and maximum are taken per axis: (5,1) to (2,7)
  // gives a box from (2,1) to (5,7). The weight is returned separately and does not widen the box.
  const GPOINT2D& a = m_line.start;
  const GPOINT2D& b = m_line.end;
  *box = GEXT3{
      {std::min(a.x, b.x), std::min(a.y, b.y), 0.0}, {std::max(a.x, b.x), std::max(a.y, b.y), 0.0}, 1, {}};
  return true;
}

void* CVelLine2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*)) {
        // A measure takes the two points and nothing of how they are drawn.
        if (!gp->GPIsExtents()) SetDrawAttrs(gp);
        AsObj(gp)->Msg(MSG_GPLine2, MpPtr(&m_line));
      }
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        // The letters in the last string describe the arguments: p goes with a 2-D point here, z
        // with a 3-D point in CVelLine3. They must match the pointers passed.
        AppendLine(s, 102, u"  p1=%1 p2=%2\n", u"pp", &m_line.start, &m_line.end);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (mp) {
        TFormP2(MPARMPTR(const TMATD*), &m_line.start);
        TFormP2(MPARMPTR(const TMATD*), &m_line.end);
      }
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*); r && (r->flags & 1)) {
        SnapPt2(r->grid, &m_line.start);
        SnapPt2(r->grid, &m_line.end);
      }
      // Sent even when flag 1 is clear and no point was snapped.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSplitAt:
      return OnSplitAt(MPARMPTR(const double*));
    case MSG_EntSubCurve:
      return OnSubCurve(MPARMPTR(const MSGS_EntSubCurve*));
    case MSG_EntGetGeo2:
      // The 2-D line answers to index 1, where the point uses 0. OnSubCurve relies on this to
      // write the ends of its copy.
      return mp == 1 ? &m_line : nullptr;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoGLine2(&m_line, r->code, r->input, r->output))
        return RtnBool(true);
      // Codes that the line geometry cannot answer leave the switch and reach the base class.
      break;
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_EntStartDynEdit:
      StartDynEdit(u"$DELINE2", MPARMPTR(GPOINT3D*));
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"p1", &m_line.start, ENTDATA_GPOINT2D);
        Report(p, svc, u"p2", &m_line.end, ENTDATA_GPOINT2D);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

// Both results begin as full copies, so they keep the line's other properties, and then each has
// one end moved to the split point. Splitting (0,0)-(10,0) at 0.3 gives (0,0)-(3,0) and
// (3,0)-(10,0). Null when the parameter is missing or out of range, the point cannot be found or a
// copy fails.
void* CVelLine2::OnSplitAt(const double* t) {
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  // The limits 0 and 1 are accepted and give one piece of zero length.
  if (!t || !(*t >= 0.0 && *t <= 1.0)) return nullptr;
  GPOINT3D at{};
  if (!GetInfoGLine2(&m_line, EGI_PT_AT_T, t, &at)) return nullptr;
  IEntity* first = Ent()->EntCopy(false, nullptr);
  IEntity* second = Ent()->EntCopy(false, nullptr);
  if (!first || !second) return nullptr;
  GPOINT2D p{at.x, at.y};
  // The names p1 and p2 must stay the same as those reported under MSG_MDMEnumData, or the ends
  // are not found.
  SetByName(first, u"p2", &p, ENTDATA_GPOINT2D);
  SetByName(second, u"p1", &p, ENTDATA_GPOINT2D);
  g_lineSplit[0] = first;
  g_lineSplit[1] = second;
  return g_lineSplit;
}

// Copies the line and replaces its ends with the points at t0 and t1. The order of the parameters
// sets the direction: on (0,0)-(8,0), 0.75 and 0.25 give (6,0)-(2,0).
void* CVelLine2::OnSubCurve(const MSGS_EntSubCurve* r) {
  if (!r) return nullptr;
  IEntity* copy = Ent()->EntCopy(false, nullptr);
  if (!copy) return nullptr;
  GPOINT3D a{}, b{};
  Ent()->EntGetInfo(EGI_PT_AT_T, const_cast<double*>(&r->t0), &a);
  Ent()->EntGetInfo(EGI_PT_AT_T, const_cast<double*>(&r->t1), &b);
  // Writes straight into the copy's stored line through the pointer it hands out; no data-changed
  // message is sent here.
  if (auto* line = static_cast<GLINE2D*>(copy->Msg(MSG_EntGetGeo2, 1))) *line = {{a.x, a.y}, {b.x, b.y}};
  return static_cast<IMObject*>(copy);
}

// Index 0 is the start, 1 the end and 2 the midpoint, so (2,4)-(6,10) gives (4,7) for index 2. Any
// other index, or a null request, answers false.
void* CVelLine2::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r) return RtnBool(false);
  const GPOINT2D& a = m_line.start;
  const GPOINT2D& b = m_line.end;
  switch (r->index) {
    case 0:
      return PointAnswer(r->out, {a.x, a.y, 0});
    case 1:
      return PointAnswer(r->out, {b.x, b.y, 0});
    case 2:
      return PointAnswer(r->out, {a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5, 0});
  }
  return RtnBool(false);
}

bool CVelLine2::ReadBody(CBDScan& body, uint32_t version) {
  const bool floats = version < kVersionOlder;
  // Start comes before end, matching WriteBody; swapping the two reads would reverse the line.
  m_line.start = ReadPt2(body, floats);
  m_line.end = ReadPt2(body, floats);
  return !body.Failed();
}

void CVelLine2::WriteBody(RecWriter& w, uint32_t) {
  WritePt2(w, m_line.start);
  WritePt2(w, m_line.end);
}

// ---------------------------------------------------------------------------
// The 3-D line

const VelClassInfo* CVelLine3::ClassInfo() const { return VelClassOf<kClassLine3>(); }

// Split, sub-curve, direct geometry and dynamic edit messages have no case here, unlike in the 2-D
// line, so they go to the base class.
void* CVelLine3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDraw:
      SetDrawAttrs(MPARMPTR(IGeoProc*));
      AsObj(MPARMPTR(IGeoProc*))->Msg(MSG_GPLine3, MpPtr(&m_line));
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 126, u"  p1=%1 p2=%2\n", u"zz", &m_line.start, &m_line.end);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (mp) {
        TFormP3(MPARMPTR(const TMATD*), &m_line.start);
        TFormP3(MPARMPTR(const TMATD*), &m_line.end);
      }
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*); r && (r->flags & 1)) {
        SnapPt3(r->grid, &m_line.start);
        SnapPt3(r->grid, &m_line.end);
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && GetInfoGLine3(&m_line, r->code, r->input, r->output))
        return RtnBool(true);
      break;
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        // Reported as 3-D points, because the type tells the service how to treat the address; the
        // 2-D type would not cover z.
        Report(p, svc, u"p1", &m_line.start, ENTDATA_GPOINT3D);
        Report(p, svc, u"p2", &m_line.end, ENTDATA_GPOINT3D);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

// Uses the same indices as the 2-D line, with z included: the midpoint of (0,0,2)-(4,6,10) is
// (2,3,6).
void* CVelLine3::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r) return RtnBool(false);
  const GPOINT3D& a = m_line.start;
  const GPOINT3D& b = m_line.end;
  switch (r->index) {
    case 0:
      return PointAnswer(r->out, a);
    case 1:
      return PointAnswer(r->out, b);
    case 2:
      return PointAnswer(r->out, {a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5, a.z + (b.z - a.z) * 0.5});
  }
  return RtnBool(false);
}

// The 3-D line keeps doubles in every version.
bool CVelLine3::ReadBody(CBDScan& body, uint32_t) {
  // Six finite doubles, start then end. Both points are overwritten before the cursor is checked,
  // so a false result leaves the line unusable.
  m_line.start = ReadPt3(body);
  m_line.end = ReadPt3(body);
  return !body.Failed();
}

// Writes x, y and z of the start and then of the end, the order ReadPt3 expects.
void CVelLine3::WriteBody(RecWriter& w, uint32_t) {
  WritePt3(w, m_line.start);
  WritePt3(w, m_line.end);
}

}  // namespace veldb
