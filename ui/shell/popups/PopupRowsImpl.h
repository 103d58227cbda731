// Rows of the rectangular popups: hit testing and painting through the UI
// style. A row painter begins the bar when made and ends it with Finish.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/UIStyleMgr.h"

namespace popup {

constexpr uint32_t kImgCheckMark = 46;  // shown for items with a resource image

// The row under an offset from the first row's top, or -1 outside 0..rows-1.
// Points above the first row lie outside it (floor, not truncation).
inline int32_t RowAt(int32_t offset, int32_t rowH, int32_t rows) {
  if (rowH <= 0 || offset < 0) return -1;
  const int32_t row = offset / rowH;
  return row < rows ? row : -1;
}

// The width a row's image column takes in the style's layout, the gap after
// it included.
inline int32_t ImageColumn(IImage* image) {
  if (!image) return UISITEM_NOIMAGE;
  const IMGRASTER* r = image->ImgGetRaster();
  return (r ? r->width : 0) + UISITEM_IMAGEGAP;
}

class RowPainter {
 public:
  // Top is the first row's distance from the outer top.
  RowPainter(IControl* ctl, const RECT& outer, int32_t rowH, int32_t top = 4, int32_t bottomInset = 3)
      : m_styles(pgp[hUIStyleMgr]), m_outer(outer) {
    if (!m_styles) return;
    MSGS_UIStyleBeginBar bar{ctl, 1};
    const int32_t margin = AsInt(m_styles->Msg(MSG_UIStyleBeginBar, MpPtr(&bar)));
    m_styles->Msg(MSG_UIStyleLayerBack, 4);
    if (IMObject* draw = ctl->CtlGetDraw()) draw->Msg(MSG_DrawSaveRect, MpPtr(&m_outer));
    m_row = {outer.left + margin, outer.top + top, outer.right - margin, outer.top + bottomInset + rowH};
    m_rowH = rowH;
  }

  // One row: an image column (a check mark when check is set), the label or
  // a separator, and in drop-downs the accelerator against the right edge.
  void Row(int32_t state, IImage* image, const char16_t* label, const char16_t* accel, bool check) {
    if (m_styles) {
      MSGS_UIStyleBeginItems items{1, &m_row};
      m_styles->Msg(MSG_UIStyleBeginItems, MpPtr(&items));
      if (check) {
        m_styles->Msg(MSG_UIStyleCheck, static_cast<uint32_t>(state));
      } else {
        MSGS_UIStyleItem img{state, image, UISALIGN_LEFT};
        m_styles->Msg(MSG_UIStyleImage, MpPtr(&img));
      }
      if (label) {
        MSGS_UIStyleItem text{state, label, UISALIGN_LEFT};
        m_styles->Msg(MSG_UIStyleText, MpPtr(&text));
        if (accel) {
          MSGS_UIStyleItem acc{state, accel, UISALIGN_RIGHT};
          m_styles->Msg(MSG_UIStyleText, MpPtr(&acc));
        }
      } else {
        MSGS_UIStyleSeparator sep{state, 0};
        m_styles->Msg(MSG_UIStyleSeparator, MpPtr(&sep));
      }
      m_styles->Msg(MSG_UIStyleDrawItems, static_cast<uint32_t>(state));
    }
    m_row.top += m_rowH;
    m_row.bottom += m_rowH;
  }

  void Finish() {
    if (!m_styles) return;
    m_styles->Msg(MSG_UIStyleLayerBorder, 4);
    m_styles->Msg(MSG_UIStyleLayerOverlay, 4);
  }

 private:
  IMObject* m_styles;
  RECT m_outer;
  RECT m_row{};
  int32_t m_rowH = 0;
};

}  // namespace popup
