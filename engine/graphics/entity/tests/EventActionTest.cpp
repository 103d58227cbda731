// Event actions that need no trust: containers, drops and drop commands,
// the action popup's choice, copies, listing and tooltips.
#include "graphics/entity/tests/EntityTestImpl.h"

namespace event_action_test {

using namespace enttest;

namespace {

class EventActionTest : public EntityTest {
 protected:
  // The entity must take drops before the attribute is made, because MakeAtrEvent answers null for
  // EVENT_DROPRCV on an entity that refuses them.
  IMObject* DropAction(TestEnt* owner, const char16_t* script) {
    owner->takesDrops = true;
    return AsObj(MakeAtrEvent(owner->Ent(), EVENT_DROPRCV, ACTION_DROPCMD, script, nullptr));
  }
};

struct DropCase {
  const char16_t* script;
  int32_t result;
  uint32_t lineColor;  // T's line colour afterwards
  uint32_t fillColor;  // T's fill colour afterwards
};

// The receiving entity gets MSG_DbDropRcv with T as its argument, and its drop command then acts
// on T. T starts each row with line colour 1 and fill colour 2, so a 1 or 2 in the table means
// that colour was left alone.
TEST_F(EventActionTest, DropCommands) {
  const DropCase cases[] = {
      {u"COPY", DROP_COPIED, 1, 2},
      {u"setlcolor;12", DROP_COMMAND, 12, 2},
      {u"SETLCOLOR", DROP_COMMAND, 0x99, 2},      // the owner's line colour
      {u"SetLColor;x1F", DROP_COMMAND, 0x1F, 2},  // hexadecimal after an "x"
      {u"SETFCOLOR;7", DROP_COMMAND, 1, 7},
      {u"SETFCOLOR", DROP_COMMAND, 1, 0x55},  // the owner's fill colour
      {u"NOSUCH;1", DROP_NONE, 1, 2},
      {u"", DROP_NONE, 1, 2},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(std::string(c.script, c.script + std::char_traits<char16_t>::length(c.script)));
    // Owner and target are new for each row, so no colour or drop attribute carries over from the
    // row before.
    TestEnt* owner = Make();
    // 0x99 and 0x55 differ from T's own 1 and 2, so a command without a number shows that it took
    // the owner's colour.
    owner->Props().color = 0x99;
    owner->hasFill = true;
    owner->fill.color = 0x55;
    TestEnt* t = Make();
    t->Props().color = 1;
    t->hasFill = true;
    t->fill.color = 2;
    DropAction(owner, c.script);
    EXPECT_EQ(AsInt(owner->Msg(MSG_DbDropRcv, MpPtr(t->Obj()))), c.result);
    EXPECT_EQ(t->Props().color, c.lineColor);
    EXPECT_EQ(t->fill.color, c.fillColor);
  }
}

TEST_F(EventActionTest, MoveAndCopyIntoContainers) {
  TestEnt* box = Make();
  // This comes before MakeEntContainer, which adds only the double-click attribute to an entity
  // that refuses drops, and that alone makes no container.
  box->takesDrops = true;
  MakeEntContainer(box->Ent());
  EXPECT_TRUE(AsBool(box->Msg(MSG_EntIsContainer, 0)));
  TestEnt* t = Make();
  // The dropped entity is asked here and is given the target; the copy case below asks the
  // receiver directly.
  EXPECT_EQ(AsInt(t->Msg(MSG_DbDropSend, MpPtr(box->Obj()))), DROP_MOVED);
  EXPECT_EQ(t->Ent()->DbParent(), box->Ent());
  EXPECT_EQ(doc.Count(26451), 1u);  // the container redrawn

  TestEnt* copier = Make();
  copier->takesDrops = true;
  MakeAtrEvent(copier->Ent(), EVENT_DROPRCV, ACTION_COPYTOCONTAINER, nullptr, nullptr);
  EXPECT_EQ(AsInt(copier->Msg(MSG_DbDropRcv, MpPtr(Make()->Obj()))), DROP_COPIED);

  // A double click on the container opens its view.
  MOUSEPKT dbl{MOUSE_LDBLCLK, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  EXPECT_TRUE(AsBool(box->Msg(MSG_EntDblClick, MpPtr(&dbl))));
  EXPECT_EQ(doc.Count(MSG_DocFileOpenView), 1u);
}

// The popup's answer runs the chosen attribute of this entity, and nothing
// for another list or an attribute that is not this entity's.
TEST_F(EventActionTest, PopupChoiceRunsThatAttribute) {
  TestEnt* e = Make();
  TestEnt* other = Make();
  IMObject* a = AsObj(MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_OBJCMD, u"", nullptr));
  IMObject* b = AsObj(MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_OPENCONTAINER, u"", nullptr));
  IMObject* foreign = AsObj(MakeAtrEvent(other->Ent(), EVENT_LCLICK, ACTION_OPENCONTAINER, u"", nullptr));
  (void)a;
  // The document's log is not cleared between rows, so views is a running total. Row one opens a
  // view, the next three must leave the count at 1, and the last repeats row one and reaches 2.
  const struct {
    int32_t row;
    IMObject* value;
    int32_t list;
    size_t views;
  } cases[] = {{2, b, 45, 1}, {2, b, 46, 1}, {0, b, 45, 1}, {1, foreign, 45, 1}, {2, b, 45, 2}};
  for (const auto& c : cases) {
    MSGS_CtlPopupSelDone2 r{c.row, nullptr, c.value, c.list};
    e->Msg(MSG_CtlPopupSelDone, MpPtr(&r));
    EXPECT_EQ(doc.Count(MSG_DocFileOpenView), c.views);
  }
}

TEST_F(EventActionTest, CopiesListingAndTooltips) {
  TestEnt* e = Make();
  IMObject* ev = AsObj(MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_SHELLOPEN, u"%Documents/a.txt", u"A"));
  // A non-zero id on the source shows that the copy starts again with 0.
  ev->Msg(MSG_AtrSetRefId, 9);
  TestEnt* dst = Make();
  // With 1 in the request's first field the source ends up erased, so this copy works as a move to
  // dst.
  MSGS_EntCopy c{1, dst->Ent()};
  auto* copy = static_cast<IMObject*>(ev->Msg(MSG_EntCopy, MpPtr(&c)));
  ASSERT_NE(copy, nullptr);
  const auto* r = static_cast<const ATREVENTREC*>(copy->Msg(MSG_AtrGetData, 0));
  EXPECT_EQ(r->refId, 0u);
  EXPECT_EQ(r->action, ACTION_SHELLOPEN);
  EXPECT_EQ(copy->Msg(MSG_DbParent, 0), static_cast<void*>(dst->Obj()));
  EXPECT_TRUE(AsBool(ev->Msg(MSG_DbIsErased, 0)));

  MRef<IStr> list(MakeStr());
  copy->Msg(MSG_EntListText, MpPtr(list.get()));
  const std::u16string text = list->StrPtr();
  EXPECT_NE(text.find(u"Left_Click"), std::u16string::npos);
  EXPECT_NE(text.find(u"Shell Open"), std::u16string::npos);
  EXPECT_NE(text.find(u"%Documents/a.txt"), std::u16string::npos);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(copy->Msg(MSG_EntClassLabel, 0))), u"Attribute");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(copy->Msg(MSG_AtrKindName, 0))), u"LinkRef");

  // A long tooltip text is listed whole.
  const std::u16string longText(3000, u'w');
  IMObject* tip = AsObj(MakeAtrTooltip(e->Ent(), longText.c_str()));
  MRef<IStr> tipList(MakeStr());
  tip->Msg(MSG_EntListText, MpPtr(tipList.get()));
  EXPECT_NE(std::u16string(tipList->StrPtr()).find(longText), std::u16string::npos);
}

}  // namespace

}  // namespace event_action_test
