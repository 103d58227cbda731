// The verify dialog: "Yes" or not, posted to a target.
#include <new>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Button.h"
#include "tarnw/Label.h"

namespace {

constexpr int32_t kYes = 520;

// Shows a question and posts the answer to the target when the dialog ends. The text is only
// borrowed: OnRun reads it during the build, and MakeDlgVerify drops the pointer right after.
class CDlgVerify final : public CDlgStd {
 public:
  CDlgVerify(const char16_t* text, IMObject* target, MSGID msg)
      : m_pText(text), m_pTarget(target), m_msg(msg) {}

  void Forget() { m_pText = nullptr; }

 private:
  void* OnRun(IDlgCtl* host) override {
    if (IControl* img = DlgChild(host, 500)) {
      IMObject* rsc = pgp[hRscMgr];
      img->Msg(MSG_BtnSetImage, MpPtr(MsgTo(rsc, MSG_RscGetObject, MpU32(RscId(0, 31)))));
    }
    if (IControl* lbl = DlgChild(host, 510)) lbl->Msg(MSG_LblSetText, MpPtr(m_pText ? m_pText : u""));
    return IM_RTN_NOTHING;
  }

  // Target and message are copied first, because Release may destroy this object. An end value of
  // 520 posts 1 and any other, such as 0, posts 0; without a target nothing is posted.
  void* OnEnd(MPPTR mp) override {
    const int32_t v = MPARMINT;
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
