// The renderer's attributes: colours and their lock, widths, dash sources,
// fill painters, the document, and clearing.
#include "graphics/render/GDrawImpl.h"
#include "tarnc/MsgSend.h"

void* CGDraw::MsgStyle(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPSetLColor:
      return SetLColor(static_cast<uint32_t>(mp));
    case MSG_GPSetFColor:
      return SetFColor(static_cast<uint32_t>(mp));
    case MSG_GPSetTColor:
      return SetTColor(static_cast<uint32_t>(mp));
    case MSG_GPGetLColor:
      return RtnU32(m_lColor);
    case MSG_GPGetFColor:
      return RtnU32(m_fColor);
    case MSG_GPGetTColor:
      return RtnU32(m_tColor);
    case MSG_GPLockColors:
      // Locks are counted, so nested ones work: the colour setters do nothing until each lock has
      // been matched by an unlock. The background colour is not covered by the lock.
      ++m_nLock;
      return nullptr;
    case MSG_GPUnlockColors:
      --m_nLock;
      return nullptr;
    case MSG_GPSetBkColor:
      m_bkColor = static_cast<uint32_t>(mp);
      return nullptr;
    case MSG_GPGetBkColor:
      return RtnU32(m_bkColor);
    case MSG_GPSetLWidth:
      SetLWidth(static_cast<uint32_t>(mp));
      return nullptr;
    case MSG_GPGetLWidth:
      return RtnU32(GetLWidth());
    case MSG_GPSetLStyleIB:
      m_pDash = MPARMPTR(ILStyleIB*);
      return nullptr;
    case MSG_GPGetLStyleIB:
      return m_pDash;
    case MSG_GPSetLStyle:
      SetLStyle(MPARMPTR(const void*));
      return nullptr;
    case MSG_GPSetFillProps:
      if (auto* r = MPARMPTR(const MSGS_GPSetFillProps*)) SetFillProps(r);
      return nullptr;
    case MSG_GPSetAttrs:
      return RtnBool(SetAttrs(MPARMPTR(const MSGS_GPSetAttrs*)));
    case MSG_GPSetFStyle:
      SetFStyle(MPARMPTR(const void*));
      return nullptr;
    case MSG_GPSetStyleDoc:
      m_pStyleDoc = MPARMPTR(IMObject*);
      return nullptr;
    case MSG_GPSetDoc:
      m_pDoc = MPARMPTR(IMObject*);
      return nullptr;
    case MSG_GPGetCtl:
      return m_pOwner;
    case MSG_GPToggleRaw:
      // The answer is the new state, so a sender can tell which way it switched and send the
      // message again to go back.
      m_raw = !m_raw;
      return RtnBool(m_raw);
    case MSG_GPClear:
      Clear(static_cast<uint32_t>(mp));
      return nullptr;
    case MSG_GPClearFStyle:
      if (auto* r = MPARMPTR(const MSGS_GPClearFStyle*)) ClearFStyle(r);
      return nullptr;
    default:
      *handled = false;
      return nullptr;
  }
}

// Each setter resolves the codes of the other two colours, in the order the
// table gives (the first replacement may itself be a code the second takes).
void* CGDraw::SetLColor(uint32_t c) {
  if (m_nLock > 0 || c == GP_COLOR_KEEP) return nullptr;
  if (c == GP_COLOR_FILL) c = m_fColor;
  if (c == GP_COLOR_TEXT) c = m_tColor;
  m_lColor = c;
  return MsgTo(m_pDev, MSG_DrawSetPenColor, c);
}

void* CGDraw::SetFColor(uint32_t c) {
  if (m_nLock > 0 || c == GP_COLOR_KEEP) return nullptr;
  if (c == GP_COLOR_LINE) c = m_lColor;
  if (c == GP_COLOR_TEXT) c = m_tColor;
  m_fColor = c;
  return MsgTo(m_pDev, MSG_DrawSetFillColor, c);
}

void* CGDraw::SetTColor(uint32_t c) {
  if (m_nLock > 0 || c == GP_COLOR_KEEP) return nullptr;
  if (c == GP_COLOR_LINE) c = m_lColor;
  if (c == GP_COLOR_FILL) c = m_fColor;
  m_tColor = c;
  return MsgTo(m_pDev, MSG_DrawSetTextColor, c);
}

int32_t CGDraw::LWFactor() {
  if (!m_pDoc) return 1;
  const int32_t f = AsInt(m_pDoc->Msg(MSG_DocFileGetLWFactor, 0));
  // A document that answers nothing usable draws at its own width.
  return f > 0 ? f : 1;
}

// The width is stored already multiplied by the document's factor, so a later change of document
// or factor does not reach it until the width is set again. The product is made in 64 bits and
// held to the largest int32, because the drawing methods cast it to one.
void CGDraw::SetLWidth(uint32_t w) {
  // A width of 0 is 0 at every factor: the document is not asked.
  const uint64_t product = w ? uint64_t{w} * static_cast<uint32_t>(LWFactor()) : 0;
  m_lWidth = product > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(product);
  if (m_pDev) m_pDev->Msg(MSG_DrawSetLineWeight, m_lWidth);
}

// Undoes the factor of SetLWidth: a width of 3 at factor 4 is stored as 12 and read back as 3.
// LWFactor never answers less than 1, so the division cannot fail.
uint32_t CGDraw::GetLWidth() { return m_pDoc ? m_lWidth / static_cast<uint32_t>(LWFactor()) : m_lWidth; }

// One direct style object is made at first use and then filled anew for each record. It gets the
// style document at each call, so a new one set by MSG_GPSetStyleDoc counts only from the next
// record on. If the object cannot be made, the former dash stays.
void CGDraw::SetLStyle(const void* rec) {
  if (!rec) {
    m_pDash = nullptr;
    return;
  }
  if (!m_pDirectL) m_pDirectL = MakeCGDirectLStyle();
  if (!m_pDirectL) return;
  m_pDirectL->Msg(MSG_GPSetStyleDoc, MpPtr(m_pStyleDoc));
  m_pDirectL->Msg(MSG_LSSetData, MpPtr(rec));
  m_pDash = m_pDirectL;
}

// As the seven messages would, in their order.
bool CGDraw::SetAttrs(const MSGS_GPSetAttrs* r) {
  if (!r) return false;
  // The document must be in place first, because SetLWidth asks it for the factor.
  m_pDoc = r->doc;
  SetLWidth(r->width);
  m_pDash = static_cast<ILStyleIB*>(r->dash);
  // The order decides what the colour codes mean: a line or text colour that refers to the fill
  // gets the fill colour from before this call, while a fill colour that refers to the line gets
  // the new line colour.
  SetLColor(r->lColor);
  SetTColor(r->tColor);
  SetFColor(r->fColor);
  if (!r->fill && r->fColor == 0) {
    // No fill, and the fill colour just set to none: all the fill
    // properties could still do is set it to none again, so the document's
    // style table, asked for every entity at every draw, is not.
    m_pPainter = nullptr;
    m_fill = {};
    // Still needed without a fill: SaveForShadow takes its solid painter from this source.
    m_pStyleSrc = r->doc;
    return true;
  }
  const MSGS_GPSetFillProps fill{r->doc, r->fill};
  SetFillProps(&fill);
  return true;
}

// Painter and properties are cleared first, so that each early return leaves no painter of the
// previous shape behind.
void CGDraw::SetFillProps(const MSGS_GPSetFillProps* r) {
  m_pPainter = nullptr;
  m_fill = {};
  m_pStyleSrc = r->source;
  if (!m_pStyleSrc) return;
  const uint32_t noFill = AsU32(m_pStyleSrc->Msg(MSG_FSGetNoFillId, 0));
  if (!r->fill) {
    if (noFill == 0) SetFColor(0);
    return;
  }
  if (r->fill->color == 0) return;
  m_fill = *r->fill;
  auto* style = static_cast<IMObject*>(m_pStyleSrc->Msg(MSG_IdxGet, m_fill.styleId));
  uint32_t color = m_fill.color;
  // The source's no-fill style turns the colour into 0 whatever the record says. An editable style
  // becomes the painter; another style, or an id that is not found, leaves a plain fill in the
  // record's colour.
  if (style && AsU32(style->Msg(MSG_DbId, 0)) == noFill) {
    color = 0;
  } else if (style && AsU32(style->Msg(MSG_FSIsEditable, 0)) == 1) {
    m_pPainter = style;
  }
  // Set through SetFColor, so the lock and the colour codes still apply. m_fill keeps the record's
  // own colour even when 0 is set here.
  SetFColor(color);
}

void CGDraw::SetFStyle(const void* rec) {
  if (!rec) {
    m_pPainter = nullptr;
    m_fill = {};
    return;
  }
  if (!m_pDirectF) m_pDirectF = MakeCGDirectFStyle();
  if (!m_pDirectF) return;
  m_pDirectF->Msg(MSG_GPSetStyleDoc, MpPtr(m_pStyleDoc));
  m_pDirectF->Msg(MSG_FSSetData, MpPtr(rec));
  m_pPainter = m_pDirectF;
  // The record brings no colour of its own into m_fill: the fill colour of this moment is noted,
  // and a later SetFColor does not change it.
  m_fill = {0, m_fColor, 0};
}

// True when the device's own fill is enough: there is no painter, or its kind is 1. FillPgon2 and
// FillPgon3 choose between device and painter by this.
bool CGDraw::PainterPlain() { return !m_pPainter || AsInt(m_pPainter->Msg(MSG_FSGetKind, 0)) == 1; }

// Read from the session settings at each call, so a change there shows at the next line drawn.
// Without a session the answer is no.
bool CGDraw::Antialiasing() {
  IMObject* sess = pgp ? pgp[hSessionMgr] : nullptr;
  if (!sess) return false;
  auto* s = static_cast<const SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0));
  return s && s->antialiasing != 0;
}

// The device is left with c as its fill colour, while m_fColor keeps its value.
void CGDraw::Clear(uint32_t c) {
  if (!m_pDev) return;
  m_pDev->Msg(MSG_DrawSetFillColor, c);
  m_pDev->Msg(MSG_DrawFillRect, MpPtr(&m_devRect));
}

void CGDraw::ClearFStyle(const MSGS_GPClearFStyle* r) {
  if (r->color != 0 && r->styleId != 0 && r->source) {
    auto* style = static_cast<IMObject*>(r->source->Msg(MSG_IdxGet, r->styleId));
    if (style && AsU32(style->Msg(MSG_FSIsEditable, 0)) == 1) {
      m_bkColor = r->color;
      // The ground is laid before the style paints over it. Since Clear changes the device's fill
      // colour, SetFColor must come after it and before the painting.
      Clear(0xFF00FF00);
      SetFColor(m_bkColor);
      MSGS_FSPaintRect pr{this, &m_devRect};
      style->Msg(MSG_FSPaintRect, MpPtr(&pr));
      return;
    }
  }
  m_bkColor = r->color;
  Clear(r->color);
}
