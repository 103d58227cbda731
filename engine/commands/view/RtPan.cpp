// "RTPAN": one drag of a picture rendered once. At the press the drawing is
// rendered into a back image three times the canvas's size each way; while
// the mouse moves only the part of that image under the canvas is copied
// to the window; at the release the view moves by the drag and is drawn
// again.
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "commands/view/ViewImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/BkImage.h"
#include "tarnw/Draw.h"

using namespace viewcmd;

namespace viewcmd {

// Pans a view by sliding one large picture instead of drawing at each mouse move. A press prepares
// an image, a drawing interface and a second processor for the current canvas, unless they are
// there already, and draws the view into them at three times its size. Each move works out which
// part of the image lies under the canvas and paints it; the view itself changes only at the
// release, which also ends the command. The two functions at the top hold the arithmetic and touch
// no state.
RECT RtPanShown(int32_t w, int32_t h, int32_t dx, int32_t dy) {
  return RECT{w - dx, h - dy, 2 * w - 1 - dx, 2 * h - 1 - dy};
}

// Ten pixels right at 0.5 units a pixel lower centre.x by 5, so the drawing goes with the mouse.
// The y sign is the other way round because device y grows downwards. The size and the axes stay
// the same.
GVIEW RtPanDropped(const GVIEW& view, double pixel, int32_t dx, int32_t dy) {
  GVIEW v = view;
  v.centre.x -= dx * pixel;
  v.centre.y += dy * pixel;
  return v;
}

}  // namespace viewcmd

namespace {

class CCmdRTPan final : public CCmd {
 public:
  CCmdRTPan() : CCmd(CMDTYPE_VIEW) { fRepeatable = true; }
  ~CCmdRTPan() override {
    FreeImages();
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_ARROW));
  }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(444, u"Left button down to drag view"));
        return IM_RTN_NOTHING;
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CmdKey:
        return DragKey(this, static_cast<uint32_t>(mp));
      case MSG_WinResized:
        // Only the window holding the prepared canvas matters. The images and the sizes were made
        // for the old rectangle, so a drag in progress is dropped and everything is made anew.
        if (m_pCanvas && MPARMPTR(IMObject*) == MsgTo(m_pCanvas, MSG_CtlGetWindow)) {
          m_bDragging = false;
          Prepare(m_pCanvas);
        }
        return IM_RTN_NOTHING;
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  // Released in the reverse order of making, as the processor works on the drawing interface and
  // that on the image. Clearing the pointers lets the destructor or Prepare call this again
  // without a second release.
  void FreeImages() {
    if (m_pBackProc) m_pBackProc->Release();
    if (m_pDraw) m_pDraw->Release();
    if (m_pImage) m_pImage->Release();
    m_pBackProc = nullptr;
    m_pDraw = nullptr;
    m_pImage = nullptr;
  }

  // The back image, its drawing interface and its renderer for the canvas.
  void Prepare(IMObject* canvas) {
    FreeImages();
    // Set before the checks below: when one of them fails, Press finds the canvas already known
    // and a null back processor, and starts no drag.
    m_pCanvas = canvas;
    m_pView = static_cast<IMObject*>(MsgTo(canvas, MSG_CnvGetView));
    m_pProc = static_cast<IGeoProc*>(MsgTo(m_pView, MSG_ViewGetGDraw));
    const auto* r = static_cast<const RECT*>(MsgTo(canvas, MSG_CtlGetRect));
    if (!m_pProc || !r) return;
    m_w = r->right - r->left - 1;
    m_h = r->bottom - r->top - 1;
    if (m_w <= 0 || m_h <= 0) return;
    // The canvas's device: the owner of the image its drawing paints into.
    DEVICE dev{};
    auto* draw = static_cast<IMObject*>(MsgTo(canvas, MSG_CtlGetDraw));
    // Without an image behind the canvas's drawing, dev stays zeroed.
    if (auto* img = static_cast<IBkImage*>(MsgTo(draw, MSG_DrawGetImage)))
      if (const DEVICE* d = img->ImgGetInfo()) dev = *d;
    // Corners are inclusive. A canvas from 0 to 100 gives m_w = 99 and columns 0 to 98; the image
    // is then 297 wide, columns 0 to 296.
    const RECT at{r->left, r->top, r->left + m_w - 1, r->top + m_h - 1};
    m_pImage = MakeBkImage(static_cast<uint32_t>(3 * m_w), static_cast<uint32_t>(3 * m_h), &dev, &at);
    m_pDraw = m_pImage ? MakeDraw(m_pImage) : nullptr;
    m_pBackProc = m_pDraw ? MakeGDraw(nullptr) : nullptr;
    // A failure at any stage frees what was made before it, so a non-null back processor means
    // that all three exist.
    if (!m_pBackProc) {
      FreeImages();
      return;
    }
    const RECT whole{0, 0, 3 * m_w - 1, 3 * m_h - 1};
    MSGS_GPSetDevice s{m_pDraw, &whole, 96, 96};
    m_pBackProc->Msg(MSG_GPSetDevice, MpPtr(&s));
  }

  void* OnMouse(const MOUSEPKT* p) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_HAND));
    if (!p) return IM_RTN_NOTHING;
    switch (p->kind) {
      case MOUSE_LDOWN:
        Press(p);
        break;
      case MOUSE_LDRAG:
        if (m_bDragging) Move(p);
        break;
      case MOUSE_LUP:
        if (m_bDragging) Drop(p);
        break;
      case MOUSE_RDOWN:
        Release();
        break;
      case MOUSE_WHEEL:
        WheelZoom(m_pProc, m_pCanvas, p);
        break;
      default:
        break;
    }
    return IM_RTN_NOTHING;
  }

  void Press(const MOUSEPKT* p) {
    IMObject* canvas = pgp[hCurCanvas];
    if (!canvas) return;
    if (canvas != m_pCanvas) {
      // A canvas not yet prepared is taken only when the press lands on it.
      if (static_cast<IMObject*>(p->target) != canvas) return;
      Prepare(canvas);
    }
    if (!m_pBackProc) return;  // a view without a processor shows nothing
    m_bDragging = true;
    m_press = POINT{p->x, p->y};
    // With no drag this is the middle third: for 99 by 79 the corners are 99, 79 and 197, 157.
    m_keep = RtPanShown(m_w, m_h, 0, 0);
    m_shown = m_keep;
    const auto* cur = static_cast<const GVIEW*>(m_pProc->Msg(MSG_GPGetView, 0));
    if (!cur) {
      m_bDragging = false;
      return;
    }
    m_view = *cur;
    // Sent after the copy, so the size this message leaves in m_view is the one tripled below.
    m_pProc->Msg(MSG_GPGetViewSize, MpPtr(&m_view));
    // Zero stands if the message is not answered, and the drop then moves the view by nothing.
    m_pixel = 0;
    m_pProc->Msg(MSG_GPPixelSize, MpPtr(&m_pixel));
    m_big = m_view;
    m_big.width *= 3;
    m_big.height *= 3;
    m_big.centre.x -= m_pixel;
    m_big.centre.y += m_pixel;
    // The back processor needs the tripled view before the view draws into it.
    m_pBackProc->Msg(MSG_GPSetView, MpPtr(&m_big));
    MsgTo(m_pView, MSG_ViewDrawTo, MpPtr(m_pBackProc));
  }

  // Only pixels move: the part of the picture under the canvas.
  void Move(const MOUSEPKT* p) {
    // Measured from the press, not from the last move, so skipped mouse events do no harm. At 99
    // wide, 30 pixels right move the left edge from 99 to 69; a drag of the full 99 reaches column
    // 0, the edge of the image.
    m_shown = RtPanShown(m_w, m_h, p->x - m_press.x, p->y - m_press.y);
    if (m_pImage) m_pImage->ImgPaintRect(&m_shown);
  }

  void Drop(const MOUSEPKT* p) {
    m_bDragging = false;
    // Worked out from the release point itself, so the result does not depend on the last Move.
    // The view takes its new state before the canvas is drawn.
    const GVIEW v = RtPanDropped(m_view, m_pixel, p->x - m_press.x, p->y - m_press.y);
    MsgTo(m_pView, MSG_ViewSetState, MpPtr(&v));
    MsgTo(m_pCanvas, MSG_CtlDraw);
    // Comes last, since the command may be gone after it.
    Release();
  }

  bool m_bDragging = false;
  IMObject* m_pCanvas = nullptr;
  IMObject* m_pView = nullptr;
  IGeoProc* m_pProc = nullptr;
  IBkImage* m_pImage = nullptr;
  IDraw* m_pDraw = nullptr;
  IGeoProc* m_pBackProc = nullptr;
  GVIEW m_view{}, m_big{};
  int32_t m_w = 0, m_h = 0;
  POINT m_press{};
  RECT m_shown{}, m_keep{};
  double m_pixel = 0;
};

}  // namespace

IMObject* StartRtPan() { return new (std::nothrow) CCmdRTPan(); }
