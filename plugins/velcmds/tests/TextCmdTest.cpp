// The text commands through typed keys over a real drawing document: single
// texts placed by point or one line below the last, multi-line boxes typed
// into key by key, paragraph boxes, text fields and tool palettes.
#include "tests/ShapeCmdTestUtil.h"

namespace text_cmd_test {

using namespace vctest;

namespace {

// A window manager that only says whether Shift is held.
class ShiftWinMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_WMgrIsShiftDown ? RtnBool(shift) : nullptr; }
  void Release() override {}
  bool shift = false;
};

class TextCmdTest : public ShapeCmdTest {
 protected:
  void SetUp() override {
    ShapeCmdTest::SetUp();
    m_wm = pgp[hWinMgr];
    pgp[hWinMgr] = &wm;
  }
  void TearDown() override {
    ShapeCmdTest::TearDown();
    pgp[hWinMgr] = m_wm;
    pgp[ppt3Csr] = nullptr;
  }
  static std::u16string Text(IMObject* e) {
    auto* s = Get<IStr*>(e, u"text", ENTDATA_STG);
    return s && s->StrPtr() ? std::u16string(s->StrPtr()) : std::u16string();
  }
  void Key(char16_t k) { mgr->Msg(MSG_CtlKey, k); }
  ShiftWinMgr wm;
  IMObject* m_wm = nullptr;
};

TEST_F(TextCmdTest, SingleTextsPlacedByPointOrBelowTheLast) {
  // Enter before any text ends the command without one.
  Type(u"TEXT2;;");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Entities().empty());
  Type(u"TEXT2;ABC;5,5;");
  EXPECT_TRUE(AtRoot());
  // Enter instead of a point: one text height below the text placed last.
  Type(u"TEXT2;DEF;;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_EQ(ents[0].code, veldb::kClassText2);
  EXPECT_EQ(Text(ents[0].obj), u"ABC");
  ExpectPt(P2(ents[0].obj, u"origin"), 5, 5);
  EXPECT_EQ(Text(ents[1].obj), u"DEF");
  struct {
    double height, stretch, spacing, bearing;
    uint32_t rest[4];
  } style{};
  ASSERT_TRUE(GPObj<IMetadata>(hMetadata)->MDMObjGetData(ents[1].obj, u"txstyle", &style, ENTDATA_TSTY));
  ASSERT_GT(style.height, 0);
  ExpectPt(P2(ents[1].obj, u"origin"), 5, 5 - style.height);
  // Each text is its own undo step.
  Undo();
  EXPECT_EQ(Entities().size(), 1u);
}

// A typed point places the text there, wherever the pointer is.
TEST_F(TextCmdTest, TypedPointPlacesTheTextThere) {
  GPOINT3D cursor{7, 8, 0};
  pgp[ppt3Csr] = reinterpret_cast<IMObject*>(&cursor);
  Type(u"TEXT2;X;1,1;");
  pgp[ppt3Csr] = nullptr;
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  ExpectPt(P2(ents[0].obj, u"origin"), 1, 1);
}

TEST_F(TextCmdTest, TypedLineShowsWhileTypingAndEscapeLeavesNothing) {
  Type(u"TEXT2;AB");
  IMObject* e = pgp[hDynEnt];
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Text(e), u"AB");
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Entities().empty());
}

// A view's renderer that does nothing.
class QuietView : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override {}
};

TEST_F(TextCmdTest, ClickEntersTheTypedLine) {
  QuietView view;
  pgp[hCsrGDraw] = &view;
  Type(u"TEXT2;AB");
  MOUSEPKT click{};
  click.kind = 2;  // a left-button press
  pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&click));
  pgp[hCsrGDraw] = nullptr;
  // Had the click not entered the line, the point would be typed into it.
  Type(u"3,3;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(Text(ents[0].obj), u"AB");
}

TEST_F(TextCmdTest, MultiLineBoxTypedKeyByKey) {
  // Corners from bottom-right to top-left give the box from top-left.
  Type(u"MTEXT;4,0;0,3;");
  IMObject* e = pgp[hDynEnt];
  ASSERT_NE(e, nullptr);
  ExpectPt(P2(e, u"origin"), 0, 3);
  const GSIZE2 s = Size2(e, u"size");
  EXPECT_DOUBLE_EQ(s.width, 4);
  EXPECT_DOUBLE_EQ(s.height, 3);
  // Enter is a new line; Tab and other control characters are not text;
  // backspace takes the last character back.
  for (char16_t k : {u'A', char16_t{9}, char16_t{1}, u'B', char16_t{8}, u'C', char16_t{13}, u'D'}) Key(k);
  wm.shift = true;
  Key(13);
  wm.shift = false;
  EXPECT_TRUE(AtRoot()) << "Shift+Enter ends";
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, veldb::kClassMText);
  EXPECT_EQ(Text(ents[0].obj), u"AC\nD");
}

TEST_F(TextCmdTest, RightClickEndsTheMultiLineBox) {
  Type(u"MTEXT;0,0;2,2;");
  for (char16_t k : {u'O', u'K'}) Key(k);
  EXPECT_TRUE(AsBool(pgp[hCurCmd]->Msg(MSG_CmdWantsRButton, 0)));
  QuietView view;
  pgp[hCsrGDraw] = &view;
  MOUSEPKT click{};
  click.kind = 4;  // a right-button press
  pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&click));
  pgp[hCsrGDraw] = nullptr;
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(Text(ents[0].obj), u"OK");
}

TEST_F(TextCmdTest, EscapeEndsTheMultiLineBox) {
  // Esc was typed into the text, which it replaced, and the command went on.
  Type(u"MTEXT;0,0;2,2;");
  ASSERT_NE(pgp[hDynEnt], nullptr);
  for (char16_t k : {u'H', u'i', char16_t{27}}) Key(k);
  EXPECT_TRUE(AtRoot()) << "Esc ends the command";
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  for (const Ent& e : Entities()) EXPECT_EQ(Text(e.obj).find(char16_t{27}), std::u16string::npos);
}

TEST_F(TextCmdTest, ParagraphBoxes) {
  Type(u"PTEXT;4,0;0,3;");
  EXPECT_TRUE(AtRoot());
  Type(u"PTEXTWH;4;2;1,1;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_EQ(ents[0].code, veldb::kClassPText);
  ExpectPt(P2(ents[0].obj, u"origin"), 0, 3);
  GSIZE2 s = Size2(ents[0].obj, u"size");
  EXPECT_DOUBLE_EQ(s.width, 4);
  EXPECT_DOUBLE_EQ(s.height, 3);
  ExpectPt(P2(ents[1].obj, u"origin"), 1, 1);
  s = Size2(ents[1].obj, u"size");
  EXPECT_DOUBLE_EQ(s.width, 4);
  EXPECT_DOUBLE_EQ(s.height, 2);
  EXPECT_EQ(Get<uint8_t>(ents[1].obj, u"outline", ENTDATA_BOOL), 1);
  EXPECT_EQ(Get<uint8_t>(ents[1].obj, u"autosize", ENTDATA_BOOL), 0);
  // Esc while the box is placed leaves nothing.
  Type(u"PTEXTWH;4;2;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Entities().size(), 2u);
}

TEST_F(TextCmdTest, TextFields) {
  struct Case {
    const char16_t* keys;
    const char16_t* item;
    const char16_t* tag;
  } cases[] = {
      {u"TDATE;", u"Date", nullptr},
      {u"TTIME;", u"Time", nullptr},
      {u"TFILENAME;", u"FileName", nullptr},
      {u"TXTAG;pump;", u"Tag", u"pump"},
  };
  auto* md = GPObj<IMetadata>(hMetadata);
  for (const Case& c : cases) {
    Type(c.keys);
    // The field stays where the rubber band put it, not at the typed point.
    MoveTo(Asker(), {2, 3, 0});
    Type(u"9,9;");
    EXPECT_TRUE(AtRoot());
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0].code, veldb::kClassTxItem);
    ExpectPt(P2(ents[0].obj, u"origin"), 2, 3);
    const char16_t* item = md->MDMObjGetEnumText(ents[0].obj, u"item_type");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::u16string(item), c.item);
    if (c.tag) {
      auto* tag = Get<IStr*>(ents[0].obj, u"tag_name", ENTDATA_STG);
      ASSERT_NE(tag, nullptr);
      EXPECT_EQ(std::u16string(tag->StrPtr()), c.tag);
    }
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(TextCmdTest, ToolPaletteGrowsRightAndDown) {
  Type(u"TOOLPALETTE;0,10,0;5,4,1;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, veldb::kClassToolPalette);
  ExpectPt(P3(ents[0].obj, u"origin"), 0, 10, 0);
  const GSIZE3 s = Get<GSIZE3>(ents[0].obj, u"size", ENTDATA_GSIZE3);
  ExpectPt(GPOINT3D{s.x, s.y, s.z}, 5, 6, 1);
  auto* box = dynamic_cast<BoxStandIn*>(static_cast<CDbObject*>(ents[0].obj));
  ASSERT_NE(box, nullptr);
  // The palette is told to start editing once the command has ended.
  EXPECT_EQ(box->editStarts, 0);
  pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
  EXPECT_EQ(box->editStarts, 1);
}

}  // namespace

}  // namespace text_cmd_test
