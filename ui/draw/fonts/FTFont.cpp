/*
 * Measures, places, wraps and draws text with a FreeType face at a given ascent, descent and
 * angle. OnSetSize must succeed first, because the measuring and drawing handlers do nothing while
 * m_usable is false. Drawing moves m_pen, kept in 1/64 pixel with y pointing up, and hands alpha
 * masks to m_target, taken from the cache of renderings or made afresh by RenderAt. Wrap serves
 * both drawing and measuring and finds its line breaks from Positions. OnDrawSel handles a line of
 * an edit control with selection, caret and character cells.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "draw/fonts/DrawCallsImpl.h"
#include "draw/fonts/FTFontImpl.h"
#include "tarnc/Array.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr int32_t kMaxPositions = 1024;
constexpr char16_t kNoWidth = 0xF200;  // a marker the edit controls place in text
constexpr uint32_t kSelFill = 0xFFFFD9BB;
constexpr uint32_t kCaretColor = 0xFF0000FF;

// The shift rounds down for negative values too, where a division would round towards zero: -1
// gives -1, not 0.
int32_t Floor64(FT_Pos v) { return static_cast<int32_t>(v >> 6); }

}  // namespace

CFTFont::CFTFont(CFTFace* face, uint32_t number)
    : CListedFontObj(hIntFontList), m_face(face), m_number(number) {
  m_face->AddRef();
}

CFTFont::~CFTFont() { m_face->Release(); }

void* CFTFont::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(FONT_OTYPE_FACE + m_number);
    case FTFontMsg::MSG_FontSetSize:
      return OnSetSize(MPARMPTR(const MSGS_FontSetSize*));
    case FTFontMsg::MSG_FontSetPos:
      return OnSetPos(MPARMPTR(const POINT*));
    case FTFontMsg::MSG_FontGetAscent:
      return RtnInt(m_ascent);
    case FTFontMsg::MSG_FontGetDescent:
      return RtnInt(m_descent);
    case FTFontMsg::MSG_FontMeasure:
      return OnMeasure(MPARMPTR(const MSGS_FontMeasure*));
    case FTFontMsg::MSG_FontDraw:
      return OnDraw(MPARMPTR(const MSGS_FontDraw*));
    case FTFontMsg::MSG_FontCharPositions:
      return OnCharPositions(MPARMPTR(const MSGS_FontCharPositions*));
    case FTFontMsg::MSG_FontDrawWrapped:
      return OnDrawWrapped(MPARMPTR(const MSGS_FontDrawWrapped*));
    case FTFontMsg::MSG_FontMeasureWrapped:
      return OnMeasureWrapped(MPARMPTR(const MSGS_FontMeasureWrapped*));
    case FTFontMsg::MSG_FontCharAdvance:
      return OnCharAdvance(static_cast<char16_t>(mp));
    case FTFontMsg::MSG_FontDrawCharAt:
      return OnDrawCharAt(MPARMPTR(const MSGS_FontDrawCharAt*));
    case FTFontMsg::MSG_FontFit:
      return OnFit(MPARMPTR(const MSGS_FontFitChars*));
    case FTFontMsg::MSG_FontDrawSel:
      return OnDrawSel(MPARMPTR(const MSGS_FontEditLine*));
    default:
      return CDbObject::Msg(idMsg, mp);
  }
}

void* CFTFont::OnSetSize(const MSGS_FontSetSize* r) {
  if (!r) return RtnBool(false);
  // Cached renderings depend on the size and the angle, so a change of either drops them.
  if (r->ascent != m_ascent || r->angle != m_angle) m_rendered.clear();
  m_ascent = r->ascent, m_descent = r->descent, m_angle = r->angle, m_style = r->style;
  m_addLine = m_ascent;
  // Stays false on the early return below, so a font with an ascent of 1 or less neither measures
  // nor draws.
  m_usable = false;
  m_tabUnit = 0;
  if (m_ascent <= 1) return RtnBool(false);
  Prepare();
  // FreeType gives the descender as a negative number in 1/64 pixel; the shift rounds it down
  // before the sign is turned, so -288 becomes 5.
  m_faceDescent =
      m_face->Face()->size ? static_cast<int32_t>(-(m_face->Face()->size->metrics.descender >> 6)) : 0;
  if (m_angle != m_matrixAngle) {
    // The angle is in tenths of a degree, so 900 is a quarter turn. The matrix wants 16.16 fixed
    // point, in which 65536 is 1.
    const double a = m_angle / 10.0 * kPi / 180.0;
    const auto c = static_cast<FT_Fixed>(std::cos(a) * 65536), s = static_cast<FT_Fixed>(std::sin(a) * 65536);
    m_matrix = {c, -s, s, c};
    m_matrixAngle = m_angle;
  }
  // One line down is negative because y points up here; m_lineVec is the same step in whole pixels
  // with y down. Ascent 16 and descent 4 without rotation give (0, -1280) and (0, 20).
  m_lineStep = {0, static_cast<FT_Pos>(-m_ascent - m_descent) * 64};
  FT_Vector_Transform(&m_lineStep, &m_matrix);
  m_lineVec = {static_cast<int32_t>(m_lineStep.x / 64), static_cast<int32_t>(-m_lineStep.y / 64)};
  m_usable = true;
  return RtnBool(true);
}

void* CFTFont::OnSetPos(const POINT* p) {
  if (!p) return nullptr;
  // The point lies on the baseline. Drawing later subtracts from m_ascent again, which undoes the
  // shift: with ascent 16 and y 30 the pen is at -14, and a glyph top of 12 lands on row 16 - (12
  // - 14) = 18.
  m_pen = m_lineStart = {static_cast<FT_Pos>(p->x) * 64, static_cast<FT_Pos>(m_ascent - p->y) * 64};
  return nullptr;
}

// Renders a glyph at an offset that may include part of a pixel, without using the cache. The
// source belongs to the face, so a copy is transformed. With blend false nothing is drawn, but the
// pen still advances.
bool CFTFont::RenderAt(FT_Glyph src, FT_Vector offset, bool blend) {
  FT_Glyph g = nullptr;
  if (FT_Glyph_Copy(src, &g) != 0) return false;
  if (FT_Glyph_Transform(g, &m_matrix, &offset) != 0) {
    FT_Done_Glyph(g);
    return false;
  }
  // Glyph advances are 16.16 and the pen is 26.6, hence the shift by 10: 655360, which is 10
  // pixels, becomes 640. The advance is read after the rotation, so it follows the angle.
  const FT_Vector adv{g->advance.x >> 10, g->advance.y >> 10};
  // The last argument lets FreeType free the outline once the bitmap replaces it in g. On failure
  // g is still the outline and must be freed here.
  if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(g);
    return false;
  }
  m_pen.x += adv.x;
  m_pen.y += adv.y;
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
  // An outline of no width (or no height) renders to no bitmap at all.
  if (blend && m_target && bg->bitmap.buffer && bg->bitmap.rows && bg->bitmap.width)
    fontdraw::AlphaMask(m_target, bg->left, m_ascent - bg->top, static_cast<int32_t>(bg->bitmap.rows),
                        static_cast<int32_t>(bg->bitmap.width), bg->bitmap.pitch, bg->bitmap.buffer);
  FT_Done_Glyph(g);
  return true;
}

const CFTFont::Rendered& CFTFont::RenderedGlyph(char16_t c) {
  if (auto it = m_rendered.find(c); it != m_rendered.end()) return it->second;
  // A full cache is emptied as a whole, so a reference returned earlier may not outlive the next
  // call.
  if (m_rendered.size() >= kMaxRendered) m_rendered.clear();
  // The entry exists before rendering starts, so a character that fails stays in the cache without
  // ok being set and is not tried again until the cache is cleared.
  Rendered& r = m_rendered[c];
  FT_Glyph g = nullptr;
  FT_Vector origin{0, 0};
  FT_Glyph src = m_face->Glyph(c);
  if (!src || FT_Glyph_Copy(src, &g) != 0) return r;
  if (FT_Glyph_Transform(g, &m_matrix, &origin) != 0 ||
      FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(g);
    return r;
  }
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
  r.advance = {g->advance.x >> 10, g->advance.y >> 10};
  r.left = bg->left;
  r.top = bg->top;
  // An outline of no width (or no height) renders to no bitmap at all: the
  // glyph only advances the pen.
  const bool empty = !bg->bitmap.buffer || bg->bitmap.rows == 0 || bg->bitmap.width == 0;
  r.rows = empty ? 0 : static_cast<int32_t>(bg->bitmap.rows);
  r.width = empty ? 0 : static_cast<int32_t>(bg->bitmap.width);
  // Rows are stored without the padding of the bitmap's pitch, which is why DrawGlyph passes the
  // width as the pitch.
  r.bits.resize(size_t(r.rows) * size_t(r.width));
  for (int32_t i = 0; i < r.rows; ++i)
    std::memcpy(r.bits.data() + size_t(i) * size_t(r.width),
                bg->bitmap.buffer + ptrdiff_t(i) * bg->bitmap.pitch, size_t(r.width));
  r.ok = true;
  FT_Done_Glyph(g);
  return r;
}

void CFTFont::DrawGlyph(char16_t c) {
  const Rendered& g = RenderedGlyph(c);
  if (!g.ok) return;
  // The pen's whole pixel: the rendering is shifted there.
  const auto px = static_cast<int32_t>(m_pen.x >> 6), py = static_cast<int32_t>(m_pen.y >> 6);
  m_pen.x += g.advance.x;
  m_pen.y += g.advance.y;
  if (m_target)
    fontdraw::AlphaMask(m_target, g.left + px, m_ascent - (g.top + py), g.rows, g.width, g.width,
                        g.bits.data());
}

FT_Pos CFTFont::Kerning(FT_UInt prev, FT_UInt index) const {
  // Index 0 stands for no previous character or one without a glyph, and such a pair has no
  // kerning.
  if (!prev || !index || !FT_HAS_KERNING(m_face->Face())) return 0;
  FT_Vector k{0, 0};
  return FT_Get_Kerning(m_face->Face(), prev, index, FT_KERNING_DEFAULT, &k) == 0 ? k.x : 0;
}

// Drawn with the pairs' kerning, as the character positions and the
// measures place them: carets and hits fall where the characters are.
void CFTFont::DrawRun(const char16_t* text, size_t n) {
  FT_UInt prev = 0;
  for (size_t i = 0; i < n && text[i]; ++i) {
    const char16_t c = text[i];
    if (c == u'\n') {
      // The step starts from the beginning of the line rather than the pen, so rotated lines stay
      // aligned.
      m_lineStart.x += m_lineStep.x;
      m_lineStart.y += m_lineStep.y;
      m_pen = m_lineStart;
      prev = 0;
    } else if (c != u'\r') {
      const FT_UInt index = m_face->Glyph(c) ? m_face->GlyphIndex(c) : 0;
      if (const FT_Pos k = Kerning(prev, index)) {
        // Kerning is a horizontal distance in the unrotated font, so it is turned by the matrix
        // before it moves the pen.
        FT_Vector v{k, 0};
        FT_Vector_Transform(&v, &m_matrix);
        m_pen.x += v.x;
        m_pen.y += v.y;
      }
      DrawGlyph(c);
      if (index) prev = index;
    }
  }
}

void* CFTFont::OnDraw(const MSGS_FontDraw* r) {
  if (!r || !r->text || !m_usable) return nullptr;
  Prepare();
  m_target = r->draw;
  // No length is given, so the terminating zero ends the run.
  DrawRun(r->text, SIZE_MAX);
  return nullptr;
}

void* CFTFont::OnDrawCharAt(const MSGS_FontDrawCharAt* r) {
  if (!r || !m_usable) return nullptr;
  Prepare();
  m_target = r->draw;
  const POINT p{r->x, r->y};
  OnSetPos(&p);
  DrawGlyph(r->ch);
  return nullptr;
}

void* CFTFont::OnMeasure(const MSGS_FontMeasure* r) {
  if (!r || !r->out || !m_usable) return RtnBool(false);
  Prepare();
  FT_Pos x = 0, widest = 0;
  int32_t lines = 1;
  FT_UInt prev = 0;
  for (const char16_t* p = r->text ? r->text : u""; *p; ++p) {
    if (*p == u'\n') {
      widest = std::max(widest, x);
      x = 0;
      ++lines;
      prev = 0;
    } else if (*p != u'\r') {
      if (FT_Glyph g = m_face->Glyph(*p)) {
        const FT_UInt index = m_face->GlyphIndex(*p);
        x += Kerning(prev, index) + (g->advance.x >> 10);
        prev = index;
      }
    }
  }
  widest = std::max(widest, x);
  r->out->cx = Floor64(widest);
  // The last line's descent is not counted: three lines with ascent 16 and descent 4 are 48 + 8 =
  // 56 high.
  r->out->cy = lines * m_ascent + (lines - 1) * m_descent;
  return RtnBool(true);
}

// Writes the left edge of up to n characters and then the end of the last one, so out needs room
// for n + 1 entries. The return value is the number of characters placed.
int32_t CFTFont::Positions(const char16_t* text, int32_t n, int32_t x0, int32_t* out) {
  FT_Vector pen{0, 0};
  const bool kern = FT_HAS_KERNING(m_face->Face());
  FT_UInt prev = 0;
  int32_t i = 0;
  for (; i < n && text[i]; ++i) {
    FT_Glyph src = m_face->Glyph(text[i]);
    const FT_UInt index = src ? m_face->GlyphIndex(text[i]) : 0;
    // The pair's kerning moves this character, so its own position shows it.
    if (src && kern && prev && index) {
      FT_Vector k{0, 0};
      if (FT_Get_Kerning(m_face->Face(), prev, index, FT_KERNING_DEFAULT, &k) == 0) pen.x += k.x;
    }
    out[i] = x0 + Floor64(pen.x);
    // A character without a glyph has a position but no width.
    if (!src) continue;
    FT_Glyph g = nullptr;
    if (FT_Glyph_Copy(src, &g) == 0) {
      FT_Vector offset{pen.x & ~FT_Pos{63}, pen.y & ~FT_Pos{63}};
      // Nothing is drawn here; the transform is needed for the rotated advance.
      FT_Glyph_Transform(g, &m_matrix, &offset);
      pen.x += g->advance.x >> 10;
      pen.y += g->advance.y >> 10;
      FT_Done_Glyph(g);
    }
    prev = index;
  }
  out[i] = x0 + Floor64(pen.x);
  return i;
}

void* CFTFont::OnCharPositions(const MSGS_FontCharPositions* r) {
  if (!r) return RtnInt(0);
  if (!r->text || !r->out) return RtnInt(m_ascent);
  if (m_usable) {
    Prepare();
    Positions(r->text, std::max(r->n, 0), r->x0, r->out);
  }
  return RtnInt(m_ascent + m_descent);
}

void* CFTFont::OnCharAdvance(char16_t c) {
  if (!m_usable) return RtnInt(0);
  Prepare();
  FT_Glyph g = m_face->Glyph(c);
  return RtnInt(g ? Floor64(g->advance.x >> 10) : 0);
}

void* CFTFont::OnFit(const MSGS_FontFitChars* r) {
  if (!r || !r->text || !m_usable) return RtnInt(0);
  Prepare();
  // Advances are summed in 16.16, so the limit is scaled alike; 64 bits are needed, as 40000
  // pixels already exceed a signed 32-bit value.
  const int64_t limit = int64_t{r->maxWidth} * 65536;
  int64_t sum = 0;
  int32_t i = 0;
  for (; i < r->n && r->text[i]; ++i) {
    const char16_t c = r->text[i];
    if (c == u'\n') {
      // The line feed counts as taken, so "ab", a line feed and "cd" give a count of 3.
      if (r->count) *r->count = i + 1;
      return RtnInt(static_cast<int32_t>(sum >> 16));
    }
    if (c == kNoWidth) continue;
    FT_Glyph g = m_face->Glyph(c);
    const int64_t adv = g ? g->advance.x : 0;
    // A character that ends exactly on the limit still fits.
    if (sum + adv > limit) break;
    sum += adv;
  }
  if (r->count) *r->count = i;
  return RtnInt(static_cast<int32_t>(sum >> 16));
}

// Wraps the text into the box, paragraph by paragraph, breaking at blanks,
// tabs and hyphens that do not stand before a digit.
const char16_t* CFTFont::Wrap(const RECT& box, const char16_t* text) {
  const int32_t lineH = m_ascent + m_descent;
  const int32_t width = box.right - box.left, bottomLimit = box.bottom - 1;
  int32_t baseline = box.top + m_ascent;
  int32_t pos[kMaxPositions + 1];
  const char16_t* answer = nullptr;
  const char16_t* p = text;
  while (*p) {
    const char16_t* q = p;
    while (*q && *q != u'\n' && *q != u'\r') ++q;
    // CR, LF or the pair CR LF is passed over as one line end; next is where the following
    // paragraph starts.
    const char16_t* next = q;
    if (*next == u'\r') ++next;
    if (*q == u'\r' && *next == u'\n') ++next;
    if (*q == u'\n') ++next;
    if (q == p) {
      // An empty paragraph draws nothing but uses up a line's height.
      if (baseline > bottomLimit) {
        answer = *next ? next : nullptr;
        break;
      }
      baseline += lineH;
      p = next;
      continue;
    }
    bool stop = false;
    for (const char16_t* s = p; s < q && !stop;) {
      // The position buffer bounds a pass; a longer paragraph is continued from s on the next
      // turn.
      const int32_t m = static_cast<int32_t>(std::min<std::ptrdiff_t>(q - s, kMaxPositions));
      Positions(s, m, 0, pos);
      // lineEnd is how many characters are drawn and resume is where the next line starts. They
      // differ at a blank, which belongs to neither line.
      int32_t lineEnd = m, resume = m, breakEnd = -1, breakResume = -1;
      for (int32_t j = 0; j < m; ++j) {
        const char16_t c = s[j];
        if (c == u' ' || c == u'\t') {
          // Blanks are never tested against the width, so they may hang over the edge without
          // forcing a break.
          breakEnd = j, breakResume = j + 1;
          continue;
        }
        if (pos[j] >= width) {
          // In "ab cd" with the d at the edge, the break was noted at 2, so "ab" is drawn and the
          // next line starts at the c, index 3.
          if (breakEnd >= 0) {
            lineEnd = breakEnd, resume = breakResume;
          } else {
            // A character wider than the box still takes a line of its own,
            // or the wrapping would never end.
            lineEnd = resume = std::max(j, 1);
          }
          break;
        }
        // The hyphen stays on the line it ends, so both marks lie behind it.
        if (c == u'-' && !(s + j + 1 < q && s[j + 1] >= u'0' && s[j + 1] <= u'9'))
          breakEnd = breakResume = j + 1;
      }
      if (!m_measureOnly) {
        const POINT at{box.left, baseline};
        OnSetPos(&at);
        DrawRun(s, static_cast<size_t>(lineEnd));
      }
      if (baseline > bottomLimit) {
        const char16_t* rest = s + resume;
        // The rest of this paragraph comes first, then the next one; null means that no text is
        // left.
        answer = rest < q ? rest : (*next ? next : nullptr);
        stop = true;
        break;
      }
      baseline += lineH;
      s += resume;
      if (baseline > box.bottom) {
        // The next line has no room: say where the text left off rather than
        // report it all drawn.
        answer = s < q ? s : (*next ? next : nullptr);
        stop = true;
        break;
      }
    }
    if (stop) break;
    p = next;
  }
  // When the text ends normally, baseline is already one line further, so n lines give n * (ascent
  // + descent) + 2 * descent + 1: two lines with 16 and 4 make 49.
  m_wrapped = baseline - (box.top + m_ascent - 2 * m_descent - 1);
  return answer;
}

void* CFTFont::OnDrawWrapped(const MSGS_FontDrawWrapped* r) {
  if (!r || !r->box || !r->text || !m_usable) return nullptr;
  Prepare();
  m_target = r->draw;
  return const_cast<char16_t*>(Wrap(*r->box, r->text));
}

void* CFTFont::OnMeasureWrapped(const MSGS_FontMeasureWrapped* r) {
  if (!r || !r->text || !m_usable) return RtnInt(0);
  Prepare();
  m_target = r->draw;
  // The flag must be taken back after the call, or later wrapped drawing would draw nothing.
  m_measureOnly = true;
  Wrap(RECT{0, 0, r->width - 1, 32767}, r->text);
  m_measureOnly = false;
  return RtnInt(m_wrapped);
}

void CFTFont::Caret(int32_t x, int32_t y) {
  const uint32_t pen = fontdraw::SetColor(m_target, MSG_DrawSetPenColor, kCaretColor);
  // The caret follows m_lineVec, so it leans with the rotated text and is a full line long.
  fontdraw::Line(m_target, x, y, x + m_lineVec.x, y + m_lineVec.y);
  fontdraw::SetColor(m_target, MSG_DrawSetPenColor, pen);
}

void* CFTFont::OnDrawSel(const MSGS_FontEditLine* r) {
  if (!r || !r->draw || !r->first || !r->pos || !m_usable) return nullptr;
  Prepare();
  m_target = r->draw;
  const int32_t x = r->pos[0], y = r->pos[1], d = m_faceDescent;
  // r->pos is the top of the line's cells; the last lines of the method turn the pen back with the
  // same m_faceDescent.
  m_pen = {static_cast<FT_Pos>(x) * 64, static_cast<FT_Pos>(d - y) * 64};
  const uint32_t text = fontdraw::GetColor(m_target, MSG_DrawGetTextColor);
  const uint32_t fill = fontdraw::GetColor(m_target, MSG_DrawGetFillColor);
  const uint32_t pen = fontdraw::GetColor(m_target, MSG_DrawGetPenColor);
  // Cells are recorded just when the array's elements have the size of a RECT; otherwise the line
  // is drawn without them.
  IArray* cells = r->cells && r->cells->ArElemSize() == sizeof(RECT) ? r->cells : nullptr;
  // counter tracks cell edges in whole pixels, while m_pen keeps the fractions, so the two can
  // drift apart.
  int32_t counter = x;
  const int32_t count = std::max(r->count, 0);
  for (int32_t i = 0; i < count; ++i) {
    const char16_t* at = r->first + i;
    const char16_t c = *at;
    FT_Glyph g = m_face->Glyph(c);
    const int32_t adv = g ? static_cast<int32_t>(g->advance.x >> 16) : 0;
    RECT cell{counter, y, counter + adv - 1, y + m_ascent - 1};
    if (c == u'\t') {
      // The fallback is at least 1, so the division by stop below never has a zero divisor.
      if (m_tabUnit == 0) m_tabUnit = adv > 0 ? adv : std::max(m_ascent / 2, 1);
      const int32_t stop = 4 * m_tabUnit;
      // Tab stops lie four units apart, measured from the line's start: with a unit of 8, a tab at
      // offset 40 ends at 63 and the next character starts at 64.
      cell.right = x + ((counter - x) / stop + 1) * stop - 1;
    }
    counter = (c == u'\t') ? cell.right + 1 : counter + adv;
    // Widened after counter was advanced, so the cell reaches far to the right without shifting
    // what follows.
    if (c == u'\n') cell.right += 10000;
    if (cells) cells->ArAppend(&cell, 1);
    if (r->selStart == r->selEnd && r->selStart == at) Caret(Floor64(m_pen.x), y);
    if (!g) continue;
    if (fontdraw::RectOutside(m_target, cell)) {
      // A glyph outside the target must still move the pen, or those after it would be drawn too
      // far back.
      m_pen.x += g->advance.x >> 10;
      m_pen.y += g->advance.y >> 10;
      continue;
    }
    // selEnd is the first character no longer selected.
    if (at >= r->selStart && at < r->selEnd) {
      fontdraw::SetColor(m_target, MSG_DrawSetFillColor, kSelFill);
      fontdraw::FillRect(m_target, cell.left, cell.top, cell.right, cell.bottom);
      fontdraw::SetColor(m_target, MSG_DrawSetFillColor, fill);
    }
    const bool blend = c != u'\r' && c != u'\n' && c != u'\t' && c != kNoWidth;
    // On a whole pixel the cached rendering is the same bitmap, shifted.
    if (blend && (m_pen.x & 63) == 0 && (m_pen.y & 63) == 0)
      DrawGlyph(c);
    else
      RenderAt(g, m_pen, blend);
    fontdraw::SetColor(m_target, MSG_DrawSetTextColor, text);
  }
  const char16_t* end = r->first + count;
  // The loop stops before end, so a caret behind the last character is drawn here, and just where
  // the text itself ends. After a line feed it goes to the start of the line below.
  if (r->selStart == r->selEnd && r->selStart == end && *end == 0) {
    int32_t cx = Floor64(m_pen.x), cy = y;
    if (count > 0 && end[-1] == u'\n') cx = x, cy = y + m_addLine;
    Caret(cx, cy);
    if (cells) {
      const RECT cell{counter, y, counter, y + m_ascent - 1};
      cells->ArAppend(&cell, 1);
    }
  }
  // The new position goes back to the caller in the form it came in, so a following call can
  // continue from it.
  r->pos[0] = Floor64(m_pen.x);
  r->pos[1] = d - Floor64(m_pen.y);
  // The colours read at the start are put back, so the target's state is as the caller left it.
  fontdraw::SetColor(m_target, MSG_DrawSetTextColor, text);
  fontdraw::SetColor(m_target, MSG_DrawSetFillColor, fill);
  fontdraw::SetColor(m_target, MSG_DrawSetPenColor, pen);
  return nullptr;
}
