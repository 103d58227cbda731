/*
 * Carries a style editor from start to end and leaves what differs between kinds of style to
 * virtual hooks. OnRun joins the caller's close list, then runs Setup and a first Refresh. Input
 * arrives through OnMsg: a committed name goes straight into the name string, while other edits go
 * to OnCommitKind and lead to Changed if they altered something. OnEnd leaves the close list,
 * takes the name and informs style and caller before the final release. The free functions lay out
 * a settings grid and format numbers.
 */
#include <cstdio>

#include "dialogs/StyleEditImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/Thumbnails.h"

namespace dlgpeer {

void* CStyleEdit::OnRun(IDlgCtl* host) {
  // The host's window is what the caller's close list closes: closing it
  // ends the host and so this editor. The host itself is owned by that
  // window and is not the close list's to release.
  MSGS_WMgrPair pair{m_pCaller, host};
  MsgSlot(hWinMgr, MSG_WMgrCloseListAddWin, MpPtr(&pair));
  Notify({kNameId});
  Setup();
  Refresh();
  return IM_RTN_NOTHING;
}

void* CStyleEdit::OnEnd(MPPTR) {
  BeforeEnd();
  MSGS_WMgrPair pair{m_pCaller, m_pHost};
  MsgSlot(hWinMgr, MSG_WMgrCloseListRemoveWin, MpPtr(&pair));
  TakeName();
  Tell();
  // Sent after the name is stored and the style told, so the caller redraws from the finished
  // style.
  MsgTo(m_pCaller, MSG_ThumbRefresh, MpPtr(m_pStyle));
  AfterEnd();
  Release();
  return IM_RTN_NOTHING;
}

void* CStyleEdit::OnMsg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EditCommit:
      return OnCommit(MPARMPTR(const MSGS_EditText*));
    case MSG_ThumbRefresh:
      // The bit editor changed the record in place.
      Tell();
      OnThumbRefresh();
      return IM_RTN_NOTHING;
    case MSG_BtnNotify:
      if (const auto* b = MPARMPTR(const MSGS_BtnNotify*); b && b->state) OnButton(b->id);
      return IM_RTN_NOTHING;
  }
  return OnKindMsg(idMsg, mp);
}

void* CStyleEdit::OnCommit(const MSGS_EditText* r) {
  if (!r || !r->edit) return IM_RTN_NOTHING;
  // A null text counts as empty, so committing it clears the name.
  const std::u16string text = r->text ? r->text : u"";
  if (r->edit == Child(kNameId)) {
    if (m_pName) m_pName->StrSet(text.c_str());
    Tell();
    MsgSlot(hWinMgr, MSG_WMgrSetFocusCtl, 0);
    Redraw({kNameId});
  } else if (OnCommitKind(r->edit, text)) {
    Changed();
  }
  return IM_RTN_NOTHING;
}

std::u16string CStyleEdit::EditText(uint32_t id) {
  const auto* t = static_cast<const char16_t*>(MsgTo(Child(id), MSG_EditGetText));
  return t ? t : u"";
}

void CStyleEdit::TakeName() {
  // Without a name edit there is no text to take, and the stored name is left as it is.
  if (m_pName && Child(kNameId)) m_pName->StrSet(EditText(kNameId).c_str());
}

void CStyleEdit::Show(uint32_t id, const std::u16string& text) {
  MsgTo(Child(id), MSG_EditSetText, MpPtr(text.c_str()));
}

void CStyleEdit::Notify(std::initializer_list<uint32_t> ids) {
  for (uint32_t id : ids)
    if (IControl* c = Child(id)) c->CtlSetNotify(this);
}

void CStyleEdit::Refresh() {
  if (m_fFirst)
    m_fFirst = false;
  else
    TakeName();
  Show(kNameId, m_pName && m_pName->StrPtr() ? m_pName->StrPtr() : u"");
  MsgTo(Child(kSampleId), MSG_ThumbSetSample, MpPtr(m_pStyle));
  RefreshKind();
}

void CStyleEdit::Redraw(std::initializer_list<uint32_t> ids) {
  for (uint32_t id : ids)
    if (IControl* c = Child(id)) c->CtlChanged(true);
}

void CStyleEdit::Tell() { MsgTo(m_pStyle, MSG_EntDataChanged); }

void CStyleEdit::Changed() {
  Tell();
  Refresh();
  Redraw({kSampleId, kNameId});
  RedrawKind();
}

void SettingsGrid(Grid& grid, IMObject* editor, IControl* host, int32_t valueWidth,
                  std::initializer_list<const char16_t*> names) {
  IControl* g = grid.Ctl();
  if (!g) return;
  g->CtlSetNotify(editor);
  if (host) g->CtlSetBkColor(host->CtlGetBkColor());
  MsgTo(g, MSG_GrdClear);
  grid.Titles({{u"Setting", 100}, {u"Value", valueWidth}});
  for (const char16_t* name : names) {
    const int32_t r = grid.Append();
    grid.Text(r, 0, name);
    grid.Header(r, 0);
  }
}

std::u16string HexText(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%x", v);
  return {b, b + std::char_traits<char>::length(b)};
}

std::u16string NumText(double v) {
  char b[32];
  // "%g" keeps six significant digits: 0.5 stays "0.5", but 1234567 becomes "1.23457e+06". Reading
  // such a text back does not restore the exact value.
  std::snprintf(b, sizeof b, "%g", v);
  return {b, b + std::char_traits<char>::length(b)};
}

}  // namespace dlgpeer
