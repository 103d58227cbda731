// Container-side public declarations: indexes, string lists, name trees and
// name lists, dictionaries, named enumerations, the byte-data scanner and the
// bit bucket.
#pragma once

#include "tarnc/ObjectModel.h"
#include "tarnc/Index.h"
