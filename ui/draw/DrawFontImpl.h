// The drawing context's side of the font protocol: the interface-font ids it
// sends, and the font that stands in while no font registry is in slot
// hIntFontMgr.
#pragma once

#include <cstdint>

#include "tarnw/Draw.h"
#include "tarnw/Font.h"

namespace drawfont {

// The interface font's ids and records, from the font service's header.
using namespace FTFontMsg;
using SetSize = MSGS_FontSetSize;
using Measure = MSGS_FontMeasure;
using Draw = MSGS_FontDraw;
using DrawWrapped = MSGS_FontDrawWrapped;
using MeasureWrapped = MSGS_FontMeasureWrapped;
static_assert(sizeof(MSGS_DrawTextBox) == sizeof(MSGS_FontCharPositions) &&
              offsetof(MSGS_DrawTextBox, out) == offsetof(MSGS_FontCharPositions, out));  // sent on unchanged

// A font that keeps its metrics and measures and draws nothing.
IMObject* MakeNullFont();

}  // namespace drawfont

// The session's messages the context asks.
#include "tarnw/SessionMgr.h"
static_assert(MSG_SessGetSettings == 5376 && MSG_SessGetDefaultFont == 5382);
// The anti-aliasing switch in the session settings record (an int32).
constexpr size_t kSessAntialiasingOffset = 108;
