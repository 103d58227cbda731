// The public header of the core library: the object model and its
// containers, strings and data, the global pointer table and the core
// services, and the geometry values.
#pragma once

#include "tarnc/ObjectModel.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/DbObjects.h"
#include "tarnc/Containers.h"
#include "tarnc/Strings.h"
#include "tarnc/Data.h"
#include "tarnc/Services.h"
#include "tarnc/Geometry.h"
#include "tarnc/Svc.h"
