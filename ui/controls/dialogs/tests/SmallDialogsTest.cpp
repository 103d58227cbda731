// The preferences, about and text edit dialogs on the headless shell.
#include "controls/dialogs/DialogHostImpl.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnc/Str.h"
#include "tarnc/Subscribe.h"
#include "tarnc/SystemM.h"
#include "tarnc/XPMgr.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/Button.h"
#include "tarnw/Container.h"
#include "tarnw/DocFile.h"
#include "tarnw/Label.h"
#include "tarnw/MLText.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/SessionMgr.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace small_dialogs_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

class SmallDialogsTest : public DlgTest {
 protected:
  SESSSETTINGS* Settings() {
    return pgp[hSessionMgr] ? static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0))
                            : nullptr;
  }
  std::u16string Caption(IMObject* host) {
    auto* h = dynamic_cast<CDlgHostBase*>(host);
    return h ? h->Caption() : u"";
  }
  std::u16string Label(IMObject* host, uint32_t id) {
    IControl* c = DlgChild(host, id);
    const auto* t = c ? static_cast<const char16_t*>(c->Msg(MSG_LblGetText, 0)) : nullptr;
    return t ? t : u"";
  }
  size_t Windows() {
    std::vector<wplat::WinId> all;
    plat->ZOrder(&all);
    return all.size();
  }
  // The application's version text and the build date the about dialog shows.
  void AnswerVersion(const char16_t* version, const char16_t* date) {
    app_.answer = [version](MSGID id, MPPTR) -> void* {
      return id == MSG_SysGetVersionText ? const_cast<char16_t*>(version) : nullptr;
    };
    xp_.answer = [date](MSGID id, MPPTR) -> void* {
      return id == MSG_XPGetBuildDate ? const_cast<char16_t*>(date) : nullptr;
    };
    Put(hApplication, &app_);
    Put(hXPMgr, &xp_);
  }

 private:
  Owner app_, xp_;
};

// Each control edits its setting in place; the radio buttons show the
// values the settings held when the dialog opened.
TEST_F(SmallDialogsTest, PreferencesBindSettings) {
  SESSSETTINGS* s = Settings();
  ASSERT_NE(s, nullptr);
  s->rbType = 1;
  s->mbType = 0;
  s->mainMenu = 1;
  s->saveCompressed = 0;
  s->editRedraw = 1;
  s->objActions = 0;
  IDialog* d = MakeDlgOptions();
  ASSERT_NE(d, nullptr);
  IDlgCtl* host = d->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Caption(host), u"Preferences");
  struct Shown {
    uint32_t id;
    bool checked;
  } shown[] = {{711, false}, {712, true},  {713, false}, {721, true}, {722, false},
               {730, true},  {731, false}, {732, true},  {733, false}};
  for (const Shown& c : shown)
    EXPECT_EQ(AsBool(DlgChild(host, c.id)->Msg(MSG_BtnGetCheck, 0)), c.checked) << c.id;

  struct Step {
    uint32_t id;
    int32_t SESSSETTINGS::*field;
    int32_t value;
  } steps[] = {
      {713, &SESSSETTINGS::rbType, 2},     {711, &SESSSETTINGS::rbType, 0},
      {722, &SESSSETTINGS::mbType, 1},     {721, &SESSSETTINGS::mbType, 0},
      {730, &SESSSETTINGS::mainMenu, 0},   {731, &SESSSETTINGS::saveCompressed, 1},
      {732, &SESSSETTINGS::editRedraw, 0}, {733, &SESSSETTINGS::objActions, 1},
      {730, &SESSSETTINGS::mainMenu, 1},
  };
  for (const Step& c : steps) {
    Click(host, c.id);
    EXPECT_EQ(s->*c.field, c.value) << c.id;
  }
  host->DlgEnd(0);
  Pump();
}

// Asking again while it is open answers the open dialog; after its end a
// new one is made.
TEST_F(SmallDialogsTest, OneAtATime) {
  struct Case {
    const char* name;
    IDialog* (*make)();
  } cases[] = {{"preferences", MakeDlgOptions}, {"about", MakeDlgAbout}};
  for (const Case& c : cases) {
    const size_t before = Windows();
    IDialog* a = c.make();
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(c.make(), a) << c.name;
    EXPECT_EQ(Windows(), before + 1) << c.name;
    a->DlgGetCtl()->DlgEnd(0);
    Pump();
    EXPECT_EQ(Windows(), before) << c.name;
    IDialog* b = c.make();
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(Windows(), before + 1) << c.name;
    b->DlgGetCtl()->DlgEnd(0);
    Pump();
  }
}

// "Display main menu bar" has every window opened again, so the bar shows
// or hides at once; the other buttons do not.
TEST_F(SmallDialogsTest, MainMenuReopensWindows) {
  IDialog* d = MakeDlgOptions();
  ASSERT_NE(d, nullptr);
  Owner wm;
  IMObject* real = pgp[hWinMgr];
  pgp[hWinMgr] = &wm;
  for (int32_t id : {730, 731, 711}) {
    MSGS_BtnNotify n{id, nullptr, 0};
    d->Msg(MSG_BtnNotify, MpPtr(&n));
  }
  pgp[hWinMgr] = real;
  EXPECT_EQ(wm.Count(MSG_WinOpen), 1);
  d->DlgGetCtl()->DlgEnd(0);
  Pump();
}

// Every text of the preferences and about dialogs, drawn with the font the
// dialogs use, stays within its control's box. A control's text is what
// leaves the window's picture when that text alone is emptied.
TEST_F(SmallDialogsTest, TextsStayWithinTheirControls) {
  AnswerVersion(u"8.0 beta build 0381", u"Dec 15 2026");
  struct Case {
    const char* name;
    IDialog* (*make)();
    std::vector<uint32_t> ids;
  };
  const Case cases[] = {
      {"preferences", MakeDlgOptions, {710, 711, 712, 713, 720, 721, 722, 730, 731, 732, 733}},
      {"about", MakeDlgAbout, {510, 511, 512, 513, 598}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDialog* d = c.make();
    ASSERT_NE(d, nullptr);
    IDlgCtl* host = d->DlgGetCtl();
    auto* win = dynamic_cast<CWindowM*>(static_cast<IMObject*>(AsControl(host)->CtlGetWindow()));
    ASSERT_NE(win, nullptr);
    auto picture = [win] {
      win->Msg(MSG_WinDraw, 0);
      const IMGRASTER* r = win->BackBuffer()->ImgGetRaster();
      return std::vector<uint32_t>(r->pixels, r->pixels + size_t(r->width) * size_t(r->height));
    };
    const int32_t width = win->BackBuffer()->ImgGetRaster()->width;
    std::vector<uint32_t> before = picture();
    for (uint32_t id : c.ids) {
      IControl* ctl = DlgChild(host, id);
      ASSERT_NE(ctl, nullptr) << id;
      const bool label = AsU32(ctl->Msg(MSG_DbOType, 0)) == CTLTYPE_LABEL;
      if (label)
        ctl->Msg(MSG_LblSetText, MpPtr(u""));
      else
        ctl->Msg(MSG_BtnSetText, MpPtr(u""));
      std::vector<uint32_t> after = picture();
      int32_t left = width, right = -1;
      for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
          left = std::min(left, int32_t(i % size_t(width)));
          right = std::max(right, int32_t(i % size_t(width)));
        }
      ASSERT_GE(right, 0) << "control " << id << " drew no text";
      const RECT box = *ctl->CtlGetRect();
      EXPECT_GE(left, box.left) << "control " << id;
      EXPECT_LT(right, box.right) << "control " << id << " runs past its box";
      before = std::move(after);
    }
    host->DlgEnd(0);
    Pump();
  }
}

// The title follows the product flags; the version line joins the label
// text and the application's version; the date is the build date.
TEST_F(SmallDialogsTest, About) {
  AnswerVersion(u"3.2.1", u"Dec 14 2026");
  struct Case {
    int32_t flags;
    bool hasFlags;
    const char16_t* title;
  } cases[] = {
      {0, false, u"About Velmora"},
      {0, true, u"About Velmora"},
      {1, true, u"About Quorrin"},
      {4, true, u"About Quorrin Second Edition"},
      {5, true, u"About Quorrin Second Edition"},
      {2, true, u"About Velmora"},
  };
  for (const Case& c : cases) {
    int32_t flags = c.flags;
    pgp[pAppFlags] = c.hasFlags ? reinterpret_cast<IMObject*>(&flags) : nullptr;
    IDialog* d = MakeDlgAbout();
    pgp[pAppFlags] = nullptr;
    ASSERT_NE(d, nullptr);
    IDlgCtl* host = d->DlgGetCtl();
    EXPECT_EQ(Caption(host), c.title) << c.flags;
    EXPECT_EQ(Label(host, 512), u"Version: 3.2.1");
    EXPECT_EQ(Label(host, 513), u"Dec 14 2026");
    EXPECT_FALSE(Label(host, 510).empty());
    d->Msg(MSG_DlgSetTitle, MpPtr(u"About this copy"));
    EXPECT_EQ(Caption(host), u"About this copy");
    // "Ok" ends it.
    const wplat::WinId win = WinOf(host);
    Click(host, 598);
    Pump();
    EXPECT_FALSE(Open(win)) << c.flags;
  }
}

// The editor the text edit dialog's template names: records the text it is
// given and reports a change when told.
class RtEditProbe : public CControl {
 public:
  static inline std::vector<RtEditProbe*> made;
  IStr* text = nullptr;
  RtEditProbe(IControl* parent, uint32_t id) : CControl(parent, id) { made.push_back(this); }
  ~RtEditProbe() override { std::erase(made, this); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_MLSetText) {
      text = MPARMPTR(IStr*);
      return nullptr;
    }
    if (idMsg == MSG_MLGetText) return text;
    return CControl::Msg(idMsg, mp);
  }
  void Type(const char16_t* s) {
    if (text) text->StrAppend(s);
    if (m_pNotify) m_pNotify->Msg(MSG_CtlContentChanged, MpPtr(Ctl()));
  }
};

IControl* MakeRtEditProbe(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = *cursor;
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  auto* c = new RtEditProbe(*parent, static_cast<uint32_t>(id));
  c->Ctl()->CtlSetLoc(&loc);
  while (*p && *p != u'\n') ++p;
  *cursor = p;
  return c->Ctl();
}

// An entity: answers its document and id, records what it is sent.
class Entity : public Owner {
 public:
  IMObject* doc = nullptr;
  uint32_t id = 0;
  std::vector<std::u16string> texts;
  static constexpr MSGID kSetText = 0x7201;
  Entity() {
    answer = [this](MSGID m, MPPTR mp) -> void* {
      if (m == MSG_EntGetDoc) return doc;
      if (m == MSG_DbId) return RtnU32(id);
      if (m == kSetText && mp) texts.emplace_back(reinterpret_cast<IStr*>(mp)->StrPtr());
      return nullptr;
    };
  }
};

class TextEditTest : public SmallDialogsTest {
 protected:
  Owner doc;
  Entity ent;
  IStr* text = nullptr;
  std::vector<IMObject*> index;  // the document's objects by id

  void SetUp() override {
    SmallDialogsTest::SetUp();
    // The real editor is registered when it exists; the probe stands in
    // only for the tests of the dialog itself.
    MSGS_MakeRegister r{0, u"RTEDIT", MakeRtEditProbe};
    ASSERT_NE(AsU32(pgp[hMakeMgr]->Msg(MSG_MakeRegister, MpPtr(&r))), 0u);
    ent.doc = &doc;
    ent.id = 7;
    index.assign(10, nullptr);
    index[7] = &ent;
    doc.answer = [this](MSGID m, MPPTR mp) -> void* {
      return m == MSG_IdxGet && mp < index.size() ? index[mp] : nullptr;
    };
    text = MakeStr(u"Room 1");
  }
  void TearDown() override {
    text->Release();
    SmallDialogsTest::TearDown();
  }
  RtEditProbe* Editor() { return RtEditProbe::made.empty() ? nullptr : RtEditProbe::made.back(); }
  ISubscribe* Subs() { return GPObj<ISubscribe>(hSubscribe); }
};

TEST_F(TextEditTest, EditsAndPasses) {
  IDlgCtl* host = MakeDlgTextEdit(text, &ent, Entity::kSetText);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Caption(host), u"Edit Text");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text, text);
  Editor()->Type(u" and 2");
  Editor()->Type(u"!");
  ASSERT_EQ(ent.texts.size(), 2u);
  EXPECT_EQ(ent.texts[1], u"Room 1 and 2!");
  host->DlgEnd(0);
  Pump();
  EXPECT_EQ(ent.Count(MSG_DlgEnd), 1);

  IDlgCtl* titled = MakeDlgTextEdit(text, nullptr, Entity::kSetText, u"Note");
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(Caption(titled), u"Note");
  Editor()->Type(u"?");  // no target: nobody hears it
  titled->DlgEnd(0);
  Pump();
}

// The events that end the dialog; the target hears nothing once it goes.
TEST_F(TextEditTest, FollowsTheTarget) {
  Entity other;
  other.doc = &doc;
  other.id = 8;
  Owner otherDoc;
  struct Case {
    const char* name;
    int event;  // 0 doc closing, 1 erased, 2 replaced and gone, 3 replaced, 4 other doc, 5 other entity
    bool ends;
  } cases[] = {{"document closing", 0, true}, {"erased", 1, true},          {"replaced, gone", 2, true},
               {"replaced, kept", 3, false},  {"other document", 4, false}, {"other entity", 5, false}};
  for (const Case& c : cases) {
    ent.got.clear();
    ent.texts.clear();
    index[7] = &ent;
    IDlgCtl* host = MakeDlgTextEdit(text, &ent, Entity::kSetText);
    ASSERT_NE(host, nullptr) << c.name;
    const wplat::WinId win = WinOf(host);
    RtEditProbe* ed = Editor();
    MSGS_EvtObjReplaced rep{&doc, 7};
    switch (c.event) {
      case 0:
        Subs()->Msg(MSG_EvtDocClosing, MpPtr(&doc));
        break;
      case 1:
        Subs()->Msg(MSG_EvtObjErased, MpPtr(&ent));
        break;
      case 2:
        index[7] = nullptr;
        Subs()->Msg(MSG_EvtObjReplaced, MpPtr(&rep));
        break;
      case 3:
        index[7] = &other;
        Subs()->Msg(MSG_EvtObjReplaced, MpPtr(&rep));
        break;
      case 4:
        Subs()->Msg(MSG_EvtDocClosing, MpPtr(&otherDoc));
        break;
      case 5:
        Subs()->Msg(MSG_EvtObjErased, MpPtr(&other));
        break;
    }
    if (!c.ends) {
      ed->Type(u"x");
      if (c.event == 3) {
        EXPECT_TRUE(ent.texts.empty()) << c.name;
        EXPECT_EQ(other.texts.size(), 1u) << c.name;
        other.texts.clear();
      } else {
        EXPECT_EQ(ent.texts.size(), 1u) << c.name;
      }
      host->DlgEnd(0);
    }
    Pump();
    EXPECT_FALSE(Open(win)) << c.name;
    if (c.ends) {
      EXPECT_TRUE(ent.texts.empty()) << c.name;
      EXPECT_EQ(ent.Count(MSG_DlgEnd), 0) << c.name;
    }
  }
  // Every dialog left the subscription list.
  ent.got.clear();
  Subs()->Msg(MSG_EvtObjErased, MpPtr(&ent));
  EXPECT_TRUE(ent.got.empty());
}

// Another entity's text handed to an open dialog; the sender's reference is
// the one the dialog gives back.
TEST_F(TextEditTest, EditAnotherEntity) {
  IDlgCtl* host = MakeDlgTextEdit(text, &ent, Entity::kSetText);
  ASSERT_NE(host, nullptr);
  auto* dlg = static_cast<IMObject*>(host->CtlGetNotify());
  ASSERT_NE(dlg, nullptr);
  Entity second;
  second.doc = &doc;
  second.id = 9;
  index[9] = &second;
  IStr* text2 = MakeStr(u"Hall");
  dlg->AddRef();
  MSGS_DlgEditEntityText r{&second, text2};
  dlg->Msg(MSG_DlgEditEntityText, MpPtr(&r));
  EXPECT_EQ(Editor()->text, text2);
  Editor()->Type(u"way");
  EXPECT_TRUE(ent.texts.empty());
  ASSERT_EQ(second.texts.size(), 1u);
  EXPECT_EQ(second.texts[0], u"Hallway");
  // Erasing the first entity no longer matters; erasing the second ends it.
  Subs()->Msg(MSG_EvtObjErased, MpPtr(&ent));
  EXPECT_TRUE(Open(WinOf(host)));
  const wplat::WinId win = WinOf(host);
  Subs()->Msg(MSG_EvtObjErased, MpPtr(&second));
  Pump();
  EXPECT_FALSE(Open(win));
  text2->Release();
}

// With the framework's own rich-text editor: typed keys change the
// caller's text and each change reaches the entity.
TEST_F(SmallDialogsTest, TextEditTyping) {
  Entity ent;
  IStr* text = MakeStr(u"Room 1");
  IDlgCtl* host = MakeDlgTextEdit(text, &ent, Entity::kSetText);
  ASSERT_NE(host, nullptr);
  IControl* ed = DlgChild(host, 600);
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->Msg(MSG_MLGetText, 0), text);
  Type(u"abc");
  Pump();
  ASSERT_FALSE(ent.texts.empty());
  const std::u16string now = text->StrPtr();
  EXPECT_EQ(ent.texts.back(), now);
  EXPECT_NE(now.find(u"abc"), std::u16string::npos);
  EXPECT_NE(now.find(u"Room 1"), std::u16string::npos);
  host->DlgEnd(0);
  Pump();
  EXPECT_EQ(ent.Count(MSG_DlgEnd), 1);
  text->Release();
}

// The dialog opens only when an editor kind is registered; without one it
// answers null and leaves nothing subscribed.
TEST_F(SmallDialogsTest, TextEditNeedsAnEditor) {
  IControl* box = MakeContainer(static_cast<IControl*>(nullptr), 0u);
  ASSERT_NE(box, nullptr);
  MSGS_MakeFromTemplate probe{box, u"RTEDIT,1,ALL,0,0,0,0,0\nEND\n"};
  const bool editorExists = pgp[hMakeMgr]->Msg(MSG_MakeFromTemplate, MpPtr(&probe)) != nullptr;
  box->Release();
  Owner target;
  IStr* s = MakeStr(u"t");
  const size_t before = Windows();
  IDlgCtl* host = MakeDlgTextEdit(s, &target, 0x7000);
  EXPECT_EQ(host != nullptr, editorExists);
  if (host) {
    host->DlgEnd(0);
    Pump();
  }
  EXPECT_EQ(Windows(), before);
  target.got.clear();
  GPObj<ISubscribe>(hSubscribe)->Msg(MSG_EvtObjErased, MpPtr(&target));
  EXPECT_TRUE(target.got.empty());
  s->Release();
}

}  // namespace

}  // namespace small_dialogs_test
