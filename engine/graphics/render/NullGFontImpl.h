// The drawing font that stands in while no drawing font is at hand: it
// measures nothing and draws nothing, and it cannot be released.
#pragma once

#include "tarnc/ObjectModel.h"

// The one shared instance; every message answers 0.
IMObject* NullGFont();
