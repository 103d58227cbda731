// The tables a drawing holds: what its new objects take from them, what an
// object asks of its layer through the document by the layer's id, and the
// tables and the objects' entries coming back from a saved file of either
// generation.
#include "DimTestUtil.h"
#include "DocTestUtil.h"
#include "doc/DocTable.h"
#include "entities/VelClasses.h"
#include "tables/LayerTbl.h"

namespace doc_tables_test {

namespace {

using namespace vdoc;

IMObject* MakeLine(CVelFile* d) {
  MSGS_DocFileMakeEntity r{0x60002, nullptr};
  auto* line = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
  if (line) line->Msg(MSG_EntInitAttr, 0);
  return line;
}

const ENTPROPS& Props(IMObject* e) { return *static_cast<const ENTPROPS*>(e->Msg(MSG_EntGetProps, 0)); }

CVelLayer* LayerOf(CVelFile* d, uint32_t id) {
  auto* block = dynamic_cast<CDocTable*>(d->Block(kKindLayerTbl));
  return block ? static_cast<CVelLayer*>(block->Table()->FindId(id)) : nullptr;
}

TEST_F(DocTest, NewObjectsTakeTheCurrentEntriesOfTheTables) {
  CVelFile* d = NewDoc("plan.vmdwg");
  const uint32_t standard = AsU32(d->Msg(MSG_LayerFindByName, MpPtr(u"STANDARD")));
  const uint32_t solid = AsU32(d->Msg(MSG_LSFindByName, MpPtr(u"Solid")));
  ASSERT_NE(standard, 0u);
  ASSERT_NE(solid, 0u);
  IMObject* line = MakeLine(d);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Props(line).color, 0xFF000000u) << "opaque black, the header's line colour";
  EXPECT_EQ(Props(line).layer, standard);
  EXPECT_EQ(Props(line).lstyle, solid);
  // The style is an object the document finds by its id.
  EXPECT_NE(d->Msg(MSG_IdxGet, MpU32(solid)), nullptr);

  // The object asks its layer through the document.
  CVelLayer* layer = LayerOf(d, standard);
  ASSERT_NE(layer, nullptr);
  const struct {
    bool hidden, locked;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hidden) + " " + std::to_string(c.locked));
    layer->hidden = c.hidden;
    layer->locked = c.locked;
    EXPECT_EQ(AsBool(line->Msg(MSG_EntIsVisible, 0)), !c.hidden);
    MSGS_IdxSendMsg q{standard, MSG_LayerIsLocked, nullptr};
    EXPECT_EQ(AsBool(d->Msg(MSG_IdxSendMsg, MpPtr(&q))), c.locked);
  }
}

// A layer of the user's own, current when a line was drawn on it, comes back
// with the line on it: from version 40 by its id, below by its number.
TEST_F(DocTest, TablesAndTheirEntriesComeBackFromTheFile) {
  for (const char* name : {"plan.vmdwg", "plan.vm7"}) {
    SCOPED_TRACE(name);
    CVelFile* d = NewDoc(name);
    MSGS_LayerAdd add{u"Walls", 0, -1};
    ASSERT_NE(d->Msg(MSG_LayerAdd, MpPtr(&add)), nullptr);
    const uint32_t walls = AsU32(d->Msg(MSG_LayerFindByName, MpPtr(u"Walls")));
    d->Msg(MSG_LayerSetCurId, MpU32(walls));
    ASSERT_NE(MakeLine(d), nullptr);
    ASSERT_TRUE(d->SaveAs(FromUtf8(Path(name)).c_str())) << ToUtf8(d->LastAlert());

    CVelFile* again = LoadDoc(Path(name));
    ASSERT_NE(again, nullptr);
    const uint32_t read = AsU32(again->Msg(MSG_LayerFindByName, MpPtr(u"Walls")));
    ASSERT_NE(read, 0u);
    EXPECT_EQ(AsU32(again->Msg(MSG_LayerGetCurId, 0)), read);
    EXPECT_NE(again->Msg(MSG_LayerFindByName, MpPtr(u"STANDARD")), nullptr);
    const uint32_t solid = AsU32(again->Msg(MSG_LSFindByName, MpPtr(u"Solid")));
    std::vector<IDbObject*> sheets = Sheets(again);
    ASSERT_EQ(sheets.size(), 1u);
    IDbObject* line = sheets[0]->DbFirstSL();
    ASSERT_TRUE(line && line != sheets[0]->DbSLEnd());
    EXPECT_EQ(Props(line).layer, read);
    EXPECT_EQ(Props(line).lstyle, solid);
  }
}

// A table record too short for its fields is dropped; the drawing then gets
// the table's defaults, as a file without the table does, and keeps one table
// of the kind.
TEST_F(DocTest, DamagedTableRecordGivesWayToTheDefaults) {
  const struct {
    const char* name;
    std::vector<uint8_t> table;
  } cases[] = {
      {"short layer table", vtest::Rec49(0, kKindLayerTbl, {1, 2})},
      {"empty line-style table", vtest::Rec49(0, kKindLStyleTbl)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("damaged.vmdwg");
    WriteFile(path, File49({Header49(), c.table, Sheet49(5, 0x82, u"COMMON")}));
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->Msg(MSG_LayerFindByName, MpPtr(u"STANDARD")), nullptr);
    EXPECT_NE(d->Msg(MSG_LSFindByName, MpPtr(u"Solid")), nullptr);
    int tables = 0;
    IDbObject* blocks = d->IBlocks();
    for (IDbObject* o = blocks->DbFirstSL(); o && o != blocks->DbSLEnd(); o = o->DbNextMain())
      tables += AsU32(o->Msg(MSG_EntBlockKind, 0)) == c.table[6];
    EXPECT_EQ(tables, 1);
  }
}

// The font entries hand out the drawing fonts of their names through the
// document's index, so that a dimension made in the drawing draws its label.
TEST_F(DocTest, FontEntriesHandOutTheirDrawingFonts) {
  IMObject* mgr = MakeFontMgr();
  ASSERT_NE(mgr, nullptr);
  IMObject* old = pgp[hFontMgr];
  pgp[hFontMgr] = mgr;
  CVelFile* d = NewDoc("plan.vmdwg");
  const uint32_t cur = AsU32(d->Msg(MSG_FontTblGetCurId, 0));
  const uint32_t stroke = AsU32(d->Msg(MSG_FontTblFindByName, MpPtr(u"smooth.fnt")));
  ASSERT_NE(cur, 0u);
  ASSERT_NE(stroke, 0u);
  for (uint32_t id : {cur, stroke}) {
    MSGS_IdxSendMsg q{id, MSG_FontEntGetGFont, nullptr};
    void* font = d->Msg(MSG_IdxSendMsg, MpPtr(&q));
    EXPECT_NE(font, nullptr) << id;
    EXPECT_EQ(d->Msg(MSG_IdxSendMsg, MpPtr(&q)), font) << "the entry keeps its font";
  }
  MSGS_IdxSendMsg name{stroke, MSG_FontTblGetName, nullptr};
  const auto* text = static_cast<const char16_t*>(d->Msg(MSG_IdxSendMsg, MpPtr(&name)));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"smooth.fnt");
  // The property pages show the current font by asking its entry its name
  // through the index, as they ask layers and styles.
  MSGS_IdxSendMsg asStr{cur, MSG_EntGetNameStr, nullptr};
  auto* str = static_cast<IStr*>(d->Msg(MSG_IdxSendMsg, MpPtr(&asStr)));
  ASSERT_NE(str, nullptr) << "the current font has no name string";
  EXPECT_EQ(std::u16string(str->StrPtr()), u"Arial");
  MSGS_IdxSendMsg idText{stroke, MSG_DbIdText, nullptr};
  const auto* label = static_cast<const char16_t*>(d->Msg(MSG_IdxSendMsg, MpPtr(&idText)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"smooth.fnt");

  MSGS_DocFileMakeEntity r{kClassLDim2, nullptr};
  auto* dim = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
  ASSERT_NE(dim, nullptr);
  dim->Msg(MSG_EntInitAttr, 0);
  dim->Msg(MSG_EntDataChanged, 0);
  vtest::CRecordProc gp;
  dim->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
  size_t texts = 0;
  for (const auto& pr : gp.prims) texts += pr.kind == "text" && !pr.text.empty();
  EXPECT_EQ(texts, 1u) << "the label";

  static_cast<IDbObject*>(d)->DbRemove();
  d->Release();
  m_docs.clear();
  pgp[hFontMgr] = old;
  mgr->Release();
}

// The layers dialog's protocol on a real drawing, as the dialog speaks it:
// the layer list's records, a layer added, renamed and hidden in its
// record and the document told, the record found again by the layer's id,
// the standard layer's refusal to go; what the dialog changed is in the
// table, in what the drawing's objects see and in the saved file.
class LayerRecords : public IMObject {
 public:
  std::vector<LAYERREC*> got;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_LayerVisit) got.push_back(MPARMPTR(LAYERREC*));
    return nullptr;
  }
  void Release() override {}
};

TEST_F(DocTest, LayerDialogsRecordsAreTheLayers) {
  CVelFile* d = NewDoc("layers.vmdwg");
  LayerRecords list;
  d->Msg(MSG_LayerEnum, MpPtr(&list));
  ASSERT_EQ(list.got.size(), 2u);
  EXPECT_EQ(std::u16string(list.got[0]->name->StrPtr()), u"MERGE");
  EXPECT_EQ(std::u16string(list.got[1]->name->StrPtr()), u"STANDARD");
  EXPECT_TRUE(list.got[0]->permanent && list.got[1]->permanent);
  EXPECT_EQ(list.got[1]->id, AsU32(d->Msg(MSG_LayerGetCurId, 0)));

  MSGS_LayerAdd add{u"(new)", 0, 2};
  auto* rec = static_cast<LAYERREC*>(d->Msg(MSG_LayerAdd, MpPtr(&add)));
  ASSERT_NE(rec, nullptr);
  // An object made while the layer is current stands on it.
  d->Msg(MSG_LayerSetCurId, MpU32(rec->id));
  IMObject* line = MakeLine(d);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Props(line).layer, rec->id);
  d->Msg(MSG_LayerSetCurId, MpU32(list.got[1]->id));
  rec->name->StrSet(u"walls");
  rec->hidden = 1;
  rec->noPrint = 1;
  d->Msg(MSG_LayerChanged, MpU32(rec->id));
  // Found by its id, the layer hands out the same record.
  auto* layer = static_cast<IMObject*>(d->Msg(MSG_IdxGet, MpU32(rec->id)));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Msg(MSG_LayerGetData, 0), rec);
  EXPECT_EQ(AsU32(d->Msg(MSG_LayerFindByName, MpPtr(u"WALLS"))), rec->id);
  // The object on the layer is hidden with it.
  EXPECT_FALSE(AsBool(line->Msg(MSG_EntIsVisible, 0)));
  // The standard layer refuses to go; the new one is not in use yet.
  MSGS_IdxSendMsg del{list.got[1]->id, MSG_LayerDelete, nullptr};
  EXPECT_EQ(AsInt(d->Msg(MSG_IdxSendMsg, MpPtr(&del))), 0);

  ASSERT_TRUE(d->SaveAs(FromUtf8(Path("layers.vmdwg")).c_str())) << ToUtf8(d->LastAlert());
  CVelFile* again = LoadDoc(Path("layers.vmdwg"));
  ASSERT_NE(again, nullptr);
  LayerRecords reread;
  again->Msg(MSG_LayerEnum, MpPtr(&reread));
  ASSERT_EQ(reread.got.size(), 3u);
  const LAYERREC& w = *reread.got[2];
  EXPECT_EQ(std::u16string(w.name->StrPtr()), u"walls");
  EXPECT_TRUE(w.hidden);
  EXPECT_TRUE(w.noPrint);
  EXPECT_FALSE(w.permanent);
}

}  // namespace

namespace {

// Every grid kind offers its fields to the metadata service in its order;
// what the service writes lands in the grid: a typed name, and a colour
// that switches the automatic colours off.
TEST_F(DocTest, GridsOfferTheirFieldsToTheMetadataService) {
  CVelFile* d = NewDoc("plan.vmdwg");
  auto* md = GPObj<IMetadata>(hMetadata);
  ASSERT_NE(md, nullptr);
  struct Case {
    int32_t kind;
    std::vector<std::u16string> fields;
  } cases[] = {
      {0,
       {u"name", u"origin", u"gdelta", u"nsnap", u"color", u"mcolor", u"nmajor", u"autocolor", u"style",
        u"Lsquare", u"trigrid"}},
      {1,
       {u"name", u"origin", u"deltaa", u"deltar", u"deltaz", u"rotxy", u"rotyz", u"rotzx", u"nsnap", u"color",
        u"mcolor", u"nmajor", u"autocolor"}},
      {2,
       {u"name", u"origin", u"gdelta", u"rotxy", u"rotyz", u"rotzx", u"nsnap", u"color", u"mcolor", u"nmajor",
        u"autocolor"}},
      {3,
       {u"name", u"origin", u"width", u"height", u"vertical", u"color", u"autocolor", u"DrawCenPts",
        u"DrawEndPts", u"DrawMidPts", u"SnapCenPts", u"SnapEndPts", u"SnapMidPts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    MSGS_GridAdd add{c.kind, 0, u"(new grid name)", 0, -1};
    auto* grid = static_cast<IMObject*>(d->Msg(MSG_GridAdd, MpPtr(&add)));
    ASSERT_NE(grid, nullptr);
    IArray* fields = md->MDMGetFields(grid, true, false, false, false);
    ASSERT_NE(fields, nullptr);
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < fields->ArCount(); ++i)
      if (const auto* f = static_cast<const MDFIELD*>(fields->ArAt(i)); f && f->depth == 0)
        names.emplace_back(f->name);
    fields->Release();
    EXPECT_EQ(names, c.fields);

    IStr* site = MakeStr(u"Site");
    MSGS_MDMObjData name{grid, u"name", &site, ENTDATA_STG};
    EXPECT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&name))));
    site->Release();
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(grid->Msg(MSG_GridGetName, 0))), u"Site");
    auto* nameStr = static_cast<IStr*>(grid->Msg(MSG_EntGetNameStr, 0));
    ASSERT_NE(nameStr, nullptr);
    EXPECT_EQ(std::u16string(nameStr->StrPtr()), u"Site");
    uint8_t autoColor = 0;
    ASSERT_TRUE(md->MDMObjGetData(grid, u"autocolor", &autoColor, ENTDATA_BOOL));
    EXPECT_EQ(autoColor, 1);
    uint32_t transparent = 0;
    MSGS_MDMObjData colour{grid, u"color", &transparent, ENTDATA_COLOR};
    EXPECT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&colour))));
    ASSERT_TRUE(md->MDMObjGetData(grid, u"autocolor", &autoColor, ENTDATA_BOOL));
    EXPECT_EQ(autoColor, 0);
  }
}

}  // namespace

}  // namespace doc_tables_test
