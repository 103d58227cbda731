// Data-side public declarations: arrays, Base64 and the UTF-8 converters.
#pragma once

#include "tarnc/Array.h"
#include "tarnc/Base64.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/Utf.h"
