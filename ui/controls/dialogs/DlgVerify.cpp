// The verify dialog: "Yes" or not, posted to a target.
#include <new>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Button.h"
#include "tarnw/Label.h"

namespace {

constexpr int32_t kYes = 520;

class CDlgVerify final : public IDialog {
 public:
  CDlgVerify(const char16_t* text, IMObject* target, MSGID msg)
      : m_pText(text), m_pTarget(target), m_msg(msg) {}

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgRun:
        return OnRun(MPARMPTR(IDlgCtl*));
      case MSG_DlgEnd:
        return OnEnd(MPARMINT);
      case MSG_DlgGetCtl:
        return m_pHost;
    }
    return IM_RTN_IGNORED;
  }

  void Forget() { m_pText = nullptr; }
  IDlgCtl* m_pHost = nullptr;

 private:
  void* OnRun(IDlgCtl* host) {
    m_pHost = host;
    if (IControl* img = DlgChild(host, 500)) {
      IMObject* rsc = pgp[hRscMgr];
      img->Msg(MSG_BtnSetImage, MpPtr(rsc ? rsc->Msg(MSG_RscGetObject, MpU32(RscId(0, 31))) : nullptr));
    }
    if (IControl* lbl = DlgChild(host, 510)) lbl->Msg(MSG_LblSetText, MpPtr(m_pText ? m_pText : u""));
    return IM_RTN_NOTHING;
  }

  void* OnEnd(int32_t v) {
    IMObject* target = m_pTarget;
    const MSGID msg = m_msg;
    Release();
    if (target)
      DlgPost(target, msg, 0, reinterpret_cast<const void*>(static_cast<uintptr_t>(v == kYes ? 1 : 0)));
    return IM_RTN_NOTHING;
  }

  const char16_t* m_pText;
  IMObject* m_pTarget;
  MSGID m_msg;
};

}  // namespace

IDialog* MakeDlgVerify(const char16_t* title, const char16_t* text, IMObject* target, MSGID msg) {
  auto* v = new (std::nothrow) CDlgVerify(text, target, msg);
  if (!v) return nullptr;
  IDlgCtl* host = DlgBuildStd(v, DLGTPL_VERIFY);
  v->Forget();
  if (host) host->DlgSetTitle(title);
  return v;
}
