/*
 * Answers the font messages without any glyphs: it keeps the sizes last set, reports ascent and
 * descent from them, and gives text no width.
 */
#include <new>

#include "draw/DrawFontImpl.h"

namespace drawfont {
namespace {

class CNullFont final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FontSetSize:
        // A null argument keeps the earlier sizes; the answer comes from the stored ascent either
        // way.
        if (auto* r = MPARMPTR(const SetSize*)) m_m = *r;
        return RtnBool(m_m.ascent > 1);
      case MSG_FontGetAscent:
        return RtnInt(m_m.ascent);
      case MSG_FontGetDescent:
        return RtnInt(m_m.descent);
      case MSG_FontMeasure:
        if (auto* r = MPARMPTR(const Measure*); r && r->out) *r->out = {0, 0};
        return RtnBool(false);
      case MSG_FontCharPositions:
        // n characters have n + 1 edges, so n = 3 fills out[0] to out[3], all with x0.
        if (auto* r = MPARMPTR(const MSGS_DrawTextBox*); r && r->out && r->n >= 0)
          for (int32_t i = 0; i <= r->n; ++i) r->out[i] = r->x0;
        return RtnInt(m_m.ascent + m_m.descent);
    }
    return IM_RTN_IGNORED;
  }

 private:
  SetSize m_m{};
};

}  // namespace

IMObject* MakeNullFont() { return new (std::nothrow) CNullFont; }

}  // namespace drawfont
