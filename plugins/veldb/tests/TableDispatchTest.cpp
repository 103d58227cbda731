// The table blocks' messages as the document hands them on: a few of each
// table's ids with their answers, the colour block creating its table on
// the first set, and the callbacks of an enumeration in list order.
#include <gtest/gtest.h>

#include "TablesTestUtil.h"
#include "tables/TableDispatch.h"

namespace table_dispatch_test {

namespace {

using namespace veldb;
using vtest::TestDoc;

class Receiver final : public IMObject {
 public:
  std::vector<std::pair<MSGID, void*>> got;
  void* Msg(MSGDISPATCH) override {
    got.push_back({idMsg, reinterpret_cast<void*>(mp)});
    return nullptr;
  }
  void Release() override {}
};

TEST(TableDispatch, AnswersTheBlocks) {
  TestDoc doc;
  CVelLayerTbl layers(&doc, false);
  CVelGridTbl grids(&doc, false);
  CVelFontTbl fonts(&doc, false);
  CVelLStyleTbl lstyles(&doc, false);
  CVelFStyleTbl fstyles(&doc, false);

  MSGS_LayerAdd add{u"walls", 0, -1};
  // The layer dialogs' protocol: the add answers the new layer's record.
  auto* rec = static_cast<LAYERREC*>(LayerTblMsg(layers, MSG_LayerAdd, MpPtr(&add)));
  ASSERT_NE(rec, nullptr);
  auto* walls = static_cast<CVelLayer*>(layers.FindId(rec->id));
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(rec, walls->Record());
  EXPECT_EQ(std::u16string(rec->name->StrPtr()), u"walls");
  EXPECT_FALSE(rec->permanent);
  EXPECT_EQ(AsU32(LayerTblMsg(layers, MSG_LayerFindByName, MpPtr(u"WALLS"))), walls->Id());
  EXPECT_EQ(AsU32(LayerTblMsg(layers, MSG_LayerGetStdId, 0)), layers.StdId());
  EXPECT_EQ(AsU32(LayerTblMsg(layers, MSG_LayerCheckId, 999)), layers.StdId());
  LayerTblMsg(layers, MSG_LayerSetCurId, walls->Id());
  EXPECT_EQ(AsU32(LayerTblMsg(layers, MSG_LayerGetCurId, 0)), walls->Id());
  Receiver r;
  LayerTblMsg(layers, MSG_LayerEnum, MpPtr(&r));
  ASSERT_EQ(r.got.size(), 3u);
  EXPECT_EQ(r.got[2].first, MSG_LayerVisit);
  EXPECT_EQ(r.got[2].second, rec);
  EXPECT_EQ(AsU32(static_cast<IMObject*>(LayerTblMsg(layers, MSG_LayerGetCur, 0))->Msg(MSG_DbId, 0)),
            walls->Id());
  // What a dialog changes in the record is the layer's; a typed name is
  // taken when the dialog tells the document.
  rec->hidden = 1;
  rec->level = 1;
  rec->name->StrSet(u"outer walls");
  LayerTblMsg(layers, MSG_LayerChanged, MpU32(walls->Id()));
  EXPECT_TRUE(walls->hidden);
  EXPECT_EQ(walls->level, 1);
  EXPECT_EQ(walls->Name(), u"outer walls");
  walls->SetName(u"walls");
  EXPECT_EQ(std::u16string(rec->name->StrPtr()), u"walls");

  MSGS_GridAdd gadd{5, 0, u"bad", 0, -1};
  EXPECT_EQ(GridTblMsg(grids, MSG_GridAdd, MpPtr(&gadd)), nullptr);
  GPOINT2D p{0.3, 0.3};
  EXPECT_EQ(AsInt(GridTblMsg(grids, MSG_GridSnap, MpPtr(&p))), 1);
  EXPECT_DOUBLE_EQ(p.x, 0.25);
  EXPECT_EQ(AsU32(GridTblMsg(grids, MSG_GridTblFormat, 0)), 4u);

  EXPECT_EQ(AsU32(FontTblMsg(fonts, MSG_FontTblFindByName, MpPtr(u"arial"))), fonts.At(0)->Id());
  EXPECT_EQ(AsU32(LStyleTblMsg(lstyles, MSG_LSGetSolidId, 0)), lstyles.SolidId());
  double scale = 0;
  LStyleTblMsg(lstyles, MSG_LSGetScale, MpPtr(&scale));
  EXPECT_DOUBLE_EQ(scale, 1.0);
  EXPECT_EQ(FStyleTblMsg(fstyles, MSG_FSSetCurId, fstyles.SolidId()),
            static_cast<IMObject*>(fstyles.Solid()));
  EXPECT_EQ(AsU32(FStyleTblMsg(fstyles, MSG_FSNumToId, 77)), fstyles.NoFillId());
  // The style tables' add records: the kind, name and flags, or null for a
  // kind the table does not have.
  MSGS_FSAdd fadd{kFSHatch, 0, u"Lines", 0x10, {}};
  auto* hatch =
      dynamic_cast<CVelFStyle*>(static_cast<IMObject*>(FStyleTblMsg(fstyles, MSG_FSAdd, MpPtr(&fadd))));
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->FsKind(), kFSHatch);
  EXPECT_EQ(hatch->Name(), u"Lines");
  EXPECT_EQ(hatch->flags, 0x10u);
  fadd.kind = 8;
  EXPECT_EQ(FStyleTblMsg(fstyles, MSG_FSAdd, MpPtr(&fadd)), nullptr);
  MSGS_LSAdd ladd{1, 0, u"Dashes", 0, 0};
  auto* dashes =
      dynamic_cast<CVelLStyle*>(static_cast<IMObject*>(LStyleTblMsg(lstyles, MSG_LSAdd, MpPtr(&ladd))));
  ASSERT_NE(dashes, nullptr);
  EXPECT_EQ(dashes->Kind(), kKindLStyle1);
  EXPECT_EQ(dashes->Name(), u"Dashes");
  ladd.kind = 2;
  EXPECT_EQ(LStyleTblMsg(lstyles, MSG_LSAdd, MpPtr(&ladd)), nullptr);
  EXPECT_EQ(LayerTblMsg(layers, MSG_GridAdd, 0), nullptr);  // another block's id
}

TEST(TableDispatch, ColourBlockMakesItsTableOnTheFirstSet) {
  TestDoc doc;
  std::unique_ptr<CVelColorDefTbl> table;
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblExists, 0)), 0u);
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblGet, 3)), 0u);
  EXPECT_EQ(table, nullptr);
  MSGS_ColorTblSet set{3, static_cast<int32_t>(0xFF010203)};
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblSet, MpPtr(&set))), 1u);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblExists, 0)), 1u);
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblGet, 3)), 0xFF010203u);
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblGet, 256)), 0xFFFFFFu);
  MSGS_ColorTblSet past{256, 1};
  EXPECT_EQ(AsU32(ColorTblMsg(&table, &doc, MSG_ColorTblSet, MpPtr(&past))), 0u);
}

}  // namespace

}  // namespace table_dispatch_test
