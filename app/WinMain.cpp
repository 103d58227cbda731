#include <cstring>

#include "app/Application.h"
#include "tarnw.h"

namespace {

// With no document window after the start-up script (no document type, or
// none named), an empty main window keeps the program within the user's
// reach; closing it ends the program.
void OpenMainWindowIfNone() {
  IMObject* wm = pgp[hWinMgr];
  if (!wm || wm->Msg(MSG_WMgrGetMainWindow, 0)) return;
  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, 80, 60, 1024, 700, true, false);
  if (!win) return;
  win->Msg(MSG_WinSetTitle, MpPtr(u"Velmora"));
  win->Msg(MSG_WinSetQuitOnClose, 0);
}

}  // namespace

void app::StoreLauncherSlots() {
  pgp[pAppFlags] = reinterpret_cast<IMObject*>(const_cast<APPDESC*>(&AppDesc()));
  pgp[pAppName] = reinterpret_cast<IMObject*>(const_cast<char16_t*>(kProgramName));
  pgp[pAppFolder] = reinterpret_cast<IMObject*>(const_cast<char16_t*>(kUserFolder));
  pgp[pAppFolderBs] = reinterpret_cast<IMObject*>(const_cast<char16_t*>(kUserFolderBs));
}

int32_t WinMain(void* hInstance, void* hPrevInstance, char* cmdLine, int32_t show) {
  GetGPAdr();
  InitGPPtrs();
  app::StoreLauncherSlots();

  if (InitWinApp(hInstance, hPrevInstance, cmdLine, show, app::kProgramName) != WINAPP_STARTED) {
    // Handed to the running instance, or a start-up that went no further:
    // what came up goes down again before the process ends.
    EndWinLib();
    return 0;
  }
  IApplication* application = MakeApplication();
  if (!application) {
    // The failed application stays in its slot for the shut-down to release.
    EndWinLib();
    return 0;
  }
  pgp[hApplication] = application;
  OpenMainWindowIfNone();
  // Without a display nobody can close a window: the program starts, paints
  // and ends, writing what it keeps at exit.
  if (std::strcmp(WinAppPlatformName(), "headless") == 0) WinAppRequestQuit();
  return RunWinApp();
}
