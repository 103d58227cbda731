// The session manager (slot hSessionMgr): the user's interface preferences,
// read from "%UserAppData/session.ini" when it is made and written back when
// it goes, once the launcher has allowed saving.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_SessGetSettings = MSGC_SESS | 0x00,
  MSG_SessGetElapsed = MSGC_SESS | 0x01,
  MSG_SessToTime = MSGC_SESS | 0x02,
  MSG_SessGetCvtMergeLayer = MSGC_SESS | 0x03,
  MSG_SessLoad = MSGC_SESS | 0x04,
  MSG_SessAllowSave = MSGC_SESS | 0x05,
  MSG_SessGetDefaultFont = MSGC_SESS | 0x06,
  MSG_SessResolveFont = MSGC_SESS | 0x07,
  MSG_SessSetDefaultFont = MSGC_SESS | 0x08,
};
static_assert(MSG_SessSetDefaultFont == 5384);

// The settings record; every part of the program reads it in place.
struct SESSSETTINGS {
  int64_t startTime;  // 100-ns ticks since 1601
  int32_t weekStart;
  int32_t reserved1;
  int32_t rbType;
  int32_t mbType;
  int32_t mainMenu;
  int32_t saveCompressed;
  int32_t editRedraw;
  int32_t objActions;
  int32_t reserved2;
  int32_t rolloverAlways;
  int32_t rolloverDrag;
  int32_t rolloverDelay;
  int32_t reserved3;
  int32_t cvtMergeLayer;
  int32_t reserved4;
  int32_t ttWaitMs;
  int32_t ttShowMs;
  double autoSaveMin;
  IStr* defaultFont;
  int32_t defaultFontIndex;
  int32_t canAnimate;
  int32_t cvtOldEnts;
  int32_t antialiasing;
  IStr* uiDoc;
  int32_t insideToolbars;
  int32_t untitledDocWins;
  int32_t sysFileDlgs;
  int32_t psMenuWidth;
  int32_t clipWidth;
  int32_t clipHeight;
  IStr* newsDate;
  IStr* uiStyleName;
  int32_t textHeight;
  uint8_t noSave;
};
static_assert(offsetof(SESSSETTINGS, rolloverAlways) == 44 && offsetof(SESSSETTINGS, ttWaitMs) == 68 &&
              offsetof(SESSSETTINGS, autoSaveMin) == 80 && offsetof(SESSSETTINGS, defaultFont) == 88 &&
              offsetof(SESSSETTINGS, uiDoc) == 112 && offsetof(SESSSETTINGS, untitledDocWins) == 124 &&
              offsetof(SESSSETTINGS, uiStyleName) == 152 && offsetof(SESSSETTINGS, textHeight) == 160 &&
              offsetof(SESSSETTINGS, noSave) == 164 && sizeof(SESSSETTINGS) == 168);

// MSG_SessToTime.
struct MSGS_SessToTime {
  int32_t* tenths;
  int64_t* out;
};
static_assert(sizeof(MSGS_SessToTime) == 16);

// Makes the session manager and registers it in slot hSessionMgr.
TARNW_API IMObject* MakeSessionMgr();
