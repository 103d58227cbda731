#include <cstring>

#include "Application.h"
#include "tarnw.h"

namespace {

// With no document window after the start-up script (no document type, or
// none named), an empty main window keeps the program within the user's
// reach: its menu bar offers a new drawing, opening one and leaving, with
// the keys the menu shows; closing it ends the program.
void OpenMainWindowIfNone() {
  IMObject* wm = pgp[hWinMgr];
  if (!wm) return;
  // An alert (a document that could not be opened) is no window to work in.
  if (IMObject* dm = pgp[hDocMgr]) {
    if (AsInt(dm->Msg(MSG_DMgrCountViewed, 0)) > 0) return;
  } else if (wm->Msg(MSG_WMgrGetMainWindow, 0)) {
    return;
  }
  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, 80, 60, 1024, 700, true, false);
  if (!win) return;
  win->Msg(MSG_WinSetTitle, MpPtr(u"Velmora"));
  win->Msg(MSG_WinSetQuitOnClose, 0);
  MakeMenuBar(win, 1, MENU_BAR_NO_DOCUMENT);
  win->Msg(MSG_WinOpen, 0);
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

  const int32_t started = InitWinApp(hInstance, hPrevInstance, cmdLine, show, app::kProgramName);
  if (started != WINAPP_STARTED) {
    // Handed to the running instance, or a start-up that went no further
    // (which has said why): what came up goes down again before the process
    // ends, and only a hand-over is a success.
    EndWinLib();
    return started == WINAPP_HANDED_OFF ? 0 : 1;
  }
  IApplication* application = MakeApplication();
  if (!application) {
    // The failed application stays in its slot for the shut-down to release.
    // The start-up script has told what failed and where.
    EndWinLib();
    return 1;
  }
  pgp[hApplication] = application;
  OpenMainWindowIfNone();
  if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrShowHeldAlerts, 0);
  // Without a display nobody can close a window: the program starts, paints
  // and ends, writing what it keeps at exit.
  if (std::strcmp(WinAppPlatformName(), "headless") == 0) WinAppRequestQuit();
  return RunWinApp();
}
