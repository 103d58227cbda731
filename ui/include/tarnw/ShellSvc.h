// The desktop services of the window manager (slot hWinMgr): launchers on
// the desktop and in the applications menu, file associations, the
// uninstall manifest, opening files and links with the desktop's handler,
// Internet shortcut files, file icons and the screen shot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"

enum : MSGID {
  MSG_WMgrMakeShortcut = 14848,
  MSG_WMgrDesktopShortcut = 14849,
  MSG_WMgrStartMenuShortcut = 14850,
  MSG_WMgrRegisterFileType = 14852,
  MSG_WMgrRegisterUninstall = 14853,
  MSG_WMgrShellOpen = 14855,  // const char16_t*
  MSG_WMgrResolveUrlFile = 14856,
  MSG_WMgrSaveScreenShot = 14857,
  MSG_WMgrGetFileIcon = 14858,  // const char16_t*; a new IImage* or null
  MSG_WMgrDeleteFile = 14860,
  MSG_WMgrRemoveDesktopShortcut = 14861,
  MSG_WMgrRemoveStartMenuShortcut = 14862,
  MSG_WMgrUnregisterFileType = 14864,
  MSG_WMgrUnregisterUninstall = 14865,
};

class IWindow;

// MSG_WMgrMakeShortcut: answers 1 when the launcher file was saved. A link
// path ending in ".lnk" is saved with ".desktop" in its place.
struct MSGS_WMgrMakeShortcut {
  const char16_t* link;
  const char16_t* description;
  const char16_t* target;
  const char16_t* arguments;  // or null
};
static_assert(sizeof(MSGS_WMgrMakeShortcut) == 32 && offsetof(MSGS_WMgrMakeShortcut, description) == 8 &&
              offsetof(MSGS_WMgrMakeShortcut, target) == 16 &&
              offsetof(MSGS_WMgrMakeShortcut, arguments) == 24);

// The desktop and applications-menu launchers and their removal.
struct MSGS_WMgrShortcut {
  const char16_t* name;
  const char16_t* target;
};
static_assert(sizeof(MSGS_WMgrShortcut) == 16 && offsetof(MSGS_WMgrShortcut, target) == 8);

// MSG_WMgrRegisterFileType and MSG_WMgrUnregisterFileType.
struct MSGS_WMgrFileType {
  const char16_t* extension;
  const char16_t* typeName;
  const char16_t* program;
};
static_assert(sizeof(MSGS_WMgrFileType) == 24 && offsetof(MSGS_WMgrFileType, typeName) == 8 &&
              offsetof(MSGS_WMgrFileType, program) == 16);

// MSG_WMgrRegisterUninstall and MSG_WMgrUnregisterUninstall.
struct MSGS_WMgrUninstall {
  const char16_t* name;
  const void* unused;
  const char16_t* command;
};
static_assert(sizeof(MSGS_WMgrUninstall) == 24 && offsetof(MSGS_WMgrUninstall, unused) == 8 &&
              offsetof(MSGS_WMgrUninstall, command) == 16);

// MSG_WMgrResolveUrlFile: out holds WMGR_URL_MAX units with the terminator;
// answers 1 when out took the link's target.
constexpr uint32_t WMGR_URL_MAX = 260;
struct MSGS_WMgrResolveUrlFile {
  const char16_t* path;
  char16_t* out;
};
static_assert(sizeof(MSGS_WMgrResolveUrlFile) == 16 && offsetof(MSGS_WMgrResolveUrlFile, out) == 8);

// MSG_WMgrSaveScreenShot: null (or a null record) takes the window of slot
// hActiveWin.
struct MSGS_WMgrScreenShot {
  IWindow* window;
};
static_assert(sizeof(MSGS_WMgrScreenShot) == 8);

// MSG_WMgrDeleteFile.
struct MSGS_WMgrDeleteFile {
  const char16_t* path;
};
static_assert(sizeof(MSGS_WMgrDeleteFile) == 8);

// A shell-open text longer than this (in UTF-16 units) is refused.
constexpr uint32_t WMGR_SHELLOPEN_MAX = 8192 - 3;
// The size of the icons MSG_WMgrGetFileIcon answers.
constexpr int32_t WMGR_ICON_SIZE = 32;
