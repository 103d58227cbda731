/*
 * Stores, draws, hit-tests and edits two drawing objects: a box that holds tools under a header
 * band, and a tool that stands in for another object. Both are driven through Msg, which passes
 * what it does not answer to the base class. Reads, transforms, scalings and resizes of the
 * palette end in MSG_EntDataChanged, where OnChanged straightens the box and rebuilds the header
 * height, label area and bounds. The factory keeps two ids instead of geometry: Forward reaches
 * the display object by id at each message, and OnMakeProduct copies the prototype. The resize
 * state and the list of running forwards are shared between objects.
 */
#include "shapes/VelToolPalette.h"

#include <algorithm>
#include <vector>

#include "entities/VelDim.h"
#include "entities/VelHelpersImpl.h"
#include "tables/TableMsgs.h"
#include "tarnc/GMatrix.h"
#include "tarnc/MsgSend.h"
#include "tarne/GTextEdit.h"
#include "tarnw/WinMgr.h"

namespace veldb {
namespace {
constexpr MSGID MSG_FontGetEntry = MSG_FontEntGetGFont;
constexpr uint32_t kVelToolPaletteEventDblClick = 4;
// Shared by all palettes: MSG_EntResizeStart stores the drag here and MSG_EntResizeTo continues
// it, so one drag can run at a time and a start must come first.
BoxResize g_paletteResize;

// The factories whose forwarding runs now, innermost last (UI thread).
std::vector<const void*> g_forwarding;

// The y axis points up and (x, y) is the top left corner, so the box covers y - h to y. With y = 5
// and h = 2 a point at 3 or 5 is inside and one at 2.9 is not; the edges count.
bool Inside(const GPOINT2D& p, double x, double y, double w, double h) {
  return p.x >= x && p.x <= x + w && p.y <= y && p.y >= y - h;
}
}  // namespace

// ---------------------------------------------------------------------------
// The palette

CVelToolPalette::CVelToolPalette(IDocFile* doc, IEntity* parent) : CVelLabelObj(doc, parent, 0.15) {
  // Works out the header height, label area and bounds from the default fields. A virtual call in
  // a constructor runs this class's Msg, not that of a derived class.
  Msg(MSG_EntDataChanged, 0);
}

bool CVelToolPalette::ReadBody(CBDScan& c, uint32_t version) {
  // The leading word is read past and does not choose a layout. The fields after it must be read
  // in the order WriteBody writes them.
  c.Read16();
  m_textColor = c.Read32();
  for (double* d : {&m_origin.x, &m_origin.y, &m_origin.z, &m_size.x, &m_size.y, &m_size.z, &m_txHeight,
                    &m_margin.width, &m_margin.height, &m_radius})
    *d = c.ReadDouble();
  m_reserved = c.Read32();
  m_factory = ReadFlag(c);
  std::u16string label;
  if (c.Failed() || !ReadText(c, version, &label)) return false;
  m_label.Set(label);
  // The label flag sits in an optional tail of three bytes, a word and a byte. A record that ends
  // at the text, or whose word is 0, shows its label; a word of 1 and a byte of 0 hide it.
  m_showLabel = 1;
  if (c.Remaining() >= 3) {
    const uint16_t marker = c.Read16();
    const uint8_t show = c.Read8();
    if (marker >= 1) m_showLabel = show ? 1 : 0;
  }
  // The body holds no font id, so 0 is set to make OnChanged take the document's current font.
  m_font = 0;
  Msg(MSG_EntDataChanged, MpPtr(&m_font));
  return !c.Failed();
}

// Must match WriteBody: 2 + 4 + 10 * 8 + 4 + 1 = 91 bytes before the text and 2 + 1 = 3 after it,
// 94 in all. A field added there changes this number.
int64_t CVelToolPalette::BodySize(uint32_t version) { return 94 + TextSize(version, m_label.Get()); }

void CVelToolPalette::WriteBody(RecWriter& w, uint32_t version) {
  w.Put16(1);
  w.Put32(m_textColor);
  for (double v : {m_origin.x, m_origin.y, m_origin.z, m_size.x, m_size.y, m_size.z, m_txHeight,
                   m_margin.width, m_margin.height, m_radius})
    w.PutDouble(v);
  // Written back as read, so that a save keeps the value.
  w.Put32(m_reserved);
  w.Put8(m_factory ? 1 : 0);
  WriteRecStr(w, version, m_label.Get());
  w.Put16(1);
  w.Put8(m_showLabel ? 1 : 0);
}

// The cast is unchecked, so copy must be a CVelToolPalette. Header height, label area and bounds
// are not copied: the closing data change works them out from the copied fields.
void CVelToolPalette::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelToolPalette*>(copy);
  CopyLabelTo(c);
  c->m_origin = m_origin;
  c->m_size = m_size;
  c->m_margin = m_margin;
  c->m_radius = m_radius;
  c->m_label.Set(m_label.Get());
  c->m_showLabel = m_showLabel;
  c->m_reserved = m_reserved;
  c->Msg(MSG_EntDataChanged, 0);
}

// Brings the box to the form that Inside and the drawing count on: origin at the top left and
// lowest z, sizes not negative. An origin y of 5 with a size y of -2 spans 5 to 7, so it becomes
// origin 7 and size 2.
void* CVelToolPalette::OnChanged(void* field) {
  const double x0 = std::min(m_origin.x, m_origin.x + m_size.x),
               x1 = std::max(m_origin.x, m_origin.x + m_size.x);
  const double y0 = std::min(m_origin.y, m_origin.y - m_size.y),
               y1 = std::max(m_origin.y, m_origin.y - m_size.y);
  const double z0 = std::min(m_origin.z, m_origin.z + m_size.z),
               z1 = std::max(m_origin.z, m_origin.z + m_size.z);
  m_origin = {x0, y1, z0};
  m_size = {x1 - x0, y1 - y0, z1 - z0};
  // One line of text with a margin above and below: a text height of 0.15 and a margin of 0.03
  // give 0.21.
  m_headerHeight = m_txHeight + 2 * m_margin.height;
  m_labelBox[0] = {x0 + m_margin.width, y1 - m_margin.height};
  m_labelBox[1] = {x1 - m_margin.width, y1 - m_txHeight + 2 * m_margin.height};
  if (m_font == 0) m_font = AsU32(MsgTo(DocObj(), MSG_FontTblGetCurId, 0));
  (void)field;
  // OnDraw tests this box to skip a palette that is out of view, so it must follow each change of
  // origin or size.
  m_cache.box = {{x0, y0, z0}, {x1, y1, z1}, 1, {}};
  m_cache.valid = 1;
  return nullptr;
}

void* CVelToolPalette::Msg(MSGDISPATCH) {
  switch (idMsg) {
    // The base class hears the change before OnChanged rebuilds the palette's own derived values.
    case MSG_EntDataChanged:
      CVelEntity::Msg(idMsg, mp);
      return OnChanged(MPARMPTR(void*));
    case MSG_DbDropRcv:
      return OnDropRcvOk(MPARMPTR(IMObject*));
    case MSG_EntDblClick:
      return OnDblClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntEditText:
      StartCmdTxEdit(Ent(), m_label.Obj(), true);
      return IM_RTN_NOTHING;
    case MSG_EntHasContents:
      return RtnBool(Ent()->DbHasSL());
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 156, u"  origin=%1 size=%2 radius=%3 label=%4\n", u"zzds", &m_origin, &m_size, m_radius,
                   m_label.Obj() ? m_label.Obj()->StrPtr() : u"");
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    // The sub-list is transformed with the box, so that the tools keep their place in it. The data
    // change sent afterwards straightens the box and rebuilds its bounds.
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        TFormP3(tm, &m_origin);
        TFormSZ3(tm, &m_size);
        TFormSZ2(tm, &m_margin);
        TFormD(tm, 0.0, 1.0, 0.0, &m_txHeight);
        TFormD(tm, 0.0, 1.0, 0.0, &m_headerHeight);
        TFormD(tm, 0.0, 1.0, 0.0, &m_radius);
        TFormSublistEnts(const_cast<TMATD*>(tm));
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntClearText:
      m_label.Set(u"");
      if (m_showLabel) StartCmdTxEdit(Ent(), m_label.Obj(), true);
      return IM_RTN_NOTHING;
    // Margins and text height take the same factor, so the header keeps its proportions: a factor
    // of 2 turns 0.21 into 0.42. A null, zero or negative factor scales nothing.
    case MSG_EntScaleText:
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) {
        m_margin.width *= *f;
        m_margin.height *= *f;
        m_txHeight *= *f;
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart: {
      const VelBox box{{m_origin.x, m_origin.y}, m_size.x, m_size.y};
      return RtnBool(g_paletteResize.Start(MPARMPTR(MOUSEPKT*), box, ppt3Csr));
    }
    // The drag works on a flat copy of the box, which is written back only when To reports
    // success; the z values stay as they are.
    case MSG_EntResizeTo: {
      VelBox box{{m_origin.x, m_origin.y}, m_size.x, m_size.y};
      if (g_paletteResize.To(MPARMPTR(const GPOINT2D*), &box)) {
        m_origin.x = box.origin.x;
        m_origin.y = box.origin.y;
        m_size.x = box.w;
        m_size.y = box.h;
        Msg(MSG_EntDataChanged, 0);
      }
      return IM_RTN_NOTHING;
    }
    case MSG_EntGetPoint:
      if (const auto* r = MPARMPTR(const MSGS_EntGetPt*)) {
        const VelBox box{{m_origin.x, m_origin.y}, m_size.x, m_size.y};
        return RtnBool(box.Point(r->index, r->out));
      }
      return RtnBool(false);
    case MSG_ScriptRunText:
      return OnDfltScriptText(MPARMPTR(const char16_t*));
    // A nonzero argument hides the box and zero shows it; the header band depends on m_showLabel
    // instead. The answer points at the palette's own field, so it must not be used after the
    // palette is gone.
    case MSG_DocFilePaletteDrawMode:
      m_drawFrame = mp ? 0 : 1;
      return &m_headerHeight;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_origin, ENTDATA_GPOINT3D);
        Report(p, svc, u"size", &m_size, ENTDATA_GSIZE3);
        Report(p, svc, u"radius", &m_radius, ENTDATA_DBL);
        // Derived by OnChanged, so a value written here lasts only until the next data change.
        Report(p, svc, u"hdrheight", &m_headerHeight, ENTDATA_DBL, nullptr, nullptr, MDF_ALIAS);
        Report(p, svc, u"label", m_label.Field(), ENTDATA_STG);
        Report(p, svc, u"show_label", &m_showLabel, ENTDATA_BOOL);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        Report(p, svc, u"txmargin", &m_margin, ENTDATA_GSIZE2);
        Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
        Report(p, svc, u"font", &m_font, ENTDATA_FONTID);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
  }
  return CVelLabelObj::Msg(idMsg, mp);
}

// Tools come before the palette: each visible child but the excluded one is asked, and a later hit
// replaces an earlier one. With no child hit, a palette inside a kClassBook parent answers with
// that parent unless Shift is down.
void* CVelToolPalette::OnHitTest(const MSGS_EntHitTest* r) {
  if (!r || !Inside({r->pt.x, r->pt.y}, m_origin.x, m_origin.y, m_size.x, m_size.y)) return nullptr;
  auto* exclude = static_cast<IMObject*>(r->reserved);
  IMObject* hit = nullptr;
  ForEachChild(Ent(), [&](IDbObject* o) {
    if (o == exclude || !AsBool(o->Msg(MSG_EntIsVisible, 0))) return true;
    if (auto* h = static_cast<IMObject*>(o->Msg(MSG_EntHitTest, MpPtr(r)))) hit = h;
    return true;
  });
  if (hit) return hit;
  if (m_pParent && AsU32(m_pParent->Msg(MSG_DbOType, 0)) == kClassBook &&
      !AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown, 0)))
    return m_pParent;
  return static_cast<IMObject*>(this);
}

// The base class gets the first chance at the double click, and only then does the place of the
// cursor count: in the header band it starts editing the label, elsewhere, or without a cursor, it
// opens a view on the palette.
void* CVelToolPalette::OnDblClick(MOUSEPKT* pkt) {
  if (m_factory) return RtnBool(false);
  if (AsBool(CDbEntity::OnDblClick(pkt))) return RtnBool(true);
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrGrid]);
  if (csr && Inside({csr->x, csr->y}, m_origin.x, m_origin.y, m_size.x, m_headerHeight)) {
    StartCmdTxEdit(Ent(), m_label.Obj(), true);
  } else {
    MSGS_DocFileOpenView v{nullptr, 1, this};
    MsgTo(DocObj(), MSG_DocFileOpenView, MpPtr(&v));
  }
  return RtnBool(true);
}

void* CVelToolPalette::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  GPRECT2 rect{m_origin.x, m_origin.y, m_size.x, m_size.y};
  // Erased, picked or measured, the palette is one filled box; its label and tools play no part.
  // This comes before the bounds test, so such a pass gets the box whatever the cached bounds say.
  if (Ent()->DbIsErased() || gp->GPIsPick() || gp->GPIsExtents()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  if (IsOutside(gp, m_cache) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  MSGS_GPSetFillProps fp{DocObj(), &m_fill};
  p->Msg(MSG_GPSetFillProps, MpPtr(&fp));
  if (m_drawFrame) {
    if (m_radius != 0) {
      GPRRECT2 rr{rect.x, rect.y, rect.w, rect.h, m_radius};
      p->Msg(MSG_GPFillRRect2, MpPtr(&rr));
      p->Msg(MSG_GPRRect2, MpPtr(&rr));
    } else {
      p->Msg(MSG_GPFillRect2, MpPtr(&rect));
      MSGS_GPFrame3D2 f{rect, 8, 0};
      p->Msg(MSG_GPFrame3D2, MpPtr(&f));
      p->Msg(MSG_GPRect2, MpPtr(&rect));
    }
  }
  // Drawn after the box because it covers the top of the same rectangle, and drawn even when
  // m_drawFrame is off.
  if (m_showLabel) {
    p->Msg(MSG_GPSetFColor, 49);
    GPRECT2 band{m_origin.x, m_origin.y, m_size.x, m_headerHeight};
    p->Msg(MSG_GPFillRect2, MpPtr(&band));
    MSGS_GPFrame3D2 f{band, 8, 0};
    p->Msg(MSG_GPFrame3D2, MpPtr(&f));
    p->Msg(MSG_GPSetTColor, m_textColor);
    MSGS_IdxSendMsg q{m_font, MSG_FontGetEntry, nullptr};
    auto* font = static_cast<IMObject*>(MsgTo(DocObj(), MSG_IdxSendMsg, MpPtr(&q)));
    DrawTitle(gp, font, m_txHeight, m_label.Obj(), m_labelBox, kJustAuto, m_editing);
    if (m_editing && pgp[hTextEdit]) {
      p->Msg(MSG_GPSetLColor, 0xFF0000FFu);
      p->Msg(MSG_GPRect2, MpPtr(&band));
    }
  }
  DrawBoxHandles(this, gp, VelBox{{m_origin.x, m_origin.y}, m_size.x, m_size.y});
  // The tools are drawn last, so that they lie over the box and the header.
  EnumSublistGeo(gp);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// The factory

bool CVelFactory::ReadBody(CBDScan& c, uint32_t version) {
  c.Read16();
  // The ids are held in locals until the tooltip has been read too, so a record cut short leaves
  // the old ids in place.
  uint32_t display = c.Read32();
  uint32_t proto = c.Read32();
  m_factory = ReadFlag(c);
  std::u16string tip;
  if (c.Failed() || !ReadText(c, version, &tip)) return false;
  m_tooltip.Set(tip);
  m_displayId = display;
  m_protoId = proto;
  return SettleIds();
}

// A factory cannot stand for itself: such ids would forward to itself. A
// missing id takes the other; a factory naming nothing is dropped.
bool CVelFactory::SettleIds() {
  // An own id of 0 is not known yet, so there is nothing to compare with. For a factory with id
  // 12, display 12 and prototype 9 end as 9 and 9, while display 12 and prototype 0 leave nothing
  // and give false.
  const uint32_t self = DbId();
  if (self != 0) {
    if (m_displayId == self) m_displayId = 0;
    if (m_protoId == self) m_protoId = 0;
  }
  if (m_protoId == 0) m_protoId = m_displayId;
  if (m_displayId == 0) m_displayId = m_protoId;
  return m_displayId != 0;
}

// 2 + 4 + 4 + 1 = 11 bytes come before the tooltip, as WriteBody puts them.
int64_t CVelFactory::BodySize(uint32_t version) { return 11 + TextSize(version, m_tooltip.Get()); }

void CVelFactory::WriteBody(RecWriter& w, uint32_t version) {
  w.Put16(0);
  w.Put32(m_displayId);
  w.Put32(m_protoId);
  w.Put8(m_factory ? 1 : 0);
  WriteRecStr(w, version, m_tooltip.Get());
}

// The copy names the same display object and prototype as the original; neither of those is copied
// along.
void CVelFactory::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelFactory*>(copy);
  c->m_displayId = m_displayId;
  c->m_protoId = m_protoId;
  c->m_factory = m_factory;
  c->m_tooltip.Set(m_tooltip.Get());
}

void* CVelFactory::Forward(MSGID id, MPPTR mp) {
  // Callers read null as no answer, so a factory without a display object is neither hit nor
  // drawn.
  if (m_displayId == 0 || m_displayId == DbId()) return nullptr;
  // A display object that leads back to a factory already forwarding
  // would recurse without end: the chain stops there.
  if (std::find(g_forwarding.begin(), g_forwarding.end(), this) != g_forwarding.end()) return nullptr;
  // If A shows B and B shows A, A enters itself and asks B, B asks A, and A, already in the list,
  // answers null. A return placed between push and pop would leave this factory blocked for good.
  g_forwarding.push_back(this);
  MSGS_IdxSendMsg r{m_displayId, id, reinterpret_cast<void*>(mp)};
  void* answer = MsgTo(DocObj(), MSG_IdxSendMsg, MpPtr(&r));
  g_forwarding.pop_back();
  return answer;
}

// Copies the prototype under the given parent, gives the copy an id and moves it to the cursor.
// Null means no product: the prototype is gone, is this factory itself, or could not be copied.
void* CVelFactory::OnMakeProduct(const MSGS_EntMakeProduct* r) {
  IMObject* parent =
      r && r->parent ? r->parent : static_cast<IMObject*>(MsgTo(DocObj(), MSG_DocFileGetEntList, 0));
  auto* proto = static_cast<IMObject*>(MsgTo(DocObj(), MSG_IdxGet, m_protoId));
  if (!proto || proto == static_cast<IMObject*>(this)) return nullptr;
  MSGS_EntCopy c{0, AsEntity(parent)};
  auto* copy = static_cast<IMObject*>(proto->Msg(MSG_EntCopy, MpPtr(&c)));
  if (!copy) return nullptr;
  MsgTo(DocObj(), MSG_DocFileAssignId, MpPtr(copy));
  // The copy moves by the distance from its origin to the cursor: an origin of (2, 1, 0) and a
  // cursor at (5, 3, 0) give a shift of (3, 2, 0). Without a cursor or an origin it stays where it
  // was made.
  GPOINT3D start{};
  MSGS_EntGetInfo q{EGI_ORG_PT, nullptr, &start};
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3Csr]);
  if (csr && AsBool(copy->Msg(MSG_EntGetInfo, MpPtr(&q)))) {
    TMATD tm;
    TMIdentity(&tm);
    TMTran(&tm, csr->x - start.x, csr->y - start.y, csr->z - start.z);
    copy->Msg(MSG_EntTransform, MpPtr(&tm));
  }
  return copy;
}

void* CVelFactory::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbResizeFrameOn:
    case MSG_DbResizeFrameOff:
      return Forward(idMsg, 0);
    // The display object is handed this factory's m_props in place of the caller's argument,
    // between two runs of the base handling.
    case MSG_EntInitAttr: {
      CVelEntity::Msg(idMsg, mp);
      Forward(idMsg, MpPtr(&m_props));
      return CVelEntity::Msg(idMsg, mp);
    }
    // The factory's own event comes first; without one, or when running it answers 0, the base
    // class handles the double click.
    case MSG_EntDblClick:
      if (IAttribute* ev = Ent()->DbFindEvent(kVelToolPaletteEventDblClick, nullptr))
        if (AsObj(ev)->Msg(MSG_AtrExecute, mp)) return RtnBool(true);
      break;
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    // The display object decides whether the point hits, but the answer is the factory, so that a
    // click picks the tool and not the object it shows.
    case MSG_EntHitTest:
      return Forward(idMsg, mp) ? static_cast<IMObject*>(this) : nullptr;
    case MSG_EntMakeProduct:
      return OnMakeProduct(MPARMPTR(const MSGS_EntMakeProduct*));
    case MSG_DocFileReadBody:
      // The record's own id is known once it was read whole.
      if (!CVelEntity::Msg(idMsg, mp)) return nullptr;
      return RtnBool(SettleIds());
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*); gp && SOWinDraw(gp)) return IM_RTN_NOTHING;
      return Forward(idMsg, mp);
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 181, u"  display=%1 prototype=%2 tooltip=%3\n", u"iis", m_displayId, m_protoId,
                   m_tooltip.Obj() ? m_tooltip.Obj()->StrPtr() : u"");
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    // The factory has no geometry of its own and the display object is left alone; only the
    // sub-list is transformed.
    case MSG_EntTransform:
      TFormSublistEnts(MPARMPTR(TMATD*));
      return IM_RTN_NOTHING;
    // The read-only state and m_factory are one flag, so changing it in the attribute list changes
    // what MSG_EntIsReadOnly answers.
    case MSG_EntSetReadOnly:
      m_factory = mp ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_EntIsReadOnly:
      return RtnBool(m_factory != 0);
    // The ids are compared separately because one object can be both display and prototype, as
    // after SettleIds has filled in a missing id.
    case MSG_EntChildIdChanged:
      if (const auto* r = MPARMPTR(const MSGS_EntRemapId*)) {
        if (m_displayId == r->oldId) m_displayId = r->newId;
        if (m_protoId == r->oldId) m_protoId = r->newId;
      }
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart:
    case MSG_EntResizeTo:
      return Forward(idMsg, mp);
    case MSG_CtlTooltip:
      return ShowTooltipAt(MPARMPTR(const CTLHOVER*), m_tooltip.Get());
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"displayid", &m_displayId, ENTDATA_ENTID);
        Report(p, svc, u"protoid", &m_protoId, ENTDATA_ENTID);
        Report(p, svc, u"tooltip", m_tooltip.Field(), ENTDATA_STG);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

}  // namespace veldb
