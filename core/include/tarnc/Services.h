// The core services: the system object and the message queues.
#pragma once

#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/SystemM.h"
