// The image view: an image drawn unscaled at the control's corner, with an
// optional frame and rounded corners.
#include <new>

#include "controls/LabelImpl.h"
#include "tarnc/Image.h"
#include "tarnw/Draw.h"

namespace {
// Paints the held image at its own size from the control's top left corner, then adds the frame
// and the rounding on top. The frame and rounding switches are fixed at construction, while the
// image can be replaced by message. Nothing is painted until the control is shown, located and has
// an image with a raster.
constexpr uint32_t kRoundFrameColour = 0xFFE0E0E0u;
constexpr int32_t kFrameStyle = 5;
constexpr int32_t kRoundGlyph = 6;
}  // namespace

CImageCtl::CImageCtl(IControl* parent, uint32_t id, const char16_t* path, bool frame, bool rounded)
    : CImageHolder(parent, id, path), m_fFrame(frame), m_fRounded(rounded) {}

void* CImageCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_LABEL);
    case MSG_CtlDraw:
      return OnImageDraw();
    case MSG_BtnSetImage:
      return OnSetImage(MPARMPTR(IImage*));
  }
  MSGFWDBASE(CImageHolder);
}

void* CImageCtl::OnImageDraw() {
  if (!m_fShown || !m_fLocated || !m_pImage) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  const IMGRASTER* r = m_pImage->ImgGetRaster();
  if (!draw || !r) return IM_RTN_NOTHING;
  draw->Msg(MSG_DrawRestoreRectMargin, MpPtr(&m_rcOuter));
  const int32_t l = m_rcOuter.left, t = m_rcOuter.top;
  MSGS_DrawImage d{m_pImage, l, t};
  draw->Msg(MSG_DrawImage, MpPtr(&d));
  // The frame follows the image's size, not the control's, with inclusive edges: left 10 and width
  // 32 give right 41.
  const RECT box{l, t, l + r->width - 1, t + r->height - 1};
  if (m_fFrame && m_fRounded) {
    MSGS_DrawStockGlyph g{&box, kRoundFrameColour, 0, kRoundGlyph, 0};
    draw->Msg(MSG_DrawStockGlyph, MpPtr(&g));
  } else if (m_fFrame) {
    MSGS_DrawFrame3D f{kFrameStyle, &box};
    draw->Msg(MSG_DrawFrame3D, MpPtr(&f));
  }
  // Comes last, so it works on the image and frame together. It also applies without a frame, and
  // uses the same glyph as the round frame so that the two shapes agree.
  if (m_fRounded) {
    MSGS_DrawStockGlyphMask m{&box, kRoundGlyph, 1};
    draw->Msg(MSG_DrawStockGlyphBlend, MpPtr(&m));
  }
  return IM_RTN_NOTHING;
}

IButtonCtl* MakeImageCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* imagePath,
                         bool frame, bool rounded) {
  auto* c = new (std::nothrow) CImageCtl(parent, id, imagePath, frame, rounded);
  if (!c) return nullptr;
  if (loc) c->Btn()->CtlSetLoc(loc);
  return c->Btn();
}
