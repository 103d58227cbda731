// Text through the renderer: drawing fonts draw themselves through it, and
// text in a box is laid out by the font's outline font on the device.
#include <algorithm>
#include <cmath>

#include "graphics/render/GDrawImpl.h"
#include "graphics/render/NullGFontImpl.h"

using namespace Font2Msg;

namespace {

// Gives callers a font that they can send messages to without testing for null.
IMObject* FontOr(IMObject* font) { return font ? font : NullGFont(); }

bool Empty(const char16_t* text) { return !text || !text[0]; }

}  // namespace

void* CGDraw::MsgText(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPText2:
      if (auto* r = MPARMPTR(const MSGS_GPText2*)) Text2(r);
      return nullptr;
    case MSG_GPText3:
      if (auto* r = MPARMPTR(const MSGS_GPText3*)) Text3(r);
      return nullptr;
    case MSG_GPTextBox:
      return MPARMPTR(const MSGS_GPTextBox*) ? TextBox(MPARMPTR(const MSGS_GPTextBox*)) : nullptr;
    case MSG_GPTextLine:
      return MPARMPTR(const MSGS_GPTextLine*) ? TextLine(MPARMPTR(const MSGS_GPTextLine*)) : nullptr;
    case MSG_GPTextDflt:
      if (auto* r = MPARMPTR(const MSGS_GPTextDflt*)) TextDflt(r);
      return nullptr;
    case MSG_GPTextCB:
      if (auto* r = MPARMPTR(const MSGS_GPTextCB*)) TextCB(r);
      return nullptr;
    default:
      *handled = false;
      return nullptr;
  }
}

// Scales a world height by the device height over the window height: with 600 pixels for 300
// units, a text 2 units high has 4 pixels. The stack's scale is not taken into account.
int32_t CGDraw::PixelHeight(double h) const { return TruncDev(m_devH * h / m_winH); }

// Falls back on the outline font of the manager's default font when the given one has none, and
// may still return null. The caller does not release the result.
IMObject* CGDraw::OutlineFont(IMObject* font) {
  if (auto* ttf = static_cast<IMObject*>(FontOr(font)->Msg(MSG_GFontGetTTF, 0))) return ttf;
  IMObject* mgr = pgp ? pgp[hFontMgr] : nullptr;
  auto* dflt = mgr ? static_cast<IMObject*>(mgr->Msg(MSG_GFontGetDflt, 0)) : nullptr;
  if (!dflt) return nullptr;
  // The manager's list keeps the font and its outline font for the session.
  auto* ttf = static_cast<IMObject*>(dflt->Msg(MSG_GFontGetTTF, 0));
  dflt->Release();
  return ttf;
}

void CGDraw::Text2(const MSGS_GPText2* r) {
  if (Empty(r->text) || !r->rec) return;
  // The record belongs to the sender and is written to: its box is filled at the first drawing and
  // reused afterwards. Whoever changes the text or its placement must clear box.valid, or the text
  // may be skipped by its old box.
  GTEXT2D& rec = *r->rec;
  const int32_t h = PixelHeight(rec.height);
  IMObject* font = FontOr(r->font);
  if (h < 3) {
    // Too small to read: a line along the bottom of its box, in the text's
    // direction. Measured here, so that it shows whether or not the box
    // was ever kept.
    double w = 0;
    MSGS_GFontMeasure m{this, &rec, r->text, &w};
    font->Msg(MSG_GFontMeasure2, MpPtr(&m));
    // Zero is caught by the first test, and infinities and values that are not numbers by the
    // second. A negative width passes.
    if (!(w != 0) || !std::isfinite(w)) return;
    MSGS_GFontBaseLine2 bl{&rec, w, {}};
    font->Msg(MSG_GFontBaseLine2, MpPtr(&bl));
    GLINE2D l{bl.out[0], bl.out[1]};
    Msg(MSG_GPLine2, MpPtr(&l));
    return;
  }
  if (!rec.box.valid) KeepTextBox(font, r);
  // Strokes reach past the box by the pen's radius and the anti-aliased
  // edge; a dashing pattern may reach further.
  if (!m_pDash &&
      BoxOffDevice(&rec.box, static_cast<int32_t>(std::min<uint32_t>(m_lWidth, INT32_MAX / 2) + 2)))
    return;
  // The background is filled with the line colour set to the fill colour, and the line colour is
  // put back before the text itself is drawn.
  if (r->background) {
    double w = 0;
    MSGS_GFontMeasure m{this, &rec, r->text, &w};
    font->Msg(MSG_GFontMeasure2, MpPtr(&m));
    MSGS_GFontBox2 box{&rec, w, {}};
    font->Msg(MSG_GFontFarBox2, MpPtr(&box));
    const uint32_t lc = m_lColor;
    SetLColor(m_fColor);
    MSGS_GPPoints2 poly{5, 0, box.out};
    Msg(MSG_GPFillPgon2, MpPtr(&poly));
    SetLColor(lc);
  }
  // The outline font holds its settings from call to call, and a text box may have left others in
  // it, so colour, height and alignment are set again before the font draws.
  if (IMObject* ttf = OutlineFont(r->font)) {
    MSGS_FontColors colors{m_tColor, 0, 0, 0, 0};
    ttf->Msg(MSG_FontSetColors, MpPtr(&colors));
    MSGS_FontHeightAngle ha{h, 0, 0, 0};
    ttf->Msg(MSG_FontSetHeightAngle, MpPtr(&ha));
    ttf->Msg(MSG_FontSetAlign, 1);
  }
  MSGS_GFontDraw d{this, &rec, r->text};
  font->Msg(MSG_GFontDraw2, MpPtr(&d));
}

// Works on a local box and stores it only when complete. If the ink box cannot be had or a corner
// is not finite, rec.box stays invalid and the next drawing tries again.
void CGDraw::KeepTextBox(IMObject* font, const MSGS_GPText2* r) {
  GTEXT2D& rec = *r->rec;
  GEXT3 box{};
  MSGS_GFontInkBox2 ink{&rec, r->text, &box, nullptr};
  if (!AsBool(font->Msg(MSG_GFontInkBox2, MpPtr(&ink))) || !box.valid) return;
  if (r->background) {
    double w = 0;
    MSGS_GFontMeasure m{this, &rec, r->text, &w};
    font->Msg(MSG_GFontMeasure2, MpPtr(&m));
    MSGS_GFontBox2 far{&rec, w, {}};
    font->Msg(MSG_GFontFarBox2, MpPtr(&far));
    // The background can reach past the ink, so the box is widened to hold its corners too;
    // otherwise a text could be skipped while its background is still in view.
    for (const GPOINT2D& p : far.out) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      box.low.x = std::min(box.low.x, p.x);
      box.low.y = std::min(box.low.y, p.y);
      box.high.x = std::max(box.high.x, p.x);
      box.high.y = std::max(box.high.y, p.y);
    }
  }
  rec.box = box;
}

// In space the limit is lower than in Text2: 2 pixels are still drawn as text, and anything
// smaller becomes a line along its base.
void CGDraw::Text3(const MSGS_GPText3* r) {
  if (Empty(r->text) || !r->rec) return;
  IMObject* font = FontOr(r->font);
  if (PixelHeight(r->rec->height) > 1) {
    MSGS_GFontDraw d{this, r->rec, r->text};
    font->Msg(MSG_GFontDraw3, MpPtr(&d));
    return;
  }
  double w = 0;
  MSGS_GFontMeasure m{this, r->rec, r->text, &w};
  font->Msg(MSG_GFontMeasure3, MpPtr(&m));
  MSGS_GFontBaseLine3 bl{r->rec, w, {}};
  font->Msg(MSG_GFontBaseLine3, MpPtr(&bl));
  GLINE3D l{bl.out[0], bl.out[1]};
  Msg(MSG_GPLine3, MpPtr(&l));
}

// Answers 1 when the text was laid out and null when nothing was drawn. The font, height, box,
// alignment, colours and selection must be set before MSG_FontDrawLayout, which works from them.
void* CGDraw::TextBox(const MSGS_GPTextBox* r) {
  if (!r->text || r->text->StrLen() == 0 || !r->corners) return nullptr;
  IMObject* ttf = OutlineFont(r->font);
  if (!ttf) return nullptr;
  // This changes the sender's own string, even when the height test below then ends the call.
  r->text->StrRemoveChar(0xF200);
  const int32_t h = PixelHeight(r->height);
  if (h <= 2) return nullptr;
  // The outline font is set 1.4 times as high as the text: 10 pixels become 14. Its answer is used
  // as the descent.
  MSGS_FontHeightAngle ha{TruncDev(h * 1.4), 0, 0, 0};
  const int32_t descent = AsInt(ttf->Msg(MSG_FontSetHeightAngle, MpPtr(&ha)));
  const TMATD* m = StackM();
  const POINT a = ToDev2(m, r->corners[0]), b = ToDev2(m, r->corners[1]);
  // Top and bottom move down by the same half descent, so the box keeps its height: a descent of 6
  // shifts it by 3 pixels.
  RECT box{a.x, a.y + descent / 2, b.x, b.y + descent / 2};
  ttf->Msg(MSG_FontSetBox, MpPtr(&box));
  ttf->Msg(MSG_FontSetAlign, static_cast<uint32_t>(r->align));
  ttf->Msg(MSG_FontSetDirection, r->align == 1 ? 1u : r->align == 2 ? 2u : 0u);
  MSGS_FontColors colors{m_tColor, 0, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
  ttf->Msg(MSG_FontSetColors, MpPtr(&colors));
  MSGS_FontSelection sel{0, 0, 0};
  // Without an anchor the caret stands for both ends, which makes an empty selection and leaves
  // just the caret.
  if (r->caret) sel = {1, *r->caret, r->anchor ? *r->anchor : *r->caret};
  ttf->Msg(MSG_FontSetSelection, MpPtr(&sel));
  MSGS_FontText t{m_pDev, r->text->StrPtr()};
  ttf->Msg(MSG_FontDrawLayout, MpPtr(&t));
  // Asked only after the drawing, because the positions come from the layout just made.
  if (r->cells) ttf->Msg(MSG_FontGetPos, MpPtr(r->cells));
  return RtnU32(1);
}

void* CGDraw::TextLine(const MSGS_GPTextLine* r) {
  // Set before the tests, so that a line which cannot be measured still answers its own height.
  if (r->result) *r->result = r->height;
  if (Empty(r->text) || !r->corners) return nullptr;
  IMObject* ttf = OutlineFont(r->font);
  const int32_t h = PixelHeight(r->height);
  if (!ttf || h <= 2) return nullptr;
  MSGS_FontHeightAngle ha{TruncDev(h * 1.4), 0, 0, 0};
  ttf->Msg(MSG_FontSetHeightAngle, MpPtr(&ha));
  const TMATD* m = StackM();
  const POINT a = ToDev2(m, r->corners[0]), b = ToDev2(m, r->corners[1]);
  RECT box{a.x, a.y, b.x, b.y};
  ttf->Msg(MSG_FontSetBox, MpPtr(&box));
  MSGS_FontText t{m_pDev, r->text};
  const int32_t px = AsInt(ttf->Msg(MSG_FontMeasureLayout, MpPtr(&t)));
  // The inverse of PixelHeight: 30 pixels on a device of 600 for a window of 300 units are 15
  // units.
  if (r->result) *r->result = px * m_winH / m_devH;
  return RtnU32(1);
}

void CGDraw::TextDflt(const MSGS_GPTextDflt* r) {
  if (!pgp || !pgp[hCurDoc] || Empty(r->text)) return;
  // The default drawing font of the font manager, until the document's font
  // table can name its current one.
  IMObject* mgr = pgp[hFontMgr];
  // This reference must be released on both ways out below. A null font is no obstacle, since
  // OutlineFont finds its own default.
  auto* font = mgr ? static_cast<IMObject*>(mgr->Msg(MSG_GFontGetDflt, 0)) : nullptr;
  // TextBox wants a string object and removes characters from it, so it gets one made here instead
  // of the sender's text.
  IStr* s = MakeStr(r->text);
  if (!s) {
    if (font) font->Release();
    return;
  }
  // A box of 10000 text heights each way, so that in practice the text meets no edge: a height of
  // 2 gives 20000 units to the right and down.
  const GPOINT2D corners[2] = {{r->x, r->y}, {r->x + 10000 * r->height, r->y - 10000 * r->height}};
  MSGS_GPTextBox box{font, r->height, s, corners, nullptr, nullptr, nullptr, nullptr, 1, 0};
  Msg(MSG_GPTextBox, MpPtr(&box));
  s->Release();
  if (font) font->Release();
}

void CGDraw::TextCB(const MSGS_GPTextCB* r) {
  if (Empty(r->text)) return;
  // The first value is taken as the text record, and the other two are passed on to the font
  // untouched.
  MSGS_GFontDrawCB d{this, static_cast<const GTEXT2D*>(r->values[0]), {r->values[1], r->values[2]}, r->text};
  FontOr(r->font)->Msg(MSG_GFontDrawCB, MpPtr(&d));
}
