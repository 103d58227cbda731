// The colour dialog: stays open beside the drawing and edits the current
// line, fill, text and background colours, handing every applied change to
// the running command. One at a time.
#include <new>

#include "controls/dialogs/DlgColorImpl.h"
#include "tarnc/PaletteMgr.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/Button.h"
#include "tarnw/ColorCtl.h"
#include "tarnw/DocFile.h"
#include "tarnw/Edit.h"

namespace {

// Edits one colour per role: m_colors holds them and m_role says which one the controls show.
// OnRun must come first, since it loads the colours from the document and makes this dialog the
// controls' notify target. Edit and slider changes then reach OnMsg, go into m_parts, and Store
// joins them into the role's colour; picks, the hex field and the transparent button set that
// colour directly. Show writes the stored colour back to the controls, and Apply sends it to the
// running command.
enum : uint32_t {
  kPicker = 701,
  kEditHex = 730,
  kSample = 705,
  kMatch = 707,
  kTransparent = 713,
  kRoleFirst = 720,
  kRoleLast = 723,
  kEndSelect = 799,
};
// The place in this array is the component number that CLRPARTS uses, so 712, at index 3, edits
// alpha. The sliders and thumb colours below keep the same order.
constexpr uint32_t kEdits[4] = {702, 703, 704, 712};
constexpr uint32_t kSliders[4] = {708, 709, 710, 711};
constexpr uint32_t kThumbs[4] = {0xD01010B0u, 0xD020B020u, 0xD0D02020u, 0xD0706060u};
// The radio buttons 720 to 723 choose these roles.
constexpr int32_t kRadioRoles[4] = {0, 1, 3, 4};
// The roles read from the document; 5 is no role and stays 0.
constexpr int32_t kDocRoles[] = {0, 1, 2, 3, 4, 6};
constexpr int32_t kRoles = 7;

IDialog* g_dlgColorOpen = nullptr;

class CDlgColor final : public CDlgStd {
 public:
  CDlgColor() : CDlgStd(&g_dlgColorOpen) {}

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgIsModal:
        m_fModal = true;
        return IM_RTN_NOTHING;
      case MSG_EntSetColor:
        return OnSetRoleColor(MPARMPTR(const MSGS_EntSetColor*));
      case MSG_DlgSetColorRole:
        return OnSetRole(MPARMINT);
      case MSG_EditCommit:
        return OnCommit(MPARMPTR(const MSGS_EditText*));
      case MSG_SliderMoving:
      case MSG_SliderReleased:
        return OnSlider(MPARMPTR(const MSGS_SliderNotify*), idMsg == MSG_SliderReleased);
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_BtnOwnerDraw:
        return OnSample(MPARMPTR(const MSGS_BtnOwnerDraw*));
      case MSG_ClrPicked:
        return OnPicked(static_cast<uint32_t>(mp));
    }
    return IM_RTN_IGNORED;
  }

  IControl* Child(uint32_t id) { return DlgChild(m_pHost, id); }
  // The radio buttons are given the address of m_role, so its value is checked at each use; one
  // out of range falls back to slot 0.
  uint32_t& Color() { return m_colors[m_role >= 0 && m_role < kRoles ? m_role : 0]; }

  void* OnRun(IDlgCtl* host) override {
    if (IMObject* pal = pgp[hPaletteMgr]) m_curRef = AsU32(pal->Msg(MSG_PalGetCurrent, 0));
    if (IMObject* doc = pgp[hCurDoc])
      for (int32_t role : kDocRoles) m_colors[role] = AsU32(doc->Msg(MSG_EntGetColor, MpU32(role)));
    for (uint32_t i = 0; i < 4; ++i)
      if (IControl* b = Child(kRoleFirst + i)) {
        // The button gets the address of m_role together with the role it stands for: button 722
        // is i = 2 and stands for role 3, not 2.
        b->Msg(MSG_BtnBindCheck, MpPtr(&m_role));
        b->Msg(MSG_BtnSetValue, static_cast<MPPTR>(static_cast<uint32_t>(kRadioRoles[i])));
      }
    if (IControl* b = Child(kMatch)) b->Msg(MSG_BtnBindCheck, MpPtr(&m_match));
    for (uint32_t i = 0; i < 4; ++i)
      if (IControl* s = Child(kSliders[i])) s->Msg(MSG_SliderSetThumbColor, MpU32(kThumbs[i]));
    for (IDbObject* c = host->DbFirstSL(); c && c != host->DbSLEnd(); c = c->DbNext())
      if (IControl* ctl = AsControl(c)) ctl->CtlSetNotify(this);
    Show();
    Apply();
    return IM_RTN_NOTHING;
  }

  // Puts the current role's colour into the edits and sliders.
  void Show() {
    // Split rewrites the four components but leaves the transparent flag as it was, so the
    // handlers set that flag themselves.
    m_parts.Split(Color());
    // Switched on again on the last line of this method; a return added in between would leave
    // drawing off.
    if (m_pHost) m_pHost->CtlCanDraw(false);
    for (int32_t i = 0; i < 4; ++i) {
      if (IControl* e = Child(kEdits[i])) e->Msg(MSG_EditSetInt, static_cast<MPPTR>(m_parts.Get(i)));
      if (IControl* s = Child(kSliders[i])) s->Msg(MSG_SliderSetPos, static_cast<MPPTR>(m_parts.Get(i)));
    }
    if (IControl* e = Child(kEditHex)) e->Msg(MSG_EditSetHex, MpU32(Color()));
    if (m_pHost) m_pHost->CtlCanDraw(true);
  }

  void Redraw() {
    if (m_pHost) m_pHost->CtlChanged(true);
  }

  void Apply() {
    if (IMObject* cmd = pgp[hCurCmd]) {
      // Sends the stored colour, not m_parts, so a handler must have written Color() before it
      // calls this.
      MSGS_EntSetColor r{Color(), m_role};
      cmd->Msg(MSG_CmdSetColor, MpPtr(&r));
    }
  }

  // The components joined into the role's colour, through the palette when
  // asked to match it.
  void Store() {
    // Red 255, green 128, blue 0 and alpha 255 join to 0xFF0080FF.
    uint32_t c = m_parts.Join();
    if (m_match)
      if (IMObject* pal = pgp[hPaletteMgr]) {
        MSGS_PalPassColor pass{static_cast<int32_t>(m_curRef), c};
        // The palette manager's answer replaces the join, so the Show that follows can display
        // other components than the user entered.
        c = AsU32(pal->Msg(MSG_PalPassColor, MpPtr(&pass)));
      }
    Color() = c;
  }

  // A colour set from outside is kept and shown but not applied, so the command is not told of it
  // from here.
  void* OnSetRoleColor(const MSGS_EntSetColor* r) {
    if (!r || r->role < 0 || r->role >= kRoles) return IM_RTN_NOTHING;
    m_colors[r->role] = r->color;
    if (r->role == m_role) {
      Show();
      Redraw();
    }
    return IM_RTN_NOTHING;
  }

  void* OnSetRole(int32_t role) {
    if (role < 0 || role >= kRoles) return IM_RTN_NOTHING;
    m_role = role;
    Show();
    Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnCommit(const MSGS_EditText* r) {
    if (!r || !r->edit) return IM_RTN_NOTHING;
    const int32_t id = static_cast<int32_t>(r->edit->DbId());
    int32_t v = 0;
    if (!AsBool(r->edit->Msg(MSG_EditGetInt, MpPtr(&v)))) return IM_RTN_NOTHING;
    if (id == static_cast<int32_t>(kEditHex)) {
      // The whole colour, as typed: no alpha rule.
      Color() = static_cast<uint32_t>(v);
      m_parts.Split(Color());
      m_parts.transparent = false;
    } else {
      const int32_t i = DlgComponentOf(id, kEdits);
      if (i < 0) return IM_RTN_NOTHING;
      // Set clamps, so 300 becomes 255, and an alpha of 0 is kept as 1 with the transparent flag
      // set.
      m_parts.Set(i, v);
      Store();
    }
    Show();
    Apply();
    Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnSlider(const MSGS_SliderNotify* r, bool released) {
    int32_t pos = 0;
    const int32_t i = DlgSlidComponent(r, kSliders, &pos);
    if (i < 0) return IM_RTN_NOTHING;
    m_parts.Set(i, pos);
    Store();
    Show();
    // A moving thumb already changes the stored colour, but the command hears of it only on
    // release.
    if (released) {
      Apply();
      Redraw();
      return IM_RTN_NOTHING;
    }
    // While the thumb moves only what it changes is redrawn.
    for (uint32_t id : {kSliders[i], kEdits[i], static_cast<uint32_t>(kSample)})
      if (IControl* c = Child(id)) c->CtlChanged(true);
    return IM_RTN_NOTHING;
  }

  void* OnButton(const MSGS_BtnNotify* r) {
    if (!r) return IM_RTN_NOTHING;
    const auto id = static_cast<uint32_t>(r->id);
    if (id == kMatch) {
      m_match = r->button && AsInt(r->button->Msg(MSG_BtnGetCheck, 0)) ? 1 : 0;
    } else if (id == kTransparent && r->state == 0) {
      // Written directly rather than through Store, so neither the join nor palette matching can
      // turn the 0 into something else.
      Color() = 0;
      m_parts.transparent = true;
      Show();
      Apply();
      Redraw();
    } else if (id >= kRoleFirst && id <= kRoleLast && r->state == 0) {
      // Goes through OnSetRole, which shows the new role's colour but does not apply it; hence the
      // Apply that follows. Button 723 gives role 4.
      Msg(MSG_DlgSetColorRole, static_cast<MPPTR>(static_cast<uint32_t>(kRadioRoles[id - kRoleFirst])));
      Apply();
    }
    return IM_RTN_NOTHING;
  }

  void* OnSample(const MSGS_BtnOwnerDraw* r) {
    if (r && r->id == static_cast<int32_t>(kSample)) DlgColorSample(r->draw, r->rect, Color());
    return IM_RTN_NOTHING;
  }

  void* OnPicked(uint32_t color) {
    Color() = color;
    m_parts.transparent = false;
    Show();
    Apply();
    Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR mp) override {
    const int32_t v = MPARMINT;
    // An alpha entered as 0 sits in the stored colour as 1; here the current role's colour becomes
    // a plain 0 before it can be sent.
    if (m_parts.transparent) Color() = 0;
    if (m_fModal) {
      // A modal end with 0 or 799 reports MSG_DlgColorDone with that value; another value applies
      // the colour instead. The record carries this dialog's pointer, so it goes out before
      // Release.
      if (v != 0 && v != static_cast<int32_t>(kEndSelect)) {
        Apply();
      } else if (IMObject* cmd = pgp[hCurCmd]) {
        MSGS_DlgColorDone done{v, this};
        cmd->Msg(MSG_DlgColorDone, MpPtr(&done));
      }
    }
    Release();
    return IM_RTN_NOTHING;
  }

  uint32_t m_colors[kRoles] = {};
  int32_t m_role = 0;
  uint32_t m_curRef = 0;
  CLRPARTS m_parts;
  int32_t m_match = 0;
  bool m_fModal = false;
};

}  // namespace

IDialog* DlgGetCurColorDlg() { return g_dlgColorOpen; }

IDialog* MakeDlgColor() {
  // A dialog that is already open is returned as it is, so the caller may get one with a role and
  // colours already in use.
  if (g_dlgColorOpen) return g_dlgColorOpen;
  return DlgMakeStd<CDlgColor>(DLGTPL_COLOR);
}
