// The bit editor: a rectangular grid of bits shown as coloured cells that
// the user toggles with the mouse, in the caller's bytes.
#include <algorithm>
#include <new>

#include "dialogs/DlgHelpersImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Thumbnails.h"

using namespace dlgpeer;

namespace {

// Draws a bit pattern as coloured cells and flips the cell under a left click. Pattern, mask and
// byte order arrive by message; OnDraw turns the control's rectangle into cell sizes, and OnMouse
// uses those same sizes to map a click back to a row and column. ByteAt and BitOf serve both, so
// drawing, masking and toggling agree on the layout. Pattern and mask stay in the caller's memory,
// which must remain valid while the control uses them.
constexpr uint32_t kBkColor = 49;
constexpr uint32_t kMaskedColor = 0xFFC0C0C0u;
constexpr int32_t kGap = 2;

class CCtlEdBits final : public CControl {
 public:
  CCtlEdBits(IControl* parent, uint32_t id, const CTRLLOC* loc) : CControl(parent, id) {
    m_clr4 = kBkColor;
    if (loc) Ctl()->CtlSetLoc(loc);
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_EDITBITS);
      case MSG_CtlMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CtlDraw:
        return OnDraw();
      case MSG_ThumbSetBits:
        if (const auto* r = MPARMPTR(const MSGS_ThumbSetBits*)) {
          m_pBits = r->pattern;
          m_cols = r->columns;
          m_rows = r->rows;
          m_color0 = r->color0;
          m_color1 = r->color1;
          // Rows start on whole bytes: 10 columns give (10 + 7) / 8 = 2 bytes a row.
          m_rowBytes = (m_cols + 7) / 8;
        }
        return IM_RTN_NOTHING;
      case MSG_ThumbBitsReversed:
        m_fReversed = true;
        return IM_RTN_NOTHING;
      case MSG_ThumbSetBitMask:
        m_pMask = MPARMPTR(const uint8_t*);
        return IM_RTN_NOTHING;
    }
    // Only these two id ranges reach the base class; other unhandled messages are answered with
    // nothing.
    if ((idMsg >= 256 && idMsg <= 511) || (idMsg >= 16640 && idMsg <= 16895)) MSGFWDBASE(CControl);
    return IM_RTN_NOTHING;
  }

 private:
  // The byte and mask of bit (row, column); the leftmost column is the most
  // significant bit in both orders.
  uint32_t ByteAt(uint32_t r, uint32_t c) const {
    // With 16 columns a row has 2 bytes: column 9 lies in byte 1, or in byte 2 - 1 - 1 = 0 when
    // reversed, and its mask is 0x80 >> 1 = 0x40 either way.
    const uint32_t b = m_fReversed ? m_rowBytes - c / 8 - 1 : c / 8;
    return r * m_rowBytes + b;
  }
  static uint8_t BitOf(uint32_t c) { return static_cast<uint8_t>(0x80u >> (c % 8)); }
  bool Masked(uint32_t r, uint32_t c) const { return m_pMask && (m_pMask[ByteAt(r, c)] & BitOf(c)); }

  void* OnDraw() {
    IMObject* draw = Ctl()->CtlGetDraw();
    if (!m_fShown || !m_fLocated || !m_pBits || !draw || m_cols == 0 || m_rows == 0) return IM_RTN_NOTHING;
    auto* target = static_cast<IDraw*>(draw);
    target->SetFillColor(m_clr4);
    MsgTo(draw, MSG_DrawFillRect, MpPtr(&m_rcOuter));
    m_rcInner = {m_rcOuter.left + 1, m_rcOuter.top + 1, m_rcOuter.right - 1, m_rcOuter.bottom - 1};
    const auto w = static_cast<uint32_t>(std::max(0, m_rcOuter.right - m_rcOuter.left - kGap));
    const auto h = static_cast<uint32_t>(std::max(0, m_rcOuter.bottom - m_rcOuter.top - kGap));
    // An outer width of 98 and 8 columns leave w = 96, a pitch of 12 and a cell of 10. The test
    // keeps the unsigned subtraction from wrapping when the pitch is smaller than the gap.
    m_cellW = w / m_cols >= kGap ? w / m_cols - kGap : 0;
    m_cellH = h / m_rows >= kGap ? h / m_rows - kGap : 0;
    int32_t y = m_rcInner.top + kGap;
    for (uint32_t r = 0; r < m_rows; ++r) {
      int32_t x = m_rcInner.left + kGap;
      for (uint32_t c = 0; c < m_cols; ++c) {
        uint32_t colour = (m_pBits[ByteAt(r, c)] & BitOf(c)) ? m_color1 : m_color0;
        if (Masked(r, c)) colour = kMaskedColor;
        target->SetFillColor(colour);
        const RECT cell{x, y, x + static_cast<int32_t>(m_cellW) - 1, y + static_cast<int32_t>(m_cellH) - 1};
        if (m_cellW && m_cellH) MsgTo(draw, MSG_DrawFillRect, MpPtr(&cell));
        x += static_cast<int32_t>(m_cellW) + kGap;
      }
      y += static_cast<int32_t>(m_cellH) + kGap;
    }
    MSGS_DrawFrame3D frame{1, &m_rcOuter};
    MsgTo(draw, MSG_DrawFrame3D, MpPtr(&frame));
    Ctl()->CtlRefresh();
    return IM_RTN_NOTHING;
  }

  void* OnMouse(const MOUSEPKT* p) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_ARROW));
    if (!p || p->kind != MOUSE_LDOWN || !m_pBits || m_cols == 0 || m_rows == 0) return IM_RTN_NOTHING;
    const int32_t dx = p->x - m_rcInner.left - kGap, dy = p->y - m_rcInner.top - kGap;
    // The gap counts with the cell before it: at a pitch of 12, dx = 23 gives column 1. Adding the
    // gap also keeps the divisor above zero before the first draw.
    uint32_t c = dx > 0 ? static_cast<uint32_t>(dx) / (m_cellW + kGap) : 0;
    uint32_t r = dy > 0 ? static_cast<uint32_t>(dy) / (m_cellH + kGap) : 0;
    // A click beyond the last cell counts as the last one.
    c = std::min(c, m_cols - 1);
    r = std::min(r, m_rows - 1);
    // A masked cell keeps its bit, yet the notice and the redraw still follow.
    if (!Masked(r, c)) m_pBits[ByteAt(r, c)] ^= BitOf(c);
    MsgTo(m_pNotify, MSG_ThumbRefresh, 0);
    Ctl()->Msg(MSG_CtlDraw, 0);
    return IM_RTN_NOTHING;
  }

  uint8_t* m_pBits = nullptr;        // the caller's
  const uint8_t* m_pMask = nullptr;  // the caller's
  uint32_t m_cols = 0, m_rows = 0, m_rowBytes = 0;
  uint32_t m_color0 = 0xFFFFFFFFu, m_color1 = 0xFF000000u;
  uint32_t m_cellW = 0, m_cellH = 0;
  bool m_fReversed = false;
};

}  // namespace

IControl* MakeCtlEdBits(const char16_t** cursor, IControl** parent) {
  if (!parent) return nullptr;
  return MakeFromHead(cursor, parent, [](IControl* p, uint32_t id, const CTRLLOC* loc) -> IControl* {
    auto* c = new (std::nothrow) CCtlEdBits(p, id, loc);
    return c ? c->Ctl() : nullptr;
  });
}
