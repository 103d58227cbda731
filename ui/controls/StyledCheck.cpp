// What the buttons painted by the UI style share: the message answers of
// all three, and the paint sequence of the check box and the radio button.
#include "controls/ButtonImpl.h"
#include "tarnc/RscMgr.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"

// Sends the style manager one fixed sequence for ctl: begin, background, image, caption, then
// border and overlay. The same checked state goes with the image and the caption, so the two
// agree. Without a style manager or a control nothing is painted.
void PaintStyledCheck(IControl* ctl, bool checked, uint32_t firstImage, const char16_t* caption,
                      const RECT* outer) {
  IMObject* styles = pgp[hUIStyleMgr];
  if (!styles || !ctl) return;
  const int32_t state = checked ? 1 : 0;
  MSGS_UIStyleBeginBar begin{ctl, 2};
  styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin));
  styles->Msg(MSG_UIStyleLayerBack, MpU32(4));
  if (auto* draw = ctl->CtlGetDraw()) draw->Msg(MSG_DrawSaveRect, MpPtr(outer));
  IMObject* rsc = pgp[hRscMgr];
  // The two images have consecutive ids, unchecked first: with firstImage 40 a checked control
  // fetches 41. Without a resource manager the image passed on is null.
  IMObject* image =
      rsc ? static_cast<IMObject*>(rsc->Msg(MSG_RscGetObject, MpU32(firstImage + state))) : nullptr;
  MSGS_UIStyleItem img{state, image, 4};
  styles->Msg(MSG_UIStyleImage, MpPtr(&img));
  MSGS_UIStyleItem text{state, caption, 4};
  styles->Msg(MSG_UIStyleText, MpPtr(&text));
  styles->Msg(MSG_UIStyleLayerBorder, MpU32(4));
  styles->Msg(MSG_UIStyleLayerOverlay, MpU32(4));
}

void* CStyledButton::Msg(MSGDISPATCH) {
  void* const redraw = reinterpret_cast<void*>(1);
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_BUTTON);
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return IM_RTN_NOTHING;
    case MSG_CtlDraw:
      return OnPaint();
    case MSG_BtnSetText:
      CopyCaption(m_szCaption, MPARMPTR(const char16_t*));
      return OnCtlChanged(redraw);
    case MSG_BtnSetImage:
      m_pImage = MPARMPTR(IImage*);
      return OnCtlChanged(redraw);
    case MSG_BtnSetCheck:
      m_fChecked = MPARMBOOL;
      return OnCtlChanged(redraw);
    case MSG_BtnGetCheck:
      return RtnBool(m_fChecked);
    case MSG_BtnBindCheck:
      // A null pointer keeps the earlier binding. The variable is read here to set the check, and
      // its address is kept for later.
      if (auto* var = MPARMPTR(int32_t*)) {
        m_pBound = var;
        m_fChecked = *var != 0;
      }
      return IM_RTN_NOTHING;
    case MSG_BtnSetKeyActive:
      m_fDefault = MPARMBOOL;
      return IM_RTN_NOTHING;
  }
  // Ids not answered above reach CControl only when ButtonPassesToBase() accepts them; the rest
  // get an empty answer.
  if (ButtonPassesToBase(idMsg)) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}
