// The dialogs on the headless shell: the fixture, an owner that records
// what it hears, and helpers to click and type into a dialog's window.
#pragma once

#include <string>
#include <vector>

#include "tarnw/Dialog.h"
#include "tarnw/WinApp.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace dlgtest {

// An owner: records every message; copies the records of results.
class Owner : public shelltest::Recorder {
 public:
  struct Result {
    int32_t button;
    bool hasText;
    std::u16string text;
    void* user;
  };
  std::vector<Result> results;
  std::vector<int32_t> ends;
  std::vector<MSGS_DlgFileChosen> chosen;
  std::vector<std::u16string> chosenPaths;

  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DlgResult && mp) {
      const auto* r = reinterpret_cast<const MSGS_DlgResult*>(mp);
      results.push_back({r->button, r->text != nullptr, r->text ? r->text : u"", r->user});
    }
    if (idMsg == MSG_DlgEnd) ends.push_back(static_cast<int32_t>(mp));
    if (idMsg == MSG_DlgFileChosen && mp) {
      const auto* r = reinterpret_cast<const MSGS_DlgFileChosen*>(mp);
      chosen.push_back(*r);
      chosenPaths.emplace_back(r->path ? r->path : u"");
    }
    return Recorder::Msg(idMsg, mp);
  }
};

class DlgTest : public shelltest::ShellTest {
 protected:
  // The framework's templates and texts come from the built-in pack.
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(LoadDefaultResources());
  }
  // The host's window on the platform.
  wplat::WinId WinOf(IMObject* host) {
    auto* win = static_cast<IWindow*>(static_cast<IMObject*>(AsControl(host)->CtlGetWindow()));
    return win ? static_cast<wplat::WinId>(win->WinGetHwnd()) : 0;
  }
  // A left click at a point of the host's window client area.
  void ClickAt(IMObject* host, int32_t x, int32_t y) {
    wplat::Rect r;
    ASSERT_TRUE(plat->GetRect(WinOf(host), &r));
    plat->InjectMove(r.left + x, r.top + y);
    Pump();
    plat->InjectButton(wplat::kButtonLeft, true);
    Pump();
    plat->InjectButton(wplat::kButtonLeft, false);
    Pump();
  }
  // A click in the middle of one of the host's controls.
  void Click(IMObject* host, uint32_t id) {
    IControl* c = AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(id))));
    ASSERT_NE(c, nullptr) << id;
    const RECT r = *c->CtlGetRect();
    ClickAt(host, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Key(uint32_t vk) {
    plat->InjectKey(vk, true);
    Pump();
    plat->InjectKey(vk, false);
    Pump();
  }
  void Type(const std::u16string& s) {
    plat->InjectText(s);
    Pump();
  }
  bool Open(wplat::WinId id) {
    std::vector<wplat::WinId> all;
    plat->ZOrder(&all);
    for (wplat::WinId w : all)
      if (w == id) return true;
    return false;
  }
};

}  // namespace dlgtest
