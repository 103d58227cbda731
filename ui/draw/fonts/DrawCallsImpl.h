// What the fonts ask of a drawing target: colours, lines, fills, the
// outside test and the alpha mask that every glyph ends in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Draw.h"
#include "tarnw/Font.h"

namespace fontdraw {

inline void AlphaMask(IMObject* draw, int32_t x, int32_t y, int32_t rows, int32_t cols, int32_t pitch,
                      const uint8_t* bits) {
  if (!draw || rows <= 0 || cols <= 0 || pitch < cols) return;
  MSGS_DrawAlphaMask r{x, y, rows, cols, pitch, bits};
  draw->Msg(MSG_DrawAlphaMask, MpPtr(&r));
}
inline uint32_t SetColor(IMObject* draw, MSGID id, uint32_t c) { return AsU32(draw->Msg(id, MpU32(c))); }
inline uint32_t GetColor(IMObject* draw, MSGID id) { return AsU32(draw->Msg(id, 0)); }
inline void Line(IMObject* draw, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  LINE l{x1, y1, x2, y2};
  draw->Msg(MSG_DrawLine, MpPtr(&l));
}
inline void FillRect(IMObject* draw, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  LINE r{x1, y1, x2, y2};
  draw->Msg(MSG_DrawFillRect, MpPtr(&r));
}
inline bool RectOutside(IMObject* draw, const RECT& r) {
  return AsBool(draw->Msg(MSG_DrawRectOutside, MpPtr(const_cast<RECT*>(&r))));
}

}  // namespace fontdraw
