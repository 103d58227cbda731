/*
 * Draws a labelled shape and answers the messages that edit, store, hit and fill it. Messages
 * enter through Msg, which handles short ones in place, hands longer ones to the private On
 * methods and leaves the rest to the base class. Centre and size are the master data; OnChanged
 * derives the box in m_cache from them, and drawing, hit tests and snapping read that box. Code
 * that sets the geometry must therefore send MSG_EntDataChanged afterwards. A resize keeps its
 * state outside the object, from MSG_EntResizeStart through the MSG_EntResizeTo messages that
 * follow.
 */
#include "shapes/VelGShape.h"

#include <algorithm>
#include <cmath>

#include "entities/VelDim.h"
#include "entities/VelHelpersImpl.h"
#include "tables/TableMsgs.h"
#include "tarnc/GMatrix.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"
#include "tarne/Canvas.h"
#include "tarne/GTextEdit.h"

namespace veldb {
namespace {
// Bytes that WriteBody puts besides the label: 1 for the layout, 6 * 8 for the doubles, 4 + 4 for
// colour and font, 2 for the kind and 3 for the flags. A field added there must be added here.
constexpr uint32_t kShapeOwnSize = 62;
constexpr uint32_t kVelGShapeEventDropRcv = 5;
constexpr uint32_t kVelGShapeEventDblClick = 4;

// The names stand in the order of the values below, each ended by a zero; the literal's own final
// zero closes the list, as -1 closes the values. A new kind needs an entry in both.
const char16_t kVelGShapeKindNames[] = u"Rect\0RRect\0Diamond\0Terminal\0Circle\0Ellipse\0Folder\0";
const int32_t kVelGShapeKindValues[] = {0, 1, 2, 3, 4, 5, 6, -1};

// One resize state for all shapes, so a single resize can run at a time.
BoxResize g_shapeResize;
}  // namespace

CVelGShape::CVelGShape(IDocFile* doc, IEntity* parent) : CVelLabelObj(doc, parent, 0.15) {
  // In a constructor the virtual call reaches this class's Msg, not an override in a derived
  // class. It gives the new shape a valid box from the defaults: (-1, -0.5) to (1, 0.5).
  Msg(MSG_EntDataChanged, 0);
}

bool CVelGShape::ReadBody(CBDScan& c, uint32_t version) {
  // The layout byte tells which flags the record holds: 0 has neither of the last two, 1 adds the
  // open-container flag, 2 the shadow. Reading a flag that is not there would shift the start of
  // the label by a byte.
  const uint8_t layout = c.Read8();
  for (double* d : {&m_centre.x, &m_centre.y, &m_size.width, &m_size.height, &m_txHeight, &m_radius})
    *d = c.ReadDouble();
  m_textColor = c.Read32();
  m_font = c.Read32();
  // Going through int16_t keeps the sign: a stored 0xFFFF becomes -1, a kind outside the table,
  // which OnDraw shows as a frame.
  m_kind = static_cast<int16_t>(c.Read16());
  m_factory = ReadFlag(c);
  m_openContainer = layout >= 1 ? ReadFlag(c) : 0;
  m_dropShadow = layout >= 2 ? ReadFlag(c) : 0;
  std::u16string label;
  // A false return leaves a half-read object: the numbers are already replaced, while the label
  // and the cached box are still the old ones.
  if (c.Failed() || !ReadText(c, version, &label)) return false;
  m_label.Set(label);
  Msg(MSG_EntDataChanged, MpPtr(&m_font));
  return true;
}

// Has to match what WriteBody puts for the same version, so both take the label in that version's
// form.
int64_t CVelGShape::BodySize(uint32_t version) { return kShapeOwnSize + TextSize(version, m_label.Get()); }

void CVelGShape::WriteBody(RecWriter& w, uint32_t version) {
  // Layout 2 promises ReadBody that both late flags follow.
  w.Put8(2);
  for (double v : {m_centre.x, m_centre.y, m_size.width, m_size.height, m_txHeight, m_radius}) w.PutDouble(v);
  w.Put32(m_textColor);
  w.Put32(m_font);
  w.Put16(static_cast<uint16_t>(m_kind));
  for (uint8_t b : {m_factory, m_openContainer, m_dropShadow}) w.Put8(b ? 1 : 0);
  WriteRecStr(w, version, m_label.Get());
}

void CVelGShape::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelGShape*>(copy);
  CopyLabelTo(c);
  c->m_centre = m_centre;
  c->m_size = m_size;
  c->m_radius = m_radius;
  c->m_label.Set(m_label.Get());
  c->m_kind = m_kind;
  c->m_openContainer = m_openContainer;
  c->m_dropShadow = m_dropShadow;
  // The fields above were set directly, so the copy's box is still that of its old geometry until
  // this message rebuilds it.
  c->Msg(MSG_EntDataChanged, 0);
}

void* CVelGShape::OnChanged(void* field) {
  // The height rules a circle: a size of 2 by 1 becomes 1 by 1 with radius 0.5. This must come
  // before the box is computed, or the box would keep the old width.
  if (m_kind == kShapeCircle) {
    m_size.width = m_size.height;
    m_radius = m_size.height / 2;
  }
  FontChanged(field);
  const double w = m_size.width / 2, h = m_size.height / 2;
  // Centre (5, 5) with size 2 by 1 gives the box (4, 4.5) to (6, 5.5).
  m_cache.box = {{m_centre.x - w, m_centre.y - h, 0.0}, {m_centre.x + w, m_centre.y + h, 0.0}, 1, {}};
  m_cache.valid = 1;
  return nullptr;
}

// Serves both MSG_EntGetPoint and MSG_EntHasPoint. Indexes 0 to 4 are the middles of the bottom,
// top, left and right sides and the centre; another index answers false and leaves the output
// untouched.
void* CVelGShape::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || !r->out) return RtnBool(false);
  const GEXT3& b = m_cache.box;
  const double cx = m_centre.x, cy = m_centre.y;
  switch (r->index) {
    case 0:
      *r->out = {cx, b.low.y, 0.0};
      break;
    case 1:
      *r->out = {cx, b.high.y, 0.0};
      break;
    case 2:
      *r->out = {b.low.x, cy, 0.0};
      break;
    case 3:
      *r->out = {b.high.x, cy, 0.0};
      break;
    case 4:
      *r->out = {cx, cy, 0.0};
      break;
    default:
      return RtnBool(false);
  }
  return RtnBool(true);
}

void* CVelGShape::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      // The break lets the base class see the change too, after the box is up to date.
      OnChanged(MPARMPTR(void*));
      break;
    case MSG_DbDropRcv:
      return OnDrop(MPARMPTR(IMObject*));
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntIsViewContainer:
      return RtnBool(!m_openContainer);
    case MSG_EntDblClick:
      // The label editor opens only when the inherited double-click handling did not take the
      // click.
      if (!AsBool(OnDblClick(MPARMPTR(MOUSEPKT*)))) StartCmdTxEdit(Ent(), m_label.Obj(), true);
      return RtnBool(true);
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        // Kinds outside 0 to 6 list as a frame, matching the default case of OnDraw.
        const char16_t* kind = m_kind >= 0 && m_kind <= 6 ? u"shape" : u"frame";
        AppendLine(s, 190, u"  %1 center=%2 size=%3 radius=%4 label=%5 txheight=%6 txcolor=%7 font=%8\n",
                   u"sppdsdxi", kind, &m_centre, &m_size, m_radius,
                   m_label.Obj() ? m_label.Obj()->StrPtr() : u"", m_txHeight, m_textColor, m_font);
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        // The centre moves as a point and the size as an extent; text height and radius are
        // lengths, taken along the direction (0, 1, 0). The children are transformed as well,
        // whether or not the container is open.
        TFormP2(tm, &m_centre);
        TFormSZ2(tm, &m_size);
        TFormD(tm, 0.0, 1.0, 0.0, &m_txHeight);
        TFormD(tm, 0.0, 1.0, 0.0, &m_radius);
        TFormSublistEnts(const_cast<TMATD*>(tm));
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntClearText:
      m_label.Set(u"");
      if (!m_openContainer) StartCmdTxEdit(Ent(), m_label.Obj(), true);
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      return OnSnap(MPARMPTR(const MSGS_EntSnapToGrid*));
    case MSG_EntScaleText:
      // A missing, zero or negative factor leaves the height as it is.
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_txHeight *= *f;
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart: {
      // The box starts at its upper-left corner, hence low x with high y.
      VelBox box{{m_cache.box.low.x, m_cache.box.high.y}, m_size.width, m_size.height};
      return RtnBool(g_shapeResize.Start(MPARMPTR(MOUSEPKT*), box, ppt3CsrGrid));
    }
    case MSG_EntResizeTo:
      if (const auto* p = MPARMPTR(const GPOINT2D*); p && g_shapeResize.code) {
        const double dx = p->x - g_shapeResize.last.x, dy = p->y - g_shapeResize.last.y;
        // Storing the pointer makes dx and dy the step since the previous message, so the changes
        // below add up over the drag.
        g_shapeResize.last = *p;
        const uint32_t code = g_shapeResize.code;
        // Bits 8 and 2 are the left and right sides, 4 and 1 the bottom and top; a corner sets one
        // of each pair. Moving the centre by half the step holds the opposite side still: with
        // sides at 0 and 4, dragging the left one by 1 gives width 3 and centre 2.5, so the sides
        // are 1 and 4.
        if (code & 8) {
          m_size.width -= dx;
          m_centre.x += dx / 2;
        } else if (code & 2) {
          m_size.width += dx;
          m_centre.x += dx / 2;
        }
        if (code & 4) {
          m_size.height -= dy;
          m_centre.y += dy / 2;
        } else if (code & 1) {
          m_size.height += dy;
          m_centre.y += dy / 2;
        }
        // This code shares no bit with the side codes, so the branches above skip it. The centre
        // stays and both sides move, hence twice the step: dx 0.5 widens 2 to 3.
        if (code == 0x100) {
          m_size.width += 2 * dx;
          m_size.height += 2 * dy;
        }
        Msg(MSG_EntDataChanged, 0);
      }
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && (r->code == EGI_ORG_PT || r->code == EGI_CEN_PT) && r->output) {
        *static_cast<GPOINT3D*>(r->output) = {m_centre.x, m_centre.y, 0.0};
        return RtnBool(true);
      }
      break;
    case MSG_EntGetPoint:
    case MSG_EntHasPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_MDMEnumData:
    case MSG_MDMEnumDataEx:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"shape", &m_kind, ENTDATA_ENUM, kVelGShapeKindValues, kVelGShapeKindNames);
        Report(p, svc, u"center", &m_centre, ENTDATA_GPOINT2D);
        Report(p, svc, u"size", &m_size, ENTDATA_GSIZE2);
        Report(p, svc, u"radius", &m_radius, ENTDATA_DBL);
        Report(p, svc, u"label", m_label.Field(), ENTDATA_STG);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
        Report(p, svc, u"font", &m_font, ENTDATA_FONTID);
        Report(p, svc, u"open_container", &m_openContainer, ENTDATA_BOOL);
        Report(p, svc, u"drop_shadow", &m_dropShadow, ENTDATA_BOOL);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
    case MSG_ScriptRunText: {
      const ObjCommand c = SplitObjCommand(MPARMPTR(const char16_t*));
      if (FindKeyword(c.keyword, {u"TXEDIT;"}) == 0) {
        StartCmdTxEdit(Ent(), m_label.Obj(), true);
        return RtnBool(true);
      }
      // The whole text goes on, not the split command, so the default handler can parse it itself.
      return OnDfltScriptText(MPARMPTR(const char16_t*));
    }
    case MSG_DocFileLoaded:
      return IM_RTN_NOTHING;
  }
  return CVelLabelObj::Msg(idMsg, mp);
}

// With a pick processor the box goes to it as drawn geometry: its aperture
// decides, so a pointer on the outline hits, and a pick index that measures
// the shape records the box instead of an answer for one cursor point.
// Without one the point decides.
void* CVelGShape::OnHitTest(const MSGS_EntHitTest* r) {
  if (!r || !m_cache.valid) return nullptr;
  const GEXT3& b = m_cache.box;
  if (IMObject* gp = AsObj(r->gp)) {
    GPRECT2 rect{b.low.x, b.high.y, b.high.x - b.low.x, b.high.y - b.low.y};
    // The reset must come first, or a hit left from earlier geometry would count for this box.
    gp->Msg(MSG_GPResetHit, 0);
    gp->Msg(MSG_GPFillRect2, MpPtr(&rect));
    gp->Msg(MSG_GPRect2, MpPtr(&rect));
    if (!AsBool(gp->Msg(MSG_GPIsHit, 0))) return nullptr;
  } else if (r->pt.x < b.low.x || r->pt.x > b.high.x || r->pt.y < b.low.y || r->pt.y > b.high.y) {
    return nullptr;
  }
  IMObject* hit = nullptr;
  // Children are reached only after the box itself was hit. The walk does not stop at a hit, so
  // the last child that reports one wins over earlier ones.
  if (m_openContainer) {
    auto* exclude = static_cast<IMObject*>(r->reserved);
    ForEachChild(Ent(), [&](IDbObject* o) {
      if (o == exclude || !AsBool(o->Msg(MSG_EntIsVisible, 0))) return true;
      if (auto* h = static_cast<IMObject*>(o->Msg(MSG_EntHitTest, MpPtr(r)))) hit = h;
      return true;
    });
  }
  // The result travels as void* and is cast back to IMObject*, as done for the children above, so
  // it must leave as an IMObject* too.
  return hit ? hit : static_cast<IMObject*>(this);
}

void* CVelGShape::OnDrop(IMObject* o) {
  // An event attached to the shape goes first, and a non-null result from it ends the drop.
  // Otherwise the object becomes a child, if the container is open.
  if (IMObject* ev = AsObj(Ent()->DbFindEvent(kVelGShapeEventDropRcv, nullptr)))
    if (void* r = ev->Msg(MSG_AtrExecute, MpPtr(o))) return r;
  if (!m_openContainer || !o) return RtnBool(false);
  Ent()->DbAppend(o);
  TakeDoc(o, m_pDoc);
  MSGS_DocFileRedrawEnt r{this, 1};
  MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&r));
  return RtnBool(true);
}

void* CVelGShape::OnSnap(const MSGS_EntSnapToGrid* r) {
  if (r && r->grid) {
    if (r->flags & 1) {
      GPOINT2D c = m_centre;
      r->grid->Msg(MSG_GridSnap, MpPtr(&c));
      // A centre that already lies on the grid lets the upper-right corner snap instead, with the
      // lower-left one held. On a grid of whole units, centre (2, 2) and size 3.4 by 2 put that
      // corner at (3.7, 3); it goes to (4, 3), giving width 3.7 and centre (2.15, 2).
      if (c.x != m_centre.x || c.y != m_centre.y) {
        m_centre = c;
      } else {
        const GEXT3& b = m_cache.box;
        GPOINT2D ur{b.high.x, b.high.y};
        r->grid->Msg(MSG_GridSnap, MpPtr(&ur));
        if (ur.x != b.high.x || ur.y != b.high.y) {
          m_size = {std::fabs(ur.x - b.low.x), std::fabs(ur.y - b.low.y)};
          m_centre = {(ur.x + b.low.x) / 2, (ur.y + b.low.y) / 2};
        }
      }
    }
    if (r->flags & 2) {
      // Width and height are snapped as if they were the coordinates of a point.
      GPOINT2D s{m_size.width, m_size.height};
      r->grid->Msg(MSG_GridSnap, MpPtr(&s));
      m_size = {s.x, s.y};
    }
    if (r->flags & 4) {
      MSGS_GridSnapSize d1{&m_radius, 1};
      r->grid->Msg(MSG_GridSnapSize, MpPtr(&d1));
      MSGS_GridSnapSize d2{&m_txHeight, 2};
      r->grid->Msg(MSG_GridSnapSize, MpPtr(&d2));
    }
    if (m_openContainer)
      ForEachChild(Ent(), [&](IDbObject* o) {
        o->Msg(MSG_EntSnapToGrid, MpPtr(r));
        return true;
      });
  }
  Msg(MSG_EntDataChanged, 0);
  return IM_RTN_NOTHING;
}

void* CVelGShape::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  const GEXT3& b = m_cache.box;
  const double xmin = b.low.x, ymin = b.low.y, xmax = b.high.x, ymax = b.high.y;
  const double w = m_size.width, h = m_size.height, cx = m_centre.x, cy = m_centre.y;
  GPRECT2 rect{xmin, ymax, w, h};
  // Measuring needs just the box and the children, so it ends before attributes, clipping and the
  // label.
  if (gp->GPIsExtents()) {
    p->Msg(MSG_GPRect2, MpPtr(&rect));
    if (m_openContainer) EnumSublistGeo(gp);
    return IM_RTN_NOTHING;
  }
  // The order counts: the attributes are set before the test against the view, and a refusal at
  // either step draws nothing.
  if (SOWinDraw(gp) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp))) || IsOutside(gp, m_cache))
    return IM_RTN_NOTHING;
  if (Ent()->DbIsErased()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  const bool shadow = m_dropShadow != 0;
  switch (m_kind) {
    case kShapeRect: {
      if (shadow) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
      p->Msg(MSG_GPFillRect2, MpPtr(&rect));
      p->Msg(MSG_GPRect2, MpPtr(&rect));
      break;
    }
    case kShapeRRect:
    case kShapeTerminal: {
      // A terminal ignores m_radius and rounds its ends by just under half the height: height 1
      // gives 0.49.
      GPRRECT2 rr{xmin, ymax, w, h, m_kind == kShapeTerminal ? 0.49 * h : m_radius};
      if (shadow) p->Msg(MSG_GPShadowRRect2, MpPtr(&rr));
      p->Msg(MSG_GPFillRRect2, MpPtr(&rr));
      p->Msg(MSG_GPRRect2, MpPtr(&rr));
      break;
    }
    case kShapeDiamond:
    case kShapeFolder: {
      // The folder's slants derive from the width: w = 6 gives a = 0.1 and m = 1.904, so the tab's
      // top runs from xmin + 0.1 to xmin + 2.004 and slopes down to the body at xmin + 2.204. Both
      // outlines repeat their first point to close.
      const double a = w / 60, m = 0.34 * (w - 4 * a);
      const GPOINT2D diamond[5] = {{cx, ymax}, {xmin, cy}, {cx, ymin}, {xmax, cy}, {cx, ymax}};
      const GPOINT2D folder[9] = {{xmin, ymax - a},
                                  {xmin + a, ymax},
                                  {xmin + a + m, ymax},
                                  {xmin + 3 * a + m, ymax - 2 * a},
                                  {xmax - a, ymax - 2 * a},
                                  {xmax, ymax - 3 * a},
                                  {xmax, ymin},
                                  {xmin, ymin},
                                  {xmin, ymax - a}};
      const bool isFolder = m_kind == kShapeFolder;
      MSGS_GPPoints2 pts{isFolder ? 9u : 5u, 0, isFolder ? folder : diamond};
      if (shadow) {
        MSGS_GPShadowPgon2 s{pts.n, 0, pts.points, &m_cache.box};
        p->Msg(MSG_GPShadowPgon2, MpPtr(&s));
      }
      p->Msg(MSG_GPFillPgon2, MpPtr(&pts));
      p->Msg(MSG_GPPgon2, MpPtr(&pts));
      if (isFolder) {
        GLINE2D line{{xmin, ymin + 0.85 * h}, {xmax, ymin + 0.85 * h}};
        p->Msg(MSG_GPLine2, MpPtr(&line));
      }
      break;
    }
    case kShapeCircle: {
      GCIR2D c{{cx, cy}, m_radius};
      if (shadow) p->Msg(MSG_GPShadowCir2, MpPtr(&c));
      p->Msg(MSG_GPFillCir2, MpPtr(&c));
      p->Msg(MSG_GPCir2, MpPtr(&c));
      break;
    }
    case kShapeEllipse: {
      // The ellipse takes half the width and the ratio of height to width; the test avoids
      // dividing by a zero width.
      GELIP2D e{{cx, cy}, w / 2, w != 0 ? h / w : 0.0, 0.0};
      if (shadow) p->Msg(MSG_GPShadowElip2, MpPtr(&e));
      p->Msg(MSG_GPFillElip2, MpPtr(&e));
      p->Msg(MSG_GPElip2, MpPtr(&e));
      break;
    }
    default: {
      if (shadow) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
      p->Msg(MSG_GPFillRect2, MpPtr(&rect));
      MSGS_GPFrame3D2 f{rect, 8, 0};
      p->Msg(MSG_GPFrame3D2, MpPtr(&f));
      break;
    }
  }
  // The label, with the current sheet's name put in.
  p->Msg(MSG_GPSetTColor, m_textColor);
  // The label's copy with the sheet name put in, in a string kept for it.
  IStr* copy = m_drawText.Obj();
  if (copy) {
    // The expansion works on this copy in place, so m_label keeps its unexpanded text for storing
    // and editing.
    copy->StrSet(m_label.Obj() ? m_label.Obj()->StrPtr() : u"");
    MsgTo(DocObj(), MSG_DocFileExpandCurSheet, MpPtr(copy));
    const double ym = (ymin + ymax) / 2, t = m_txHeight;
    // The band is one text height tall and sits a tenth of it below the middle: t = 0.5 around ym
    // = 2 runs from 2.2 down to 1.7. The editing frame below uses the same band.
    const GPOINT2D box[2] = {{xmin, ym + 0.4 * t}, {xmax, ym - 0.6 * t}};
    DrawTitle(gp, FontEntry(), t, copy, box, kJustCentre, m_editing);
    if (m_editing && pgp[hTextEdit]) {
      p->Msg(MSG_GPSetLColor, 0xFF0000FFu);
      p->Msg(MSG_GPSetLWidth, 0);
      GPRECT2 tr{xmin, ym + 0.4 * t, w, t};
      p->Msg(MSG_GPRect2, MpPtr(&tr));
    }
  }
  // Drawn after the shape and its label, so the children cover them; the handles come last, on top
  // of the children.
  if (m_openContainer) EnumSublistGeo(gp);
  if (AsBool(Msg(MSG_DbResizeFrame, 0))) {
    const double r4[4] = {xmin, ymin, xmax, ymax};
    MSGS_GPDrawHandles d{r4, 0, {}};
    p->Msg(MSG_GPDrawHandles, MpPtr(&d));
  }
  return IM_RTN_NOTHING;
}

// Returns null when memory runs out. With p = (10, 2) and size 2 by 1 the centre is (9, 2.5) and
// the box (8, 2) to (10, 3). The container stays closed, so drops depend on the event attached
// here, which OnDrop runs first.
CVelGShape* MakeGShapeAt(IDocFile* doc, const GPOINT2D& p, const GSIZE2& size) {
  auto* s = new (std::nothrow) CVelGShape(doc, nullptr);
  if (!s) return nullptr;
  s->m_centre = {p.x - size.width / 2, p.y + size.height / 2};
  s->m_size = size;
  s->m_txHeight = 0.12;
  s->m_kind = kShapeFolder;
  MakeAtrEvent(s->Ent(), kVelGShapeEventDropRcv, ACTION_MOVETOCONTAINER, nullptr, nullptr);
  MakeAtrEvent(s->Ent(), kVelGShapeEventDblClick, ACTION_OPENCONTAINER, nullptr, u"Open Sublist Window");
  if (IMObject* d = AsObj(doc)) {
    const uint32_t style = AsU32(d->Msg(MSG_FSFindByName, MpPtr(u"Folder")));
    // The fill changes only if the document has a style of that name; its third part is kept.
    if (style) s->m_fill = {style, 0xFF9BDAFF, s->m_fill.third};
  }
  // The constructor computed the box from the default geometry, so it has to be rebuilt from the
  // values set here.
  s->Msg(MSG_EntDataChanged, 0);
  return s;
}

}  // namespace veldb
