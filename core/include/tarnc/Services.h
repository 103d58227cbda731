// The core services: the system object and the message queues.
#pragma once

#include "tarnc/CodeTools.h"
#include "tarnc/FileGroup.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/Project.h"
#include "tarnc/SystemM.h"
