// The core services: the system object, the message queues, resource packs
// and the resource manager.
#pragma once

#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/PackMgr.h"
#include "tarnc/RscMgr.h"
#include "tarnc/SystemM.h"
