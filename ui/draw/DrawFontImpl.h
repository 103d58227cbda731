// The drawing context's side of the font protocol: the interface-font ids it
// sends and their records, taken from the font service's public header, and
// the font that stands in while no font registry is in slot hIntFontMgr.
#pragma once

#include <cstdint>

#include "tarnw/Draw.h"
#include "tarnw/Font.h"

namespace drawfont {

// The ids and records are the font service's (the registry's open, the
// interface font's messages), named here as the context uses them.
enum : MSGID {
  MSG_FontOpen = IntFontMgrMsg::MSG_FontOpen,  // to the registry: face file name -> new interface font
  MSG_FontSetSize = FTFontMsg::MSG_FontSetSize,
  MSG_FontSetPos = FTFontMsg::MSG_FontSetPos,
  MSG_FontGetAscent = FTFontMsg::MSG_FontGetAscent,
  MSG_FontGetDescent = FTFontMsg::MSG_FontGetDescent,
  MSG_FontMeasure = FTFontMsg::MSG_FontMeasure,
  MSG_FontDraw = FTFontMsg::MSG_FontDraw,
  MSG_FontCharPositions = FTFontMsg::MSG_FontCharPositions,
  MSG_FontDrawWrapped = FTFontMsg::MSG_FontDrawWrapped,
  MSG_FontMeasureWrapped = FTFontMsg::MSG_FontMeasureWrapped,
};
static_assert((MSG_FontOpen & MSGC_MASK) == MSGC_FONT);

using SetSize = MSGS_FontSetSize;
using Measure = MSGS_FontMeasure;
using Draw = MSGS_FontDraw;
using DrawWrapped = MSGS_FontDrawWrapped;
using MeasureWrapped = MSGS_FontMeasureWrapped;
static_assert(sizeof(MSGS_DrawTextBox) == sizeof(MSGS_FontCharPositions));  // sent on unchanged

// A font that keeps its metrics and measures and draws nothing.
IMObject* MakeNullFont();

}  // namespace drawfont

// The session's messages the context asks.
enum : MSGID {
  MSG_SessGetSettings = MSGC_SESS | 0x00,
  MSG_SessGetDefaultFont = MSGC_SESS | 0x06,
};
static_assert(MSG_SessGetSettings == 5376 && MSG_SessGetDefaultFont == 5382);
// The anti-aliasing switch in the session settings record (an int32).
constexpr size_t kSessAntialiasingOffset = 108;
