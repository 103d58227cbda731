// Text on the context: every message goes to the selected font object of the
// font protocol, which draws through MSG_DrawAlphaMask.
#include <algorithm>

#include "draw/DrawFontImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/GlobalPtrs.h"

namespace {

// A shift as fractions of the measured text size: {-0.5, 0.5} with an 80 by 20 extent moves the
// position by -40 and +10.
struct AlignFactor {
  double fx, fy;
};
// Indexed directly by the message's align value, so the order of entries must not change. The
// factors 0.2 and -1.2 leave a gap of a fifth of the extent between the anchor and the text.
constexpr AlignFactor kAlign[22] = {
    {0, 0},     {-0.5, 0},  {-1, 0},     {0, 0.5},   {-0.5, 0.5}, {-1, 0.5},   {0, 1},    {-0.5, 1},
    {-1, 1},    {0.2, 0.5}, {-1.2, 0.5}, {0.2, 0.2}, {0, 0.2},    {-0.5, 0.2}, {-1, 0.2}, {-1.2, 0.2},
    {0.2, 0.8}, {0, 0.8},   {-0.5, 0.8}, {-1, 0.8},  {-1.2, 0.8}, {0, 0},
};

// Folds ASCII capitals only; other letters must match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Both names must be non-null and terminated. Names of different length differ at the shorter
// one's terminator, so neither is read past its end.
bool SameFace(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (Fold(*a) != Fold(*b)) return false;
    if (!*a) return true;
  }
}

}  // namespace

// A null face falls back to the session's default font and then to the empty name. The font object
// is opened again only when the name changes.
void* CDrawI::OnSetFont(const MSGS_DrawSetFont* a) {
  if (!a) return nullptr;
  // Subtracting the truncated part keeps the sum equal to the height: 17 splits into 13 and 4.
  m_fontMetrics[0] = static_cast<int32_t>(a->height * 0.8);
  m_fontMetrics[1] = a->height - m_fontMetrics[0];
  m_fontMetrics[2] = a->angle;
  m_fontMetrics[3] = (a->bold ? 2 : 0) + (a->italic ? 1 : 0);
  const char16_t* face = a->face;
  if (!face) {
    IMObject* sess = pgp[hSessionMgr];
    face = sess ? static_cast<const char16_t*>(sess->Msg(MSG_SessGetDefaultFont, 0)) : nullptr;
  }
  if (!face) face = u"";
  if (!m_font || !SameFace(face, m_face)) {
    if (m_font) m_font->Release();
    IMObject* reg = pgp[hIntFontMgr];
    m_font = reg ? static_cast<IMObject*>(reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(face))) : nullptr;
    // A missing registry or a failed open still leaves an object to take the font messages.
    if (!m_font) m_font = drawfont::MakeNullFont();
    // The name is kept cut to the buffer.
    size_t n = 0;
    for (; face[n] && n + 1 < std::size(m_face); ++n) m_face[n] = face[n];
    m_face[n] = 0;
  }
  // Sent even when the face is unchanged, since the height, angle or style may differ.
  if (m_font) {
    drawfont::SetSize sz{m_fontMetrics[0], m_fontMetrics[1], m_fontMetrics[2], m_fontMetrics[3]};
    m_font->Msg(drawfont::MSG_FontSetSize, MpPtr(&sz));
  }
  return nullptr;
}

// The position goes first in its own message, because the draw message carries only the context
// and the text.
void* CDrawI::OnText(const MSGS_DrawText* a) {
  if (!a || !a->text || !m_font) return nullptr;
  POINT pos{a->x, a->y};
  m_font->Msg(drawfont::MSG_FontSetPos, MpPtr(&pos));
  drawfont::Draw d{this, a->text};
  m_font->Msg(drawfont::MSG_FontDraw, MpPtr(&d));
  return nullptr;
}

void* CDrawI::OnTextExtent(const MSGS_DrawTextExtent* a) {
  if (!a || !a->text || !a->out || !m_font) return RtnBool(false);
  drawfont::Measure m{a->text, a->out};
  return RtnBool(AsBool(m_font->Msg(drawfont::MSG_FontMeasure, MpPtr(&m))));
}

void* CDrawI::OnTextHeight() {
  if (!m_font) return RtnInt(16);
  return RtnInt(AsInt(m_font->Msg(drawfont::MSG_FontGetAscent, 0)) +
                AsInt(m_font->Msg(drawfont::MSG_FontGetDescent, 0)));
}

void* CDrawI::OnTextAligned(const MSGS_DrawTextAligned* a) {
  if (!a || !a->text || !m_font) return nullptr;
  // Starts at zero because the result of the measuring is not checked: an extent left unwritten
  // then shifts nothing.
  SIZE sz{0, 0};
  MSGS_DrawTextExtent e{a->text, &sz};
  OnTextExtent(&e);
  const AlignFactor f = a->align >= 0 && a->align < 22 ? kAlign[a->align] : kAlign[0];
  // The whole sum is truncated toward zero: x 10 with factor -0.5 and width 25 gives -2.5, so -2.
  POINT pos{static_cast<int32_t>(a->x + f.fx * sz.cx), static_cast<int32_t>(a->y + f.fy * sz.cy)};
  m_font->Msg(drawfont::MSG_FontSetPos, MpPtr(&pos));
  drawfont::Draw d{this, a->text};
  m_font->Msg(drawfont::MSG_FontDraw, MpPtr(&d));
  return nullptr;
}

// The text box message passes through with its own block; the two run messages are repacked
// because the font also needs this context.
void* CDrawI::OnFontForward(MSGID id, MPPTR mp) {
  if (!m_font || !mp) return nullptr;
  switch (id) {
    case MSG_DrawTextBox:
      return m_font->Msg(drawfont::MSG_FontCharPositions, mp);
    case MSG_DrawTextRun: {
      auto* a = MPARMPTR(const MSGS_DrawTextRun*);
      drawfont::DrawWrapped d{this, const_cast<RECT*>(a->rect), a->text};
      return m_font->Msg(drawfont::MSG_FontDrawWrapped, MpPtr(&d));
    }
    case MSG_DrawTextRunExtent: {
      auto* a = MPARMPTR(const MSGS_DrawTextRunExtent*);
      drawfont::MeasureWrapped d{this, a->width, a->text};
      return m_font->Msg(drawfont::MSG_FontMeasureWrapped, MpPtr(&d));
    }
  }
  return nullptr;
}
