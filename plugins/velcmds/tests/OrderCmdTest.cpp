// The property and drawing-order commands over a drawing of lines: picked
// by object id, changed through replacing copies in one undo step, and
// relinked in their list.
#include <cstring>

#include "tests/EditCmdTestUtil.h"

namespace order_cmd_test {

using namespace vctest;

namespace {

class OrderCmdTest : public EditCmdTest {
 protected:
  // Four lines A, B, C, D told apart by their start x.
  std::vector<IMObject*> FourLines(double y0 = 0) {
    std::vector<IMObject*> v;
    for (int i = 0; i < 4; ++i) v.push_back(Line(i, y0, i, y0 + 1));
    return v;
  }
  // The places of the lines in the list, walked forwards, with the list
  // checked backwards so that a broken link shows.
  std::vector<int> Order(const std::vector<IMObject*>& lines) {
    std::vector<int> fwd;
    for (const Ent& e : Entities())
      for (size_t i = 0; i < lines.size(); ++i)
        if (e.obj == lines[i]) fwd.push_back(static_cast<int>(i));
    IDbObject* list = static_cast<IDbObject*>(lines[0])->DbParent();
    size_t n = 0, m = 0;
    IDbObject* last = nullptr;
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd() && n < 1000; o = o->DbNextMain()) {
      ++n;
      last = o;
    }
    for (IDbObject* o = last; o && m < 1000; o = o->DbPriorMain()) ++m;
    EXPECT_EQ(m, n) << "the list reads the same backwards";
    return fwd;
  }
};

TEST_F(OrderCmdTest, PickedEntitiesMoveTogether) {
  struct Case {
    const char16_t* keyword;
    std::vector<int> picked;
    int reference;  // -1: none asked
    std::vector<int> want;
  };
  const Case cases[] = {
      {u"FRONT", {0, 2}, -1, {1, 3, 0, 2}},
      {u"BACK", {1, 3}, -1, {1, 3, 0, 2}},
      {u"BELOW", {2, 3}, 1, {0, 2, 3, 1}},
      {u"ABOVE", {0}, 2, {1, 2, 0, 3}},
      // The reference among the picked entities stays where it is.
      {u"ABOVE", {1, 2}, 1, {0, 1, 2, 3}},
      {u"ABOVE", {0, 1, 3}, 1, {1, 0, 3, 2}},
      {u"BELOW", {1, 2}, 2, {0, 1, 2, 3}},
  };
  double y0 = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(y0);
    const std::vector<IMObject*> ln = FourLines(y0);
    std::vector<IMObject*> picked;
    for (int i : c.picked) picked.push_back(ln[i]);
    Type(std::u16string(c.keyword) + u";" + PickIds(picked));
    if (c.reference >= 0) Type(At(c.reference, y0 + 0.5));
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Order(ln), c.want);
    y0 += 1.25;
  }
}

// A click that finds no reference ends the command without a move.
TEST_F(OrderCmdTest, NoReferenceMovesNothing) {
  const std::vector<IMObject*> ln = FourLines();
  Type(u"ABOVE;" + PickIds({ln[0]}) + At(5, 5));
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Order(ln), (std::vector<int>{0, 1, 2, 3}));
}

// The table items are typed by name: the layer and style requests look
// them up in the drawing's tables.

TEST_F(OrderCmdTest, ChangedValueKeepsIdsAndUndoes) {
  struct Case {
    const char16_t* keyword;
    const char16_t* value;
    uint32_t ENTPROPS::*field;  // null: a fill value, which a line does not have
    uint32_t want;              // or the id of the item named by the value:
    MSGID findByName;
  };
  const Case cases[] = {
      {u"CHANGELW", u"3", &ENTPROPS::weight, 3, 0},
      {u"CHANGELC", u"255", &ENTPROPS::color, 255, 0},
      {u"CHANGEFC", u"255", nullptr, 0, 0},
      {u"CHANGELYR", u"MERGE", &ENTPROPS::layer, 0, MSG_LayerFindByName},
      {u"CHANGELS", u"No Outline", &ENTPROPS::lstyle, 0, MSG_LSFindByName},
      {u"CHANGEFS", u"Solid", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.keyword).size() * 100 + std::u16string(c.value).size());
    IMObject* a = Line(0, 0, 1, 0);
    IMObject* b = Line(0, 1, 1, 1);
    const uint32_t ida = Id(a), idb = Id(b);
    const ENTPROPS before = *static_cast<ENTPROPS*>(a->Msg(MSG_EntGetProps, 0));
    const uint32_t want = c.findByName ? AsU32(doc->Msg(c.findByName, MpPtr(c.value))) : c.want;
    if (c.findByName) {
      ASSERT_NE(want, 0u);
      ASSERT_NE(want, before.*c.field) << "a value the line does not have yet";
    }
    Type(std::u16string(c.keyword) + u";" + PickIds({a, b}) + c.value + u";");
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(DropAlert());
    for (uint32_t i : {ida, idb}) {
      IMObject* now = ById(i);
      ASSERT_NE(now, nullptr) << "the copy keeps the object id";
      EXPECT_NE(now, i == ida ? a : b) << "replaced by a copy";
      const ENTPROPS& p = *static_cast<ENTPROPS*>(now->Msg(MSG_EntGetProps, 0));
      if (c.field)
        EXPECT_EQ(p.*c.field, want);
      else
        EXPECT_EQ(0, std::memcmp(&p, &before, sizeof p)) << "a line keeps its properties";
      EXPECT_FALSE(static_cast<IDbObject*>(now)->DbIsSelected());
    }
    Undo();
    EXPECT_EQ(ById(ida), a);
    if (c.field) {
      EXPECT_EQ(static_cast<ENTPROPS*>(a->Msg(MSG_EntGetProps, 0))->*c.field, before.*c.field);
    }
  }
}

// Esc at the value, or a table item typed that the drawing does not have,
// leaves the entities as they were.
TEST_F(OrderCmdTest, EscapeOrAnUnknownItemChangesNothing) {
  struct Case {
    const char16_t* keyword;
    const char16_t* answer;
  };
  for (const Case c : {Case{u"CHANGELW", u"|"}, Case{u"CHANGELYR", u"NO SUCH LAYER;"},
                       Case{u"CHANGELS", u"No such style;"}}) {
    SCOPED_TRACE(std::u16string(c.keyword).size() * 100 + std::u16string(c.answer).size());
    IMObject* a = Line(0, 0, 1, 0);
    const ENTPROPS before = *static_cast<ENTPROPS*>(a->Msg(MSG_EntGetProps, 0));
    Type(std::u16string(c.keyword) + u";" + PickIds({a}) + c.answer);
    EXPECT_TRUE(AtRoot());
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0].obj, a) << "the entity itself, not a copy";
    EXPECT_EQ(0, std::memcmp(a->Msg(MSG_EntGetProps, 0), &before, sizeof before));
    EXPECT_FALSE(static_cast<IDbObject*>(a)->DbIsSelected());
    static_cast<IDbObject*>(a)->DbErase(true);
  }
}

}  // namespace

}  // namespace order_cmd_test
