// "TOOLTIP" typed through the real command manager: the command holds its
// tip until the tip's display time is over, and a text typed while a tip is
// up replaces the tip without ending the command under it.
#include "commands/tests/ScriptRunImpl.h"
#include "tarnw/Container.h"
#include "tarnw/ScrollBar.h"
#include "tarnw/Tooltip.h"
#include "tarnw/WinMgr.h"

namespace iface_tooltip_test {

using namespace cmdtest;

namespace {

class TooltipCmdTest : public ScriptFixture {
 protected:
  TooltipCmdTest() : ScriptFixture("velmora-tooltip") {}
  void SetUp() override {
    ScriptFixture::SetUp();
    if (HasFatalFailure()) return;
    // The pointer rests on a control; without a display the tip has no
    // window, and its slot alone holds it.
    control = MakeContainer(nullptr, 1);
    ASSERT_NE(control, nullptr);
    pkt.target = control;
    winmgr.Answer(MSG_WMgrGetMousePkt, reinterpret_cast<MPPTR>(&pkt));
  }
  void TearDown() override {
    if (IMObject* tip = pgp[hTooltip]) tip->Msg(MSG_CtlHideTooltip, 0);
    if (control) control->Release();
    ScriptFixture::TearDown();
  }
  // The tip's display time ends, as its timer tells it.
  static void DisplayTimeEnds() {
    if (IMObject* tip = pgp[hTooltip]) {
      tip->Msg(MSG_TimerTick, 0);
      tip->Msg(MSG_CtlHideTooltip, 0);
    }
  }
  bool AtRoot() const { return pgp[hCurCmd] == pgp[hRootCmd]; }

  IControl* control = nullptr;
  MOUSEPKT pkt{};
};

TEST_F(TooltipCmdTest, ATextTypedWhileATipIsUpReplacesIt) {
  const struct Case {
    const char* name;
    const char16_t* script;
  } cases[] = {
      {"one text", u"TOOLTIP;first;"},
      {"a second text", u"TOOLTIP;first;second;"},
      {"three texts", u"TOOLTIP;first;second;third;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.script);
    ASSERT_NE(pgp[hTooltip], nullptr);
    EXPECT_FALSE(AtRoot()) << "the command ended while its tip is up";
    DisplayTimeEnds();
    EXPECT_EQ(pgp[hTooltip], nullptr);
    EXPECT_TRUE(AtRoot()) << "the command outlives its tip";
    EXPECT_FALSE(DropAlert());
  }
}

}  // namespace

}  // namespace iface_tooltip_test
