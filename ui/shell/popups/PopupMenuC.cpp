// The circular menu: a ring of up to 16 images around the pointer with a
// centre button.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "shell/popups/PopupImpl.h"
#include "tarnw/BkImage.h"
#include "tarnw/Tooltip.h"

namespace {

// Shows a menu as a ring of pictures around a centre button, with record 0 on the centre and the
// following ones anticlockwise from the right. The constructor notes the screen point, Open puts
// the window's middle there, and OnMouse turns positions into sectors through SectorAt, redrawing
// when the sector changes. A release on a sector opens another ring or runs a command; leaving the
// ring cancels it. OnDraw places the pictures by the same angles that SectorAt uses, so the two
// must change together.
constexpr int32_t kSize = 141;
constexpr int32_t kCentreRadius = 16;
constexpr uint32_t kImgCentre = 21, kImgCheck = 20;
constexpr double kTwoPi = 6.283185307;
// One sixteenth of a turn, 22.5 degrees, between neighbouring places.
constexpr double kPopupMenuCStep = kTwoPi / 16.0;
constexpr uint32_t kFaceColour = 0xFFF0F0F0u;  // when no style gives one

// The face colour of the interface, which the window shows outside the ring.
uint32_t FaceColour() {
  const uint32_t c = UIStyleGetAttr(2, 4, 2);
  // Zero is taken as no colour given.
  return c ? c : kFaceColour;
}

// The longest start of the text, cut at a whole character and ended by an
// ellipsis when cut, that is at most `width` pixels wide; empty when not even
// one character fits.
std::u16string FitLabel(IMObject* draw, const char16_t* text, int32_t width) {
  std::u16string s(text);
  if (popup::Extent(draw, s.c_str()).cx <= width) return s;
  // The first round tries "Rotate" as the whole word with an ellipsis, then "Rotat", and so on
  // down to "R", each with the ellipsis. When none fits, the second round tries the same starts
  // bare, so a very narrow place can still show a letter.
  for (const char16_t* tail : {u"\u2026", u""}) {
    for (size_t n = s.size(); n > 0; --n) {
      if (n < s.size() && s[n] >= 0xDC00 && s[n] <= 0xDFFF) continue;  // inside a surrogate pair
      std::u16string cut = s.substr(0, n) + tail;
      if (popup::Extent(draw, cut.c_str()).cx <= width) return cut;
    }
  }
  return {};
}

}  // namespace

CPopupMenuC::CPopupMenuC(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level)
    : CPopupMenuBase(owner, bar, menu, level) {
  popup::EndTooltip();
  m_measure = popup::MeasureDraw(owner);
  m_labelH = popup::Extent(m_measure, u"X").cy;
  if (IMObject* images = pgp[hImageMgr])
    m_back = static_cast<IImage*>(images->Msg(MSG_ImgMgrGet, MpPtr(u"%RscPath/customcmenu.png")));
  // The ring opens centred on the point, so the centre button is hot until the first packet.
  m_hot = 0;
  popup::ScreenPoint(owner, x, y, &m_x, &m_y);
}

CPopupMenuC::~CPopupMenuC() {
  if (m_back)
    if (IMObject* images = pgp[hImageMgr]) images->Msg(MSG_ImgMgrRelease, MpPtr(m_back));
  // OnEndPopup and OnCloseDone both set m_fClosing, and so does an attempt to open that fails. The
  // owner hears of the end here when the popup goes without any of these.
  if (!m_fClosing) TellOwner(MSG_CtlEndPopup, 0);
}

bool CPopupMenuC::Open() {
  if (!BeginOpen(true)) return false;
  m_w = m_h = kSize;
  // The window is 70 + 1 + 70 pixels wide, so an offset of 70 puts its middle pixel on the point:
  // opened at x 500 it spans 430 to 570.
  return TakeWindow(popup::OpenWindow(Ctl(), m_x - 70, m_y - 70, kSize, kSize, 0, 2), true);
}

int32_t CPopupMenuC::SectorAt(int32_t radius, int32_t x, int32_t y) {
  // The y axis is turned round so that angles grow anticlockwise, as atan2 has them.
  const int32_t dx = x - (radius + 1), dy = (radius + 1) - y;
  if (static_cast<int32_t>(std::hypot(dx, dy)) < kCentreRadius) return 0;
  double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  if (a < 0) a += kTwoPi;
  // Adding 0.49 centres each sector on its picture. With radius 70, the point (131, 71) lies at
  // angle 0 and gives 1, and (71, 11) lies at a quarter turn and gives 4.49, so 5. At 350 degrees
  // the sum is 16.05, which makes 17 and wraps to 1.
  const int32_t s = static_cast<int32_t>(a / kTwoPi * 16 + 0.49) + 1;
  return s > POPUPC_SECTORS ? 1 : s;
}

void CPopupMenuC::Geometry() {
  // A width of 141 gives radius 70 and centre 71. Hit testing and drawing both call this first, so
  // they work from the current layout.
  m_radius = (m_rcOuter.right - m_rcOuter.left) / 2;
  m_cx = m_cy = m_radius + 1;
}

void* CPopupMenuC::Msg(MSGDISPATCH) {
  const auto hold = MRef<IMObject>::Share(this);
  switch (idMsg) {
    case MSG_WinCloseDone:
      return OnCloseDone();
    case MSG_CtlTooltip:
      return OnTooltip(MPARMPTR(const CTLHOVER*));
    case MSG_CtlSubmenuClosed:
      return OnSubmenuClosed();
  }
  return MenuMsg(idMsg, mp);
}

void* CPopupMenuC::OnCloseDone() {
  // Set before the window is let go, so that a later end request stops in BeginEnd and the
  // destructor stays silent.
  m_fClosing = true;
  popup::EndTooltip();
  popup::CloseWindow(m_window);
  return IM_RTN_NOTHING;
}

void* CPopupMenuC::OnEndPopup() {
  if (!BeginEnd()) return IM_RTN_NOTHING;
  popup::Capture(nullptr);
  EndSubmenu();
  popup::EndTooltip();
  // Last, because closing the window may drop its reference to this popup; the one taken in Msg
  // carries the handler to its end.
  popup::CloseWindow(m_window);
  return IM_RTN_NOTHING;
}

void* CPopupMenuC::OnSubmenuClosed() {
  TellOwner(MSG_CtlMenuOpened, MpPtr(this));
  EndSubmenu();
  // Must follow EndSubmenu: the ending submenu clears the capture, and this ring needs it back to
  // follow the pointer.
  popup::Capture(Ctl());
  return IM_RTN_NOTHING;
}

void* CPopupMenuC::OnTooltip(const CTLHOVER* h) {
  // The centre and the places without a record have no tooltip.
  if (!h || m_hot < 1 || m_hot >= m_count) return nullptr;
  const MENUITEM* it = m_items[m_hot];
  if (!it->label) return nullptr;
  return MakeTooltip(h->target, h->x + 12, h->y + 23, it->label);
}

void CPopupMenuC::HideTooltip() {
  if (IMObject* tip = pgp[hTooltip]) tip->Msg(MSG_CtlHideTooltip, 0);
}

// Circular submenus open as another ring at the click, owned by this ring so
// that their answers come back here.
IControl* CPopupMenuC::MakeSubmenu(uint32_t menu, const MOUSEPKT* p) {
  // The packet's point is relative to this ring's window; with this ring as owner, the new one's
  // constructor converts it to the screen. The deeper level makes its cancel come back here
  // instead of ending the whole menu.
  return MakePopupMenuC(Ctl(), p->x, p->y, m_bar, menu, m_level + 1);
}

void* CPopupMenuC::OnMouse(MOUSEPKT* p) {
  if (MouseTakenFirst(p)) return IM_RTN_NOTHING;
  Geometry();
  const int32_t old = m_hot;
  m_hot = SectorAt(m_radius, p->x, p->y);
  const int32_t dx = p->x - m_cx, dy = m_cy - p->y;
  // The distance is cut to whole pixels, so with radius 70 a point 70.9 away is still inside.
  const bool outside = static_cast<int32_t>(std::hypot(dx, dy)) > m_radius;
  const RECT& o = m_rcOuter;
  const bool outsideRect = p->x < o.left || p->x > o.right || p->y < o.top || p->y > o.bottom;
  if (p->kind == MOUSE_LEAVE || outside || (m_level > 0 && outsideRect)) {
    HideTooltip();
    // At level 0 this ends the menu; deeper, it returns control to the ring that opened this one.
    Msg(MSG_CtlPopupCancel, 0);
    return IM_RTN_NOTHING;
  }
  const bool up = p->kind == MOUSE_LUP || p->kind == MOUSE_RUP;
  IMObject* context = m_pContext;
  if (m_hot == 0 && up) {
    HideTooltip();
    if (m_owner) {
      // Record 0 exists here: Open fails without records, and packets are refused while the menu
      // is closing.
      const int32_t link = m_items[0]->link;
      const int32_t n = link < 0 ? -link : link;
      TellOwner(MSG_DocFileMenuNote, static_cast<uint32_t>(n));
      // The sign of the link does not matter on the centre: 7 and -7 both open menu 7. A link of 1
      // falls through and sends Enter to the scripts.
      if (n != 1) {
        OpenNotedMenu(n, p);
        return IM_RTN_NOTHING;
      }
    }
    CloseForCommand();
    popup::ScriptEnter(context);
    return IM_RTN_NOTHING;
  }
  if (m_hot != old) {
    OnDraw();
    if (m_window) m_window->Msg(MSG_WinRefresh, 0);
  }
  // With 5 records, sectors 1 to 4 answer and a release on 5 to 16 does nothing.
  if (!up || m_hot < 1 || m_hot >= m_count) return IM_RTN_NOTHING;
  HideTooltip();
  Choose(m_items[m_hot], p, context);
  return IM_RTN_NOTHING;
}

void* CPopupMenuC::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  IMObject* draw = Ctl()->CtlGetDraw();
  if (!draw) return IM_RTN_NOTHING;
  if (IMObject* wm = popup::Wm()) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  draw->Msg(MSG_DrawClear, 0);
  Geometry();
  // The window is square: what lies outside the ring shows the face colour.
  draw->Msg(MSG_DrawSetFillColor, MpU32(FaceColour()));
  RECT all{0, 0, m_w, m_h};
  draw->Msg(MSG_DrawFillRect, MpPtr(&all));
  const int32_t r = m_radius;
  IImage* back = m_back;
  if (!back)
    if (IMObject* styles = pgp[hUIStyleMgr]) back = static_cast<IImage*>(styles->Msg(MSG_UIStyleGlyph, 6));
  if (back) {
    MSGS_DrawImage d{back, 0, 0};
    draw->Msg(MSG_DrawImage, MpPtr(&d));
  }
  if (m_hot >= 1) {
    draw->Msg(MSG_DrawSetFillColor, 0x80FFFFFFu);
    draw->Msg(MSG_DrawSetPenColor, 0);
    // Angles are in tenths of a degree, as 16 steps of 225 make 3600. Starting 0.47 of a step
    // early puts the picture near the middle of the slice: sector 5 starts at 794 and ends at
    // 1019, around 900.
    MSGS_DrawArc pie{r, r - 1, r - 7, static_cast<int32_t>((m_hot - 1) * 225 - 225 * 0.47), 225};
    draw->Msg(MSG_DrawPie, MpPtr(&pie));
  } else {
    draw->Msg(MSG_DrawSetFillColor, 0x70FFFFFFu);
    MSGS_DrawCircle disc{r, r, kCentreRadius};
    draw->Msg(MSG_DrawFillCircle, MpPtr(&disc));
    draw->Msg(MSG_DrawSetPenColor, 0xFF000000u);
    MSGS_DrawCircleAA ring{r, r, kCentreRadius, 1};
    draw->Msg(MSG_DrawCircleAA, MpPtr(&ring));
  }
  if (IImage* centre = popup::RscImage(kImgCentre)) {
    MSGS_DrawImage d{centre, m_cx - 8, m_cy - 8};
    draw->Msg(MSG_DrawImage, MpPtr(&d));
  }
  // Where each item's picture goes: the top left of its 16-pixel square.
  struct Spot {
    int32_t x, y;
  };
  std::array<Spot, POPUPC_SECTORS + 1> at{};
  // The offset from the centre starts at the right and is turned by one step per round. With
  // radius 70 it is (51, 0) for place 1, whose square starts at (114, 63); the next offset is
  // about (47.1, 19.5), giving (110, 44).
  double h = r - 19, g = 0;
  const double c = std::cos(kPopupMenuCStep), s = std::sin(kPopupMenuCStep);
  for (int32_t i = 1; i <= POPUPC_SECTORS; ++i) {
    at[i] = {m_cx + static_cast<int32_t>(h) - 8, m_cy - static_cast<int32_t>(g) - 8};
    // Both new values need the old pair, so neither may be stored before the other is computed.
    const double nh = h * c - g * s, ng = g * c + h * s;
    h = nh;
    g = ng;
  }
  // Record 0 is on the centre, hence one less than the count; records beyond the sixteenth place
  // are not drawn.
  const int32_t last = std::min<int32_t>(POPUPC_SECTORS, m_count - 1);
  const int32_t labelH = std::max<int32_t>(m_labelH, popup::Extent(draw, u"X").cy);
  // Labels are centred on their places, one text line high. Of the width
  // between two labels on the same rows, one that needs less than half
  // leaves the rest to the other, so that no two labels ever cover each
  // other; none reaches past the window.
  std::array<int32_t, POPUPC_SECTORS + 1> need{};
  for (int32_t i = 1; i <= last; ++i)
    if (m_items[i]->imageText) need[i] = popup::Extent(draw, m_items[i]->imageText).cx / 2 + 1;
  auto room = [&](int32_t i) {
    const int32_t x = at[i].x + 8;
    int32_t half = std::min(x, m_w - x);
    for (int32_t j = 1; j <= last; ++j)
      if (j != i && m_items[j]->imageText && std::abs(at[j].y - at[i].y) <= labelH) {
        const int32_t across = std::abs(at[j].x - at[i].x);
        // With 50 pixels between two centres, a neighbour that needs 15 leaves 35 to this label,
        // while one that needs 40 is held to 25 and leaves 25. The pixel taken off at the end
        // keeps a gap.
        half = std::min(half, across - std::min(need[j], across / 2));
      }
    return std::max(half - 1, 0);
  };
  for (int32_t i = 1; i <= last; ++i) {
    const MENUITEM* it = m_items[i];
    const int32_t px = at[i].x, py = at[i].y;
    if (it->image) {
      MSGS_DrawImage d{it->image, px, py};
      draw->Msg(MSG_DrawImage, MpPtr(&d));
    }
    // Drawn after the item's own picture and at the same place, so the mark lies on top of it.
    if (it->flags & MENUF_RSCIMAGE)
      if (IImage* check = popup::RscImage(kImgCheck)) {
        MSGS_DrawImage d{check, px, py};
        draw->Msg(MSG_DrawImage, MpPtr(&d));
      }
    if (it->imageText) {
      // room gives half a width, measured from the label's centre, hence the doubling.
      const std::u16string text = FitLabel(draw, it->imageText, 2 * room(i));
      if (!text.empty()) {
        const SIZE sz = popup::Extent(draw, text.c_str());
        draw->Msg(MSG_DrawSetTextColor, 0xFF000000u);
        MSGS_DrawText t{px + 8 - sz.cx / 2, py + 6 + sz.cy / 2, text.c_str()};
        draw->Msg(MSG_DrawText, MpPtr(&t));
      }
    }
  }
  draw->Msg(MSG_DrawSetMode, static_cast<uint32_t>(DRAW_MODE_SOURCE));
  if (m_window) m_window->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}

IControl* MakePopupMenuC(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level) {
  // The result carries no reference for the caller, since the window holds the menu. Whoever keeps
  // the pointer must add one, as SetSubmenu does.
  return popup::MakeOpened<CPopupMenuC>(owner, x, y, bar, menu, level);
}
