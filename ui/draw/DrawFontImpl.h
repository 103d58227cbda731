// The drawing context's side of the font protocol: the interface-font ids it
// sends and their records (the same ids and layouts as the font service's
// public header, which takes their place once the font stack is built in),
// and the font that stands in while no font registry is in slot hIntFontMgr.
#pragma once

#include <cstdint>

#include "tarnw/Draw.h"

namespace drawfont {

enum : MSGID {
  MSG_FontOpen = 28161,  // to the registry: face file name -> new interface font
  MSG_FontSetSize = 28182,
  MSG_FontSetPos = 28183,
  MSG_FontGetAscent = 28185,
  MSG_FontGetDescent = 28186,
  MSG_FontMeasure = 28187,
  MSG_FontDraw = 28188,
  MSG_FontCharPositions = 28189,
  MSG_FontDrawWrapped = 28191,
  MSG_FontMeasureWrapped = 28192,
};
static_assert((MSG_FontOpen & MSGC_MASK) == MSGC_FONT);

struct SetSize {
  int32_t ascent, descent, angle, style;
};
struct Measure {
  const char16_t* text;
  SIZE* out;
};
struct Draw {
  IMObject* draw;
  const char16_t* text;
};
struct DrawWrapped {
  IMObject* draw;
  const RECT* box;
  const char16_t* text;
};
struct MeasureWrapped {
  IMObject* draw;
  int32_t width;
  const char16_t* text;
};
static_assert(sizeof(SetSize) == 16 && sizeof(Measure) == 16 && sizeof(Draw) == 16);
static_assert(sizeof(DrawWrapped) == 24 && sizeof(MeasureWrapped) == 24 &&
              offsetof(MeasureWrapped, text) == 16);
static_assert(sizeof(MSGS_DrawTextBox) == 24);  // sent on unchanged as the char-positions record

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
