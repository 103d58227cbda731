// The core services: the system object, the message queues and the
// managers the system object makes, the metadata service and the keyword
// tables.
#pragma once

#include "tarnc/CodeTools.h"
#include "tarnc/FastKeyword.h"
#include "tarnc/FileGroup.h"
#include "tarnc/LogMgr.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/PackMgr.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/Project.h"
#include "tarnc/RscMgr.h"
#include "tarnc/ScriptMgr.h"
#include "tarnc/SettingsMgr.h"
#include "tarnc/SystemM.h"
#include "tarnc/TimeMgr.h"
#include "tarnc/XPMgr.h"
