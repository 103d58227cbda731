// Scroll bars in the current UI style: the geometry of arrows, track and
// thumb, the hit test that also follows a dragged thumb, and the painting,
// all from element 8 of the style.
#include <algorithm>
#include <cmath>

#include "shell/UIStyleMgrImpl.h"
#include "tarnw/Control.h"
#include "tarnw/Draw.h"

namespace {

constexpr int32_t kScrollElement = 8;
// The state whose record describes the bar as a whole. Its insets feed ScrollLayout in both the
// painting and the hit test, so the two agree on where the parts lie.
constexpr int32_t kUIStyleScrollStateBack = 4;
// The arrow images of the resource pack: up, down, left, right.
constexpr uint32_t kArrowImages[4] = {78, 79, 91, 92};

// The edges do not count: in a rectangle from 0 to 10, 1 to 9 are inside.
bool Inside(const RECT& r, int32_t x, int32_t y) {
  return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

// The rectangle with x and y exchanged.
RECT Swap(const RECT& r) { return {r.top, r.left, r.bottom, r.right}; }

}  // namespace

namespace uistyle {

// A rectangle 0, 0, 16, 200 without insets is vertical, with T = 17, L = 13, c0 = 25, c1 = 174 and
// travel = 150. At p = 0.5 the thumb's top is 17 + 75 + 2 = 94 and its bottom 106, so its centre
// is 100. The first arrow covers 0 to 16, the second 184 to 200, and the page areas 17 to 93 and
// 107 to 183.
void ScrollLayout(const RECT& rect, const int32_t insets[4], double p, SCROLLGEOM* out) {
  if (!(p > 0.0)) p = 0.0;  // NaN too
  if (p > 1.0) p = 1.0;
  const RECT inner{rect.left + insets[0], rect.top + insets[1], rect.right - insets[2],
                   rect.bottom - insets[3]};
  out->inner = inner;
  // The comparison is strict, so a square is laid out as a horizontal bar.
  out->vertical = inner.right - inner.left < inner.bottom - inner.top;
  // Laid out as a vertical bar; a horizontal one exchanges x and y on the way
  // in and out.
  const RECT v = out->vertical ? inner : Swap(inner);
  const int32_t l = v.left, t = v.top, r = v.right, b = v.bottom;
  const int32_t T = std::min(r - l + 1, b - t + 1);
  // The thumb is square: its sides keep 2 from each edge of the bar, and L is the length that
  // remains, counting both end points.
  const int32_t L = r - l - 3;
  const int32_t c0 = t + T + L / 2 + 2;
  const int32_t c1 = (b - T) - L + 2 + L / 2 - 4;
  // In a bar too short for the thumb to move, c1 falls below c0; travel is then 0 and the thumb
  // rests just behind the first arrow.
  const int32_t travel = std::max(0, c1 - c0 + 1);
  const int32_t top = t + T + static_cast<int32_t>(std::trunc(travel * p)) + 2;
  const RECT parts[6] = {
      {l, t, r, t + T - 1},         {l, b - T + 1, r, b},
      {l, t + T - 2, r, b - T + 2}, {l + 2, top, r - 2, top + L - 1},
      {l, t + T, r, top - 1},       {l, top + L, r, b - T},
  };
  RECT* dst[6] = {&out->first, &out->second, &out->track, &out->thumb, &out->page1, &out->page2};
  // c0 and c1 need no exchange, since they are measured along the bar in either direction.
  for (int i = 0; i < 6; ++i) *dst[i] = out->vertical ? parts[i] : Swap(parts[i]);
  out->c0 = c0;
  out->c1 = c1;
}

// The outer test uses the control's whole rectangle, so a point in the insets gives
// UIS_SCROLL_NONE, not UIS_SCROLL_OUTSIDE. So does a point on the edge between two parts, such as
// 93 or 94 in the example at ScrollLayout.
int32_t ScrollHitPart(const SCROLLGEOM& g, const RECT& rect, int32_t x, int32_t y) {
  if (!Inside(rect, x, y)) return UIS_SCROLL_OUTSIDE;
  // The thumb goes first because it can overlap an arrow in a short bar: at a size of 16 by 40 it
  // covers 19 to 31, while the second arrow begins at 24.
  if (Inside(g.thumb, x, y)) return UIS_SCROLL_THUMB;
  if (Inside(g.first, x, y)) return UIS_SCROLL_BACK;
  if (Inside(g.second, x, y)) return UIS_SCROLL_FORWARD;
  if (Inside(g.page1, x, y)) return UIS_SCROLL_PAGEBACK;
  if (Inside(g.page2, x, y)) return UIS_SCROLL_PAGEFORWARD;
  return UIS_SCROLL_NONE;
}

}  // namespace uistyle

void* CUIStyleMgr::OnScrollHit(const MSGS_UIStyleScrollHit* r) {
  if (!r || !r->control || !r->packet || !r->position) return RtnInt(UIS_SCROLL_NONE);
  const auto* rect = static_cast<const RECT*>(r->control->Msg(MSG_CtlGetRect, 0));
  const UISTYLEPART* part = m_parts[kScrollElement * UIS_STATES + kUIStyleScrollStateBack];
  if (!rect || !part) return RtnInt(UIS_SCROLL_NONE);
  const double fraction = r->range > 0.0 ? *r->position / r->range : 0.0;
  uistyle::SCROLLGEOM g;
  uistyle::ScrollLayout(*rect, part->insets, fraction, &g);
  // During a drag the answer is the thumb wherever the pointer is, even outside the bar, so the
  // drag is not lost.
  if (r->dragging) {
    // A bar too short for the thumb to travel keeps its position rather than
    // dividing by zero.
    if (g.c1 > g.c0) {
      const int32_t along = g.vertical ? r->packet->y : r->packet->x;
      // The thumb's centre follows the pointer. With c0 = 25, c1 = 174 and a range of 100, a
      // pointer at 100 gives 75 / 149 * 100, about 50.3; before 25 it gives 0, past 174 the full
      // range.
      const int32_t c = std::clamp(along, g.c0, g.c1);
      *r->position = static_cast<double>(c - g.c0) / static_cast<double>(g.c1 - g.c0) * r->range;
    }
    return RtnInt(UIS_SCROLL_THUMB);
  }
  return RtnInt(uistyle::ScrollHitPart(g, *rect, r->packet->x, r->packet->y));
}

void* CUIStyleMgr::OnScrollBar(const MSGS_UIStyleScrollBar* r) {
  if (!r || !r->control) return nullptr;
  auto* draw = static_cast<IMObject*>(r->control->Msg(MSG_CtlGetDraw, 0));
  const auto* rect = static_cast<const RECT*>(r->control->Msg(MSG_CtlGetRect, 0));
  const UISTYLEPART* back = m_parts[kScrollElement * UIS_STATES + kUIStyleScrollStateBack];
  const int32_t state = std::clamp(r->state, 0, UIS_STATES - 1);
  // The thumb shows the state only when it is the part named by the mode; otherwise it is painted
  // in state 0. The line colour takes the state in either case.
  const UISTYLEPART* thumb = m_parts[kScrollElement * UIS_STATES + (r->mode == UIS_SCROLL_THUMB ? state : 0)];
  const UISTYLEPART* lines = m_parts[kScrollElement * UIS_STATES + state];
  if (!draw || !rect || !back || !thumb || !lines) return nullptr;
  uistyle::SCROLLGEOM g;
  uistyle::ScrollLayout(*rect, back->insets, r->position, &g);
  PaintBack(draw, *back, g.inner);
  PaintBack(draw, *thumb, g.thumb);
  PaintBorder(draw, *thumb, g.thumb);
  PaintOverlay(draw, *thumb, g.thumb);
  IMObject* rsc = pgp[hRscMgr];
  // Must come after PaintBorder, which sets the pen to the thumb's border colour.
  draw->Msg(MSG_DrawSetPenColor, MpU32(lines->lineColour));
  const RECT* arrows[2] = {&g.first, &g.second};
  for (int i = 0; i < 2; ++i) {
    const RECT& a = *arrows[i];
    // A vertical bar takes entries 0 and 1 (images 78 and 79), a horizontal one 2 and 3 (91 and
    // 92). When the image cannot be had, the edge line is still drawn.
    const uint32_t image = kArrowImages[(g.vertical ? 0 : 2) + i];
    if (auto* img = rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(image))) : nullptr) {
      MSGS_DrawImageIn in{img, &a};
      draw->Msg(MSG_DrawImageCentered, MpPtr(&in));
    }
    // The edge between the arrow and the track.
    RECT edge = g.vertical ? RECT{a.left + 2, i ? a.top : a.bottom, a.right - 1, i ? a.top : a.bottom}
                           : RECT{i ? a.left : a.right, a.top + 2, i ? a.left : a.right, a.bottom - 1};
    draw->Msg(MSG_DrawLine, MpPtr(&edge));
  }
  // The bar's own border and overlay come last, so that they lie over the thumb and the arrows.
  PaintBorder(draw, *back, g.inner);
  PaintOverlay(draw, *back, g.inner);
  return nullptr;
}

// Backgrounds 1 and 2 spread the gradient over the whole rectangle, 9 and 10 only inside the
// insets; 2 and 10 exchange the two colours. Numbers without a case paint nothing.
void CUIStyleMgr::PaintBack(IMObject* draw, const UISTYLEPART& part, const RECT& r) {
  const RECT inner{r.left + part.insets[0], r.top + part.insets[1], r.right - part.insets[2],
                   r.bottom - part.insets[3]};
  switch (part.background) {
    case 1:
    case 2:
    case 9:
    case 10: {
      const bool swap = part.background == 2 || part.background == 10;
      const bool whole = part.background <= 2;
      MSGS_DrawGradientRect g{part.gradient, swap ? part.colour2 : part.colour1,
                              swap ? part.colour1 : part.colour2, whole ? &r : &inner};
      draw->Msg(MSG_DrawGradientRect, MpPtr(&g));
      break;
    }
    case 7:
      draw->Msg(MSG_DrawSetFillColor, MpU32(part.colour1));
      draw->Msg(MSG_DrawFillRect, MpPtr(&r));
      break;
    case 8:
      draw->Msg(MSG_DrawRestoreRect, MpPtr(&r));
      break;
    case 11:
      draw->Msg(MSG_DrawClear, 0);
      break;
    default:
      break;
  }
}

// The pen colour is changed even when the border number draws nothing, so a caller that draws
// lines afterwards has to set its own.
void CUIStyleMgr::PaintBorder(IMObject* draw, const UISTYLEPART& part, const RECT& r) {
  const RECT inner{r.left + part.insets[0], r.top + part.insets[1], r.right - part.insets[2],
                   r.bottom - part.insets[3]};
  draw->Msg(MSG_DrawSetPenColor, MpU32(part.borderColour));
  switch (part.border) {
    case 1:
    case 7:
    case 9: {
      MSGS_DrawStockGlyph s{part.border == 7 ? &inner : &r, part.borderColour, 0xFF000000u,
                            part.border == 9 ? 3 : 6, part.border == 7 ? 2 : 1};
      draw->Msg(MSG_DrawStockGlyph, MpPtr(&s));
      break;
    }
    case 2:
    case 4:
    case 6: {
      MSGS_DrawNestedRects n{part.border == 6 ? &inner : &r, part.border == 4 ? 3 : 1};
      draw->Msg(MSG_DrawNestedRects, MpPtr(&n));
      break;
    }
    case 3: {
      MSGS_DrawRoundRectAA a{r.left, r.bottom, r.right, r.top, 8, 1};
      draw->Msg(MSG_DrawRoundRectAA, MpPtr(&a));
      break;
    }
    case 5: {
      MSGS_DrawFrame3D f{part.frameStyle, &r};
      draw->Msg(MSG_DrawFrame3D, MpPtr(&f));
      break;
    }
    default:
      break;
  }
}

void CUIStyleMgr::PaintOverlay(IMObject* draw, const UISTYLEPART& part, const RECT& r) {
  const RECT inner{r.left + part.insets[0], r.top + part.insets[1], r.right - part.insets[2],
                   r.bottom - part.insets[3]};
  // Overlay 1 uses these values as they are, 4 moves to the inner rectangle and 5 changes the
  // kind; all three end in the blend message. Overlay 3 sends the mask message instead and
  // returns.
  MSGS_DrawStockGlyphMask m{&r, 6, 0};
  switch (part.overlay) {
    case 1:
      break;
    case 3:
      m = {&r, 10, 3};
      draw->Msg(MSG_DrawStockGlyphMask, MpPtr(&m));
      return;
    case 4:
      m.rect = &inner;
      break;
    case 5:
      m.kind = 3;
      break;
    default:
      return;
  }
  draw->Msg(MSG_DrawStockGlyphBlend, MpPtr(&m));
}
