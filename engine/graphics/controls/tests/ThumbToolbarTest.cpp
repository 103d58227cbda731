// The thumbnail strip and the drawing toolbar in a real window on both back
// ends: injected input headless, xdotool on Xvfb. The strip's grid decides
// which item a click, a double click, a right press and a hover reach; the
// toolbar takes its thickness from its toolbar and hands clicks to the
// command manager with itself as the cursor context.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/TooltipImpl.h"
#include "tarne.h"
#include "tarnw_testkit/OnBackendsImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace thumb_toolbar_test {

using namespace shelltest;

namespace {

class Stub : public IMObject {
 public:
  std::function<void*(MSGID, MPPTR)> answer;
  std::vector<std::pair<MSGID, MPPTR>> log;
  const std::thread::id owner = std::this_thread::get_id();
  void* Msg(MSGDISPATCH) override {
    if (std::this_thread::get_id() != owner) return nullptr;
    log.emplace_back(idMsg, mp);
    return answer ? answer(idMsg, mp) : nullptr;
  }
  void Release() override {}
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (const auto& e : log) n += e.first == id;
    return n;
  }
  MPPTR Last(MSGID id) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->first == id) return it->second;
    return 0;
  }
};

// A style-like item: its tooltip names it.
class Item : public Stub {
 public:
  explicit Item(int n) : tip(u"item " + std::u16string(1, char16_t(u'0' + n % 10))) {
    answer = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_ThumbItemTip) return const_cast<char16_t*>(tip.c_str());
      if (id == MSG_ThumbGetColor) return reinterpret_cast<void*>(uintptr_t{0xFFFFFFFFu});
      return nullptr;
    };
  }
  std::u16string tip;
};

// The grid of the strip below: cells of 64 with gaps of 10 from the inner
// rectangle (the control less one pixel and its 20-pixel scroll bar), the control at (10, 10) in the
// window's client area, whose origin is at (100, 100) on the screen.
constexpr int32_t kLeft = 10, kTop = 10, kRight = 332, kBottom = 395;
POINT CellCentre(int32_t row, int32_t col) {
  return {100 + kLeft + 1 + 10 + col * 74 + 32, 100 + kTop + 1 + 10 + row * 74 + 32};
}

class ThumbOnBackend : public OnBackends {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartBackend());
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
    IWindow* w = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 600, 420, true, false);
    ASSERT_NE(w, nullptr);
    win = static_cast<CWindowM*>(static_cast<IMObject*>(w));
  }

  void MakeStrip(int count) {
    const CTRLLOC loc{CTRLLOC_PARENT, kLeft, kTop, kRight, kBottom, 0};
    thumbs = MakeGThumbnails(AsControl(win), 5, &loc);
    ASSERT_NE(thumbs, nullptr);
    thumbs->CtlSetNotify(&owner);
    for (int i = 0; i < count; ++i) items.push_back(std::make_unique<Item>(i));
    for (auto& it : items) thumbs->Msg(MSG_ThumbAdd, MpPtr(static_cast<IMObject*>(it.get())));
    Paint();
  }
  void Paint() {
    win->Msg(MSG_WinLayout, 0);
    win->Msg(MSG_WinDraw, 0);
    PumpUntil([&] { return thumbs->CtlGetRect()->right == kRight; }, 100);
  }
  void Click(POINT at, int32_t button = 1, int32_t times = 1) {
    MoveTo(at.x, at.y);
    PumpUntil([] { return true; }, 60);
    if (headless) {
      const int32_t b = button == 3 ? wplat::kButtonRight : wplat::kButtonLeft;
      for (int i = 0; i < times; ++i) {
        headless->InjectButton(b, true);
        headless->InjectButton(b, false);
      }
    } else {
      ASSERT_TRUE(xvfb->Xdotool(
          {"click", "--repeat", std::to_string(times), "--delay", "40", std::to_string(button)}));
    }
    PumpUntil([] { return true; }, 100);
  }
  IMObject* Picked() { return reinterpret_cast<IMObject*>(owner.Last(MSG_ThumbPicked)); }

  CWindowM* win = nullptr;
  IGThumbnailCtl* thumbs = nullptr;
  Stub owner;
  std::vector<std::unique_ptr<Item>> items;
};

TEST_P(ThumbOnBackend, ClicksReachTheItemUnderThem) {
  ASSERT_NO_FATAL_FAILURE(MakeStrip(25));
  // An inner width of 300 holds four columns: item 4 begins the second row.
  Click(CellCentre(1, 0));
  EXPECT_EQ(Picked(), items[4].get());
  Click(CellCentre(0, 3));
  EXPECT_EQ(Picked(), items[3].get());
  // The gap between two cells picks nothing.
  const size_t before = owner.Count(MSG_ThumbPicked);
  Click({CellCentre(0, 0).x + 37, CellCentre(0, 0).y});
  EXPECT_EQ(owner.Count(MSG_ThumbPicked), before);
  // A right press tells the owner; a double click opens the item's editor.
  Click(CellCentre(2, 1), 3);
  ASSERT_EQ(owner.Count(MSG_ThumbItemMouse), 1u);
  Click(CellCentre(2, 2), 1, 2);
  EXPECT_EQ(items[10]->Count(MSG_ThumbEdit), 1u);
}

TEST_P(ThumbOnBackend, HoverShowsTheItemsTooltip) {
  ASSERT_NO_FATAL_FAILURE(MakeStrip(25));
  const POINT at = CellCentre(1, 2);
  MoveTo(at.x, at.y);
  PumpUntil([] { return dynamic_cast<CTooltip*>(pgp[hTooltip]) != nullptr; }, 0);
  auto* tip = dynamic_cast<CTooltip*>(pgp[hTooltip]);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::u16string(tip->Text()->StrPtr()), u"item 6");
}

TEST_P(ThumbOnBackend, ShowingTheCurrentItemAndScrolling) {
  // 120 items in four columns make 30 rows; five are visible.
  ASSERT_NO_FATAL_FAILURE(MakeStrip(120));
  thumbs->Msg(MSG_ThumbSetCur, MpPtr(static_cast<IMObject*>(items[80].get())));
  thumbs->Msg(MSG_ThumbShowCur, 0);
  thumbs->CtlChanged(true);
  Paint();
  // Row 20 was below the visible rows: row 18 now shows first.
  Click(CellCentre(0, 0));
  EXPECT_EQ(Picked(), items[72].get());
  // The scroll bar moves the rows.
  auto* bar = static_cast<IScrollBarCtl*>(static_cast<IMObject*>(thumbs->Msg(MSG_DbFindChildId, MpU32(6))));
  ASSERT_NE(bar, nullptr);
  bar->ScrollSetPos(3);
  thumbs->Msg(MSG_ScrollChanged, 0);
  Paint();
  Click(CellCentre(0, 1));
  EXPECT_EQ(Picked(), items[13].get());
}

// A toolbar entity: a line from (0, 0) to (10, 4); its copy lives in the
// test.
class ToolEnt final : public CDbEntity {
 public:
  ToolEnt() : CDbEntity(nullptr, nullptr) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60002);
    if (idMsg == MSG_EntDraw && mp) {
      const GLINE2D l{{0, 0}, {10, 4}};
      reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPLine2, MpPtr(&l));
      return IM_RTN_NOTHING;
    }
    if (idMsg == MSG_EntCopy && copy) return copy;
    return CDbEntity::Msg(idMsg, mp);
  }
  ToolEnt* copy = nullptr;
};

TEST_P(ThumbOnBackend, ToolbarTakesItsThicknessAndHandsClicksOn) {
  ToolEnt original, copy;
  original.copy = &copy;
  Stub tools, cmdMgr;
  TOOLBARSIZE answer{&original, nullptr, 300, 40, 1, 0, 1, {}};
  tools.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_CmdToolsGetSize) return nullptr;
    auto* q = reinterpret_cast<MSGS_CmdToolsGetSize*>(mp);
    if (std::u16string(q->name) != u"Draw tools") return nullptr;
    *q->answer = answer;
    return RtnBool(true);
  };
  IMObject* savedTools = pgp[hToolsMgr];
  IMObject* savedMgr = pgp[hCmdMgr];
  pgp[hToolsMgr] = &tools;
  pgp[hCmdMgr] = &cmdMgr;

  // The two toolbars stay in the window, one on each side.
  struct Case {
    const char* name;
    int32_t side;
    int32_t asked;
    int32_t thickness;
  } cases[] = {{"wider than a sixth of the window", CTRLLOC_LEFT, 300, 100},
               {"narrower", CTRLLOC_RIGHT, 50, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer.width = c.asked;
    IControl* bar = MakeGToolbar(AsControl(win), 9, c.side, u"Draw tools");
    ASSERT_NE(bar, nullptr);
    win->Msg(MSG_WinLayout, 0);
    win->Msg(MSG_WinDraw, 0);
    PumpUntil([&] { return bar->CtlGetRect()->right > 0; }, 100);
    const RECT r = *bar->CtlGetRect();
    EXPECT_EQ(r.right - r.left, c.thickness);
    // A click on it reaches the command manager with the toolbar as the
    // cursor context.
    const size_t before = cmdMgr.Count(MSG_CtlMouse);
    Click({100 + r.left + c.thickness / 2, 100 + r.top + 40});
    EXPECT_GT(cmdMgr.Count(MSG_CtlMouse), before);
    EXPECT_EQ(pgp[hCsrSheet], static_cast<IMObject*>(&copy));
    EXPECT_EQ(pgp[hCurToolbar], static_cast<IMObject*>(bar));
  }
  // A document that says "none" leaves the toolbar empty and unlaid.
  answer.none = 1;
  IControl* none = MakeGToolbar(AsControl(win), 10, CTRLLOC_TOP, u"Draw tools");
  ASSERT_NE(none, nullptr);
  win->Msg(MSG_WinLayout, 0);
  PumpUntil([] { return true; }, 50);
  EXPECT_EQ(none->CtlGetRect()->right, 0);
  pgp[hToolsMgr] = savedTools;
  pgp[hCmdMgr] = savedMgr;
}

INSTANTIATE_TEST_SUITE_P(Engine, ThumbOnBackend, ::testing::Values("headless", "x11"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace

}  // namespace thumb_toolbar_test
