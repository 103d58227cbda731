// The colour dialogs on the headless shell: the colour dialog's roles and
// the running command, the selection's one answer, the palette editor's
// stores into a document's colour table, and the sample.
#include <cstring>
#include <string>

#include "controls/dialogs/DlgColorImpl.h"
#include "tarnc/PaletteMgr.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/BkImage.h"
#include "tarnw/Button.h"
#include "tarnw/ColorCtl.h"
#include "tarnw/DocFile.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Draw.h"
#include "tarnw/Edit.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace color_dialog_test {

namespace {

using dlgtest::DlgTest;

// A running command: keeps every colour it is given.
class Cmd : public shelltest::Recorder {
 public:
  std::vector<MSGS_EntSetColor> colors;
  std::vector<int32_t> done;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdSetColor && mp) colors.push_back(*reinterpret_cast<MSGS_EntSetColor*>(mp));
    if (idMsg == MSG_DlgColorDone && mp) done.push_back(reinterpret_cast<MSGS_DlgColorDone*>(mp)->end);
    return Recorder::Msg(idMsg, mp);
  }
};

// Answers the colour table messages into *out from a table of 256 entries;
// false for any other message.
bool ColorTableMsg(uint32_t (&table)[256], MSGID id, MPPTR mp, void** out) {
  switch (id) {
    case MSG_ColorTblExists:
      *out = RtnBool(true);
      return true;
    case MSG_ColorTblGet:
      *out = RtnU32(static_cast<uint32_t>(mp) < 256 ? table[mp] : PAL_UNKNOWN);
      return true;
    case MSG_ColorTblSet: {
      const auto* s = reinterpret_cast<const MSGS_ColorTblSet*>(mp);
      *out = nullptr;
      if (!s || s->index < 0 || s->index >= 256) return true;
      table[s->index] = static_cast<uint32_t>(s->color);
      *out = RtnBool(true);
      return true;
    }
  }
  return false;
}

// A document with its own colours by role and a colour table of 256 entries.
class Doc : public shelltest::Recorder {
 public:
  explicit Doc(const char16_t* path) : m_path(path) {
    for (int32_t i = 0; i < 7; ++i) roles[i] = 0xFF000000u | static_cast<uint32_t>(0x10 * (i + 1));
    for (uint32_t& c : table) c = 0xFF808080u;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileGetPath:
        return const_cast<char16_t*>(m_path.c_str());
      case MSG_EntGetColor:
        return RtnU32(static_cast<uint32_t>(mp) < 7 ? roles[mp] : 0);
    }
    if (void* r = nullptr; ColorTableMsg(table, idMsg, mp, &r)) return r;
    return Recorder::Msg(idMsg, mp);
  }
  std::u16string m_path;
  uint32_t roles[7];
  uint32_t table[256];
};

// An open document in the document list, with a colour table.
class ListedDoc : public CDbObject {
 public:
  ListedDoc(IMObject* list, const char16_t* path) : CDbObject(list, 0), m_path(path) {
    for (uint32_t& c : table) c = 0xFF808080u;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileGetPath:
        return const_cast<char16_t*>(m_path.c_str());
    }
    if (void* r = nullptr; ColorTableMsg(table, idMsg, mp, &r)) return r;
    return CDbObject::Msg(idMsg, mp);
  }
  std::u16string m_path;
  uint32_t table[256];
};

// A caller of the selection: keeps each answer.
class Target : public shelltest::Recorder {
 public:
  struct Answer {
    bool picked;
    uint32_t color, value;
    void* user;
  };
  std::vector<Answer> answers;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DlgColorPicked && mp) {
      const auto* r = reinterpret_cast<const MSGS_DlgColorPicked*>(mp);
      answers.push_back({r->color != nullptr, r->color ? *r->color : 0, r->value, r->user});
    }
    return Recorder::Msg(idMsg, mp);
  }
};

class ColorDialogTest : public DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    Put(hCurCmd, &cmd);
  }
  void TearDown() override {
    // The open singletons go with their windows.
    for (IDialog* d : {DlgGetCurColorDlg()})
      if (d && d->DlgGetCtl()) d->DlgGetCtl()->DlgEnd(0);
    Pump();
    DlgTest::TearDown();
  }
  void Commit(IDialog* d, uint32_t id, const char16_t* text) {
    IControl* e = DlgChild(d->DlgGetCtl(), id);
    ASSERT_NE(e, nullptr) << id;
    e->Msg(MSG_EditSetText, MpPtr(text));
    MSGS_EditText r{static_cast<const char16_t*>(e->Msg(MSG_EditGetText, 0)), e};
    d->Msg(MSG_EditCommit, MpPtr(&r));
  }
  // The slider at a position, as the user leaves it: moving, then released.
  void Slide(IDialog* d, uint32_t id, int32_t pos, bool release) {
    IControl* s = DlgChild(d->DlgGetCtl(), id);
    ASSERT_NE(s, nullptr) << id;
    s->Msg(MSG_SliderSetPos, static_cast<MPPTR>(pos));
    MSGS_SliderNotify n{static_cast<int32_t>(id), static_cast<ISliderCtl*>(s)};
    d->Msg(release ? MSG_SliderReleased : MSG_SliderMoving, MpPtr(&n));
  }
  std::u16string EditText(IDialog* d, uint32_t id) {
    IControl* e = DlgChild(d->DlgGetCtl(), id);
    const auto* t = e ? static_cast<const char16_t*>(e->Msg(MSG_EditGetText, 0)) : nullptr;
    return t ? t : u"";
  }

  Cmd cmd;
};

TEST_F(ColorDialogTest, TemplatesArePresent) {
  for (uint32_t item : {100u, 116u, 132u, 145u}) EXPECT_NE(DlgRscText(item), nullptr) << item;
}

// One colour dialog: asking again answers the open one; it reads the
// document's colours, and "Text" edits role 3.
TEST_F(ColorDialogTest, ColorDialogRolesAndCommand) {
  Doc doc(u"/tmp/a.vmdwg");
  Put(hCurDoc, &doc);
  IDialog* d = MakeDlgColor();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->DlgGetCtl(), nullptr);
  EXPECT_EQ(MakeDlgColor(), d);
  EXPECT_EQ(DlgGetCurColorDlg(), d);
  // Running applies the line colour.
  ASSERT_EQ(cmd.colors.size(), 1u);
  EXPECT_EQ(cmd.colors[0].role, 0);
  EXPECT_EQ(cmd.colors[0].color, doc.roles[0]);
  struct Case {
    uint32_t radio;
    int32_t role;
  } cases[] = {{722, 3}, {721, 1}, {723, 4}, {720, 0}};
  for (const Case& c : cases) {
    cmd.colors.clear();
    Click(d->DlgGetCtl(), c.radio);
    ASSERT_FALSE(cmd.colors.empty()) << c.radio;
    EXPECT_EQ(cmd.colors.back().role, c.role) << c.radio;
    EXPECT_EQ(cmd.colors.back().color, doc.roles[c.role]) << c.radio;
    const std::string red = std::to_string(doc.roles[c.role] & 0xFF);
    EXPECT_EQ(EditText(d, 702), std::u16string(red.begin(), red.end())) << c.radio;
  }
  d->DlgGetCtl()->DlgEnd(0);
  Pump();
  EXPECT_EQ(DlgGetCurColorDlg(), nullptr);
}

// Edits and sliders change one component; the command hears of a slider
// only when its thumb is released. Components stay within 0..255.
TEST_F(ColorDialogTest, ColorDialogEditsAndSliders) {
  IDialog* d = MakeDlgColor();
  ASSERT_NE(d, nullptr);
  d->Msg(MSG_DlgSetColorRole, 1);
  MSGS_EntSetColor set{0xFF102030u, 1};
  d->Msg(MSG_EntSetColor, MpPtr(&set));
  struct Case {
    const char* what;
    uint32_t id;  // an edit, or a slider (7xx with 708..711)
    const char16_t* text;
    int32_t pos;
    bool release;
    size_t told;     // MSG_CmdSetColor sent
    uint32_t color;  // the role's colour after
  } cases[] = {
      {"red edit", 702, u"255", 0, false, 1, 0xFF1020FFu},
      {"red too big", 702, u"300", 0, false, 1, 0xFF1020FFu},
      {"green negative", 703, u"-5", 0, false, 1, 0xFF1000FFu},
      {"bad number", 704, u"abc", 0, false, 0, 0xFF1000FFu},
      {"whole colour", 730, u"0x80112233", 0, false, 1, 0x80112233u},
      {"red slider moving", 708, nullptr, 5, false, 0, 0x80112205u},
      {"red slider released", 708, nullptr, 7, true, 1, 0x80112207u},
      {"alpha 0", 712, u"0", 0, false, 1, 0x01112207u},
  };
  for (const Case& c : cases) {
    cmd.colors.clear();
    if (c.text) {
      Commit(d, c.id, c.text);
    } else {
      Slide(d, c.id, c.pos, c.release);
    }
    EXPECT_EQ(cmd.colors.size(), c.told) << c.what;
    // The colour shown in the whole-colour edit is the role's.
    char want[16];
    std::snprintf(want, sizeof want, "0x%010x", c.color);
    EXPECT_EQ(EditText(d, 730), std::u16string(want, want + std::strlen(want))) << c.what;
    if (!cmd.colors.empty()) {
      EXPECT_EQ(cmd.colors.back().color, c.color) << c.what;
      EXPECT_EQ(cmd.colors.back().role, 1) << c.what;
    }
  }
  // "Transparent" makes the role's colour 0.
  cmd.colors.clear();
  Click(d->DlgGetCtl(), 713);
  ASSERT_FALSE(cmd.colors.empty());
  EXPECT_EQ(cmd.colors.back().color, 0u);
  // A picked cell becomes the role's colour.
  cmd.colors.clear();
  d->Msg(MSG_ClrPicked, 0x0123);
  ASSERT_EQ(cmd.colors.size(), 1u);
  EXPECT_EQ(cmd.colors[0].color, 0x0123u);
}

// A modally opened colour dialog reports its end to the command.
TEST_F(ColorDialogTest, ModalColorDialogEnd) {
  struct Case {
    int32_t end;
    size_t done, applied;
  } cases[] = {{0, 1, 0}, {799, 1, 0}, {701, 0, 1}};
  for (const Case& c : cases) {
    IDialog* d = MakeDlgColor();
    ASSERT_NE(d, nullptr);
    d->Msg(MSG_DlgIsModal, 0);
    cmd.colors.clear();
    cmd.done.clear();
    d->DlgGetCtl()->DlgEnd(c.end);
    Pump();
    EXPECT_EQ(cmd.done.size(), c.done) << c.end;
    EXPECT_EQ(cmd.colors.size(), c.applied) << c.end;
    EXPECT_EQ(DlgGetCurColorDlg(), nullptr);
  }
}

// The selection answers exactly once; alpha 0 typed then "Select" answers
// the colour 0; a caller that has gone hears nothing.
TEST_F(ColorDialogTest, SelectionAnswersOnce) {
  int cookie = 0;
  struct Case {
    const char* what;
    const char16_t* alpha;  // typed into the alpha edit first, or null
    int32_t action;         // 799 select, 713 transparent, 1 pick 0x0105, 0 close box, -1 caller gone
    size_t answers;
    bool picked;
    uint32_t value;
  } cases[] = {
      {"select", nullptr, 799, 1, true, 0xFF332211u},
      {"alpha 0 then select", u"0", 799, 1, true, 0},
      {"alpha 128 then select", u"128", 799, 1, true, 0x80332211u},
      {"transparent", nullptr, 713, 1, true, 0},
      {"picked", nullptr, 1, 1, true, 0x0105},
      {"close box", nullptr, 0, 1, false, 0},
      {"caller gone", nullptr, -1, 0, false, 0},
  };
  for (const Case& c : cases) {
    Target target;
    IDialog* d = MakeDlgColorSelect(nullptr, &target, 0xFF332211u, &cookie);
    ASSERT_NE(d, nullptr) << c.what;
    IDlgCtl* host = d->DlgGetCtl();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(EditText(d, 702), u"17") << c.what;
    if (c.alpha) Commit(d, 712, c.alpha);
    if (c.action > 1) {
      Click(host, static_cast<uint32_t>(c.action));
    } else if (c.action == 1) {
      d->Msg(MSG_ClrPicked, 0x0105);
    } else if (c.action == 0) {
      const RECT outer = *host->CtlGetRect();
      ClickAt(host, outer.right - 10, outer.top + 13);
    } else {
      d->Msg(MSG_CtlClientGone, 0);
    }
    Pump();
    ASSERT_EQ(target.answers.size(), c.answers) << c.what;
    if (c.answers) {
      EXPECT_EQ(target.answers[0].picked, c.picked) << c.what;
      EXPECT_EQ(target.answers[0].value, c.value) << c.what;
      if (c.picked) {
        EXPECT_EQ(target.answers[0].color, c.value) << c.what;
      }
      EXPECT_EQ(target.answers[0].user, &cookie) << c.what;
    }
  }
}

// A component typed into the transparent colour makes an opaque direct
// colour, never a palette entry; the fields show decimal components.
TEST_F(ColorDialogTest, TypingIntoTheTransparentColourMakesItOpaque) {
  int cookie = 0;
  Target target;
  IDialog* d = MakeDlgColorSelect(nullptr, &target, 0, &cookie);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(EditText(d, 712), u"0");
  Commit(d, 702, u"200");
  EXPECT_EQ(EditText(d, 702), u"200");
  EXPECT_EQ(EditText(d, 712), u"255");
  Click(d->DlgGetCtl(), 799);
  Pump();
  ASSERT_EQ(target.answers.size(), 1u);
  EXPECT_EQ(target.answers[0].value, 0xFF0000C8u);
}

// The palette editor stores every change into the document's table; the
// "Undefined" and "Transparent" buttons store their colours.
TEST_F(ColorDialogTest, PaletteEditorStores) {
  Doc doc(u"/tmp/pal.vmdwg");
  Put(hCurDoc, &doc);
  Put(hCsrDoc, nullptr);
  IDialog* d = MakeDlgEditPalColor();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(MakeDlgEditPalColor(), d);
  EXPECT_EQ(EditText(d, 3110), u"0x0000001000");
  EXPECT_EQ(EditText(d, 3040), u"0x0080");
  struct Case {
    const char* what;
    uint32_t id;
    const char16_t* text;
    uint32_t entry0;  // the table's entry 0 after, as the palette resolves it
  } cases[] = {
      {"red", 3040, u"0xff", 0xFF8080FFu},
      {"blue slider", 3150, nullptr, 0xFF1080FFu},
      {"undefined", 3170, nullptr, DlgResolveColor(128)},
      {"transparent", 3180, nullptr, DlgResolveColor(0)},
  };
  for (const Case& c : cases) {
    if (c.text) {
      Commit(d, c.id, c.text);
    } else if (c.id == 3150) {
      Slide(d, c.id, 0x10, true);
    } else {
      Click(d->DlgGetCtl(), c.id);
    }
    EXPECT_EQ(doc.table[0], c.entry0) << c.what;
  }
  // A picked entry becomes the one edited; the next edit stores there.
  d->Msg(MSG_ClrPicked, 4096 + 5);
  EXPECT_EQ(EditText(d, 3110), u"0x0000001005");
  Commit(d, 3070, u"0x40");
  EXPECT_EQ(doc.table[5], 0x40808080u);
  d->DlgGetCtl()->DlgEnd(0);
  Pump();
  IMObject* pal = pgp[hPaletteMgr];
  ASSERT_NE(pal, nullptr);
  pal->Msg(MSG_PalSetColorTable, 0);
}

// The palette list shows every open document; choosing another one edits
// that document's table from its first entry.
TEST_F(ColorDialogTest, PaletteEditorSwitchesDocuments) {
  IMObject* list = pgp[hDocumentList];
  ASSERT_NE(list, nullptr);
  auto* first = new ListedDoc(list, u"/tmp/first.vmdwg");
  auto* second = new ListedDoc(list, u"/tmp/second.vmdwg");
  Put(hCurDoc, second);
  Put(hCsrDoc, nullptr);
  IDialog* d = MakeDlgEditPalColor();
  ASSERT_NE(d, nullptr);
  IControl* combo = DlgChild(d->DlgGetCtl(), 3010);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(AsInt(combo->Msg(MSG_TreeGetSel, 0)), 1);
  EXPECT_EQ(combo->Msg(MSG_TreeGetItem, 0), static_cast<IMObject*>(first));
  struct Case {
    int32_t pick;
    ListedDoc* edited;
  } cases[] = {{0, first}, {1, second}};
  for (const Case& c : cases) {
    d->Msg(MSG_ClrPicked, 4096 + 9);  // away from the first entry
    MSGS_ItemChoice r{3010, combo, c.pick};
    d->Msg(MSG_TreeSelected, MpPtr(&r));
    EXPECT_EQ(EditText(d, 3110), u"0x0000001000") << c.pick;
    Commit(d, 3040, u"0x11");
    EXPECT_EQ(c.edited->table[0], 0xFF808011u) << c.pick;
    c.edited->table[0] = 0xFF808080u;
    ListedDoc* other = c.edited == first ? second : first;
    EXPECT_EQ(other->table[0], 0xFF808080u) << c.pick;
  }
  d->DlgGetCtl()->DlgEnd(0);
  Pump();
  pgp[hPaletteMgr]->Msg(MSG_PalSetColorTable, 0);
}

// The sample: pattern, then the colour, over the left half only when it is
// not opaque.
TEST_F(ColorDialogTest, SampleHalfTransparent) {
  const RECT rc{0, 0, 80, 40};
  MRef<IBkImage> image(MakeBkImage(80, 40, nullptr, &rc));
  ASSERT_TRUE(image);
  MRef<IDraw> draw(MakeDraw(image.get()));
  ASSERT_TRUE(draw);
  struct Case {
    uint32_t color;
    int32_t left, right;  // red of the black border at x 2 and x 77 (pixels are 0xAARRGGBB)
  } cases[] = {
      {0xFF0000FFu, 0xFF, 0xFF},
      {0x800000FFu, 0x80, 0},
  };
  for (const Case& c : cases) {
    int32_t r[4] = {0, 0, 79, 39};
    DlgColorSample(draw.get(), r, c.color);
    const uint32_t left = draw->GetPixel(2, 20), right = draw->GetPixel(77, 20);
    EXPECT_NEAR(static_cast<int32_t>(left >> 16 & 0xFF), c.left, 2) << std::hex << c.color;
    EXPECT_EQ(static_cast<int32_t>(right >> 16 & 0xFF), c.right) << std::hex << c.color;
    EXPECT_EQ(right & 0xFFFF, 0u) << std::hex << c.color;
  }
}

}  // namespace

}  // namespace color_dialog_test
