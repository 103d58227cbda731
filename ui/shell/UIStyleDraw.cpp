// The UI-style manager's drawing messages: layers of a part record, measured
// groups of items (texts, images, check marks, separators), bars, panels and
// title bars.
#include <algorithm>

#include "shell/UIStyleDrawImpl.h"
#include "tarnw/Control.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace uistyle {

namespace {

// Resource images the style draws.
constexpr uint32_t kImgClose = 2, kImgMinimize = 33, kImgMax = 39, kImgUnmax = 40, kImgUIStyleDrawMark = 44;
constexpr uint32_t kImgUIStyleDrawCollapsed = 28, kImgUIStyleDrawExpanded = 29;
// Offset from the bar's top to its bottom edge, both included: the bar covers 28 rows, which is
// the height MSG_UIStyleGetTitleHeight answers.
constexpr int32_t kTitleBar = 27;
constexpr int32_t kGroupPart = 15, kMenuPart = 16, kTabElement = 2;
// Answers of the tree row hit test: the expander box, or anywhere else on the row.
constexpr int32_t kHitExpander = 6, kHitRow = 1;

void Send(IMObject* draw, MSGID id, const void* arg) {
  if (draw) draw->Msg(id, MpPtr(arg));
}

}  // namespace

// Out-of-range states fall back to the nearest valid one, so -1 reads state 0. The lookup uses
// m_element, so the answer changes while a group has its own element set. The result is treated as
// possibly null by the callers.
const UISTYLEPART* CStyleDraw::Part(int32_t state) const {
  return m_lookup(m_owner, m_element, std::clamp(state, 0, UIS_STATES - 1));
}

// Binds the control, surface, rectangle and element that the later layer and item messages draw
// with. It ends a group still being measured and drops the text colour override, but leaves m_left
// and m_right alone, so callers that place items set them afterwards. The members are stored even
// when it answers false. The rectangle is kept by pointer and must outlive the drawing that
// follows.
bool CStyleDraw::Begin(IControl* ctl, RECT* rect, int32_t element) {
  m_ctl = ctl;
  m_draw = ctl ? ctl->CtlGetDraw() : nullptr;
  m_rect = rect;
  m_element = element;
  m_measuring = false;
  m_itemCount = 0;
  m_textOverride = 0;
  return m_draw && m_rect;
}

// Insets are in the order left, top, right, bottom. A null part gives the whole rectangle; m_rect
// itself must not be null, which callers check first.
RECT CStyleDraw::Inner(const UISTYLEPART* p) const {
  RECT r = *m_rect;
  if (p) {
    r.left += p->insets[0];
    r.top += p->insets[1];
    r.right -= p->insets[2];
    r.bottom -= p->insets[3];
  }
  return r;
}

// Text widths depend on the font set on the surface, so this runs before text is measured. Without
// a window manager the surface keeps the font it has.
void CStyleDraw::UIFont() {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(m_draw));
}

IImage* CStyleDraw::RscImage(uint32_t id) {
  IMObject* rsc = pgp[hRscMgr];
  return rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(id))) : nullptr;
}

// A known id counts as handled even when its record is null and nothing is drawn; handled turns
// false just for ids outside this switch.
void* CStyleDraw::Msg(MSGID id, MPPTR mp, bool* handled) {
  *handled = true;
  switch (id) {
    case MSG_UIStyleDrawBack:
      return OnDrawBack(MPARMPTR(const MSGS_UIStylePart*));
    case MSG_UIStyleDrawFrame:
      return OnDrawFrame(MPARMPTR(const MSGS_UIStylePart*));
    case MSG_UIStyleTitleBar:
      return OnTitleBar(MPARMPTR(const MSGS_UIStyleTitleBar*));
    case MSG_UIStyleTitleHit:
      return OnTitleHit(MPARMPTR(const MSGS_UIStyleTitleHit*));
    case MSG_UIStyleShrinkRect:
      if (auto* r = MPARMPTR(const MSGS_UIStyleDrawChildren*); r && r->rect) {
        // Changes the caller's rectangle in place: {0, 0, 100, 40} becomes {6, 3, 94, 37}.
        r->rect->left += 6, r->rect->right -= 6;
        r->rect->top += 3, r->rect->bottom -= 3;
      }
      return IM_RTN_NOTHING;
    case MSG_UIStyleAdjustRect:
      return OnAdjustRect(MPARMPTR(const MSGS_UIStyleAdjustRect*));
    case MSG_UIStyleGroupBack:
      return OnGroupBack(MPARMPTR(const MSGS_UIStyleDrawChildren*));
    case MSG_UIStyleGroupFrame:
      return OnGroupFrame(MPARMPTR(const MSGS_UIStyleDrawChildren*));
    case MSG_UIStyleGetTitleHeight:
      return RtnInt(28);
    case MSG_UIStyleGlyph:
      return Glyph(MPARMINT);
    case MSG_UIStyleGetTextHeight: {
      IMObject* sess = pgp[hSessionMgr];
      auto* rec = sess ? static_cast<const SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
      return RtnInt(rec ? rec->textHeight : 0);
    }
    case MSG_UIStyleTab:
      return OnTab(MPARMPTR(const MSGS_UIStyleTab*));
    case MSG_UIStyleGroupTitled:
      return OnGroupTitled(MPARMPTR(const MSGS_UIStyleTab*));
    case MSG_UIStyleTreeRow:
      return OnTreeRow(MPARMPTR(const MSGS_UIStyleTreeRow*));
    case MSG_UIStyleTreeRowHit: {
      auto* r = MPARMPTR(const MSGS_UIStyleTreeRowHit*);
      if (!r || !r->origin || !r->hasChildren) return RtnInt(kHitRow);
      // The expander's box starts 10 pixels into the level's indent and is 16 wide, the right end
      // excluded. With origin 0 and level 2 it takes x from 50 to 65. The sum is done in 64 bits
      // so that a large origin or level cannot overflow. The 20 pixels per level must match
      // OnTreeRow, or clicks miss the drawn image.
      const int64_t box = int64_t{*r->origin} + int64_t{r->level} * 20 + 10;
      return RtnInt(r->x >= box && r->x < box + 16 ? kHitExpander : kHitRow);
    }
    case MSG_UIStyleMenuRow:
      return OnMenuRow(MPARMPTR(const MSGS_UIStyleMenuRow*));
    case MSG_UIStyleSetTextColor:
      // Zero means no override, so black with a zero top byte cannot be asked for. The colour
      // holds for the texts drawn after it until it is changed or Begin clears it.
      m_textOverride = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_UIStyleBeginBar:
      return OnBeginBar(MPARMPTR(const MSGS_UIStyleBeginBar*));
    case MSG_UIStyleBeginItems:
      return OnBeginItems(MPARMPTR(const MSGS_UIStyleBeginItems*));
    case MSG_UIStyleDrawItems:
      return OnDrawItems(MPARMINT);
    case MSG_UIStyleSetRect:
      // Only the pointer is kept: the caller's rectangle must stay valid while drawing goes on,
      // and changes to it are seen by the next layer or item.
      m_rect = MPARMPTR(RECT*);
      return IM_RTN_NOTHING;
    case MSG_UIStyleLayerBack:
      LayerBack(MPARMINT);
      return IM_RTN_NOTHING;
    case MSG_UIStyleLayerOverlay:
      LayerOverlay(MPARMINT);
      return IM_RTN_NOTHING;
    case MSG_UIStyleLayerBorder:
      LayerBorder(MPARMINT);
      return IM_RTN_NOTHING;
    case MSG_UIStyleText:
      if (auto* r = MPARMPTR(const MSGS_UIStyleItem*))
        return RtnInt(Text(r->state, static_cast<const char16_t*>(r->item), r->align));
      return IM_RTN_NOTHING;
    case MSG_UIStyleImage:
      if (auto* r = MPARMPTR(const MSGS_UIStyleItem*))
        return RtnInt(Image(r->state, static_cast<IImage*>(const_cast<void*>(r->item)), r->align));
      return IM_RTN_NOTHING;
    case MSG_UIStyleCheck:
      return RtnInt(Check(MPARMINT));
    case MSG_UIStyleSeparator:
      if (auto* r = MPARMPTR(const MSGS_UIStyleSeparator*)) return RtnInt(Separator(r->state, r->kind));
      return IM_RTN_NOTHING;
    default:
      *handled = false;
      return IM_RTN_NOTHING;
  }
}

// ---------------------------------------------------------------------------
// Panels and bars

void* CStyleDraw::OnDrawBack(const MSGS_UIStylePart* r) {
  if (!r || !Begin(r->control, r->rect, r->part)) return RtnInt(0);
  m_left = m_right = 8;
  LayerBack(4);
  m_draw->Msg(MSG_DrawSaveAll, 0);
  return RtnInt(m_left);
}

// The closing half of a panel, meant for after its content: border first, then the overlay on top
// of it. The margins are not reset here.
void* CStyleDraw::OnDrawFrame(const MSGS_UIStylePart* r) {
  if (!r || !Begin(r->control, r->rect, r->part)) return IM_RTN_NOTHING;
  LayerBorder(4);
  LayerOverlay(4);
  return IM_RTN_NOTHING;
}

void* CStyleDraw::OnBeginBar(const MSGS_UIStyleBeginBar* r) {
  if (!r || !r->control) return RtnInt(0);
  if (!Begin(r->control, r->control->CtlGetRect(), r->element)) return RtnInt(0);
  // Parts whose border or overlay is 1 put a glyph over the full rectangle in LayerBorder or
  // LayerOverlay; for them the restore message with a margin is used.
  const UISTYLEPART* p = Part(4);
  if (p && (p->border == 1 || p->overlay == 1))
    m_draw->Msg(MSG_DrawRestoreRectMargin, MpPtr(m_rect));
  else
    m_draw->Msg(MSG_DrawRestoreRect, MpPtr(m_rect));
  m_left = m_right = UISBAR_MARGIN;
  UIFont();
  return RtnInt(m_left);
}

// Works on the surface and rectangle bound by an earlier message, since it does not call Begin
// itself; with none bound it does nothing. m_rect points at a local copy cut down to the bar's
// height while the items are placed, and must be put back before returning.
void* CStyleDraw::OnTitleBar(const MSGS_UIStyleTitleBar* r) {
  if (!r || !m_draw || !m_rect) return IM_RTN_NOTHING;
  RECT bar = *m_rect;
  bar.bottom = bar.top + kTitleBar;
  RECT* keep = m_rect;
  m_rect = &bar;
  m_left = m_right = 8;
  LayerBack(4);
  if (r->title) Text(4, r->title, UISALIGN_LEFT);
  // Right-aligned images stack from the right edge inwards, as each one adds its width and 4 to
  // m_right. The order of these calls is therefore the order on screen, close outermost.
  if (r->flags & 1) Image(4, RscImage(kImgClose), UISALIGN_RIGHT);
  if (r->flags & 2) {
    IControl* win = r->control ? r->control->CtlGetWindow() : nullptr;
    const bool max = win && AsBool(win->Msg(MSG_WinIsMaximized, 0));
    Image(4, RscImage(max ? kImgUnmax : kImgMax), UISALIGN_RIGHT);
  }
  if (r->flags & 4) Image(4, RscImage(kImgMinimize), UISALIGN_RIGHT);
  m_rect = keep;
  return IM_RTN_NOTHING;
}

void* CStyleDraw::OnTitleHit(const MSGS_UIStyleTitleHit* r) {
  if (!r || !r->rect || !r->packet) return RtnInt(UISHIT_OUTSIDE);
  const RECT& rc = *r->rect;
  const int32_t x = r->packet->x, y = r->packet->y;
  if (x < rc.left || x > rc.right || y < rc.top || y > rc.top + kTitleBar) return RtnInt(UISHIT_OUTSIDE);
  // With right 200 and top 0 the box spans x 176 to 192 and y 6 to 22, both ends included. The 6
  // is (27 - 14) / 2 rounded down, and it is also where Image centres a 16-pixel image in this
  // bar.
  const int32_t bx0 = rc.right - 24, bx1 = rc.right - 8;
  const int32_t by0 = rc.top + (kTitleBar - 14) / 2, by1 = by0 + 16;
  const bool inBox = x >= bx0 && x <= bx1 && y >= by0 && y <= by1;
  if (r->flags & 3) return RtnInt(inBox ? ((r->flags & 1) ? UISHIT_CLOSE : UISHIT_MAXIMIZE) : UISHIT_DRAG);
  if (r->flags & 4) return RtnInt(inBox ? UISHIT_MINIMIZE : UISHIT_DRAG);
  return RtnInt(UISHIT_DRAG);
}

// Keeps a control's rectangle inside the offered one: 6 pixels from the
// sides, 3 from the top and bottom, its size kept where it fits.
void* CStyleDraw::OnAdjustRect(const MSGS_UIStyleAdjustRect* r) {
  if (!r || !r->rect || !r->offered) return IM_RTN_NOTHING;
  RECT& P = *r->rect;
  const RECT& Q = *r->offered;
  const int32_t W = P.right - P.left + 1, H = P.bottom - P.top + 1;
  if (P.right + 6 > Q.right) {
    P.right = Q.right - 6;
    P.left = Q.right - W;
  }
  if (P.left - 6 < Q.left) {
    P.left = Q.left + 6;
    P.right = P.left + W;
    // The left margin wins when the control is too wide for the offer: it has just been set, and
    // the right edge is pulled in instead.
    if (P.right + 6 > Q.right) P.right = Q.right - 6;
  }
  if (P.bottom + 3 > Q.bottom) {
    P.bottom = Q.bottom - 3;
    P.top = P.bottom - H;
  }
  if (P.top - 3 < Q.top) {
    P.top = Q.top + 3;
    P.bottom = P.top + H;
    // As with the sides, the top margin wins and the bottom edge gives way when the height does
    // not fit.
    if (P.bottom + 3 > Q.bottom) P.bottom = Q.bottom - 3;
  }
  return IM_RTN_NOTHING;
}

// A group frame's back: the area it covers (2 more to the left and below) is
// kept as the background, then the group part fills it (2 more above and to
// the right).
void* CStyleDraw::OnGroupBack(const MSGS_UIStyleDrawChildren* r) {
  if (!r || !r->rect || !r->control) return IM_RTN_NOTHING;
  auto* ctl = static_cast<IControl*>(r->control);
  const RECT& g = *r->rect;
  const RECT kept{g.left - 2, g.top, g.right, g.bottom + 2};
  if (IMObject* draw = ctl->CtlGetDraw()) draw->Msg(MSG_DrawSaveRect, MpPtr(&kept));
  // A member and not a local, because Begin keeps its address in m_rect and later messages still
  // draw with it. For a group of {10, 20, 110, 80} the saved area is {8, 20, 110, 82} and this one
  // {10, 18, 112, 80}.
  m_own = {g.left, g.top - 2, g.right + 2, g.bottom};
  MSGS_UIStylePart back{ctl, &m_own, kGroupPart};
  return OnDrawBack(&back);
}

void* CStyleDraw::OnGroupFrame(const MSGS_UIStyleDrawChildren* r) {
  if (!r || !r->rect || !r->control) return IM_RTN_NOTHING;
  // Reuses the same member, so the group back's rectangle is gone from here on. The frame reaches
  // 7 pixels further up and to the right than the group; its left and bottom edges stay.
  m_own = *r->rect;
  m_own.top -= 7;
  m_own.right += 7;
  MSGS_UIStylePart frame{static_cast<IControl*>(r->control), &m_own, kGroupPart};
  return OnDrawFrame(&frame);
}

// The image resources of the arrows, the level-up mark and the ring menu's
// back; null for other kinds.
IImage* CStyleDraw::Glyph(int32_t kind) {
  switch (kind) {
    case 0:
    case 2:
      return RscImage(79);
    case 1:
      return RscImage(78);
    case 3:
      return RscImage(91);
    case 4:
      return RscImage(92);
    case 5:
      return RscImage(13);
    case 6: {
      // Asks for the menu part directly and not through Part, so the answer does not depend on
      // which element was bound last. A missing part gives image 34.
      const UISTYLEPART* p = m_lookup(m_owner, kMenuPart, 0);
      return RscImage(p && (p->flags & 0x10) ? 67 : 34);
    }
    default:
      return nullptr;
  }
}

// A tab face: an outlined face 14 pixels wider than the text, its text
// inside, on a bar of the tab element.
void* CStyleDraw::OnTab(const MSGS_UIStyleTab* r) {
  if (!r || !r->control) return IM_RTN_NOTHING;
  MSGS_UIStyleBeginBar bar{r->control, kTabElement};
  OnBeginBar(&bar);
  // OnBeginBar's answer is ignored, but Begin stores what it was given, so a missing surface or
  // rectangle shows up here as null.
  if (!m_draw || !m_rect) return IM_RTN_NOTHING;
  const UISTYLEPART* p = Part(4);
  const char16_t* text = r->text ? r->text : u"";
  SIZE sz{0, 0};
  MSGS_DrawTextExtent ext{text, &sz};
  m_draw->Msg(MSG_DrawTextExtent, MpPtr(&ext));
  // A text of 40 by 12 in a rectangle starting at 0, 0 gives the face {6, 0, 60, 17}, its inside
  // {7, 1, 59, 16} and a text position of 9, 13. The measure relies on OnBeginBar having set the
  // font.
  const RECT face{m_rect->left + 6, m_rect->top, m_rect->left + 6 + sz.cx + 14, m_rect->top + sz.cy + 5};
  Send(m_draw, MSG_DrawSaveRect, &face);
  m_draw->Msg(MSG_DrawSetPenColor, p ? p->borderColour : 0xFF000000u);
  // Flag 4 of the part asks for square corners; without it, or without a part, the corners are
  // rounded.
  if (p && (p->flags & 4)) {
    Send(m_draw, MSG_DrawRect, &face);
  } else {
    MSGS_DrawRoundRect rr{face.left, face.top, face.right, face.bottom, 8};
    Send(m_draw, MSG_DrawRoundRect, &rr);
  }
  const RECT inside{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
  Send(m_draw, MSG_DrawRestoreRect, &inside);
  m_draw->Msg(MSG_DrawSetTextColor, p ? p->textColour : 0xFF000000u);
  MSGS_DrawText t{face.left + 3, face.bottom - 4, text};
  m_draw->Msg(MSG_DrawText, MpPtr(&t));
  return IM_RTN_NOTHING;
}

// The frame runs round the whole control from half the title's height below
// its top, a rectangle or a rounded one as the style asks; the title sits on
// the top edge, 6 pixels from the left, the edge cut away behind it.
void* CStyleDraw::OnGroupTitled(const MSGS_UIStyleTab* r) {
  if (!r || !r->control) return IM_RTN_NOTHING;
  MSGS_UIStyleBeginBar bar{r->control, kTabElement};
  OnBeginBar(&bar);
  if (!m_draw || !m_rect) return IM_RTN_NOTHING;
  const UISTYLEPART* p = Part(4);
  const char16_t* text = r->text ? r->text : u"";
  SIZE sz{0, 0};
  MSGS_DrawTextExtent ext{text, &sz};
  m_draw->Msg(MSG_DrawTextExtent, MpPtr(&ext));
  // With a title 14 high and a control starting at y 100, the frame's top edge lies at 107, behind
  // the middle of the title.
  const RECT frame{m_rect->left, m_rect->top + sz.cy / 2, m_rect->right, m_rect->bottom};
  const RECT title{m_rect->left + 6, m_rect->top, m_rect->left + 6 + sz.cx + 4, m_rect->top + sz.cy};
  const bool titled = *text != 0;
  // The title's area has to be saved before the frame is drawn, as restoring it afterwards is what
  // cuts the edge away. Without a title both steps are skipped and the edge stays whole.
  if (titled) Send(m_draw, MSG_DrawSaveRect, &title);
  m_draw->Msg(MSG_DrawSetPenColor, p ? p->borderColour : 0xFF000000u);
  if (p && (p->flags & 4)) {
    Send(m_draw, MSG_DrawRect, &frame);
  } else {
    MSGS_DrawRoundRect rr{frame.left, frame.top, frame.right, frame.bottom, 8};
    Send(m_draw, MSG_DrawRoundRect, &rr);
  }
  if (!titled) return IM_RTN_NOTHING;
  Send(m_draw, MSG_DrawRestoreRect, &title);
  m_draw->Msg(MSG_DrawSetTextColor, p ? p->textColour : 0xFF000000u);
  MSGS_DrawText t{title.left + 2, title.bottom - 2, text};
  m_draw->Msg(MSG_DrawText, MpPtr(&t));
  return IM_RTN_NOTHING;
}

// The indent is added to the running m_left, so the row starts from the margin an earlier message
// left there. Clamping the level keeps the indent between 8 and 5108 pixels.
void* CStyleDraw::OnTreeRow(const MSGS_UIStyleTreeRow* r) {
  if (!r || !m_rect) return IM_RTN_NOTHING;
  const int32_t level = std::clamp(r->level, 0, 255);
  m_left += level * 20 + 8;
  if (r->hasChildren)
    Image(0, RscImage(r->expanded ? kImgUIStyleDrawExpanded : kImgUIStyleDrawCollapsed), UISALIGN_LEFT);
  else
    m_left += level != 0 ? 22 : 20;
  if (r->text)
    Text(r->state, r->text, UISALIGN_LEFT);
  else
    Separator(r->state, 0);
  return IM_RTN_NOTHING;
}

void* CStyleDraw::OnMenuRow(const MSGS_UIStyleMenuRow* r) {
  if (!r || !m_rect) return IM_RTN_NOTHING;
  m_left += 8;
  if (r->hasMark) {
    // A row that can carry a mark always uses up some width. A null image makes Image reserve an
    // empty gap, so unmarked rows indent their text too; a marked row without an image gets the
    // check mark.
    if (r->image || !r->marked)
      Image(r->state, r->image, UISALIGN_LEFT);
    else
      Check(r->state);
  }
  if (r->text)
    Text(r->state, r->text, UISALIGN_LEFT);
  else
    Separator(r->state, 0);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Measured groups

void* CStyleDraw::OnBeginItems(const MSGS_UIStyleBeginItems* r) {
  if (!r || !m_rect) return RtnInt(0);
  m_prevElement = m_element;
  m_element = r->element;
  m_measuring = true;
  m_itemCount = 0;
  // Must be taken before m_rect is switched to the group's own rectangle below.
  m_savedRect = m_rect;
  m_groupRect = r->rect != nullptr;
  if (r->rect) {
    m_rect = r->rect;
    m_left = UISITEM_FIRST;
    m_right = 0;
  }
  m_layout = *m_rect;
  if (!r->rect) m_layout.left += m_left;
  m_savedLeft = m_left;
  m_savedRight = m_right;
  // An absolute x, like the ends that Text, Image and Check compare with it, and not an offset
  // such as m_left.
  m_itemEnd = m_layout.left;
  return RtnInt(m_layout.left);
}

// Closes a group: paints its layers over the measured area, then replays the recorded items on top
// and gives back the element and rectangle from before OnBeginItems. Without an open group it does
// nothing.
void* CStyleDraw::OnDrawItems(int32_t state) {
  if (!m_measuring || !m_rect) return IM_RTN_NOTHING;
  // Cleared first, or the replayed items, and the line of border 8, would be recorded again
  // instead of drawn.
  m_measuring = false;
  if (!m_groupRect) {
    m_layout.left -= 5;
    m_layout.right = m_itemEnd - 5;
  }
  RECT* keep = m_rect;
  m_rect = &m_layout;
  LayerBack(state);
  LayerBorder(state);
  LayerOverlay(state);
  // Item positions were measured against this rectangle, not against m_layout, so it has to return
  // before the replay.
  m_rect = keep;
  m_left = m_savedLeft;
  m_right = m_savedRight;
  for (int32_t i = 0; i < m_itemCount; ++i) {
    const Item& it = m_items[i];
    // Each item starts again from the margins it was measured with, so it computes the same x and
    // moves the margins on in the same way.
    m_left = it.left;
    m_right = it.right;
    switch (it.kind) {
      case 0:
        Text(it.state, static_cast<const char16_t*>(it.what), it.align);
        break;
      case 1:
        Image(it.state, static_cast<IImage*>(const_cast<void*>(it.what)), it.align);
        break;
      case 2:
        // For separators the align slot of the record holds the line's kind.
        Separator(it.state, it.align);
        break;
      default:
        Check(it.state);
        break;
    }
  }
  m_itemCount = 0;
  m_rect = m_savedRect;
  m_element = m_prevElement;
  return IM_RTN_NOTHING;
}

// Answers false when the item is drawn now: outside a group, or past the
// group's last slot (a full group draws further items at once rather than
// overrunning its list).
bool CStyleDraw::Record(int32_t kind, int32_t state, const void* what, int32_t align) {
  if (!m_measuring || m_itemCount >= kMaxItems) return false;
  // Callers record before they advance m_left and m_right, so the slot holds the item's own start.
  // Text and image pointers are stored as they are: what they point to must live until
  // OnDrawItems.
  m_items[m_itemCount++] = {kind, state, what, align, m_left, m_right};
  return true;
}

// ---------------------------------------------------------------------------
// Layers

void CStyleDraw::LayerBack(int32_t state) {
  const UISTYLEPART* p = Part(state);
  if (!p || !m_draw || !m_rect) return;
  const RECT inner = Inner(p);
  // Backgrounds 1, 2, 9 and 10 are gradients: 2 and 10 swap the two colours, 9 and 10 fill only
  // the area inside the insets. 7 is a plain fill, 8 brings back the saved background, 11 clears
  // the surface; other values paint nothing.
  switch (p->background) {
    case 1:
    case 2:
    case 9:
    case 10: {
      const bool swap = p->background == 2 || p->background == 10;
      const bool innerOnly = p->background >= 9;
      MSGS_DrawGradientRect g{p->gradient, swap ? p->colour2 : p->colour1, swap ? p->colour1 : p->colour2,
                              innerOnly ? &inner : m_rect};
      Send(m_draw, MSG_DrawGradientRect, &g);
      break;
    }
    case 7:
      m_draw->Msg(MSG_DrawSetFillColor, p->colour1);
      Send(m_draw, MSG_DrawFillRect, m_rect);
      break;
    case 8:
      Send(m_draw, MSG_DrawRestoreRect, m_rect);
      break;
    case 11:
      m_draw->Msg(MSG_DrawClear, 0);
      break;
    default:
      break;
  }
  // Flag 1 adds a second gradient inside the insets, always from colour2 to colour1, so over
  // background 1 it runs against the outer one. The overlay is then drawn for the inner area by
  // pointing m_rect at it. As LayerOverlay applies the insets to m_rect, overlay 4 ends up inset
  // twice.
  if (p->flags & 1) {
    Send(m_draw, MSG_DrawSaveRect, &inner);
    MSGS_DrawGradientRect g{p->gradient, p->colour2, p->colour1, &inner};
    Send(m_draw, MSG_DrawGradientRect, &g);
    RECT* keep = m_rect;
    RECT in = inner;
    m_rect = &in;
    LayerOverlay(state);
    // The rectangle pointed to is a local, so m_rect must be put back before this block ends.
    m_rect = keep;
  }
}

void CStyleDraw::LayerBorder(int32_t state) {
  const UISTYLEPART* p = Part(state);
  if (!p || !m_draw || !m_rect) return;
  const RECT inner = Inner(p);
  m_draw->Msg(MSG_DrawSetPenColor, p->borderColour);
  const RECT* r = m_rect;
  // Borders 6 and 7 follow the inner rectangle, the others the full one. Values without a case
  // draw nothing, though the pen colour has been set by then.
  switch (p->border) {
    case 1:
    case 7:
    case 9: {
      MSGS_DrawStockGlyph g{p->border == 7 ? &inner : r, p->borderColour, 0xFF000000u, p->border == 9 ? 3 : 6,
                            p->border == 7 ? 2 : 1};
      Send(m_draw, MSG_DrawStockGlyph, &g);
      break;
    }
    case 2:
    case 4:
    case 6: {
      MSGS_DrawNestedRects n{p->border == 6 ? &inner : r, p->border == 4 ? 3 : 1};
      Send(m_draw, MSG_DrawNestedRects, &n);
      break;
    }
    case 3: {
      MSGS_DrawRoundRectAA rr{r->left, r->bottom, r->right, r->top, 8, 1};
      Send(m_draw, MSG_DrawRoundRectAA, &rr);
      break;
    }
    case 5: {
      MSGS_DrawFrame3D f{p->frameStyle, r};
      Send(m_draw, MSG_DrawFrame3D, &f);
      break;
    }
    case 8:
      // Kind 3 draws one line, on the side facing the window's middle. It goes through Record, so
      // it is drawn at once only while no group is being measured.
      Separator(state, 3);
      break;
    default:
      break;
  }
}

// Overlay 4 covers the area inside the insets, the others the full rectangle. 3 is sent as a mask
// and the rest as blends; values without a case draw nothing.
void CStyleDraw::LayerOverlay(int32_t state) {
  const UISTYLEPART* p = Part(state);
  if (!p || !m_draw || !m_rect) return;
  const RECT inner = Inner(p);
  switch (p->overlay) {
    case 1: {
      MSGS_DrawStockGlyphMask g{m_rect, 6, 0};
      Send(m_draw, MSG_DrawStockGlyphBlend, &g);
      break;
    }
    case 3: {
      MSGS_DrawStockGlyphMask g{m_rect, 10, 3};
      Send(m_draw, MSG_DrawStockGlyphMask, &g);
      break;
    }
    case 4: {
      MSGS_DrawStockGlyphMask g{&inner, 6, 0};
      Send(m_draw, MSG_DrawStockGlyphBlend, &g);
      break;
    }
    case 5: {
      MSGS_DrawStockGlyphMask g{m_rect, 3, 0};
      Send(m_draw, MSG_DrawStockGlyphBlend, &g);
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Items

int32_t CStyleDraw::Text(int32_t state, const char16_t* text, int32_t align) {
  if (!m_draw || !m_rect || !text) return 0;
  UIFont();
  SIZE sz{0, 0};
  MSGS_DrawTextExtent ext{text, &sz};
  m_draw->Msg(MSG_DrawTextExtent, MpPtr(&ext));
  const RECT& R = *m_rect;
  // Centres the text's height: with top 0, bottom 27 and a height of 14 the result is 27 - 7 = 20.
  const int32_t y = R.bottom - (R.bottom - R.top - sz.cy + 1) / 2;
  int32_t x = R.left + m_left;
  switch (align) {
    case UISALIGN_CENTER:
      x = R.left + (R.right - R.left - sz.cx + 1) / 2;
      break;
    case UISALIGN_RIGHT:
      m_right = std::max(m_right, UISITEM_RIGHT);
      x = R.right - m_right - sz.cx;
      break;
    case UISALIGN_RUN:
      break;
    case UISALIGN_BACK:
      x = R.left + m_left - 8;
      break;
    default:
      break;
  }
  const bool recorded = Record(0, state, text, align);
  if (align == UISALIGN_LEFT) m_left += sz.cx + 10;
  if (align == UISALIGN_BACK) m_left += sz.cx + 5;
  if (align == UISALIGN_RIGHT) m_right += sz.cx + 4;
  // Running text flows inside the rectangle and has no single end, so 0 keeps it from widening a
  // group.
  const int32_t end = align == UISALIGN_RUN ? 0 : x + sz.cx;
  if (end > m_itemEnd) m_itemEnd = end;
  // The margins and m_itemEnd are already updated here, so a group measures the same layout that
  // the replay will draw.
  if (recorded) return end;
  const UISTYLEPART* p = Part(state);
  m_draw->Msg(MSG_DrawSetTextColor, m_textOverride ? m_textOverride : (p ? p->textColour : 0xFF000000u));
  if (align == UISALIGN_RUN) {
    const RECT in{R.left + 4, R.top + 4, R.right - 4, R.bottom - 4};
    MSGS_DrawTextRun run{&in, text};
    m_draw->Msg(MSG_DrawTextRun, MpPtr(&run));
    return 0;
  }
  // The text's baseline sits at y.
  MSGS_DrawText t{x, y, text};
  m_draw->Msg(MSG_DrawText, MpPtr(&t));
  return end;
}

int32_t CStyleDraw::Image(int32_t state, IImage* image, int32_t align) {
  if (!m_draw || !m_rect) return 0;
  const RECT& R = *m_rect;
  // A missing image still takes up UISITEM_NOIMAGE on the left, whatever its alignment, and is
  // recorded, so that the replay leaves the same gap.
  if (!image) {
    const bool recorded = Record(1, state, nullptr, align);
    (void)recorded;
    m_left += UISITEM_NOIMAGE;
    if (R.left + m_left > m_itemEnd) m_itemEnd = R.left + m_left;
    return R.left + m_left;
  }
  const IMGRASTER* ras = image->ImgGetRaster();
  // An image without a raster counts as zero by zero: it is still placed and sent, and adds only
  // the gap.
  const int32_t w = ras ? ras->width : 0, h = ras ? ras->height : 0;
  int32_t x = R.left + m_left;
  // The bottom row counts as part of the rectangle, hence the + 1: a 16-pixel image between 0 and
  // 27 starts at 6.
  int32_t y = R.top + (R.bottom - R.top + 1 - h) / 2;
  switch (align) {
    case UISALIGN_CENTER:
      x = R.left + (R.right - R.left - w + 1) / 2;
      break;
    case UISALIGN_RIGHT:
      m_right = std::max(m_right, UISITEM_RIGHT);
      x = R.right - m_right - w;
      break;
    case UISALIGN_BACK:
      x = R.left + m_left - 8;
      ++y;
      break;
    default:
      break;
  }
  const bool recorded = Record(1, state, image, align);
  if (align == UISALIGN_LEFT) m_left += w + UISITEM_IMAGEGAP;
  if (align == UISALIGN_BACK) m_left += w + 4;
  if (align == UISALIGN_RIGHT) m_right += w + 4;
  if (x + w > m_itemEnd) m_itemEnd = x + w;
  if (recorded) return x + w;
  MSGS_DrawImage d{image, x, y};
  m_draw->Msg(MSG_DrawImage, MpPtr(&d));
  return x + w;
}

// The mark takes a fixed slot of 24 pixels and is drawn 8 in from its start. The slot does not
// depend on which of the two forms is drawn, so measuring and drawing agree.
int32_t CStyleDraw::Check(int32_t state) {
  if (!m_draw || !m_rect) return 0;
  const RECT& R = *m_rect;
  const int32_t x = R.left + m_left + 8;
  const bool recorded = Record(3, state, nullptr, 0);
  m_left += 24;
  if (R.left + m_left > m_itemEnd) m_itemEnd = R.left + m_left;
  if (recorded) return R.left + m_left;
  if (IImage* mark = RscImage(kImgUIStyleDrawMark)) {
    const int32_t y = R.top + (R.bottom - R.top + 1 - 14) / 2;
    // The mode belongs to the surface and outlasts this call, so it is read first and put back
    // after the image; the mask colours are switched off again for the same reason.
    const int32_t mode = AsInt(m_draw->Msg(MSG_DrawGetMode, 0));
    m_draw->Msg(MSG_DrawSetMode, 1);
    MSGS_DrawMaskColors mc{0xFFFFC0A8u, 0xFFFFC0A8u};
    m_draw->Msg(MSG_DrawSetMaskColors, MpPtr(&mc));
    m_draw->Msg(MSG_DrawUseMaskColors, MpBool(true));
    MSGS_DrawImage d{mark, x, y};
    m_draw->Msg(MSG_DrawImage, MpPtr(&d));
    m_draw->Msg(MSG_DrawUseMaskColors, MpBool(false));
    m_draw->Msg(MSG_DrawSetMode, static_cast<uint32_t>(mode));
  } else {
    // Without the pack's mark image the mark is drawn as a tick.
    const UISTYLEPART* p = Part(state);
    m_draw->Msg(MSG_DrawSetPenColor, p ? p->textColour : 0xFF000000u);
    const int32_t cy = (R.top + R.bottom) / 2;
    // These rectangles are line ends, first point then second: down from x, cy to x + 3, cy + 3,
    // then up to x + 9, cy - 4.
    const RECT down{x, cy, x + 3, cy + 3}, up{x + 3, cy + 3, x + 9, cy - 4};
    m_draw->Msg(MSG_DrawLine, MpPtr(&down));
    m_draw->Msg(MSG_DrawLine, MpPtr(&up));
  }
  return R.left + m_left;
}

// Unlike the other items it moves neither the margins nor m_itemEnd. A vertical line, kind 1,
// answers the inner height as the width it needs; the other kinds answer 0. Without a part the
// whole rectangle and a default colour are used.
int32_t CStyleDraw::Separator(int32_t state, int32_t kind) {
  if (!m_draw || !m_rect) return 0;
  const UISTYLEPART* p = Part(state);
  const RECT in = Inner(p);
  const int32_t innerH = in.bottom - in.top;
  if (Record(2, state, nullptr, kind)) return kind == 1 ? innerH : 0;
  m_draw->Msg(MSG_DrawSetPenColor, p ? p->lineColour : 0xFF808080u);
  RECT line{};
  switch (kind) {
    case 0: {
      const int32_t y = (in.top + in.bottom) / 2;
      line = {in.left + 2, y, in.right - 1, y};
      break;
    }
    case 1: {
      // Puts the line in the middle of a square as wide as the inner height: with a height of 20
      // it stands 10 pixels in.
      const int32_t x = in.left + innerH / 2;
      line = {x, in.top + 2, x, in.bottom - 1};
      break;
    }
    case 2:
      line = {in.left, in.bottom, in.right + 1, in.bottom};
      break;
    default: {
      const RECT& R = *m_rect;
      // Stays all zero when there is no control, window or window rectangle; the middle is then 0,
      // 0, and a panel at positive coordinates gets its line on the left or top.
      RECT win{0, 0, 0, 0};
      if (m_ctl)
        if (IControl* w = m_ctl->CtlGetWindow())
          if (RECT* wr = w->CtlGetRect()) win = *wr;
      const int32_t midX = (win.left + win.right) / 2, midY = (win.top + win.bottom) / 2;
      // A panel at least as tall as it is wide gets a vertical line. In a window from 0 to 800,
      // one from 760 to 800 has its middle at 780, beyond 400, so the line goes on its left edge.
      if (R.bottom - R.top >= R.right - R.left) {
        const int32_t x = (R.left + R.right) / 2 > midX ? R.left : R.right;
        line = {x, R.top, x, R.bottom};
      } else {
        const int32_t y = (R.top + R.bottom) / 2 > midY ? R.top : R.bottom;
        line = {R.left, y, R.right, y};
      }
      break;
    }
  }
  m_draw->Msg(MSG_DrawLine, MpPtr(&line));
  return kind == 1 ? innerH : 0;
}

}  // namespace uistyle
