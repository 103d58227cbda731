// The preferences dialog: six session settings edited in place by the
// controls bound to them.
#include <new>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Button.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/Window.h"

namespace {

constexpr uint32_t kDlgPrefsTemplate = 112;
constexpr uint32_t kMainMenu = 730;

// Control id and the settings field it edits.
struct BINDING {
  uint32_t id;
  int32_t SESSSETTINGS::*field;
};
constexpr BINDING kBindings[] = {
    {711, &SESSSETTINGS::rbType},         {712, &SESSSETTINGS::rbType},     {713, &SESSSETTINGS::rbType},
    {721, &SESSSETTINGS::mbType},         {722, &SESSSETTINGS::mbType},     {730, &SESSSETTINGS::mainMenu},
    {731, &SESSSETTINGS::saveCompressed}, {732, &SESSSETTINGS::editRedraw}, {733, &SESSSETTINGS::objActions},
};

IDialog* g_dlgPrefsOpen = nullptr;

class CDlgOptions final : public CDlgStd {
 public:
  CDlgOptions() : CDlgStd(&g_dlgPrefsOpen) {}

 private:
  void* OnMsg(MSGDISPATCH) override {
    if (idMsg == MSG_BtnNotify) return OnButton(MPARMPTR(const MSGS_BtnNotify*));
    return IM_RTN_IGNORED;
  }

  void* OnRun(IDlgCtl* host) override {
    IMObject* sess = pgp[hSessionMgr];
    auto* s = sess ? static_cast<SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
    if (!s) return IM_RTN_NOTHING;
    for (const BINDING& b : kBindings)
      if (IControl* c = DlgChild(host, b.id)) c->Msg(MSG_BtnBindCheck, MpPtr(&(s->*b.field)));
    return IM_RTN_NOTHING;
  }

  // The main menu bar shows or hides at once: every window opens again.
  void* OnButton(const MSGS_BtnNotify* r) {
    if (r && r->id == kMainMenu)
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WinOpen, 0);
    return IM_RTN_NOTHING;
  }
};

}  // namespace

IDialog* MakeDlgOptions() {
  if (g_dlgPrefsOpen) return g_dlgPrefsOpen;
  return DlgMakeStd<CDlgOptions>(kDlgPrefsTemplate);
}
