// A template built into a real framework window on the headless back end:
// the window opens on the platform, its controls are laid out in its client
// area, and input injected into the platform reaches the control under the
// mouse through the window manager and the hit test.
#include <string>

#include "tarnw_testkit/ShellFixtureImpl.h"

namespace headless_template_test {

namespace {

using shelltest::ShellTest;
using shelltest::TestControl;

// "PROBE,id,location": a control that records the mouse packets it gets.
IControl* MakeProbe(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = *cursor;
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  auto* c = new TestControl(*parent, static_cast<uint32_t>(id), RECT{});
  c->Ctl()->CtlSetLoc(&loc);
  *cursor = p;
  return c->Ctl();
}

class HeadlessTemplateTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(pgp[hMakeMgr], nullptr) << "the window manager makes the control factory";
    MSGS_MakeRegister r{0, u"PROBE", MakeProbe};
    ASSERT_NE(AsU32(pgp[hMakeMgr]->Msg(MSG_MakeRegister, MpPtr(&r))), 0u);
  }
  IControl* Build(const std::u16string& text) {
    MSGS_MakeFromTemplate r{nullptr, text.c_str()};
    return static_cast<IControl*>(pgp[hMakeMgr]->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  }
};

TEST_F(HeadlessTemplateTest, WindowWithControls) {
  IControl* first = Build(
      u"// a dialog-like window\n"
      u"WINDOW,6,100,80,300,200,0\n"
      u"{\n"
      u"CONTAINER,7\n"
      u"{\n"
      u"CONTAINEREX,8,TOP,0,0,0,0,30\n"
      u"PROBE,9,PARENT,20,50,100,40,0\n"
      u"}\n"
      u"}\n"
      u"END\n");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->DbOType(), CTLTYPE_WINDOW);
  auto* win = static_cast<IWindow*>(first);
  const auto id = static_cast<wplat::WinId>(win->WinGetHwnd());
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(plat->IsVisible(id));
  wplat::Rect client;
  ASSERT_TRUE(plat->GetRect(id, &client));

  first->Msg(MSG_WinLayout, 0);
  auto* box = static_cast<IControl*>(first->DbFindChildId(7));
  ASSERT_NE(box, nullptr);
  auto* bar = static_cast<IControl*>(box->DbFindChildId(8));
  auto* probeCtl = static_cast<IControl*>(box->DbFindChildId(9));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(probeCtl, nullptr);
  const RECT inner = *first->CtlGetInnerRect();
  EXPECT_EQ(box->CtlGetRect()->left, inner.left);
  EXPECT_EQ(box->CtlGetRect()->right, inner.right);
  EXPECT_EQ(bar->CtlGetRect()->top, inner.top);
  EXPECT_EQ(bar->CtlGetRect()->bottom, inner.top + 30);
  const RECT pr = *probeCtl->CtlGetRect();
  EXPECT_EQ(pr.left, inner.left + 20);
  EXPECT_EQ(pr.top, inner.top + 50);
  EXPECT_EQ(pr.right - pr.left, 100);
  EXPECT_EQ(pr.bottom - pr.top, 40);

  // Two moves inside the probe: the first enters it, the second is delivered
  // in the window's client coordinates.
  auto* probe = static_cast<TestControl*>(static_cast<IMObject*>(probeCtl));
  plat->InjectMove(client.left + pr.left + 5, client.top + pr.top + 5);
  Pump();
  plat->InjectMove(client.left + pr.left + 6, client.top + pr.top + 7);
  Pump();
  ASSERT_FALSE(probe->packets.empty());
  const MOUSEPKT& last = probe->packets.back();
  EXPECT_EQ(last.kind, MOUSE_MOVE);
  EXPECT_EQ(last.x, pr.left + 6);
  EXPECT_EQ(last.y, pr.top + 7);
  EXPECT_EQ(last.target, probeCtl);
  // Leaving it for the bar tells the probe.
  plat->InjectMove(client.left + inner.left + 5, client.top + inner.top + 5);
  Pump();
  EXPECT_EQ(probe->packets.back().kind, MOUSE_LEAVE);
  win->WinClose();
}

// Window lines that cannot be read, or name no window kind, make nothing.
TEST_F(HeadlessTemplateTest, BadWindowLines) {
  const char16_t* texts[] = {
      u"WINDOW,6,100,80,300\nEND",           u"WINDOW,0,100,80,300,200,0\nEND",
      u"WINDOW,8,100,80,300,200,0\nEND",     u"WINDOW,6,100,80,0,200,0\nEND",
      u"WINDOW,6,100,80,300,200,maybe\nEND",
  };
  std::vector<wplat::WinId> before;
  plat->ZOrder(&before);
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(Build(texts[i]), nullptr) << i;
  std::vector<wplat::WinId> after;
  plat->ZOrder(&after);
  EXPECT_EQ(after.size(), before.size());
}

}  // namespace

}  // namespace headless_template_test
