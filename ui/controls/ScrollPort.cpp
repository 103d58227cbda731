// The scroll bar as the lists and the grid hold it.
#include "controls/ScrollPortImpl.h"

// Stands between an owner and its child scroll bar, keeping its own copy of the rectangle, the
// shown flag and the values, so calls work with or without a bar. Show and Place share the work of
// sizing: the rectangle reaches the bar once it is shown. Pos asks the bar first, since the user
// may have moved it.
CScrollPort::~CScrollPort() { Drop(); }

void CScrollPort::Make(IControl* owner, uint32_t id, const CTRLLOC* loc) {
  Drop();
  m_fShown = false;
  m_pBar = MakeScrollBar(owner, id, loc);
  if (!m_pBar) return;
  m_pBar->CtlSetNotify(owner);
  m_pBar->CtlShow(false);
}

void CScrollPort::Drop() {
  if (m_pBar) m_pBar->Release();
  m_pBar = nullptr;
}

void CScrollPort::Show(bool show) {
  const bool was = m_fShown;
  m_fShown = show;
  if (!m_pBar) return;
  m_pBar->CtlShow(show);
  // A hidden bar takes no place: the place given meanwhile is taken now.
  if (show && !was) Resize();
}

void CScrollPort::Place(const RECT& rc) {
  m_rc = rc;
  if (m_pBar && m_fShown) Resize();
}

void CScrollPort::Resize() {
  // The callers have checked m_pBar. The bar gets a copy, so m_rc stays as the owner gave it.
  RECT r = m_rc;
  m_pBar->CtlResize(&r);
}

void CScrollPort::SetRange(double v) {
  m_range = v;
  if (m_pBar) m_pBar->Msg(MSG_ScrollSetRange, MpPtr(&v));
}

void CScrollPort::SetPos(double v) {
  m_pos = v;
  if (m_pBar) m_pBar->Msg(MSG_ScrollSetPos, MpPtr(&v));
}

void CScrollPort::SetPage(double v) {
  m_page = v;
  if (m_pBar) m_pBar->Msg(MSG_ScrollSetPage, MpPtr(&v));
}

double CScrollPort::Pos() {
  if (m_pBar) m_pBar->Msg(MSG_ScrollGetPos, MpPtr(&m_pos));
  return m_pos;
}

void CScrollPort::Draw() {
  if (m_pBar && m_fShown) m_pBar->CtlDraw();
}

void CScrollPort::Mouse(MOUSEPKT* pkt) {
  if (m_pBar && m_fShown) m_pBar->CtlMouse(pkt);
}
