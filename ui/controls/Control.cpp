// CControl: construction, destruction, the message dispatch and the small
// state handlers. Placement and layout are in ControlLayout.cpp, the window
// and dialog requests in ControlWindow.cpp.
#include "tarnw/Control.h"

#include "controls/ControlDragImpl.h"
#include "controls/TooltipImpl.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/WinApp.h"
#include "tarnw/WinMgr.h"

// A control built without a parent starts with no window; OnCtlWindow looks it up once there is a
// parent to ask.
CControl::CControl(IControl* pParent, uint32_t id) : CDbObject(pParent, id), m_pTooltip(MakeStr()) {
  if (pParent) m_pWindow = static_cast<IMObject*>(pParent->Msg(MSG_CtlGetWindow, 0));
}

// The derived part is already destroyed here, so whoever receives MSG_CtlDeleted can use the
// pointer to recognise the control but gets no derived behaviour from it. The calls after it clear
// the places that may still remember this control: the window drag, the tooltip and the window
// manager.
CControl::~CControl() {
  if (m_pTooltip) m_pTooltip->Release();
  m_pTooltip = nullptr;
  m_fShown = false;
  if (m_pDelNotify) m_pDelNotify->Msg(MSG_CtlDeleted, MpPtr(this));
  ForgetDragHolder(this);
  TooltipForgetOwner(this);
  if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrForgetTarget, MpPtr(this));
}

void CControl::DropFocus() {
  // The answer is a plain void pointer, so this is converted to IMObject first; another base of
  // the object may have a different address. Focus held by another control is left alone.
  if (IMObject* wm = pgp[hWinMgr])
    if (wm->Msg(MSG_WMgrGetFocusCtl, 0) == static_cast<IMObject*>(this)) wm->Msg(MSG_WMgrSetFocusCtl, 0);
}

void CControl::SendToChildren(MSGID id, MPPTR mp) {
  // Descendants follow their parent in one chain, closed by the parent's end marker; no marker
  // means no children. LinkAfterSpan jumps over a child's own descendants: in P, A, a1, end of A,
  // B, end of P, the loop visits A, then B, and stops. Passing a message further down is up to
  // each child.
  if (!m_pSLEnd) return;
  for (CDbObject* p = m_pNext; p && p != m_pSLEnd;) {
    // The next one is found first: the receiver may leave the list.
    CDbObject* pNext = LinkAfterSpan(p);
    p->Msg(id, mp);
    p = pNext;
  }
}

void* CControl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ImgPaint:
      if (IMObject* draw = static_cast<IMObject*>(OnGetDraw())) draw->Msg(MSG_DrawPaint, 0);
      return IM_RTN_NOTHING;
    case MSG_WinClose:
      return OnClose();
    case MSG_CtlRelayout:
      // The control is offered its own last rectangle, so the parent and siblings are not
      // involved. The offer is a copy in m_rcInner because a docked control shrinks what it is
      // offered: with CTRLLOC_TOP, size 20 and top 0, the copy's top becomes 21, then OnLocate
      // resets m_rcInner to the new m_rcOuter, 0 to 20.
      m_rcInner = m_rcOuter;
      Msg(MSG_CtlResize, MpPtr(&m_rcInner));
      return IM_RTN_NOTHING;
    case MSG_CtlResize:
      return OnResize(MPARMPTR(void*));
    case MSG_CtlLocate:
      return OnLocate(MPARMPTR(void*));
    case MSG_CtlFindXY:
      return OnFindXY(MPARMPTR(void*));
    case MSG_CtlMouse:
      if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
      return IM_RTN_NOTHING;
    case MSG_CtlKey:
      return OnKey(MPARMPTR(void*));
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlShow:
      return OnShow(MPARMPTR(void*));
    case MSG_CtlSetLoc:
      return OnSetLoc(MPARMPTR(void*));
    case MSG_CtlGetRect:
      // This is the member itself, not a copy: its values change with the next layout, and the
      // pointer is good only while the control lives.
      return &m_rcOuter;
    case MSG_CtlGetScreenRect:
      return OnSRect(MPARMPTR(void*));
    case MSG_CtlRefresh:
      return OnRefresh();
    case MSG_CtlHighlight:
    case MSG_CtlUnhighlight:
      m_fHighlighted = idMsg == MSG_CtlHighlight;
      return OnDraw();
    case MSG_CtlSetNotify:
      return OnSetNotify(MPARMPTR(void*));
    case MSG_CtlGetNotify:
      return m_pNotify;
    case MSG_CtlSetContext:
      m_pContext = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_CtlPushClip:
      // Each push needs a matching MSG_CtlPopClip, or the clip to this frame stays in force for
      // later drawing.
      if (IMObject* draw = static_cast<IMObject*>(OnGetDraw())) {
        draw->Msg(MSG_DrawClipPush, 0);
        draw->Msg(MSG_DrawClipRect, MpPtr(&m_rcFrame));
      }
      return IM_RTN_NOTHING;
    case MSG_CtlPopClip:
      if (IMObject* draw = static_cast<IMObject*>(OnGetDraw())) draw->Msg(MSG_DrawClipPop, 0);
      return IM_RTN_NOTHING;
    case MSG_CtlTooltip:
      return OnTooltip(MPARMPTR(void*));
    case MSG_CtlGetLoc:
      return &m_loc;
    case MSG_CtlAskClosing:
      return OnAskClosing();
    case MSG_CtlDetach:
      return OnDetach();
    case MSG_CtlAttach:
      return OnAttach(MPARMPTR(void*));
    case MSG_CtlSetEndDlg:
      return OnSetEndDlg(MPARMPTR(void*));
    case MSG_CtlSetDefault:
      return OnSetDefault(MPARMPTR(void*));
    case MSG_CtlSetDelNotify:
      return OnSetDelNotify(MPARMPTR(void*));
    case MSG_CtlGetWindow:
      return OnCtlWindow();
    case MSG_CtlGetDraw:
      return OnGetDraw();
    case MSG_CtlSetDraw:
      m_pDraw = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_CtlGetFrameStyle:
      return RtnInt(m_nFrameStyle);
    case MSG_CtlSetFrameStyle:
      m_nFrameStyle = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_CtlUpdate:
      return OnCtlUpdate();
    case MSG_CtlSetTooltip:
      return OnSetTooltip(MPARMPTR(void*));
    case MSG_CtlSetClosing:
      // No case here sets this back to false, and from now on OnAskClosing answers true without
      // asking the window.
      m_fClosing = true;
      return OnAskClosing();
    case MSG_CtlIsHighlighted:
      return RtnBool(m_fHighlighted);
    case MSG_CtlParentChanged:
      return OnParentChanged();
    case MSG_CtlSetColor:
      return OnSetColor(MPARMPTR(void*));
    case MSG_CtlGetBkColor:
      return RtnU32(m_clr4);
    case MSG_CtlSetBkColor:
      m_clr4 = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_CtlResetLayout:
      // OnDraw paints nothing until the next MSG_CtlResize has set m_fLaidOut again.
      m_fLocated = m_fLaidOut = false;
      return IM_RTN_NOTHING;
    case MSG_CtlChanged:
      return OnCtlChanged(MPARMPTR(void*));
    case MSG_CtlCanDraw:
      return OnCtlCanDraw(MPARMPTR(void*));
    case MSG_CtlIsDrawable:
      return OnIsDrawable();
    case MSG_CtlGetInnerRect:
      return &m_rcInner;
    case MSG_CtlGetFrameRect:
      return &m_rcFrame;
    case MSG_CtlReframe:
      return OnCtlReframeParent();
    case MSG_CtlSetStyled:
      m_fStyled = true;
      return IM_RTN_NOTHING;
    case MSG_CtlReqDlgEnd:
      return OnReqDlgEnd();
    case MSG_CtlReqDlgTab:
      return OnReqDlgTab(MPARMPTR(void*));
    case MSG_DlgRelayout:
      // The request climbs from parent to parent until a class answers it itself; at a control
      // without a parent it ends without effect.
      if (m_pParent) m_pParent->Msg(MSG_DlgRelayout, 0);
      return IM_RTN_NOTHING;
  }
  // MSG_DbRemove and MSG_DbAppend, which OnDetach and OnAttach rely on, have no case above and go
  // to the base from here.
  MSGFWDBASE(CDbObject);
}

// The previous target is returned so that the caller can put it back. Neither one is referenced or
// released here.
void* CControl::OnSetNotify(void* arg) {
  IMObject* pOld = m_pNotify;
  m_pNotify = static_cast<IMObject*>(arg);
  return pOld;
}

void* CControl::OnSetDelNotify(void* arg) {
  m_pDelNotify = static_cast<IMObject*>(arg);
  return IM_RTN_NOTHING;
}

void* CControl::OnSetEndDlg(void* arg) {
  m_fEndDlg = arg != nullptr;
  return IM_RTN_NOTHING;
}

void* CControl::OnSetDefault(void* arg) {
  m_fDefault = arg != nullptr;
  return IM_RTN_NOTHING;
}

void* CControl::OnSetColor(void* arg) {
  const auto* r = static_cast<const MSGS_CtlSetColor*>(arg);
  if (!r) return IM_RTN_NOTHING;
  const auto c = static_cast<uint32_t>(r->colour);
  // Index 2 has no case and is ignored like any other unknown index. Index 4 sets the same field
  // as MSG_CtlSetBkColor. Nothing is redrawn here.
  switch (r->which) {
    case 0:
      m_clr0 = c;
      break;
    case 1:
      m_clr1 = c;
      break;
    case 3:
      m_clr3 = c;
      break;
    case 4:
      m_clr4 = c;
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

void* CControl::OnSetTooltip(void* arg) {
  // The string is null when MakeStr failed in the constructor; the control then works without a
  // tooltip.
  if (!m_pTooltip) return IM_RTN_NOTHING;
  if (arg) {
    m_pTooltip->Msg(MSG_StrSet, MpPtr(arg));
  } else {
    m_pTooltip->Msg(MSG_StrClear, 0);
  }
  return IM_RTN_NOTHING;
}

void* CControl::OnKey(void* arg) {
  // Only the low 16 bits name the key: 0x1001B is masked to 0x1B, which is 27, and still counts as
  // Esc.
  const auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)) & 0xFFFFu;
  // In a dialog, Esc is the dialog's to answer: it cancels the dialog.
  if (key != 27 || FindDialog()) return RtnBool(false);
  RequestQuit();
  return RtnBool(true);
}

void CControl::RequestQuit() {
  // Esc leaves the program the way the EXIT command does, so every modified
  // document is asked first and a cancel keeps the program running; ending
  // the system directly here would drop unsaved drawings.
  WinAppRequestQuit();
}

void* CControl::OnGetDraw() {
  // The question climbs the parents until one has a draw target, and each control on the way keeps
  // the answer. A null answer is not final: the next call asks again.
  if (!m_pDraw && m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  return m_pDraw;
}

void* CControl::OnCtlWindow() {
  if (!m_pWindow && m_pParent) m_pWindow = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetWindow, 0));
  return m_pWindow;
}

void* CControl::OnParentChanged() {
  // Both caches are emptied before the children are told, so a child that asks for its window at
  // once cannot get the old one from here.
  m_pWindow = nullptr;
  m_pDraw = nullptr;
  SendToChildren(MSG_CtlParentChanged, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnDetach() {
  Msg(MSG_DbRemove, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnAttach(void* arg) {
  auto* pParent = static_cast<IMObject*>(arg);
  if (!pParent || SpanHolds(pParent)) return IM_RTN_NOTHING;  // never into its own subtree
  // The append comes first because the caches emptied by MSG_CtlParentChanged are refilled through
  // m_pParent. The attached control then needs a MSG_CtlResize before it draws.
  pParent->Msg(MSG_DbAppend, MpPtr(this));
  m_fLocated = m_fLaidOut = false;
  Msg(MSG_CtlParentChanged, 0);
  // The base answer to this message does not pass it on, so it reaches direct children only.
  // Deeper controls keep their flags and get new rectangles when the resize comes down.
  SendToChildren(MSG_CtlResetLayout, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnCtlReframeParent() {
  if (m_pParent) m_pParent->Msg(MSG_CtlReframe, 0);
  return IM_RTN_NOTHING;
}
