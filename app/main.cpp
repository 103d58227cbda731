#include <cstdio>
#include <cstring>

#include "tarnc.h"
#include "tarnw.h"

int main(int argc, char** argv) {
  GetGPAdr();
  InitGPPtrs();
  std::printf("Velmora %s\n", VELMORA_VERSION);
  static int instance;
  const int32_t started = InitWinApp(&instance, nullptr, nullptr, 0, u"velmora");
  // -2: a running instance took the document.
  if (started == WINAPP_HANDED_OFF) return 0;
  if (started != WINAPP_STARTED) return 1;
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetAppName, MpPtr(u"velmora"));

  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, 80, 60, 1024, 700, true, false);
  if (win) {
    win->Msg(MSG_WinSetTitle, MpPtr(u"Velmora"));
    win->Msg(MSG_WinSetQuitOnClose, 0);
  }
  // Without a display nobody can close the window: it paints once and the
  // program ends.
  if (!win || std::strcmp(WinAppPlatformName(), "headless") == 0) WinAppRequestQuit();
  const int32_t rc = RunWinApp();
  (void)argc;
  (void)argv;
  return rc;
}
