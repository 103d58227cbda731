// The window manager's popup menus for views and items: the session's
// right-button kind chooses Enter, the ring or the rectangular menu; the
// item menu answers its popup and works for the item it was given.
#include <string>

#include "PopupFixtureImpl.h"
#include "tarnw/SessionMgr.h"

namespace context_menu_test {

using namespace popuptest;

namespace {

class ContextMenu : public PopupTest {
 protected:
  // An open menu holds the mouse.
  IControl* Opened() { return static_cast<IControl*>(Send(MSG_WMgrGetCaptureCtl, 0)); }
  static SESSSETTINGS* Settings() {
    return static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
  }
};

TEST_F(ContextMenu, TheSessionsRightButtonKindChoosesTheMenu) {
  ASSERT_NE(pgp[hSessionMgr], nullptr);
  const struct {
    int32_t kind;
    uint32_t menu;
    bool enter;
    const char* popup;  // "ring", "rect" or null
  } cases[] = {
      {0, 2, true, nullptr},
      {1, 6, false, "ring"},
      {2, 2, false, "rect"},
      {3, 2, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Settings()->rbType = c.kind;
    const int before = scripts.Count(MSG_ScriptEnter);
    MSGS_WMgrContextMenu m{owner->Ctl(), 200, 150, 7, static_cast<int32_t>(c.menu)};
    Send(MSG_WMgrContextMenu, MpPtr(&m));
    EXPECT_EQ(scripts.Count(MSG_ScriptEnter) - before, c.enter ? 1 : 0);
    IControl* opened = Opened();
    if (!c.popup) {
      EXPECT_EQ(opened, nullptr);
      continue;
    }
    ASSERT_NE(opened, nullptr) << "no menu opened";
    if (std::string(c.popup) == "ring") {
      auto* ring = Watch<CPopupMenuC>(opened);
      ASSERT_NE(ring, nullptr) << "the circular menu";
      ring->Msg(MSG_CtlEndPopup, 0);
    } else {
      auto* rect = Watch<CPopupMenuR>(opened);
      ASSERT_NE(rect, nullptr) << "the rectangular menu";
      EXPECT_EQ(rect->ItemCount(), 5) << "menu 2 from the view's numbers";
      rect->Msg(MSG_CtlEndPopup, 0);
    }
    Pump();
  }
}

TEST_F(ContextMenu, ItemMenuAnswersItsPopupOnlyForAControlWithAWindow) {
  MSGS_WMgrPopupMenuRC m{owner->Ctl(), owner, 200, 150, 7, 2};
  auto* popup = static_cast<IControl*>(Send(MSG_WMgrPopupMenuRC, MpPtr(&m)));
  ASSERT_NE(popup, nullptr);
  auto* rect = Watch<CPopupMenuR>(popup);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(Opened(), popup);
  rect->Msg(MSG_CtlEndPopup, 0);
  Pump();

  auto* loose = new OwnerCtl(nullptr);
  MSGS_WMgrPopupMenuRC none{loose->Ctl(), owner, 200, 150, 7, 2};
  EXPECT_EQ(Send(MSG_WMgrPopupMenuRC, MpPtr(&none)), nullptr);
  loose->Release();
  MSGS_WMgrPopupMenuRC nobody{nullptr, owner, 200, 150, 7, 2};
  EXPECT_EQ(Send(MSG_WMgrPopupMenuRC, MpPtr(&nobody)), nullptr);
}

}  // namespace

}  // namespace context_menu_test
