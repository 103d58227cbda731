// Building the standard dialogs' hosts.
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Button.h"

// Fetches dialog templates by item number, builds hosts from them and gives the standard dialogs
// their shared message handling. CDlgStd::Msg stores the host at MSG_DlgRun before calling OnRun,
// and at MSG_DlgEnd hands the controls back before calling OnEnd. What it does not handle itself
// goes to OnMsg, whose overrides use the helpers below.
char16_t* DlgRscText(uint32_t item) {
  IMObject* rsc = pgp[hRscMgr];
  auto* t = rsc ? static_cast<char16_t*>(rsc->Msg(MSG_RscGetText, MpU32(RscId(0, item)))) : nullptr;
  // The marker of a missing item must be neither built nor written.
  return RscTextMissing(t) ? nullptr : t;
}

IDlgCtl* DlgBuildStd(IMObject* owner, uint32_t item) {
  return MakeDlgCtl2(owner, DlgRscText(item), nullptr, false);
}

void* CDlgStd::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DlgRun:
      m_pHost = MPARMPTR(IDlgCtl*);
      return OnRun(m_pHost);
    case MSG_DlgEnd:
      // Must come before OnEnd, which may release this object while controls still notify it.
      HandBackNotify();
      return OnEnd(mp);
    case MSG_DlgGetCtl:
      return m_pHost;
  }
  return OnMsg(idMsg, mp);
}

void CDlgStd::HandBackNotify() {
  if (!m_pHost) return;
  IDbObject* end = m_pHost->DbSLEnd();
  // Only controls that still notify this dialog are changed; other receivers are kept.
  for (IDbObject* p = m_pHost->DbNext(); p && end && p != end; p = p->DbNext()) {
    IControl* c = AsControl(p);
    if (c && c->CtlGetNotify() == this) c->CtlSetNotify(m_pHost);
  }
}

CDlgStd::~CDlgStd() {
  // Clears the slot only if it names this object, so another open dialog stays registered.
  if (m_ppOpen && *m_ppOpen == this) *m_ppOpen = nullptr;
}

void* CDlgStd::OnEnd(MPPTR) {
  Release();
  return IM_RTN_NOTHING;
}

void* CDlgStd::OnMsg(MSGDISPATCH) { return IM_RTN_IGNORED; }

void CDlgStd::TakeKeys() {
  if (IMObject* wm = pgp[hWinMgr]; wm && m_pHost) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(m_pHost));
}

void* CDlgStd::OnCloseKey(uint32_t key) {
  // Only the low 16 bits of the key are compared.
  if ((key & 0xFFFF) != KEY_ESC && (key & 0xFFFF) != KEY_ENTER) return RtnBool(false);
  if (m_pHost) m_pHost->CtlReqDlgEnd();
  return RtnBool(true);
}

void* CDlgStd::ToHost(MSGDISPATCH) { return MsgTo(m_pHost, idMsg, mp); }

void* CDlgStd::OnAnswerButton(const MSGS_BtnNotify* r, int32_t* button) {
  if (!r || r->state != 0) return IM_RTN_NOTHING;
  // Any other id leaves the answer as it was but still ends the dialog.
  if (r->id == 120) *button = DLGBTN_FIRST;
  if (r->id == 130) *button = DLGBTN_SECOND;
  if (m_pHost) m_pHost->CtlReqDlgEnd();
  return IM_RTN_NOTHING;
}

void CDlgStd::SetAnswerButton(int32_t index, const char16_t* text) {
  IControl* b = DlgChild(m_pHost, index == 1 ? 120 : 130);
  if (!b) return;
  if (text)
    b->Msg(MSG_BtnSetText, MpPtr(text));
  else
    b->CtlShow(false);
}

IControl* DlgChild(IMObject* host, uint32_t id) {
  return host ? AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(id)))) : nullptr;
}

void DlgCopyBounded(char16_t* dst, uint32_t cap, const char16_t* src) {
  if (!dst || cap == 0) return;
  uint32_t n = 0;
  if (src)
    for (; n + 1 < cap && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}
