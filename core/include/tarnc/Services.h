// The core services: the system object, the message queues, the plug-in,
// palette and script managers.
#pragma once

#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/ScriptMgr.h"
#include "tarnc/SystemM.h"
#include "tarnc/XPMgr.h"
