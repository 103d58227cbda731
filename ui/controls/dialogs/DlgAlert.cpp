// The alert: a message with an optional picture; any key or "Ok" ends it.
#include <new>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Button.h"
#include "tarnw/Label.h"
#include "tarnw/WinMgr.h"

namespace {

// The alert text buffers are fixed resource variables: title and text are
// cut to fit them.
constexpr uint32_t kTitleUnits = 512 / sizeof(char16_t);
constexpr uint32_t kTextUnits = 1024 / sizeof(char16_t);

class CDlgAlert final : public CDlgStd {
 public:
  CDlgAlert(IImage* image, const char16_t* text) : m_pImage(image), m_pText(text) {}
  ~CDlgAlert() override {
    // Only this alert leaves the key-target stack, wherever it stands.
    if (m_fPushed)
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrForgetTarget, MpPtr(this));
    if (pgp[hCurAlert] == this) pgp[hCurAlert] = nullptr;
  }

  void Forget() { m_pText = nullptr; }

 private:
  void* OnMsg(MSGDISPATCH) override {
    if (idMsg != MSG_CtlKey) return IM_RTN_IGNORED;
    if (m_pHost) m_pHost->CtlReqDlgEnd();
    return RtnBool(true);
  }

  void* OnRun(IDlgCtl* host) override {
    if (IControl* img = DlgChild(host, 500)) img->Msg(MSG_BtnSetImage, MpPtr(m_pImage));
    if (IControl* lbl = DlgChild(host, 510)) lbl->Msg(MSG_LblSetText, MpPtr(m_pText ? m_pText : u""));
    if (IMObject* wm = pgp[hWinMgr]) {
      wm->Msg(MSG_WMgrPushModal, MpPtr(this));
      m_fPushed = true;
    }
    if (IControl* ok = DlgChild(host, 598)) ok->CtlSetNotify(this);
    return IM_RTN_NOTHING;
  }

  IImage* m_pImage;
  const char16_t* m_pText;  // the caller's, read only while the dialog is built
  bool m_fPushed = false;
};

}  // namespace

IDialog* MakeDlgAlert(const char16_t* title, const char16_t* text, IImage* image) {
  const char16_t* shownTitle = title ? title : u"Alert:";
  if (auto* rsc = GPObj<IRscMgr>(hRscMgr)) {
    if (!DlgRscText(RSC_ALERT_TITLE) || !DlgRscText(RSC_ALERT_TEXT)) rsc->RscInitAlertVars();
    // Asked one after the other: reserving may move the table's store.
    DlgCopyBounded(DlgRscText(RSC_ALERT_TITLE), kTitleUnits, shownTitle);
    DlgCopyBounded(DlgRscText(RSC_ALERT_TEXT), kTextUnits, text);
  }
  auto* alert = new (std::nothrow) CDlgAlert(image, text);
  if (!alert) return nullptr;
  pgp[hCurAlert] = alert;
  IDlgCtl* host = DlgBuildStd(alert, image ? DLGTPL_ALERT_IMAGE : DLGTPL_ALERT);
  alert->Forget();
  if (host) host->DlgSetTitle(shownTitle);
  return alert;
}
