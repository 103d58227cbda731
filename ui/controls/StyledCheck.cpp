// The styled check box and radio button share one paint sequence.
#include "controls/ButtonImpl.h"
#include "controls/PeerMsgsImpl.h"
#include "tarnc/RscMgr.h"
#include "tarnw/Draw.h"

void PaintStyledCheck(IControl* ctl, bool checked, uint32_t firstImage, const char16_t* caption,
                      const RECT* outer) {
  IMObject* styles = pgp[hUIStyleMgr];
  if (!styles || !ctl) return;
  const int32_t state = checked ? 1 : 0;
  peer::MSGS_UISCtlBegin begin{ctl, 2};
  styles->Msg(peer::MSG_UISCtlBegin, MpPtr(&begin));
  styles->Msg(peer::MSG_UISPaintBack, MpU32(4));
  if (auto* draw = ctl->CtlGetDraw()) draw->Msg(MSG_DrawSaveRect, MpPtr(outer));
  IMObject* rsc = pgp[hRscMgr];
  IMObject* image =
      rsc ? static_cast<IMObject*>(rsc->Msg(MSG_RscGetObject, MpU32(firstImage + state))) : nullptr;
  peer::MSGS_UISPaintItem img{state, image, 4};
  styles->Msg(peer::MSG_UISPaintImage, MpPtr(&img));
  peer::MSGS_UISPaintItem text{state, caption, 4};
  styles->Msg(peer::MSG_UISPaintText, MpPtr(&text));
  styles->Msg(peer::MSG_UISCtlOutline, MpU32(4));
  styles->Msg(peer::MSG_UISCtlBorder, MpU32(4));
}
