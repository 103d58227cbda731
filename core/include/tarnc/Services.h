// The core services: the system object, the message queues, the metadata
// service and the keyword tables.
#pragma once

#include "tarnc/FastKeyword.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/SystemM.h"
