// Container-side public declarations: indexes, string lists, name trees and
// name lists, dictionaries, named enumerations, the byte-data scanner and the
// bit bucket.
#pragma once

#include "tarnc/ByteScan.h"
#include "tarnc/Dictionary.h"
#include "tarnc/Enum.h"
#include "tarnc/Export.h"
#include "tarnc/Index.h"
#include "tarnc/NameTree.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/StrList.h"

// An object that answers 0 to every message, with one reference.
TARNC_API IMObject* MakeBitBucket();
