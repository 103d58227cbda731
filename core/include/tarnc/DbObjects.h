// Database objects, the master list with its system lists, enumerators and
// markers, linked rings, selection sets, subscription lists, the object-number
// registry and the attribute registry.
#pragma once

#include "tarnc/AtrMgr.h"
#include "tarnc/DbEnumObj.h"
#include "tarnc/DbList.h"
#include "tarnc/DbMasterList.h"
#include "tarnc/DbObject.h"
#include "tarnc/LList.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/RefList.h"
#include "tarnc/SelSet.h"
#include "tarnc/Subscribe.h"
