// The dialog hosts on the headless shell: building from templates, the
// run and end protocol with the owner, the close box, window destruction,
// tab moves and the open position.
#include "controls/dialogs/DialogHostImpl.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace dialog_host_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

class DialogHostTest : public DlgTest {
 protected:
  IDlgCtl* Make(Owner* owner, const std::u16string& text, const POINT* pos = nullptr) {
    return MakeDlgCtl(owner, text.c_str(), pos);
  }
};

// The flag word: modal unless it begins with NONMODAL; embedded controls
// only when it begins with EMBEDCTLS.
TEST_F(DialogHostTest, FlagWord) {
  struct Case {
    const char16_t* flags;
    bool modal;
    int32_t kind;
  } cases[] = {
      {u"MODAL", true, WINTYPE_DIALOG},       {u"NONMODAL", false, WINTYPE_DIALOG},
      {u"EMBEDCTLS", true, WINTYPE_EMBEDDED}, {u"MODAL+EMBEDCTLS", true, WINTYPE_DIALOG},
      {u"nonmodal", false, WINTYPE_DIALOG},   {u"NONE", true, WINTYPE_DIALOG},
  };
  for (const Case& c : cases) {
    Owner owner;
    const POINT at{100, 100};
    IDlgCtl* host = Make(&owner, u"DIALOG2,900,300,200,\"T\"," + std::u16string(c.flags) + u"\nEND\n", &at);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->DbOType(), DLG_OTYPE);
    EXPECT_EQ(host->DbId(), 900u);
    auto* win = static_cast<IWindow*>(static_cast<IMObject*>(host->CtlGetWindow()));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->WinGetKind(), c.kind);
    EXPECT_EQ(owner.Count(MSG_DlgIsModal), c.modal ? 1 : 0);
    ASSERT_EQ(owner.Count(MSG_DlgRun), 1);
    EXPECT_EQ(owner.Args(MSG_DlgRun)[0], reinterpret_cast<MPPTR>(host));
    host->DlgEnd(0);
    Pump();
  }
}

// A refused template leaves no window behind, even when the host was made
// before the line that failed.
TEST_F(DialogHostTest, BadTemplates) {
  Owner owner;
  EXPECT_EQ(MakeDlgCtl(&owner, nullptr, nullptr), nullptr);
  std::vector<wplat::WinId> before, after;
  plat->ZOrder(&before);
  for (const char16_t* t :
       {u"DIALOG2,900,300\nEND\n", u"DIALOG2,900,300,200,\"T\",MODAL\n",
        u"PUSHBUTTON,1,PARENT,0,0,1,1,0,\"x\",NONE\nEND\n", u"DIALOG2,900,0,200,\"T\",MODAL\nEND\n",
        u"DIALOG2,900,300,200,\"T\",MODAL\n{\nNOSUCHKIND,1,PARENT,0,0,1,1,0\n}\nEND\n",
        u"DIALOG,900,300,200,\"T\",MODAL\n{\nPUSHBUTTON,1\n}\nEND\n"}) {
    EXPECT_EQ(MakeDlgCtl(&owner, t, nullptr), nullptr);
    Pump();
    plat->ZOrder(&after);
    EXPECT_EQ(after.size(), before.size()) << static_cast<int>(t[6]);
  }
  EXPECT_EQ(owner.Count(MSG_DlgRun), 0);
}

// Without a position a DIALOG2 host opens at the mouse less 10, or at
// (50, 50) while the mouse is at (0, 0); a DIALOG host has no such rule.
TEST_F(DialogHostTest, OpenPosition) {
  Owner owner;
  IDlgCtl* a = Make(&owner, u"DIALOG2,900,300,200,\"T\",MODAL\nEND\n");
  ASSERT_NE(a, nullptr);
  int32_t pos[2] = {0, 0};
  a->Msg(MSG_DlgGetPos, MpPtr(pos));
  EXPECT_EQ(pos[0], 50);
  EXPECT_EQ(pos[1], 50);
  EXPECT_EQ(DlgOpenPoint(nullptr, false).x, -10);
  EXPECT_EQ(DlgOpenPoint(nullptr, false).y, -10);
  // The mouse over the first dialog's window: the next one opens there.
  plat->InjectMove(150, 120);
  Pump();
  IDlgCtl* b = Make(&owner, u"DIALOG2,900,300,200,\"T\",MODAL\nEND\n");
  ASSERT_NE(b, nullptr);
  b->Msg(MSG_DlgGetPos, MpPtr(pos));
  EXPECT_EQ(pos[0], 140);
  EXPECT_EQ(pos[1], 110);
  b->DlgEnd(0);
  a->DlgEnd(0);
  Pump();
}

// An ENDDLG button ends with its id, the close box with 0; the owner hears
// the end once and the window goes after the current message.
TEST_F(DialogHostTest, EndByButtonAndCloseBox) {
  const std::u16string tpl =
      u"DIALOG2,900,300,200,\"Ends\",MODAL\n{\nPUSHBUTTON,898,PARENT,20,60,80,24,0,\"Go\",ENDDLG\n}\nEND\n";
  const POINT at{200, 200};
  {
    Owner owner;
    IDlgCtl* host = Make(&owner, tpl, &at);
    ASSERT_NE(host, nullptr);
    const wplat::WinId win = WinOf(host);
    Click(host, 898);
    ASSERT_EQ(owner.ends.size(), 1u);
    EXPECT_EQ(owner.ends[0], 898);
    EXPECT_GE(owner.Count(MSG_BtnNotify), 1);
    EXPECT_FALSE(Open(win));
  }
  {
    Owner owner;
    IDlgCtl* host = Make(&owner, tpl, &at);
    ASSERT_NE(host, nullptr);
    const wplat::WinId win = WinOf(host);
    const RECT outer = *host->CtlGetRect();
    ClickAt(host, outer.right - 10, outer.top + 13);
    ASSERT_EQ(owner.ends.size(), 1u);
    EXPECT_EQ(owner.ends[0], 0);
    EXPECT_FALSE(Open(win));
  }
}

// Destroying the window of a running dialog tells the owner once.
TEST_F(DialogHostTest, WindowDestroyedFirst) {
  Owner owner;
  const POINT at{200, 200};
  IDlgCtl* host = Make(&owner, u"DIALOG2,900,300,200,\"T\",NONMODAL\nEND\n", &at);
  ASSERT_NE(host, nullptr);
  auto* win = static_cast<IWindow*>(static_cast<IMObject*>(host->CtlGetWindow()));
  win->WinClose();
  Pump();
  EXPECT_EQ(owner.ends, std::vector<int32_t>{0});
}

// Unhandled messages reach the owner while the dialog runs, and nobody after.
TEST_F(DialogHostTest, RoutesToOwnerUntilEnd) {
  Owner owner;
  const POINT at{200, 200};
  IDlgCtl* host = Make(&owner, u"DIALOG2,900,300,200,\"T\",NONMODAL\nEND\n", &at);
  ASSERT_NE(host, nullptr);
  host->Msg(0x7777, 5);
  EXPECT_EQ(owner.Count(0x7777), 1);
  host->Msg(MSG_CtlClientGone, 9);
  ASSERT_EQ(owner.Count(MSG_CtlClientGone), 1);
  EXPECT_EQ(owner.Args(MSG_CtlClientGone)[0], 0u);
  host->AddRef();
  host->DlgEnd(3);
  host->DlgEnd(4);
  EXPECT_EQ(owner.ends, std::vector<int32_t>{3});
  host->Msg(0x7777, 5);
  EXPECT_EQ(owner.Count(0x7777), 1);
  Pump();
  host->Release();
}

// Captions are joined and cut to 519 units.
TEST_F(DialogHostTest, CaptionBounded) {
  Owner owner;
  const POINT at{200, 200};
  IDlgCtl* host = MakeDlgCtl2(&owner, 5, 300, 200, u"Title", true, &at, false);
  ASSERT_NE(host, nullptr);
  auto* h = dynamic_cast<CDlgHostBase*>(static_cast<IMObject*>(host));
  ASSERT_NE(h, nullptr);
  struct Case {
    size_t title, sub, expect;
  } cases[] = {{5, 0, 5}, {5, 514, 519}, {5, 600, 519}, {700, 3, 519}, {0, 0, 0}};
  for (const Case& c : cases) {
    const std::u16string title(c.title, u't'), sub(c.sub, u's');
    host->DlgSetTitle(title.c_str());
    host->DlgSetSubtitle(sub.c_str());
    const std::u16string got = h->Caption();
    EXPECT_EQ(got.size(), c.expect) << c.title << "+" << c.sub;
    EXPECT_EQ(got.substr(0, std::min(c.title, got.size())), title.substr(0, std::min(c.title, got.size())));
  }
  host->DlgRun();
  host->DlgEnd(0);
  Pump();
}

// Tab moves to the next child that takes the focus (a field or a push
// button, not a label), round to the first; from the only one nothing
// changes.
TEST_F(DialogHostTest, TabMoves) {
  const POINT at{200, 200};
  struct Case {
    const char16_t* children;
    uint32_t from;
    uint32_t expect;  // 0: unchanged
  } cases[] = {
      {u"EDIT,1,PARENT,10,40,100,24,0,\"\"\n", 1, 0},
      {u"EDIT,1,PARENT,10,40,100,24,0,\"\"\nLABEL2,-1,PARENT,10,70,80,24,0,\"l\",NONE\nEDIT,3,PARENT,10,"
       u"100,100,24,0,\"\"\n",
       1, 3},
      {u"EDIT,1,PARENT,10,40,100,24,0,\"\"\nPUSHBUTTON,2,PARENT,10,70,80,24,0,\"b\",NONE\nEDIT,3,PARENT,10,"
       u"100,100,24,0,\"\"\n",
       1, 2},
      {u"EDIT,1,PARENT,10,40,100,24,0,\"\"\nPUSHBUTTON,2,PARENT,10,70,80,24,0,\"b\",NONE\nEDIT,3,PARENT,10,"
       u"100,100,24,0,\"\"\n",
       2, 3},
      {u"EDIT,1,PARENT,10,40,100,24,0,\"\"\nPUSHBUTTON,2,PARENT,10,70,80,24,0,\"b\",NONE\nEDIT,3,PARENT,10,"
       u"100,100,24,0,\"\"\n",
       3, 1},
  };
  for (const Case& c : cases) {
    Owner owner;
    IDlgCtl* host = Make(
        &owner, u"DIALOG2,900,300,200,\"T\",NONMODAL\n{\n" + std::u16string(c.children) + u"}\nEND\n", &at);
    ASSERT_NE(host, nullptr);
    IControl* from = AsControl(static_cast<IMObject*>(host->DbFindChildId(c.from)));
    Send(MSG_WMgrSetFocusCtl, MpPtr(from));
    MSGS_CtlReqDlgTab r{static_cast<int32_t>(c.from), from};
    host->Msg(MSG_CtlReqDlgTab, MpPtr(&r));
    auto* focus = static_cast<IMObject*>(Send(MSG_WMgrGetFocusCtl));
    IMObject* want = c.expect ? static_cast<IMObject*>(host->DbFindChildId(c.expect)) : from;
    EXPECT_EQ(focus, want) << c.from;
    host->DlgEnd(0);
    Pump();
  }
}

// Tab typed in a field moves the focus on, to the push button between the
// fields too; Shift+Tab moves it back, both round the ends.
TEST_F(DialogHostTest, TabAndShiftTabTypedInAField) {
  const POINT at{300, 300};
  struct Case {
    uint32_t from;
    bool shift;
    uint32_t expect;
  } cases[] = {{1, false, 2}, {3, false, 4}, {4, false, 1}, {3, true, 2}, {1, true, 4}, {4, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.shift ? " Shift+Tab" : " Tab"));
    Owner owner;
    IDlgCtl* host = Make(&owner,
                         u"DIALOG2,900,300,260,\"T\",NONMODAL\n{\nEDIT,1,PARENT,10,40,100,24,0,\"\"\n"
                         u"PUSHBUTTON,2,PARENT,10,70,80,24,0,\"b\",NONE\nEDIT,3,PARENT,10,100,100,24,0,\"\"\n"
                         u"EDIT,4,PARENT,10,130,100,24,0,\"\"\n}\nEND\n",
                         &at);
    ASSERT_NE(host, nullptr);
    Click(host, c.from);
    ASSERT_EQ(static_cast<IMObject*>(Send(MSG_WMgrGetFocusCtl)),
              static_cast<IMObject*>(host->DbFindChildId(c.from)));
    if (c.shift) plat->InjectKey(wplat::kVkShift, true);
    Pump();
    Type(u"\t");
    Pump();
    if (c.shift) plat->InjectKey(wplat::kVkShift, false);
    Pump();
    EXPECT_EQ(static_cast<IMObject*>(Send(MSG_WMgrGetFocusCtl)),
              static_cast<IMObject*>(host->DbFindChildId(c.expect)));
    host->DlgEnd(0);
    Pump();
  }
}

// The older host: no controls until run; ends the same way.
TEST_F(DialogHostTest, OldHost) {
  Owner owner;
  const POINT at{300, 300};
  IDlgCtl* host = MakeDlgCtl(&owner, 7, 240, 120, u"Old", false, &at);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(owner.Count(MSG_DlgRun), 0);
  host->DlgRun();
  EXPECT_EQ(owner.Count(MSG_DlgRun), 1);
  EXPECT_EQ(owner.Count(MSG_DlgIsModal), 0);
  host->DlgEnd(0);
  host->DlgEnd(1);
  Pump();
  EXPECT_EQ(owner.ends, std::vector<int32_t>{0});
}

}  // namespace

}  // namespace dialog_host_test
