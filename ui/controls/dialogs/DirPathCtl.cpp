// The directory path field: the folder shown, with an up-one-level button.
#include <new>

#include "controls/dialogs/DirCtlImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

std::u16string DirParent(const std::u16string& path) {
  // Besides giving the drive list, this keeps size() - 2 below from wrapping round on a path
  // shorter than two units.
  if (path.size() <= 1) return u"";
  // Starting at the second-last unit passes over a closing slash: in "/a/b/" the search finds the
  // slash before "b". A path with no earlier slash, such as "abc", gives an empty result.
  const size_t cut = path.find_last_of(u'/', path.size() - 2);
  return cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
}

CDirPathCtl::CDirPathCtl(IControl* parent, uint32_t id) : CControl(parent, id) {
  if (parent) m_clr4 = parent->CtlGetBkColor();
  static const CTRLLOC kIconLoc{CTRLLOC_PARENT, 8.0f, 5.0f, 24.0f, 21.0f, 0};
  // The button's id is this control's id plus one; OnUp checks for the same sum, so the two must
  // change together.
  IButtonCtl* up = MakeButtonCtl(Ctl(), id + 1, &kIconLoc, BUTTONTYPE_NOFRAME, 0, u"", u"", false, false);
  if (!up) return;
  IMObject* styles = pgp[hUIStyleMgr];
  auto* img = styles ? static_cast<IImage*>(styles->Msg(MSG_UIStyleGlyph, 5)) : nullptr;
  // When the style manager gives no glyph, the resource image is used instead.
  if (!img)
    if (IMObject* rsc = pgp[hRscMgr])
      img = static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(RscId(0, 13))));
  up->BtnSetImage(img);
  up->CtlSetNotify(this);
}

void* CDirPathCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(DIRPATH_OTYPE);
    case MSG_CtlDraw:
      return OnDrawPath();
    case MSG_DirSetPath: {
      const char16_t* s = MPARMPTR(const char16_t*);
      const std::u16string path = s ? s : u"";
      // The old path stays when the new one is refused.
      if (path.size() >= DLG_PATH_MAX) return RtnBool(false);
      m_path = path;
      return RtnBool(true);
    }
    case MSG_DirGetPath:
      if (auto* out = MPARMPTR(char16_t*)) {
        size_t i = 0;
        // The caller's buffer has no size passed with it: room for DLG_PATH_MAX units, the closing
        // zero included, holds whatever path is stored.
        for (; i < m_path.size() && i + 1 < DLG_PATH_MAX; ++i) out[i] = m_path[i];
        out[i] = 0;
      }
      return IM_RTN_NOTHING;
    case MSG_BtnNotify:
      return OnUp(MPARMPTR(const MSGS_BtnNotify*));
  }
  MSGFWDBASE(CControl);
}

// Only a notice from the up button with state 0 counts. The path is not changed here: the parent
// is asked to set the folder above, so m_path changes only when a MSG_DirSetPath reaches this
// control.
void* CDirPathCtl::OnUp(const MSGS_BtnNotify* r) {
  if (!r || r->state != 0 || static_cast<uint32_t>(r->id) != m_nId + 1) return IM_RTN_NOTHING;
  const std::u16string up = DirParent(m_path);
  if (m_pParent) m_pParent->Msg(MSG_DirSetPath, MpPtr(up.c_str()));
  return IM_RTN_NOTHING;
}

void* CDirPathCtl::OnDrawPath() {
  auto* d = static_cast<IDraw*>(m_pDraw);
  if (!m_fShown || !m_fLocated || !d) return IM_RTN_NOTHING;
  const RECT r = m_rcOuter;
  d->SetFillColor(0xFFFFFFFFu);
  d->FillRect(r.left, r.top, r.right, r.bottom);
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(d));
  d->SetTextColor(m_clr3);
  // Centres a line of 15 in the field's height: with a height of 25 and a bottom of 125, the text
  // is placed at 125 - 7 = 118.
  MSGS_DrawText t{r.left + 30, r.bottom - ((r.bottom - r.top - 15) / 2 + 2), m_path.c_str()};
  d->Msg(MSG_DrawText, MpPtr(&t));
  d->SetPenColor(0xFF808080u);
  d->Msg(MSG_DrawRect, MpPtr(&r));
  // The button is drawn last, since the fill above covers the whole field.
  SendToChildren(MSG_CtlDraw, 0);
  return IM_RTN_NOTHING;
}

IControl* MakeDirPathCtl(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* c = new (std::nothrow) CDirPathCtl(parent, id);
  if (!c) return nullptr;
  if (loc) c->Ctl()->CtlSetLoc(loc);
  return c->Ctl();
}

IControl* MakeDirPathFromTemplate(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = cursor ? *cursor : nullptr;
  if (!p || !MakeScanHead(&p, &id, &loc)) return nullptr;
  IControl* c = MakeDirPathCtl(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc);
  // The cursor moves past the line only once the control exists.
  if (c) *cursor = p;
  return c;
}
