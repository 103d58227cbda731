// The style sample: one line or fill style drawn by the engine's renderer
// into a plain top view of the style's own window, framed.
#include <new>

#include "dialogs/DlgHelpersImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/GeoProc.h"
#include "tarne/Thumbnails.h"

using namespace dlgpeer;

namespace {

// Shows a style by letting the sample object draw itself through a renderer that the control owns.
// MSG_ThumbSetSample stores the object, and a later MSG_CtlDraw asks it for its background, its
// size and finally its picture. Each draw sets the device first and the view next, because the
// sample relies on both when it draws.
constexpr uint32_t kSampleBkColor = 49;
constexpr int32_t kBkRole = 4;

class CCtlGSample final : public CControl {
 public:
  CCtlGSample(IControl* parent, uint32_t id, const CTRLLOC* loc) : CControl(parent, id) {
    m_clr4 = kSampleBkColor;
    if (loc) Ctl()->CtlSetLoc(loc);
    m_pGDraw = MakeGDraw(Ctl());
  }
  ~CCtlGSample() override {
    if (m_pGDraw) m_pGDraw->Release();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_GSAMPLE);
      case MSG_CtlMouse:
        MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_ARROW));
        return IM_RTN_NOTHING;
      case MSG_CtlDraw:
        return OnDraw();
      case MSG_ThumbSetSample:
        // Kept as a bare pointer, so the sample must live until it is replaced or the control
        // goes; with null, OnDraw does nothing.
        m_pSample = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
    }
    if ((idMsg >= 256 && idMsg <= 511) || (idMsg >= 16640 && idMsg <= 16895)) MSGFWDBASE(CControl);
    return IM_RTN_NOTHING;
  }

 private:
  void* OnDraw() {
    IMObject* draw = Ctl()->CtlGetDraw();
    if (!m_fShown || !m_fLocated || !m_pSample || !draw || !m_pGDraw) return IM_RTN_NOTHING;
    auto* target = static_cast<IDraw*>(draw);
    target->SetFillColor(m_clr4);
    MsgTo(draw, MSG_DrawFillRect, MpPtr(&m_rcOuter));
    m_rcInner = {m_rcOuter.left + 1, m_rcOuter.top + 1, m_rcOuter.right - 1, m_rcOuter.bottom - 1};
    MSGS_GPSetDevice dev{target, &m_rcInner, 96, 96};
    m_pGDraw->Msg(MSG_GPSetDevice, MpPtr(&dev));
    // Drawing up to the pop is held inside the inner rectangle; the 3D frame follows the outer one
    // and so has to wait until after the pop.
    MsgTo(draw, MSG_DrawClipPush);
    MsgTo(draw, MSG_DrawClipRect, MpPtr(&m_rcInner));
    m_pGDraw->Msg(MSG_GPClear, MpU32(AsU32(m_pSample->Msg(MSG_ThumbGetColor, kBkRole))));
    const auto* w = static_cast<const double*>(m_pSample->Msg(MSG_ThumbGetWidth, 0));
    const auto* h = static_cast<const double*>(m_pSample->Msg(MSG_ThumbGetHeight, 0));
    GVIEW view{};
    // Without a width the view is 1 unit wide, and without a height it is square. A 4 by 2 sample
    // is centred at (2, 1) and seen straight down the z axis.
    view.width = w ? *w : 1.0;
    view.height = h ? *h : view.width;
    view.centre = {view.width / 2, view.height / 2, 0};
    view.direction = {0, 0, -1};
    view.up = {0, 1, 0};
    view.angle = 0.785398163;
    m_pGDraw->Msg(MSG_GPSetView, MpPtr(&view));
    MSGS_ThumbItemDraw d{m_pGDraw, &m_rcInner};
    m_pSample->Msg(MSG_ThumbItemDraw, MpPtr(&d));
    target->SetPenColor(0xFF000000u);
    MsgTo(draw, MSG_DrawRect, MpPtr(&m_rcInner));
    MsgTo(draw, MSG_DrawClipPop);
    MSGS_DrawFrame3D frame{1, &m_rcOuter};
    MsgTo(draw, MSG_DrawFrame3D, MpPtr(&frame));
    Ctl()->CtlRefresh();
    return IM_RTN_NOTHING;
  }

  // Owned and released in the destructor; null if it could not be made, which OnDraw checks.
  IGeoProc* m_pGDraw = nullptr;
  IMObject* m_pSample = nullptr;  // not referenced
};

}  // namespace

IControl* MakeCtlGSample(const char16_t** cursor, IControl** parent) {
  if (!parent) return nullptr;
  return MakeFromHead(cursor, parent, [](IControl* p, uint32_t id, const CTRLLOC* loc) -> IControl* {
    auto* c = new (std::nothrow) CCtlGSample(p, id, loc);
    return c ? c->Ctl() : nullptr;
  });
}
