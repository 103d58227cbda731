// The log manager (slot hLogMgr): every entry goes to the debugger output
// and into the log held in memory, and, when "%Desktop/log.ini" names a log
// file, into that file, which always holds the whole log of the run. Nobody
// sends to it directly: the log messages go to hSystemM, which hands them on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_LogText = MSGC_LOG | 0x01,
  MSG_LogInt = MSGC_LOG | 0x02,
  MSG_LogDouble = MSGC_LOG | 0x03,
  MSG_LogHex = MSGC_LOG | 0x04,
  MSG_LogObject = MSGC_LOG | 0x05,  // the object is sent the same record and logs itself
  MSG_LogLine = MSGC_LOG | 0x06,
  MSG_LogOn = MSGC_LOG | 0x50,
  MSG_LogOff = MSGC_LOG | 0x51,
};

// Texts belong to the sender; the log copies them. A null text is empty.
struct MSGS_LogText {
  const char16_t* text;
};
// MSG_LogInt (decimal) and MSG_LogHex ("0x" and at least 10 lower-case digits).
struct MSGS_LogInt {
  const char16_t* text;
  int32_t value;
};
struct MSGS_LogDouble {
  const char16_t* text;
  double value;  // written "%g"
};
struct MSGS_LogObject {
  const char16_t* text;
  IMObject* object;
};
struct MSGS_LogLine {
  const char16_t* text;
  const char16_t* text2;  // may be null
};
static_assert(sizeof(MSGS_LogText) == 8);
static_assert(sizeof(MSGS_LogInt) == 16 && offsetof(MSGS_LogInt, value) == 8);
static_assert(sizeof(MSGS_LogDouble) == 16 && offsetof(MSGS_LogDouble, value) == 8);
static_assert(sizeof(MSGS_LogObject) == 16 && offsetof(MSGS_LogObject, object) == 8);
static_assert(sizeof(MSGS_LogLine) == 16 && offsetof(MSGS_LogLine, text2) == 8);

class ILogMgr : public IMObject {};

// Makes the log manager: the log starts with the system object's start-up
// report. Null when it can't be allocated.
TARNC_API ILogMgr* MakeLogMgr();
