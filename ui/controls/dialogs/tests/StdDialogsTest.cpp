// The alert, ask, verify and status dialogs built from the framework's
// templates on the headless shell, driven by clicks and keys.
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Label.h"
#include "tarnw/MLText.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace std_dialogs_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

class StdDialogsTest : public DlgTest {
 protected:
  IDlgCtl* Host(IDialog* d) { return d ? d->DlgGetCtl() : nullptr; }
  const char16_t* LabelText(IMObject* host, uint32_t id) {
    IControl* c = DlgChild(host, id);
    return c ? static_cast<const char16_t*>(c->Msg(MSG_LblGetText, 0)) : nullptr;
  }
  void CloseBox(IMObject* host) {
    const RECT outer = *AsControl(host)->CtlGetRect();
    ClickAt(host, outer.right - 10, outer.top + 13);
  }
  // How the ask and find layouts are answered: 0 the first button (120), 1
  // the second (130), 2 the close box, 3 Enter, 4 Esc, 5 Tab (which
  // answers nothing) and the close box.
  void Answer(IMObject* host, int action) {
    switch (action) {
      case 0:
        Click(host, 120);
        break;
      case 1:
        Click(host, 130);
        break;
      case 2:
        CloseBox(host);
        break;
      case 3:
        Type(u"\r");
        break;
      case 4:
        Type(u"\x1b");
        break;
      case 5:
        Type(u"\t");
        CloseBox(host);
        break;
    }
  }
  std::u16string RscText(uint32_t item) {
    const char16_t* t = DlgRscText(item);
    return t ? t : u"";
  }
};

TEST_F(StdDialogsTest, TemplatesArePresent) {
  for (uint32_t item : {103u, 104u, 114u, 119u, 120u, 121u, 133u, 136u, 137u, 138u, 148u})
    EXPECT_FALSE(RscText(item).empty()) << item;
}

// The alert shows its text, sits in hCurAlert and ends on "Ok"; Esc ends
// the newest alert only.
TEST_F(StdDialogsTest, Alert) {
  IDialog* a = MakeDlgAlert(u"First", u"one", nullptr);
  ASSERT_NE(Host(a), nullptr);
  EXPECT_EQ(pgp[hCurAlert], a);
  EXPECT_EQ(std::u16string(LabelText(Host(a), 510)), u"one");
  EXPECT_EQ(RscText(700), u"First");
  EXPECT_EQ(RscText(701), u"one");
  IDialog* b = MakeDlgAlert(nullptr, u"two", nullptr);
  ASSERT_NE(Host(b), nullptr);
  EXPECT_EQ(pgp[hCurAlert], b);
  EXPECT_EQ(RscText(700), u"Alert:");
  const wplat::WinId wa = WinOf(Host(a)), wb = WinOf(Host(b));
  Type(u"\x1b");
  EXPECT_FALSE(Open(wb));
  EXPECT_TRUE(Open(wa));
  EXPECT_EQ(pgp[hCurAlert], nullptr);
  Click(Host(a), 598);
  EXPECT_FALSE(Open(wa));
}

// Server replies and file names can be any length: the fixed resource
// buffers take what fits.
TEST_F(StdDialogsTest, AlertTextsBounded) {
  struct Case {
    size_t title, text, expectTitle, expectText;
  } cases[] = {{10, 10, 10, 10}, {255, 511, 255, 511}, {256, 512, 255, 511}, {5000, 70000, 255, 511}};
  for (const Case& c : cases) {
    const std::u16string title(c.title, u'T'), text(c.text, u'x');
    IDialog* a = MakeDlgAlert(title.c_str(), text.c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RscText(700).size(), c.expectTitle) << c.title;
    EXPECT_EQ(RscText(701).size(), c.expectText) << c.text;
    Host(a)->DlgEnd(0);
    Pump();
  }
}

// The ask dialog's reports: one per dialog, whatever ends it.
TEST_F(StdDialogsTest, AskReports) {
  struct Case {
    const char* name;
    const char16_t* field;  // null: no answer field
    const char16_t* typed;
    int action;  // as Answer() takes it
    int32_t button;
    const char16_t* answer;  // null: no answer
  } cases[] = {
      {"first button", nullptr, nullptr, 0, 1, nullptr},
      {"second button", nullptr, nullptr, 1, 2, nullptr},
      {"close box", nullptr, nullptr, 2, 0, nullptr},
      {"Enter in empty field", u"", nullptr, 3, 3, u""},
      // The field's text is selected as it takes the focus: typing replaces it.
      {"Enter with text", u"ab", u"c", 3, 3, u"c"},
      {"button with text", u"", u"xyz", 0, 1, u"xyz"},
      {"close box with text", u"q", nullptr, 2, 0, u"q"},
      // Esc in the field cancels: no answer, whatever was typed.
      {"Esc in the field", u"", u"Nut", 4, 0, nullptr},
      {"Tab in the field, then close box", u"q", u"r", 5, 0, u"r"},
  };
  int marker = 0;
  for (const Case& c : cases) {
    Owner owner;
    IDialog* ask = MakeDlgAsk(&owner, &marker, u"Title", u"Go on?");
    ASSERT_NE(Host(ask), nullptr) << c.name;
    IDlgCtl* host = Host(ask);
    EXPECT_EQ(std::u16string(LabelText(host, 100)), u"Go on?");
    const MSGS_DlgSetButton cfg[] = {{0, c.field}, {1, u"Yes"}, {2, u"Later"}};
    for (const auto& r : cfg) ask->Msg(MSG_DlgSetButton, MpPtr(&r));
    ask->Msg(MSG_CtlChanged, 0);
    const wplat::WinId win = WinOf(host);
    if (c.typed) Type(c.typed);
    Answer(host, c.action);
    Pump();
    EXPECT_FALSE(Open(win)) << c.name;
    ASSERT_EQ(owner.results.size(), 1u) << c.name;
    EXPECT_EQ(owner.results[0].button, c.button) << c.name;
    EXPECT_EQ(owner.results[0].hasText, c.answer != nullptr) << c.name;
    if (c.answer) {
      EXPECT_EQ(owner.results[0].text, c.answer) << c.name;
    }
    EXPECT_EQ(owner.results[0].user, &marker) << c.name;
  }
}

// An owner that asks again from the answer of its question, as a command
// does when the name given is taken: the second question, opened while the
// first ends, stays open when the first's window has closed, and its
// answer arrives.
class AskAgainOwner : public Owner {
 public:
  IDialog* again = nullptr;
  void* Msg(MSGDISPATCH) override {
    void* r = Owner::Msg(idMsg, mp);
    if (idMsg == MSG_DlgResult && !again) again = MakeDlgAsk(this, nullptr, u"Taken", u"Another?");
    return r;
  }
};

TEST_F(StdDialogsTest, AskOpenedFromAnAnswerOutlivesTheFirst) {
  const struct {
    const char* name;
    int action;  // as Answer() takes it
  } cases[] = {{"first button", 0}, {"second button", 1}, {"close box", 2}, {"Enter in the field", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AskAgainOwner owner;
    IDialog* ask = MakeDlgAsk(&owner, nullptr, u"Name", u"Which?");
    IDlgCtl* host = Host(ask);
    ASSERT_NE(host, nullptr);
    const MSGS_DlgSetButton cfg[] = {{0, u""}, {1, u"Cancel"}, {2, u"Ok"}};
    for (const auto& r : cfg) ask->Msg(MSG_DlgSetButton, MpPtr(&r));
    ask->Msg(MSG_CtlChanged, 0);
    // The first question is the active window when it is answered.
    Click(host, 110);
    Type(u"x");
    Answer(host, c.action);
    Pump();
    ASSERT_NE(owner.again, nullptr);
    IDlgCtl* second = Host(owner.again);
    ASSERT_NE(second, nullptr);
    const wplat::WinId win = WinOf(second);
    EXPECT_NE(win, wplat::WinId(0));
    EXPECT_TRUE(Open(win)) << "the second question closed with the first";
    ASSERT_EQ(owner.results.size(), 1u);
    Click(second, 130);
    Pump();
    ASSERT_EQ(owner.results.size(), 2u) << "the second question's answer is lost";
    EXPECT_FALSE(Open(win));
  }
}

// An asker that ends while its question is open hands the question a new
// owner (none): the answer then reaches only the new owner, and the old
// one is answered back.
TEST_F(StdDialogsTest, AskAnswersItsNewOwnerOnly) {
  for (bool none : {true, false}) {
    SCOPED_TRACE(none ? "no owner" : "another owner");
    Owner first, second;
    IDialog* ask = MakeDlgAsk(&first, nullptr, u"Name", u"Which?");
    IDlgCtl* host = Host(ask);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(ask->Msg(MSG_DlgSetOwner, MpPtr(none ? nullptr : &second)), static_cast<IMObject*>(&first));
    Answer(host, 1);
    Pump();
    EXPECT_TRUE(first.results.empty());
    EXPECT_EQ(second.results.size(), none ? 0u : 1u);
  }
}

// The buttons' captions and the hidden ones.
TEST_F(StdDialogsTest, AskButtons) {
  Owner owner;
  IDialog* ask = MakeDlgAsk(&owner, nullptr, u"T", u"Q");
  IDlgCtl* host = Host(ask);
  ASSERT_NE(host, nullptr);
  const MSGS_DlgSetButton cfg[] = {{0, nullptr}, {1, u"Yes"}, {2, nullptr}, {7, u"ignored"}};
  for (const auto& r : cfg) ask->Msg(MSG_DlgSetButton, MpPtr(&r));
  ask->Msg(MSG_CtlChanged, 0);
  // A hidden control is not hit.
  auto shown = [&](uint32_t id) {
    IControl* c = DlgChild(host, id);
    if (!c) return false;
    const RECT r = *c->CtlGetRect();
    return host->CtlFindXY((r.left + r.right) / 2, (r.top + r.bottom) / 2) == c;
  };
  EXPECT_FALSE(shown(110));
  EXPECT_TRUE(shown(120));
  EXPECT_FALSE(shown(130));
  host->DlgEnd(0);
  Pump();
  ASSERT_EQ(owner.results.size(), 1u);
  EXPECT_EQ(owner.results[0].button, 0);
}

// Verify posts 1 only for "Yes".
TEST_F(StdDialogsTest, Verify) {
  struct Case {
    int action;  // 0 "Yes", 1 "No!", 2 close box
    uintptr_t posted;
  } cases[] = {{0, 1}, {1, 0}, {2, 0}};
  constexpr MSGID kMsg = 0x7123;
  for (const Case& c : cases) {
    Owner target;
    IDialog* v = MakeDlgVerify(u"Sure?", u"Erase all", &target, kMsg);
    IDlgCtl* host = Host(v);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(std::u16string(LabelText(host, 510)), u"Erase all");
    if (c.action == 2)
      CloseBox(host);
    else
      Click(host, c.action == 0 ? 520 : 521);
    Pump();
    ASSERT_EQ(target.Count(kMsg), 1) << c.action;
    EXPECT_EQ(target.Args(kMsg)[0], c.posted) << c.action;
  }
  // Without a target nothing is posted.
  IDialog* v = MakeDlgVerify(u"Sure?", u"x", nullptr, kMsg);
  ASSERT_NE(Host(v), nullptr);
  Click(Host(v), 520);
}

// The status dialog keeps the last 16 lines, oldest first; a key ends it
// and the owner hears it once.
TEST_F(StdDialogsTest, Status) {
  Owner owner;
  IDialog* st = MakeDlgStatus(&owner, nullptr);
  IDlgCtl* host = Host(st);
  ASSERT_NE(host, nullptr);
  IControl* text = DlgChild(host, 500);
  ASSERT_NE(text, nullptr);
  auto* str = static_cast<IStr*>(text->Msg(MSG_MLGetText, 0));
  ASSERT_NE(str, nullptr);
  std::u16string expect;
  for (int i = 1; i <= 17; ++i) {
    const std::u16string line = u"L" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\n";
    st->Msg(MSG_DlgStatusLine, MpPtr(line.c_str()));
    if (i >= 2) expect += line;
  }
  EXPECT_EQ(std::u16string(str->StrPtr()), expect);
  Type(u"\x1b");
  Pump();
  EXPECT_EQ(owner.Count(MSG_DlgStatusEnded), 1);
}

}  // namespace

namespace {

class FindOwner : public Owner {
 public:
  struct Report {
    MSGID id;
    int32_t button;
    std::u16string find, replacement;
  };
  std::vector<Report> reports;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DlgFind && mp) {
      const auto* r = reinterpret_cast<const MSGS_DlgResult*>(mp);
      reports.push_back({idMsg, r->button, r->text ? r->text : u"", u""});
    }
    if (idMsg == MSG_DlgReplace && mp) {
      const auto* r = reinterpret_cast<const MSGS_DlgReplace*>(mp);
      reports.push_back({idMsg, r->button, r->find ? r->find : u"", r->replacement ? r->replacement : u""});
    }
    return Owner::Msg(idMsg, mp);
  }
};

// One report when the dialog ends: the button and the texts typed so far.
// Tab moves the focus on and answers nothing; Esc cancels.
TEST_F(StdDialogsTest, FindAndReplace) {
  struct Case {
    const char* name;
    bool replace;
    const char16_t* typed;   // into the find field, which has the focus
    const char16_t* typed2;  // into the replacement field, reached by a click or a Tab
    bool tab;                // the replacement field reached by Tab
    const char16_t* then;    // typed before the action
    int action;              // 0 first button, 1 second, 2 close box, 3 Enter, 4 Esc
    int32_t button;
    const char16_t* find;
    const char16_t* replacement;
  } cases[] = {
      {"find close box", false, u"abc", nullptr, false, u"", 2, 0, u"abc", u""},
      {"find Enter", false, u"x", nullptr, false, u"", 3, 3, u"x", u""},
      {"find second", false, u"y", nullptr, false, u"", 1, 2, u"y", u""},
      {"find Tab, then close box", false, u"abc", nullptr, false, u"\t", 2, 0, u"abc", u""},
      {"find Esc", false, u"abc", nullptr, false, u"", 4, 0, u"abc", u""},
      {"replace first", true, u"a", nullptr, false, u"", 0, 1, u"a", u""},
      {"replace Enter in second", true, u"a", u"b", false, u"", 3, 4, u"a", u"b"},
      {"replace Enter in first", true, u"a", nullptr, false, u"", 3, 3, u"a", u""},
      {"replace Tab to second, Enter", true, u"a", u"b", true, u"", 3, 4, u"a", u"b"},
      {"replace Tab round, then close box", true, u"a", u"b", true, u"\t\t\t", 2, 0, u"a", u"b"},
      {"replace Esc in second", true, u"a", u"b", true, u"", 4, 0, u"a", u"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FindOwner owner;
    IDialog* d = c.replace ? MakeDlgReplace(&owner, nullptr, u"Look") : MakeDlgFind(&owner, nullptr, nullptr);
    IDlgCtl* host = Host(d);
    ASSERT_NE(host, nullptr);
    const MSGS_DlgSetButton none{0, nullptr};
    d->Msg(MSG_DlgSetButton, MpPtr(&none));
    Type(c.typed);
    if (c.typed2) {
      if (c.tab) {
        Type(u"\t");
      } else {
        Click(host, 111);
      }
      Type(c.typed2);
    }
    for (const char16_t* k = c.then; *k; ++k) Type(std::u16string(1, *k));
    EXPECT_TRUE(owner.reports.empty()) << "answered before the action";
    Answer(host, c.action);
    Pump();
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].id, c.replace ? MSG_DlgReplace : MSG_DlgFind);
    EXPECT_EQ(owner.reports[0].button, c.button);
    EXPECT_EQ(owner.reports[0].find, c.find);
    EXPECT_EQ(owner.reports[0].replacement, c.replacement);
  }
}

// The focus goes back at the end to the control that had it at the start,
// unless that control's window has closed meanwhile.
TEST_F(StdDialogsTest, FindGivesTheFocusBackOnlyToALiveControl) {
  for (bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "window closed" : "window open");
    CWindowM* win = Make(WINTYPE_DOCUMENT, 10, 10, 300, 200);
    ASSERT_NE(win, nullptr);
    auto* ctl = new shelltest::TestControl(AsControl(win), 5, RECT{0, 0, 50, 50});
    Send(MSG_WMgrSetFocusCtl, MpPtr(ctl));
    FindOwner owner;
    IDialog* d = MakeDlgFind(&owner, nullptr, nullptr);
    IDlgCtl* host = Host(d);
    ASSERT_NE(host, nullptr);
    if (closeFirst) {
      win->Msg(MSG_WinClose, 0);
      Pump();
    }
    Answer(host, 2);
    Pump();
    ASSERT_EQ(owner.reports.size(), 1u);
    auto* focus = static_cast<IMObject*>(Send(MSG_WMgrGetFocusCtl));
    if (closeFirst)
      EXPECT_NE(focus, static_cast<IMObject*>(ctl));
    else
      EXPECT_EQ(focus, static_cast<IMObject*>(ctl));
    if (!closeFirst) win->Msg(MSG_WinClose, 0);
    Pump();
  }
}

// "WEBCTL,id,location,text": what a browser service would register.
IControl* MakeWebProbe(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = *cursor;
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  auto* c = new shelltest::TestControl(*parent, static_cast<uint32_t>(id), RECT{});
  while (*p && *p != u'\n') ++p;
  *cursor = p;
  return c->Ctl();
}

TEST_F(StdDialogsTest, WebMessagesNeedTheBrowserService) {
  std::vector<wplat::WinId> before, after;
  plat->ZOrder(&before);
  EXPECT_EQ(MakeDlgHTMLMsg(u"T", u"<b>x</b>"), nullptr);
  EXPECT_EQ(MakeDlgURLMsg(u"T", u"https://example.org/"), nullptr);
  plat->ZOrder(&after);
  EXPECT_EQ(after.size(), before.size());

  Owner service;
  Put(hBrowserSvc, &service);
  MSGS_MakeRegister r{0, u"WEBCTL", MakeWebProbe};
  ASSERT_NE(AsU32(pgp[hMakeMgr]->Msg(MSG_MakeRegister, MpPtr(&r))), 0u);
  IDialog* d = MakeDlgHTMLMsg(u"T", u"");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(Host(d), nullptr);
  EXPECT_NE(DlgChild(Host(d), 500), nullptr);
  Host(d)->DlgEnd(0);
  Pump();
}

}  // namespace

}  // namespace std_dialogs_test
