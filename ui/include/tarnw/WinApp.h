// The framework's entry points. A program calls InitWinApp, makes its
// application object and runs RunWinApp; a host that keeps its own event loop
// calls InitWinLib, feeds each event to RunWinLib and ends with EndWinLib.
#pragma once

#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

// Answers of InitWinApp besides the start-up state.
constexpr int32_t WINAPP_STARTED = 0;
constexpr int32_t WINAPP_HANDED_OFF = -2;       // a running instance took the document: end
constexpr int32_t WINAPP_NO_DISPLAY = -3;       // the display named cannot be used: end with a failure
constexpr int32_t WINAPP_HANDOFF_REFUSED = -4;  // the running instance could not open the document: end
                                                // with a failure, having said why

namespace wplat {
struct Event;
}

// Starts the system object and the window manager; hands the first argument
// to a running instance (-2) when there is one. hInstance, hPrev, cmdLine and
// show are kept for the caller's sake and not used beyond the instance.
TARNW_API int32_t InitWinApp(void* hInstance, void* hPrev, char* cmdLine, int32_t show,
                             const char16_t* className);
// Runs the main loop until the quit request; 1 when the start-up failed.
TARNW_API int32_t RunWinApp();
// InitWinApp without the single-instance check.
TARNW_API int32_t InitWinLib(void* hInstance, void* hPrev, char* cmdLine, int32_t show,
                             const char16_t* className);
// One round of the loop for an event the host took from its own queue.
TARNW_API int32_t RunWinLib(const wplat::Event* pEvent);
// The shut-down without the quit request.
TARNW_API void EndWinLib();
// Registers the built-in resource pack with the pack manager and has the
// window manager load what it holds (resource scripts, menus, fonts); the
// application object calls it once the framework has started. False when the
// pack could not be registered.
TARNW_API bool LoadDefaultResources();
// The back end the framework runs on: "x11" or "headless"; "" before start-up.
TARNW_API const char* WinAppPlatformName();

// The program's quit path, the one the exit command and Esc take: every open
// document with unsaved changes may ask the user first; when one asks, the
// program keeps running and the document's answer decides. Answers true when
// the shut-down was requested.
TARNW_API bool WinAppRequestQuit();
