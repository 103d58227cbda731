// The styled group box: a titled frame from the UI style around its children.
#include <new>

#include "controls/LabelImpl.h"
#include "tarnw/UIStyleMgr.h"

CGroupBox::CGroupBox(IControl* parent, uint32_t id, const char16_t* title) : CLabelBase(parent, id, title) {}

void* CGroupBox::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlDraw:
      return OnGroupDraw();
    case MSG_LblSetText:  // without the repaint the labels do
      return OnSetText(MPARMPTR(const char16_t*), false);
  }
  MSGFWDBASE(CLabelBase);
}

void* CGroupBox::OnGroupDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  if (IMObject* styles = pgp[hUIStyleMgr]) {
    // The titled frame round the children, not the tab face of a tab row.
    MSGS_UIStyleTab g{Ctl(), Text()};
    styles->Msg(MSG_UIStyleGroupTitled, MpPtr(&g));
  }
  DrawChildren();
  return IM_RTN_NOTHING;
}

ILabelCtl* MakeGroupBox(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* title) {
  auto* g = new (std::nothrow) CGroupBox(parent, id, title);
  if (!g) return nullptr;
  if (loc) g->Lbl()->CtlSetLoc(loc);
  return g->Lbl();
}
