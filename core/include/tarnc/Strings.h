// String-side public declarations: the string object and its factories.
#pragma once

#include "tarnc/EntData.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/Str.h"
