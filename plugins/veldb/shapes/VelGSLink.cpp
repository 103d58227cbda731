/*
 * Draws a connector between two points that it takes from its link attributes, and stores only its
 * kind and arrow settings in the record. ReadEnds refreshes the end points and the cached box;
 * Route and the two angle methods derive the drawn shape from those points. Msg ties this
 * together: change, load, transform, point and draw messages all lead to ReadEnds before the ends
 * are used.
 */
#include "shapes/VelGSLink.h"

#include <algorithm>

#include "entities/VelHelpersImpl.h"
#include "tarnc/GCurve.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"

namespace veldb {
namespace {
// The arrowhead the document draws for a connector end.
struct MSGS_DrawArrowHead {
  IGeoProc* gp;
  const ASTY* style;
  const GPOINT2D* tip;
  double angle;
};
// The document receives this struct as a bare pointer, so its layout is a contract: three 8-byte
// pointers, then the angle at offset 24.
static_assert(sizeof(MSGS_DrawArrowHead) == 32 && offsetof(MSGS_DrawArrowHead, angle) == 24);

// Angles in radians, a quarter and three quarters of a full turn.
constexpr double kUp = 1.570796327;
constexpr double kDown = 4.712388981;
// Names and values are paired by position and must match GSLinkKind. Each name ends with a zero,
// the literal's own zero closes the list, and -1 ends the values.
const char16_t kKindNames[] = u"Direct\0Aligned\0Curve\0";
const int32_t kKindValues[] = {0, 1, 2, -1};
}  // namespace

// The document's arrow defaults, when it has any, replace the built-in ones; a record read later
// overrides both.
CVelGSLink::CVelGSLink(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  Msg(MSG_EntInitAttr, 0);
  if (const auto* defs = static_cast<const ASTY*>(MsgTo(DocObj(), MSG_DocFileGetArrowDefs, 0)))
    m_arrow = *defs;
}

// Reads the fields in the order WriteBody puts them: five single bytes and two 4-byte floats, the
// 13 that BodySize promises. The first byte is skipped and written as 0. In the flags, bit 1 is
// the start arrow and bit 2 the end arrow, so 3 means both.
bool CVelGSLink::ReadBody(CBDScan& c, uint32_t) {
  c.Read8();
  m_kind = c.Read8();
  m_arrow.length = c.ReadFloat();
  m_arrow.height = c.ReadFloat();
  m_arrow.astyle = c.Read8();
  m_arrow.thick = c.Read8();
  m_arrowFlags = c.Read8();
  m_startArrow = m_arrowFlags & 1 ? 1 : 0;
  m_endArrow = m_arrowFlags & 2 ? 1 : 0;
  return !c.Failed();
}

void CVelGSLink::WriteBody(RecWriter& w, uint32_t) {
  // The two arrow fields are what an edit changes, so the flags are rebuilt from them: an end
  // arrow alone gives 2.
  m_arrowFlags = (m_startArrow ? 1u : 0u) | (m_endArrow ? 2u : 0u);
  w.Put8(0);
  w.Put8(static_cast<uint32_t>(m_kind));
  w.PutFloat(m_arrow.length);
  w.PutFloat(m_arrow.height);
  w.Put8(m_arrow.astyle);
  w.Put8(m_arrow.thick);
  w.Put8(m_arrowFlags);
}

void CVelGSLink::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelGSLink*>(copy);
  c->m_kind = m_kind;
  c->m_arrow = m_arrow;
  c->m_arrowFlags = m_arrowFlags;
  c->m_startArrow = m_startArrow;
  c->m_endArrow = m_endArrow;
  c->m_start = m_start;
  c->m_end = m_end;
  // The link ids are not copied. The copy reads its own link attributes now, and keeps the copied
  // ends where it finds none.
  c->Msg(MSG_EntDataChanged, 0);
}

// An end whose attribute gives no data keeps its last position. The two numbers passed are the
// attribute numbers of the start and the end.
void CVelGSLink::ReadEnds() {
  if (const auto* l = static_cast<const LINKID*>(
          Ent()->DbSendAtrMsg(DBATR_LINKREF, MSG_AtrGetData, reinterpret_cast<void*>(MpU32(1))))) {
    m_startLink = *l;
    m_start = l->pt;
  }
  if (const auto* l = static_cast<const LINKID*>(
          Ent()->DbSendAtrMsg(DBATR_LINKREF, MSG_AtrGetData, reinterpret_cast<void*>(MpU32(2))))) {
    m_endLink = *l;
    m_end = l->pt;
  }
  // The box of the segment between the ends, measured without a processor
  // so that a redraw allocates nothing.
  m_cache.box = {{std::min(m_start.x, m_end.x), std::min(m_start.y, m_end.y), std::min(m_start.z, m_end.z)},
                 {std::max(m_start.x, m_end.x), std::max(m_start.y, m_end.y), std::max(m_start.z, m_end.z)},
                 1,
                 {}};
  // From here MSG_EntGetExtCache is answered from this box, so the invalid mark is cleared with
  // it.
  m_cache.valid = 1;
  Msg(MSG_DbSetExtInvalid, MpBool(false));
}

// Leaves each end vertically and crosses at mid height: from (0,0) to (4,2) the points are (0,0),
// (0,1), (4,1), (4,2). With equal heights it falls into one straight line.
void CVelGSLink::Route(GPOINT2D out[4]) const {
  const double m = (m_start.y + m_end.y) / 2;
  out[0] = {m_start.x, m_start.y};
  out[1] = {m_start.x, m};
  out[2] = {m_end.x, m};
  out[3] = {m_end.x, m_end.y};
}

// Only the heights count, whatever the kind: the higher end gets kUp and the lower kDown, and at
// equal heights both get kDown.
double CVelGSLink::StartAngle() const { return m_start.y > m_end.y ? kUp : kDown; }
double CVelGSLink::EndAngle() const { return m_end.y > m_start.y ? kUp : kDown; }

void* CVelGSLink::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      // The base class handles the change first, then the ends and box are refreshed.
      CVelEntity::Msg(idMsg, mp);
      ReadEnds();
      return IM_RTN_NOTHING;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
    case MSG_DocFileLoaded:
      // A transform moves nothing here, and a loaded record holds no ends, so both just read the
      // ends again from the links.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntGetPoint:
      // Points 0 and 1 are the two ends, as the connector last read them.
      if (const auto* r = MPARMPTR(const MSGS_EntGetPt*); r && (r->index == 0 || r->index == 1)) {
        ReadEnds();
        return PointAnswer(r->out, r->index == 0 ? m_start : m_end);
      }
      return RtnBool(false);
    case MSG_DlgEntEdited:
      MsgTo(DocObj(), MSG_DocFileInvalidate, 0);
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      return OnDfltScriptText(MPARMPTR(const char16_t*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"type", &m_kind, ENTDATA_ENUM, kKindValues, kKindNames);
        Report(p, svc, u"hasStartArrow", &m_startArrow, ENTDATA_BOOL);
        Report(p, svc, u"hasEndArrow", &m_endArrow, ENTDATA_BOOL);
        Report(p, svc, u"ArrowStyle", &m_arrow, ENTDATA_ASTY);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelGSLink::OnDraw(IGeoProc* gp) {
  if (!gp || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  // Read again on each draw, because a linked object may have moved without telling the connector.
  ReadEnds();
  IMObject* p = AsObj(gp);
  GPOINT2D route[4];
  Route(route);
  switch (m_kind) {
    // The direct line uses only the two outer points of the route.
    case kLinkDirect: {
      GLINE2D line{route[0], route[3]};
      p->Msg(MSG_GPLine2, MpPtr(&line));
      break;
    }
    case kLinkAligned: {
      MSGS_GPPoints2 r{4, 0, route};
      p->Msg(MSG_GPPoly2, MpPtr(&r));
      break;
    }
    case kLinkCurve:
      if (IMObject* curve = pgp[hGCurve]) {
        MSGS_GCSpline2 s{1, 0, 0, 4, route};
        if (auto* pts = static_cast<IArray*>(curve->Msg(MSG_GCSpline2, MpPtr(&s)))) {
          MSGS_GPPoints2 r{pts->ArCount(), 0, static_cast<const GPOINT2D*>(pts->ArData())};
          p->Msg(MSG_GPPoly2, MpPtr(&r));
          // r points into the array's data, so the release must wait until the line is drawn.
          // Without the curve service or a result, no line appears, but the arrowheads below still
          // do.
          pts->Release();
        }
      }
      break;
  }
  // The arrowheads come after the line and sit on the route's first and last points, which are the
  // same for all three kinds.
  if (m_startArrow) {
    MSGS_DrawArrowHead a{gp, &m_arrow, &route[0], StartAngle()};
    MsgTo(DocObj(), MSG_DocFileDrawArrow, MpPtr(&a));
  }
  if (m_endArrow) {
    MSGS_DrawArrowHead a{gp, &m_arrow, &route[3], EndAngle()};
    MsgTo(DocObj(), MSG_DocFileDrawArrow, MpPtr(&a));
  }
  return IM_RTN_NOTHING;
}

}  // namespace veldb
