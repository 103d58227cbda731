// Containers: controls that only group other controls and paint a background
// behind them. A container fills whatever rectangle its parent offers; the
// extended container is placed by its location and painted as a UI-style
// panel.
#pragma once

#include "tarnw/Control.h"
#include "tarnw/Export.h"

// The colour value that selects the fixed vertical gradient.
constexpr uint32_t CONTAINER_GRADIENT = 0x2010101;

// A container under the parent (null for a holder without parent), with
// location mode 0, background colour 0 (the style's container colour), no
// style panel and no image; null when memory runs out.
TARNW_API IControl* MakeContainer(IControl* parent, uint32_t id);
// An extended container with a copy of the location and background colour 49.
TARNW_API IControl* MakeContainerEx(IControl* parent, uint32_t id, const CTRLLOC* loc);

// Template factories of "CONTAINER" (the id only) and "CONTAINEREX" (the id
// and a location).
TARNW_API IControl* MakeContainer(const char16_t** cursor, IControl** parent);
TARNW_API IControl* MakeContainerEx(const char16_t** cursor, IControl** parent);
