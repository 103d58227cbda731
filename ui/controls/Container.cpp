// Containers: layout that fills the offered rectangle, and the painting of
// plain, gradient, tiled-image and UI-style backgrounds.
#include <new>

#include "controls/ContainerImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"

namespace {

// The style parts of a container panel and of an extended container.
constexpr int32_t kPartContainer = 14;
constexpr int32_t kPartPanel = 0;
// Only the CContainerEx constructor uses this, to fill m_clr4. DrawStylePanel does not read it;
// the base hands it out for MSG_CtlGetBkColor.
constexpr uint32_t kExBackground = 49;

// Paints a UI-style panel: back, children, frame. Without a style manager
// the children are still drawn.
void DrawStylePanel(IControl* ctl, IControl* window, RECT* rect, int32_t part) {
  IMObject* styles = pgp[hUIStyleMgr];
  if (!styles) {
    ctl->DbSendImmediate(MSG_CtlDraw, nullptr);
    return;
  }
  // The frame goes last so that it lies over whatever the children painted along the edges.
  MSGS_UIStylePart back{window, rect, part};
  styles->Msg(MSG_UIStyleDrawBack, MpPtr(&back));
  MSGS_UIStyleDrawChildren kids{ctl, rect};
  styles->Msg(MSG_UIStyleDrawChildren, MpPtr(&kids));
  MSGS_UIStylePart frame{window, rect, part};
  styles->Msg(MSG_UIStyleDrawFrame, MpPtr(&frame));
}

bool IsControlId(MSGID id) { return (id & MSGC_MASK) == MSGC_CTL; }
bool IsDbObjectId(MSGID id) { return (id & MSGC_MASK) == MSGC_DBOBJ; }

}  // namespace

// Zero in m_clr4 makes OnContainerDraw ask the style manager for the colour at each draw.
CContainer::CContainer(IControl* parent, uint32_t id) : CControl(parent, id) { m_clr4 = 0; }

void* CContainer::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_CONTAINER);
    case MSG_CtlResize:
      return OnContainerResize(MPARMPTR(RECT*));
    case MSG_CtlKey:
      return IM_RTN_NOTHING;
    case MSG_CtlDraw:
      return OnContainerDraw();
    // The pointer is kept without a reference, so the sender must keep the image alive while it is
    // set. A null pointer brings the colour or gradient background back.
    case MSG_CtlSetBkImage:
      m_pBkImage = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    // No message here clears m_fStylePanel again. While it is set, OnContainerDraw returns before
    // it looks at m_pBkImage.
    case MSG_CtlSetStylePanel:
      m_fStylePanel = true;
      m_pBkImage = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
  }
  // The control base answers no database-object id itself and passes them on.
  if (IsControlId(idMsg) || IsDbObjectId(idMsg)) MSGFWDBASE(CControl);
  // Ids of other classes stop here, even where CControl::Msg would have a case for them.
  return IM_RTN_IGNORED;
}

// The draw target is fetched before the shown test, so a hidden container picks up a new one too.
// Children dock into m_rcInner: offered 0,0,200,100, a CTRLLOC_TOP child of size 20 takes 0 to 20
// and moves the inner top to 21, while m_rcOuter still spans 0 to 100 for the background.
void* CContainer::OnContainerResize(RECT* offered) {
  if (m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  if (!m_fShown || !offered) return IM_RTN_NOTHING;
  m_rcOuter = m_rcFrame = m_rcInner = *offered;
  SendToChildren(MSG_CtlResize, MpPtr(&m_rcInner));
  m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

void* CContainer::OnContainerDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  if (m_fStylePanel) {
    DrawStylePanel(Ctl(), AsControl(static_cast<IMObject*>(OnCtlWindow())), &m_rcOuter, kPartContainer);
    return IM_RTN_NOTHING;
  }
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  if (m_pBkImage) {
    MSGS_DrawImageIn rec{static_cast<IImage*>(m_pBkImage), &m_rcOuter};
    draw->Msg(MSG_DrawImageTiled, MpPtr(&rec));
  } else if (m_clr4 == CONTAINER_GRADIENT) {
    MSGS_DrawGradientRect rec{0, 0xFF381F1Fu, 0xFFC08F83u, &m_rcOuter};
    draw->Msg(MSG_DrawGradientRect, MpPtr(&rec));
  } else {
    // The colour found goes into a local and m_clr4 stays 0, so the next draw asks again. Without
    // a style manager the fill colour is 0 itself.
    uint32_t colour = m_clr4;
    if (colour == 0) {
      if (IMObject* styles = pgp[hUIStyleMgr]) {
        MSGS_UIStyleGetAttr attr{2, 4, 2};
        colour = AsU32(styles->Msg(MSG_UIStyleGetAttr, MpPtr(&attr)));
      }
    }
    draw->Msg(MSG_DrawSetFillColor, MpU32(colour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcOuter));
  }
  draw->Msg(MSG_DrawSaveRect, MpPtr(&m_rcOuter));
  // The background covers all of m_rcOuter, so children drawn any earlier would be painted over.
  DbSendImmediate(MSG_CtlDraw, nullptr);
  return IM_RTN_NOTHING;
}

CContainerEx::CContainerEx(IControl* parent, uint32_t id, const CTRLLOC* loc) : CControl(parent, id) {
  // The record is copied, so it may be a local of the caller, as in the template overload below.
  if (loc) m_loc = *loc;
  m_clr4 = kExBackground;
}

// There is no resize case here: MSG_CtlResize reaches CControl, which places the panel by m_loc.
void* CContainerEx::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_CONTAINER);
    case MSG_CtlKey:
      return IM_RTN_NOTHING;
    case MSG_CtlDraw:
      if (m_fShown && m_fLaidOut)
        DrawStylePanel(Ctl(), AsControl(static_cast<IMObject*>(OnCtlWindow())), &m_rcOuter, kPartPanel);
      return IM_RTN_NOTHING;
  }
  // The control base answers no database-object id itself and passes them on.
  if (IsControlId(idMsg) || IsDbObjectId(idMsg)) MSGFWDBASE(CControl);
  return IM_RTN_IGNORED;
}

IControl* MakeContainer(IControl* parent, uint32_t id) {
  auto* c = new (std::nothrow) CContainer(parent, id);
  return c ? c->Ctl() : nullptr;
}

IControl* MakeContainerEx(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* c = new (std::nothrow) CContainerEx(parent, id, loc);
  return c ? c->Ctl() : nullptr;
}

IControl* MakeContainer(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  // Scanning moves this copy. The caller's cursor advances only once the control exists, so after
  // a failure it still points at the start of the entry.
  const char16_t* p = *cursor;
  int32_t id = 0;
  if (!svc->SvcScanInt(&p, &id, nullptr)) return nullptr;
  IControl* c = MakeContainer(parent ? *parent : nullptr, static_cast<uint32_t>(id));
  if (c) *cursor = p;
  return c;
}

IControl* MakeContainerEx(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = cursor ? *cursor : nullptr;
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  IControl* c = MakeContainerEx(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc);
  if (c) *cursor = p;
  return c;
}
