// The code edit control (CCodeEdit): a multi-line text control for source
// and script text in a monospaced face, with a gutter of visual line
// numbers, word wrapping, mouse and keyboard selection, clipboard, printing
// and autoscroll while a selection is dragged past its top or bottom.
#pragma once

#include <cstdint>

#include "tarnw/Export.h"
#include "tarnw/MLText.h"

constexpr uint32_t CTLTYPE_CODEEDIT = 0x30012;

// A new editor with one reference, already a child of the parent.
TARNW_API IMLTextCtl* MakeCodeEdit(IControl* parent, uint32_t id, const CTRLLOC* loc);
