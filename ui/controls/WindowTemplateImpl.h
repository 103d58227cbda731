// The template factory of "WINDOW" lines: kind, x, y, width, height and
// whether the window opens maximised.
#pragma once

#include "tarnw/Control.h"

IControl* MakeWindowFromTemplate(const char16_t** cursor, IControl** parent);
