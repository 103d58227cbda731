// Database objects, the master list with its system lists, enumerators and
// markers, and linked rings.
#pragma once

#include "tarnc/DbEnumObj.h"
#include "tarnc/DbList.h"
#include "tarnc/DbMasterList.h"
#include "tarnc/DbObject.h"
#include "tarnc/LList.h"
#include "tarnc/ObjectModel.h"
