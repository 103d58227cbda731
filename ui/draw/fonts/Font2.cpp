/*
 * Lays text out as lines of glyphs, then draws, measures or reports their cells. Layout fills one
 * array of glyph records in text order and one of indices in the order they are drawn, passes the
 * text paragraph by paragraph through the bidirectional reorder, and records line ranges in
 * m_lines. Draw, OnGetPos and OnFit walk those ranges through both arrays, so they work on what
 * Layout left behind. Height, angle and box come first, because glyph keys and line breaks are
 * computed from them. Pens are 26.6, with y running down.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "draw/fonts/DrawCallsImpl.h"
#include "draw/fonts/Font2Impl.h"
#include "tarnc/Array.h"

namespace {

constexpr double kFont2Pi = 3.141592654;
constexpr char16_t kSubstNote[] = u" - substituted for ";
constexpr uint32_t kMaxGlyphs = 0x7FFFFFFF;

int32_t Px(int64_t v) { return static_cast<int32_t>(v >> 6); }

int32_t Clamp16(int32_t v) { return std::clamp(v, 0, 0xFFFF); }

}  // namespace

CFont2::CFont2(CFTFontFace2* face, CFontMgr2* mgr)
    : m_face(face), m_mgr(mgr), m_key(FontGlyphKey(0, face->Id(), 20, 120)) {
  m_glyphs = MakeArray(sizeof(FONTGLYPH), 256, 8);
  m_order = MakeArray(sizeof(uint32_t), 256, 4);
}

CFont2::~CFont2() {
  if (m_glyphs) m_glyphs->Release();
  if (m_order) m_order->Release();
}

void* CFont2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case Font2Msg::MSG_FontSetHeightAngle:
      return OnSetHeightAngle(MPARMPTR(const MSGS_FontHeightAngle*));
    case Font2Msg::MSG_FontSetBox:
      return OnSetBox(MPARMPTR(const RECT*));
    case Font2Msg::MSG_FontSetOrigin:
      return OnSetOrigin(MPARMPTR(const POINT*));
    case Font2Msg::MSG_FontSetSelection:
      return OnSetSelection(MPARMPTR(const MSGS_FontSelection*));
    case Font2Msg::MSG_FontSetColors:
      return OnSetColors(MPARMPTR(const MSGS_FontColors*));
    case Font2Msg::MSG_FontSetAlign:
      m_align = MPARMINT;
      return nullptr;
    case Font2Msg::MSG_FontSetDirection:
      m_direction = MPARMINT;
      return nullptr;
    case Font2Msg::MSG_FontDrawLayout: {
      auto* r = MPARMPTR(const MSGS_FontText*);
      if (r && Layout(r->draw, r->text, true)) Draw();
      return nullptr;
    }
    case Font2Msg::MSG_FontMeasureLayout: {
      auto* r = MPARMPTR(const MSGS_FontText*);
      return RtnInt(r && Layout(r->draw, r->text, true) ? static_cast<int32_t>(LineCount()) * m_height : 0);
    }
    case Font2Msg::MSG_FontLayout: {
      auto* r = MPARMPTR(const MSGS_FontLayout*);
      return RtnBool(r && Layout(r->draw, r->text, r->wrap != 0));
    }
    case Font2Msg::MSG_FontSetSize:
      Draw();
      return nullptr;
    case Font2Msg::MSG_FontSetPos:
      return RtnInt(static_cast<int32_t>(LineCount()) * m_height);
    case Font2Msg::MSG_FontGetPos:
      return OnGetPos(MPARMPTR(IMObject*));
    case Font2Msg::MSG_FontGetDescent:
      return OnFaceName();
    case Font2Msg::MSG_FontFit:
      return OnFit(MPARMPTR(const MSGS_FontFitLayout*));
    case Font2Msg::MSG_FontDrawSel:
      return OnDrawSel(MPARMPTR(const MSGS_FontText*));
    default:
      return nullptr;
  }
}

// Steps from one line to the next at right angles to the text, cut to whole pixels. With size 20,
// angle 0 steps 1280 units down and angle 900 steps 1280 units to the right.
void CFont2::SetLineStep(int32_t size) {
  const double a = m_angle / 10.0 * kFont2Pi / 180.0;
  m_step.x = static_cast<int64_t>(static_cast<int32_t>(std::sin(a) * size)) * 64;
  m_step.y = static_cast<int64_t>(static_cast<int32_t>(std::cos(a) * size)) * 64;
}

void* CFont2::OnSetHeightAngle(const MSGS_FontHeightAngle* r) {
  if (!r) return RtnInt(0);
  // The glyph key holds 16 bits of height and angle: heights are cut to that
  // and angles taken modulo a full turn.
  m_height = Clamp16(r->height);
  m_gap = r->gap;
  m_angle = r->angle % 3600;
  m_kept = r->kept;
  // Layout copies this key into its glyph records, so a new height or angle reaches the glyphs
  // only with the next Layout, while the line step changes at once for Draw too.
  m_key = FontGlyphKey(static_cast<uint16_t>(m_angle), m_face->Id(), static_cast<uint16_t>(m_height), 0);
  SetLineStep(m_height + m_gap);
  m_descent = m_face->Ascent(m_height, nullptr);
  return RtnInt(m_descent);
}

void* CFont2::OnSetBox(const RECT* r) {
  if (!r) return nullptr;
  m_x1 = r->left, m_y1 = r->top, m_x2 = r->right, m_y2 = r->bottom;
  // The face puts a baseline m_height below the pen, so the pen starts m_descent above the box:
  // top 100, height 20 and descent 4 give pen 96, baseline 116 and a depth ending at 120. The
  // height must therefore be set before the box.
  m_pen = m_lineStart = m_curLine = {int64_t{m_x1} * 64, (int64_t{m_y1} - m_descent) * 64};
  return nullptr;
}

void* CFont2::OnSetOrigin(const POINT* p) {
  if (!p) return nullptr;
  m_descent = m_face->Ascent(m_height, nullptr);
  // Here the point is the first baseline, as the face adds m_height again. The vertical limits
  // open up, while left and right stay from the last OnSetBox and still serve wrapping and
  // alignment.
  m_pen = m_lineStart = m_curLine = {int64_t{p->x} * 64, (int64_t{p->y} - m_height) * 64};
  m_y1 = INT32_MIN;
  m_y2 = 2147483632;
  return nullptr;
}

void* CFont2::OnSetSelection(const MSGS_FontSelection* r) {
  if (!r) return nullptr;
  m_caret = r->caret;
  m_selStart = std::max(r->start, 0);
  m_selEnd = std::max(r->end, 0);
  const uint32_t n = GlyphCount();
  if (n > 0) {
    // Positions past the end stop one beyond the glyph count: with 5 glyphs, 9 becomes 6. Without
    // a layout there is no count to cut them to.
    const int64_t top = int64_t{n} + 1;
    m_selStart = static_cast<int32_t>(std::min<int64_t>(m_selStart, top));
    m_selEnd = static_cast<int32_t>(std::min<int64_t>(m_selEnd, top));
  }
  return nullptr;
}

void* CFont2::OnSetColors(const MSGS_FontColors* r) {
  if (r) m_colors = *r;
  return nullptr;
}

const FONTMETRICS* CFont2::Metrics(FONTGLYPH& g) {
  CGlyphCache* cache = m_mgr->Cache();
  // The record's unused word holds the entry's offset plus one once found.
  if (g.unused) return cache->AtOffset(g.unused - 1);
  const FONTMETRICS* m = cache->Find(g.key);
  if (!m) m = m_face->GlyphMetrics(g.key);
  if (m) g.unused = cache->OffsetOf(m) + 1;
  return m;
}

bool CFont2::Layout(IMObject* draw, const char16_t* text, bool wrap) {
  m_target = draw;
  m_pen = m_curLine = m_lineStart;
  if (!text || !m_glyphs || !m_order) return false;
  size_t n = 0;
  // Counts by the same rule as the filling loop below, so that k ends at n: a CR before an LF is
  // dropped, and the pair takes one glyph.
  for (const char16_t* p = text; *p && n <= kMaxGlyphs; ++p)
    if (!(p[0] == u'\r' && p[1] == u'\n')) ++n;
  // Empty text keeps the previous layout whole, so that it can still be drawn.
  if (n == 0 || n > kMaxGlyphs) return false;
  if (!m_glyphs->ArSetCount(static_cast<uint32_t>(n)) || !m_order->ArSetCount(static_cast<uint32_t>(n))) {
    m_glyphs->ArSetCount(0);
    m_order->ArSetCount(0);
    m_lines.clear();
    return false;
  }
  auto* glyphs = static_cast<FONTGLYPH*>(m_glyphs->ArData());
  auto* order = static_cast<uint32_t*>(m_order->ArData());
  uint32_t k = 0;
  for (const char16_t* p = text; *p; ++p) {
    if (p[0] == u'\r' && p[1] == u'\n') continue;
    // The character takes the key's top 16 bits, above the shared face, height and angle. The
    // index k is the text position that selection and caret are compared with after reordering.
    glyphs[k] = FONTGLYPH{(m_key & 0xFFFFFFFFFFFFull) | uint64_t{*p} << 48, 0, 0, 0, 0, k, 0};
    order[k] = k;
    ++k;
  }
  m_lines.clear();

  const CBiDi* bidi = m_mgr->BiDi();
  uint32_t pos = 0, i = 0, count = m_order->ArCount();
  while (i < count) {
    FONTGLYPH& g = glyphs[order[i]];
    if (bidi->ClassOf(FontKeyChar(g.key)) != bidi::kB) {
      ++i;
      continue;
    }
    if (i == pos) {
      // A separator on its own skips the reorder, so its class and flag are set here, and
      // m_rtlPresent is cleared to keep EmitLine from acting on the previous paragraph's value.
      g.cls = bidi::kB;
      g.flags = 4;
      m_rtl = false;
      m_rtlPresent = 0;
      EmitLine(pos, 1, false);
      pos = i = i + 1;
      continue;
    }
    LayParagraph(pos, i - pos + 1, wrap);
    // Reordering may have dropped glyphs from the order: its array is read again.
    glyphs = static_cast<FONTGLYPH*>(m_glyphs->ArData());
    order = static_cast<uint32_t*>(m_order->ArData());
    count = m_order->ArCount();
    // m_removed is negative when glyphs were dropped: with the separator at 9 and 2 dropped, the
    // next paragraph starts at 8.
    pos = i = static_cast<uint32_t>(static_cast<int64_t>(i) + 1 + m_removed);
  }
  if (pos < count) LayParagraph(pos, count - pos, wrap);
  return true;
}

void CFont2::LayParagraph(uint32_t first, uint32_t count, bool wrap) {
  auto* glyphs = static_cast<FONTGLYPH*>(m_glyphs->ArData());
  auto* order = static_cast<uint32_t*>(m_order->ArData());
  uint32_t orderCount = m_order->ArCount();
  m_rtl = m_mgr->BiDi()->Reorder(glyphs, m_glyphs->ArCount(), order, &orderCount, first, count, m_direction,
                                 &m_removed, &m_rtlPresent);
  if (orderCount != m_order->ArCount()) {
    m_order->ArSetCount(orderCount);
    order = static_cast<uint32_t*>(m_order->ArData());
  }
  count = static_cast<uint32_t>(static_cast<int64_t>(count) + m_removed);
  const uint32_t end = first + count;
  for (uint32_t i = first; i < end; ++i) Metrics(glyphs[order[i]]);
  if (!wrap) {
    EmitLine(first, count, m_rtl);
    return;
  }
  // Both box edges belong to the width: 0 to 199 gives 200 pixels, or 12800 units.
  const int64_t avail = (int64_t{m_x2} - m_x1 + 1) * 64;
  uint32_t start = first;
  while (start < end) {
    int64_t left = avail;
    uint32_t lastSpace = 0, p = start;
    bool full = false;
    for (; p < end; ++p) {
      FONTGLYPH& g = glyphs[order[p]];
      const FONTMETRICS* m = Metrics(g);
      const int64_t adv = m ? m->advX : 0;
      // A glyph that would use up the width exactly no longer fits: in 12800 units, advances of
      // 640 allow 19 glyphs, not 20.
      if (left - adv <= 0) {
        full = true;
        break;
      }
      left -= adv;
      if (FontKeyChar(g.key) == u' ') lastSpace = p + 1;
    }
    if (!full) {
      EmitLine(start, end - start, m_rtl);
      return;
    }
    // Breaks after the last space, which stays on the earlier line, or in mid-word when the line
    // has none; glyph p itself did not fit.
    const uint32_t next = lastSpace > start ? lastSpace : p;
    if (next == start) return;  // not even one glyph fits: the rest gets no lines
    EmitLine(start, next - start, m_rtl);
    start = next;
  }
}

void CFont2::EmitLine(uint32_t first, uint32_t count, bool rtl) {
  if (m_rtlPresent)
    m_mgr->BiDi()->Runs(static_cast<FONTGLYPH*>(m_glyphs->ArData()), m_glyphs->ArCount(),
                        static_cast<uint32_t*>(m_order->ArData()), first, count);
  // 1 is left, 2 right and 3 centred; 0 follows the paragraph's direction.
  const int32_t align = m_align != 0 ? m_align : (rtl ? 2 : 1);
  m_lines.push_back(FONTLINE{first, count, align});
}

int32_t CFont2::LineOffset(const FONTLINE& line, bool trailing) {
  FONTGLYPH* glyphs = MutGlyphs();
  const uint32_t* order = Order();
  int64_t sum = 0, width = 0;
  for (uint32_t k = line.first; k < line.first + line.count; ++k) {
    FONTGLYPH& g = glyphs[order[k]];
    const FONTMETRICS* m = (g.flags & 1) ? nullptr : Metrics(g);
    if (!m) continue;
    sum += m->advX;
    // Flagged glyphs at the line's end are left out of the width unless trailing is set, but one
    // between plain glyphs counts, because sum kept running.
    if (trailing || !(g.flags & 6)) width = sum;
  }
  if (line.align == 1) return 0;
  const int32_t off = m_x2 - Px(width) - m_x1 + 1;
  // Centring rounds down on both sides of zero: 50 gives 25, and -5, from a line wider than its
  // box, gives -3.
  return line.align == 3 ? (off >= 0 ? off / 2 : -((-off + 1) / 2)) : off;
}

// Position c lies between glyphs c - 1 and c, and either may draw the caret on its own edge: an
// even level starts at the left, an odd one at the right. Where directions meet, the two edges can
// fall apart and two carets show, with bars of opposite sign. A line feed draws none after itself,
// since that place belongs to the next line.
void CFont2::CaretAt(const FONTGLYPH& g, int32_t left, int32_t right, int32_t y, int32_t yAfter) {
  if (m_selStart != m_selEnd) return;
  const int64_t c = m_selStart, at = g.index;
  const bool odd = g.level & 1, lf = FontKeyChar(g.key) == u'\n';
  int32_t x, yy, bar;
  if ((at == c && !odd) || (at == c - 1 && odd && !lf)) {
    x = left, yy = y, bar = m_caretBar;
  } else if ((at == c && odd) || (at == c - 1 && !odd && !lf)) {
    x = right, yy = yAfter, bar = -m_caretBar;
  } else {
    return;
  }
  fontdraw::SetColor(m_target, MSG_DrawSetPenColor, m_colors.caret);
  const int32_t top = yy + m_descent - 1, bottom = yy + m_descent + m_height - 1;
  fontdraw::Line(m_target, x, bottom, x, top);
  fontdraw::Line(m_target, x, top, x + bar, top);
  fontdraw::Line(m_target, x, bottom, x + bar, bottom);
}

void CFont2::DrawLine(const FONTLINE& line) {
  const int32_t top = Px(m_pen.y) + m_descent - 1, bottom = top + Px(m_step.y);
  if (m_colors.background) {
    fontdraw::SetColor(m_target, MSG_DrawSetFillColor, m_colors.background);
    fontdraw::FillRect(m_target, m_x1, top, m_x2, bottom);
  }
  // A line starting below the box returns without moving the pen, so the line after it meets the
  // same test at the same place.
  if (Px(m_pen.y) > int64_t{m_y2} - m_gap + 1) return;
  const int32_t offset = LineOffset(line, false);
  uint32_t textColor = m_colors.text;
  fontdraw::SetColor(m_target, MSG_DrawSetTextColor, textColor);
  // Drawing never resizes the layout's arrays: their addresses hold for the line.
  FONTGLYPH* glyphs = MutGlyphs();
  const uint32_t* order = Order();
  for (uint32_t k = line.first; k < line.first + line.count; ++k) {
    FONTGLYPH& g = glyphs[order[k]];
    const int32_t x = offset + Px(m_pen.x), y = Px(m_pen.y);
    int32_t right = x;
    const FONTMETRICS* m = Metrics(g);
    if (m && !(g.flags & 1)) {
      const FONTMETRICS metrics = *m;  // the cache may move when the bitmap is stored
      m_pen.x += metrics.advX;
      m_pen.y -= metrics.advY;
      right = offset + Px(m_pen.x);
      // Compared by text position, so in mixed directions one selection can paint as several
      // separate pieces.
      const bool sel = int64_t{g.index} >= m_selStart && int64_t{g.index} < m_selEnd;
      if (sel) {
        fontdraw::SetColor(m_target, MSG_DrawSetFillColor, m_colors.selFill);
        fontdraw::FillRect(m_target, x, top, right, bottom);
      }
      const uint32_t want = sel ? m_colors.selText : m_colors.text;
      if (want != textColor) fontdraw::SetColor(m_target, MSG_DrawSetTextColor, textColor = want);
      if (!(g.flags & 6)) m_face->DrawGlyph(&metrics, m_target, x, y);
      m_lastFlags = g.flags;
    }
    if (m_caret) CaretAt(g, x, right, y, Px(m_pen.y));
  }
  m_curLine.x += m_step.x;
  m_curLine.y += m_step.y;
  m_pen = m_curLine;
}

void CFont2::Draw() {
  if (!m_target || !m_glyphs || !m_order) return;
  m_pen = m_curLine = m_lineStart;
  const uint32_t text = fontdraw::GetColor(m_target, MSG_DrawGetTextColor);
  const uint32_t fill = fontdraw::GetColor(m_target, MSG_DrawGetFillColor);
  const uint32_t pen = fontdraw::GetColor(m_target, MSG_DrawGetPenColor);
  m_lastFlags = 0;
  for (const FONTLINE& line : m_lines) {
    if (line.count == 0) {
      m_curLine.x += m_step.x;
      m_curLine.y += m_step.y;
      m_pen = m_curLine;
      continue;
    }
    DrawLine(line);
  }
  if (m_selStart == m_selEnd && int64_t{m_selStart} >= GlyphCount() && (m_lastFlags & 6)) {
    // After a drawn line the pen is already at the next line's start, so taking the step off
    // returns to the start of the last one; m_endMark shifts the mark from there.
    const int32_t x = Px(m_pen.x - m_step.x), y = Px(m_pen.y - m_step.y), h = m_height;
    fontdraw::SetColor(m_target, MSG_DrawSetPenColor, m_colors.caret);
    fontdraw::Line(m_target, x, y + h + m_endMark, x, y + m_endMark);
    fontdraw::Line(m_target, x, y + h + m_endMark, x + 3, y + h - 1);
    fontdraw::Line(m_target, x, y + h + m_endMark, x - 3, y + h - 1);
  }
  fontdraw::SetColor(m_target, MSG_DrawSetTextColor, text);
  fontdraw::SetColor(m_target, MSG_DrawSetFillColor, fill);
  fontdraw::SetColor(m_target, MSG_DrawSetPenColor, pen);
}

void* CFont2::OnGetPos(IMObject* index) {
  if (!index || !m_glyphs || !m_order) return nullptr;
  index->Msg(TxIndexMsg::MSG_FontTxReset, GlyphCount());
  m_pen = m_curLine = m_lineStart;
  for (const FONTLINE& line : m_lines) {
    // Unlike DrawLine, this counts flagged glyphs at the line's end, since they get cells too.
    const int32_t offset = line.count ? LineOffset(line, true) : 0;
    for (uint32_t k = line.first; k < line.first + line.count; ++k) {
      FONTGLYPH& g = MutGlyphs()[Order()[k]];
      const FONTMETRICS* m = Metrics(g);
      if (!m) continue;
      const int32_t left = offset + Px(m_pen.x);
      m_pen.x += m->advX;
      const RECT cell{left, Px(m_pen.y), offset + Px(m_pen.x), Px(m_pen.y + m_step.y)};
      // The second value has bit 0 for an odd level and bit 1 for a paragraph separator, so a
      // separator at an odd level gives 3.
      MSGS_FontTxAddCell add{&cell, g.index,
                             static_cast<uint16_t>((g.level & 1) + (g.cls == bidi::kB ? 2 : 0)),
                             FontKeyChar(g.key)};
      index->Msg(TxIndexMsg::MSG_FontTxAddCell, MpPtr(&add));
    }
    m_curLine.x += m_step.x;
    m_curLine.y += m_step.y;
    m_pen = m_curLine;
  }
  index->Msg(TxIndexMsg::MSG_FontTxCells, 0);
  return nullptr;
}

void* CFont2::OnFit(const MSGS_FontFitLayout* r) {
  if (!r) return nullptr;
  Layout(r->draw, r->text, false);
  // A line is as wide as its pen travels along the baseline, whatever the
  // angle: a turned text measures as long as the same text unturned.
  int64_t widest = 0;
  for (const FONTLINE& line : m_lines) {
    int64_t x = 0, y = 0;
    for (uint32_t k = line.first; k < line.first + line.count; ++k) {
      FONTGLYPH& g = MutGlyphs()[Order()[k]];
      const FONTMETRICS* m = (g.flags & 1) ? nullptr : Metrics(g);
      if (m) x += m->advX, y += m->advY;
    }
    const double w = std::hypot(static_cast<double>(x), static_cast<double>(y));
    // The cap keeps Px within 32 bits: 0x7FFFFFFF * 64 shifts back to 0x7FFFFFFF.
    widest = std::max(widest, static_cast<int64_t>(std::llround(std::fmin(w, 0x7FFFFFFF * 64.0))));
  }
  if (r->size) *r->size = SIZE{Px(widest), static_cast<int32_t>(LineCount()) * m_height};
  if (r->line) *r->line = SIZE{Px(widest), m_height};
  return nullptr;
}

// Draws with glyphs shortened by the descent and a tighter step: height 20, descent 4 and gap 0
// give glyphs of 16 and a step of 12. The key and the step stay that way until OnSetHeightAngle
// sets them again.
void* CFont2::OnDrawSel(const MSGS_FontText* r) {
  if (!r) return nullptr;
  m_descent = m_face->Ascent(m_height, nullptr);
  SetLineStep(m_gap + m_height - 2 * m_descent);
  m_key = FontGlyphKey(static_cast<uint16_t>(m_angle), m_face->Id(),
                       static_cast<uint16_t>(Clamp16(m_height - m_descent)), 0);
  if (Layout(r->draw, r->text, false)) Draw();
  return nullptr;
}

// The answer points into m_nameBuf, so it holds only until the next call or the end of this font.
void* CFont2::OnFaceName() {
  m_nameBuf = m_face->Name();
  if (const char16_t* note = m_face->SubstName()) {
    m_nameBuf += kSubstNote;
    m_nameBuf += note;
  }
  return const_cast<char16_t*>(m_nameBuf.c_str());
}
