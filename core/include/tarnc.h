// The public header of the core library: the object model and its
// containers, strings and data, the global pointer table and the core
// services, and the geometry values.
#pragma once

#include "tarnc/Containers.h"
#include "tarnc/Data.h"
#include "tarnc/DataRec.h"
#include "tarnc/DataStream.h"
#include "tarnc/DbObjects.h"
#include "tarnc/Geometry.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Image.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/Services.h"
#include "tarnc/Strings.h"
#include "tarnc/Svc.h"
