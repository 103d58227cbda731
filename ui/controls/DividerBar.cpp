// The divider bar: each drag step asks the notify target, grows or shrinks
// the control before the bar and lays the parent out again.
#include <new>

#include "controls/DividerBarImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// The resize cursors: the frame's right edge for a bar dragged sideways,
// its top edge for one dragged up and down.
constexpr int32_t kCursorSideways = 2, kCursorUpDown = 1;

void DividerBarWMgr(MSGID id, MPPTR mp) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(id, mp);
}

bool InRange(MSGID id, MSGID first, MSGID last) { return id >= first && id <= last; }

}  // namespace

CDividerBar::CDividerBar(IControl* parent, uint32_t id) : CControl(parent, id) {
  if (parent) m_clr4 = parent->CtlGetBkColor();
  m_clr0 = 0xFF000000u;
}

void* CDividerBar::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_DIVIDERBAR);
    case MSG_CtlResize:
      return OnDividerResize(MPARMPTR(void*));
    case MSG_CtlMouse:
      return OnDividerMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlDraw:
      return OnDividerDraw();
  }
  // The object range goes straight to CDbObject and the control range to CControl; a message in
  // neither gets IM_RTN_NOTHING without reaching a base class.
  if (InRange(idMsg, MSGC_DBOBJ, MSGC_DBOBJ + 0xFF)) return CDbObject::Msg(idMsg, mp);
  if (InRange(idMsg, MSGC_CTL, MSGC_CTL + 0xFF)) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void* CDividerBar::OnDividerResize(void* arg) {
  CControl::OnResize(arg);
  // A bar 4 wide and 200 tall counts as vertical and is dragged sideways; a square one does not,
  // as the test is strict.
  m_fVertical = m_rcOuter.right - m_rcOuter.left < m_rcOuter.bottom - m_rcOuter.top;
  return IM_RTN_NOTHING;
}

void CDividerBar::Record(const MOUSEPKT* pkt) {
  m_rcStart = m_rcOuter;
  m_nStartX = pkt->x;
  m_nStartY = pkt->y;
}

void* CDividerBar::OnDividerMouse(const MOUSEPKT* pkt) {
  // Set before the null check, so a message without a packet still shows the resize cursor.
  DividerBarWMgr(MSG_WMgrSetCursor, static_cast<MPPTR>(m_fVertical ? kCursorSideways : kCursorUpDown));
  if (!pkt) return IM_RTN_NOTHING;
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      DividerBarWMgr(MSG_WMgrCaptureCtl, MpPtr(this));
      Record(pkt);
      // Step puts the cursor back here if the very first step after the press is refused.
      m_nScreenX = pkt->screenX;
      m_nScreenY = pkt->screenY;
      m_fPressed = true;
      break;
    case MOUSE_LUP:
      DividerBarWMgr(MSG_WMgrCaptureCtl, 0);
      m_fPressed = false;
      break;
    case MOUSE_LDRAG:
      if (m_fPressed) Step(pkt);
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

// Applies one step: the distance is measured from the previous step, not from the press, because
// Record moves the start at the end. A press at x 100 followed by drags to 104 and 109 gives 4,
// then 5.
void CDividerBar::Step(const MOUSEPKT* pkt) {
  m_nDist = m_fVertical ? pkt->x - m_nStartX : pkt->y - m_nStartY;
  if (m_pNotify) {
    // The axis the bar does not move along is sent as 0: a distance of 5 goes out as 5, 0 for a
    // vertical bar and as 0, 5 otherwise. Only an answer of 1 accepts the step; with no notify
    // target it is applied unasked.
    MSGS_CtlDividerDrag ask{m_fVertical ? m_nDist : 0, m_fVertical ? 0 : m_nDist,
                            static_cast<int32_t>(DbId())};
    if (AsInt(m_pNotify->Msg(MSG_CtlDividerDrag, MpPtr(&ask))) == 1) {
      m_nScreenX = pkt->screenX;
      m_nScreenY = pkt->screenY;
    } else {
      m_nDist = 0;
      int32_t back[2] = {m_nScreenX, m_nScreenY};
      DividerBarWMgr(MSG_WMgrSetCursorPos, MpPtr(back));
    }
  }
  if (IDbObject* prior = DbPriorMain()) {
    if (auto* loc = static_cast<CTRLLOC*>(prior->Msg(MSG_CtlGetLoc, 0))) {
      loc->mode = m_loc.mode;
      // The distance is signed, so size 120 with -5 becomes 115; a refused step adds 0.
      loc->size += m_nDist;
    }
  }
  // The new size must be in place before the parent lays out again.
  if (m_pParent) m_pParent->Msg(MSG_CtlRelayout, 0);
  if (IControl* win = Ctl()->CtlGetWindow()) win->CtlChanged(true);
  Record(pkt);
}

void* CDividerBar::OnDividerDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  draw->Msg(MSG_DrawSetFillColor, MpU32(UIStyleGetAttr(2, 4, 2)));
  draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcOuter));
  draw->Msg(MSG_DrawSaveRect, MpPtr(&m_rcOuter));
  return IM_RTN_NOTHING;
}

IControl* MakeDividerBar(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* d = new (std::nothrow) CDividerBar(parent, id);
  if (!d) return nullptr;
  if (loc) d->Ctl()->CtlSetLoc(loc);
  return d->Ctl();
}

// id, location and two integers (255 and 128 when missing) that are read and
// not used.
IControl* MakeDividerBarFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0, unused = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  for (int i = 0; i < 2; ++i)
    if (!svc->SvcScanInt(&p, &unused, nullptr)) unused = 0;
  IControl* d = MakeDividerBar(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc);
  // The caller's cursor moves only once the control exists; after a failure it still points at the
  // start of this entry.
  if (d) *cursor = p;
  return d;
}
