// The status dialog: the last 16 lines it was given, oldest first.
#include <new>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/MLText.h"
#include "tarnw/WinMgr.h"

namespace {

// Keeps recent status texts in a ring of strings and rebuilds the text control from it whenever a
// line arrives. Lines that come before OnRun has found the control are stored and appear with the
// next line after it. A key message asks the host to end, and OnEnd tells the owner.
constexpr uint32_t kLines = 16;

class CDlgStatus final : public CDlgStd {
 public:
  explicit CDlgStatus(IMObject* owner) : m_pOwner(owner) {}
  ~CDlgStatus() override {
    // OnRun gave the window manager a pointer to this object, which must be withdrawn before the
    // object goes.
    if (m_fPushed)
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrForgetTarget, MpPtr(this));
    for (IStr*& s : m_ring)
      if (s) s->Release();
  }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlKey:
        if (m_pHost) m_pHost->CtlReqDlgEnd();
        return RtnBool(true);
      case MSG_DlgStatusLine:
        return OnLine(MPARMPTR(const char16_t*));
    }
    return IM_RTN_IGNORED;
  }

  void* OnRun(IDlgCtl* host) override {
    m_pText = DlgChild(host, 500);
    m_pStr = m_pText ? static_cast<IStr*>(m_pText->Msg(MSG_MLGetText, 0)) : nullptr;
    if (IMObject* wm = pgp[hWinMgr]) {
      wm->Msg(MSG_WMgrPushModal, MpPtr(this));
      m_fPushed = true;
    }
    return IM_RTN_NOTHING;
  }

  void* OnLine(const char16_t* line) {
    IStr*& slot = m_ring[m_nNext];
    if (slot) slot->Release();
    slot = MakeStr(line ? line : u"");
    m_nNext = (m_nNext + 1) % kLines;
    if (!m_pStr || !m_pText) return IM_RTN_NOTHING;
    m_pStr->StrClear();
    for (uint32_t i = 0; i < kLines; ++i)
      if (IStr* s = m_ring[(m_nNext + i) % kLines]) m_pStr->StrAppendStr(s);
    m_pText->CtlDraw();
    m_pText->CtlUpdate();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    // Copied because Release may destroy this object.
    IMObject* owner = m_pOwner;
    Release();
    if (owner) owner->Msg(MSG_DlgStatusEnded, 0);
    return IM_RTN_NOTHING;
  }

  IMObject* m_pOwner;
  IControl* m_pText = nullptr;
  IStr* m_pStr = nullptr;  // the text control's
  IStr* m_ring[kLines] = {};
  uint32_t m_nNext = 0;
  bool m_fPushed = false;
};

}  // namespace

IDialog* MakeDlgStatus(IMObject* owner, const char16_t* title) {
  auto* st = new (std::nothrow) CDlgStatus(owner);
  if (!st) return nullptr;
  if (IDlgCtl* host = DlgBuildStd(st, DLGTPL_STATUS)) host->DlgSetTitle(title ? title : u"Status:");
  return st;
}
