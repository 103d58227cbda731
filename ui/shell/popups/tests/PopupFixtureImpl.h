// The popups on the headless shell: a document window with an owner control
// that records what the popups tell it, a script manager stand-in, and a
// small menu bar.
#pragma once

#include <string>
#include <vector>

#include "shell/popups/PopupImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace popuptest {

template <class T>
T* As(IControl* c) {
  return dynamic_cast<T*>(static_cast<IMObject*>(c));
}

// Bar 7: menu 2 holds a navigation item, two commands (one with an
// accelerator), a separator, a link to menu 3 and an item with a resource
// image; menu 3 goes back to menu 2; menu 4 is a top menu of one item and
// menu 5 one of four; menu 6 is a ring of a navigation item and 19 commands,
// menu 8 one whose centre opens menu 4, menu 9 one of its navigation item only.
inline const char16_t kBar[] =
    u"7 popup test bar\n"
    u"1,-2,0,File,,\n"
    u"1,-4,0,Edit,,\n"
    u"2,-1,1,Main...,,\n"
    u"2,0,0,Open\t^O,,OPEN;\n"
    u"2,11,0,Save,,SAVE;\n"
    u"2\n"
    u"2,-3,0,More,,\n"
    u"2,0,0,Quit,5,QUIT;\n"
    u"3,-2,1,Back...,,\n"
    u"3,0,0,Deep,,DEEP;\n"
    u"3,0,0,Deeper,,DEEPER;\n"
    u"4,0,0,Cut,,CUT;\n"
    u"5,0,0,A,,A;\n"
    u"5,0,0,B,,B;\n"
    u"5,0,0,C,,C;\n"
    u"5,0,0,D,,D;\n"
    u"6,-1,1,Main...,,\n"
    u"6,0,0,C1,,RING1;\n"
    u"6,0,0,C2,,RING2;\n"
    u"6,0,0,C3,,RING3;\n"
    u"6,0,0,C4,,RING4;\n"
    u"6,0,0,C5,,RING5;\n"
    u"6,0,0,C6,,RING6;\n"
    u"6,0,0,C7,,RING7;\n"
    u"6,0,0,C8,,RING8;\n"
    u"6,0,0,C9,,RING9;\n"
    u"6,0,0,C10,,RING10;\n"
    u"6,0,0,C11,,RING11;\n"
    u"6,0,0,C12,,RING12;\n"
    u"6,0,0,C13,,RING13;\n"
    u"6,0,0,C14,,RING14;\n"
    u"6,0,0,C15,,RING15;\n"
    u"6,0,0,C16,,RING16;\n"
    u"6,0,0,C17,,RING17;\n"
    u"6,0,0,C18,,RING18;\n"
    u"6,0,0,C19,,RING19;\n"
    u"8,-4,0,Centre,,\n"
    u"8,-2,0,Sub,,\n"
    u"9,-1,1,Main...,,\n";

// The owner: a control in the host window that records the popup protocol.
class OwnerCtl : public CControl {
 public:
  std::vector<std::pair<MSGID, MPPTR>> got;
  explicit OwnerCtl(IControl* parent) : CControl(parent, 5) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlMenuOpened:
      case MSG_CtlPopupCancel:
      case MSG_CtlPopupDone:
      case MSG_CtlSubmenuClosed:
      case MSG_CtlEndPopup:
      case MSG_DocFileMenuNote:
      case MSG_CtlPopupSelDone:
      case MSG_CtlScrnCapDone:
      case MSG_CtlDeleted:
        got.emplace_back(idMsg, mp);
        if (onMsg) onMsg(idMsg, mp);
        return nullptr;
    }
    return CControl::Msg(idMsg, mp);
  }
  int Count(MSGID id) const {
    int n = 0;
    for (const auto& g : got) n += g.first == id;
    return n;
  }
  std::function<void(MSGID, MPPTR)> onMsg;
  bool Deleted(const void* p) const {
    for (const auto& g : got)
      if (g.first == MSG_CtlDeleted && g.second == reinterpret_cast<MPPTR>(p)) return true;
    return false;
  }
};

class PopupTest : public shelltest::ShellTest {
 protected:
  CWindowM* host = nullptr;
  OwnerCtl* owner = nullptr;
  shelltest::Recorder scripts;

  void SetUp() override {
    ShellTest::SetUp();
    Put(hScriptMgr, &scripts);
    // The fonts the popups measure with; the window manager releases the
    // registry with its other managers.
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    Send(MSG_WMgrLoadPackResources);
    ASSERT_TRUE(GPObj<IMenuMgr>(hMenuMgr)->MenuParse(kBar));
    host = Make(WINTYPE_DOCUMENT, 100, 100, 600, 400);
    ASSERT_NE(host, nullptr);
    owner = new OwnerCtl(host->Ctl());
    host->Msg(MSG_WinLayout, 0);
    pgp[hActiveWin] = host;
  }

  // A packet in the popup's window coordinates, straight to the popup.
  static void Mouse(IControl* popup, int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.target = popup;
    p.window = popup->CtlGetWindow();
    popup->Msg(MSG_CtlMouse, MpPtr(&p));
  }

  // Has the owner hear when the popup goes, so that a test never touches a
  // popup that its window has released.
  template <class T>
  T* Watch(IControl* c) {
    if (!c) return nullptr;
    // A new popup may sit where a released one sat: forget that one's end.
    std::erase_if(owner->got, [c](const std::pair<MSGID, MPPTR>& g) {
      return g.first == MSG_CtlDeleted && g.second == reinterpret_cast<MPPTR>(static_cast<IMObject*>(c));
    });
    c->CtlSetDelNotify(owner);
    return c ? As<T>(c) : nullptr;
  }
  // The popup is gone or on its way out.
  template <class T>
  bool Ended(T* p) const {
    return owner->Deleted(p) || p->Closing();
  }

  std::vector<std::u16string> Ran() const {
    std::vector<std::u16string> out;
    for (MPPTR a : scripts.Args(MSG_ScriptRunText)) out.emplace_back(reinterpret_cast<const char16_t*>(a));
    return out;
  }

  // Windows of the control list that are still open, the host included.
  int OpenWindows() {
    int n = 0;
    auto* list = GPObj<IDbObject>(hControlList);
    for (IDbObject* p = list->DbFirstSL(); p && p != list->DbSLEnd(); p = p->DbNextMain())
      n += !AsBool(p->Msg(MSG_WinIsClosed, 0));
    return n;
  }
};

}  // namespace popuptest
