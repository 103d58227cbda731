// The system object (slot hSystemM): it creates the core managers in a fixed
// order, registers them in the global pointer table, and at shut-down tells
// the higher layers, releases the managers in a fixed order and ends.
#pragma once

#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_SysQuit = MSGC_SYS | 0x01,
  MSG_SysShutdown = MSGC_SYS | 0x02,  // sent to the higher layers at shut-down
  MSG_SysIsShuttingDown = MSGC_SYS | 0x05,
  MSG_SysGetMainThread = MSGC_SYS | 0x07,
  MSG_SysGetMainThreadId = MSGC_SYS | 0x08,
  MSG_SysInitPaths = MSGC_SYS | 0x09,
  MSG_SysWakeMainQueue = MSGC_SYS | 0x0A,  // answered by the window manager: wake the main loop
  MSG_SysRunQueue = MSGC_SYS | 0x4A,
  MSG_SysStopQueue = MSGC_SYS | 0x4B,
  MSG_SysGetInstance = MSGC_SYS | 0x68,
  MSG_SysSetStartState = MSGC_SYS | 0xE7,
  MSG_SysGetStartState = MSGC_SYS | 0xE8,
  MSG_SysShutdownNow = MSGC_SYS | 0xE9,
  MSG_SysShutdownLib = MSGC_SYS | 0xEB,
};

// The system object's interface; its behaviour is all in Msg. Ids of the log
// block (MSGC_LOG) are handed unchanged to the log manager (slot hLogMgr), so
// every part logs by sending to hSystemM.
class ISystem : public IMObject {};

// Creates the system object for a window program and answers it with a count
// of 1 (it is also in slot hSystemM); null only when it can't be allocated.
// hInstance is the module the pack manager reads resources from.
ISystem* MakeCSystemM(void* hInstance);
// The same for a console program: no instance, and no quit request at the end.
ISystem* InitConApp();

// The main loop's quit request. The system object's destruction posts it
// (code 0) when it holds an instance; the loop takes it and ends.
void SysPostQuit(int32_t code);
// Answers whether a quit was posted since the last call and clears it.
bool SysTakeQuit(int32_t* pCode);
