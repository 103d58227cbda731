// The drawing document: what a new drawing holds, the COMMON sheet that
// loading and saving never duplicate, saves that refuse or fail without
// losing the modified state, the close question, damaged drawings opened
// read-only, and script text that a drawing carries going through the trust
// gate.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "DocTestUtil.h"
#include "doc/DocHeader.h"
#include "entities/VelClasses.h"
#include "entities/VelLines.h"
#include "entities/VelText2.h"
#include "tarnc/Metadata.h"
#include "tarne/Attributes.h"
#include "tarne/GetInfo.h"
#include "veldb_testkit/PkwarePeer.h"

namespace document_test {

namespace {

using namespace vdoc;

std::vector<std::u16string> ListNames(CVelFile* d) {
  std::vector<std::u16string> out;
  IDbObject* self = d;
  for (IDbObject* o = self->DbFirstSL(); o && o != self->DbSLEnd(); o = o->DbNextMain())
    out.emplace_back(static_cast<const char16_t*>(o->Msg(MSG_DbListName, 0)));
  return out;
}

TEST_F(DocTest, NewDrawingHasItsListsHeaderAndCommonSheet) {
  CVelFile* d = NewDoc("plan.vmdwg");
  EXPECT_EQ(ListNames(d), (std::vector<std::u16string>{u"IBlocks", u"Symbol Definitions", u"Entities",
                                                       u"No Save List", u"Views"}));
  ASSERT_NE(d->Header(), nullptr);
  const auto sheets = Sheets(d);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(sheets[0]->Msg(MSG_EntSheetGetName, 0))), u"COMMON");
  EXPECT_NE(sheets[0]->DbId(), 0u);
  EXPECT_EQ(d->Msg(MSG_DocFileGetCurSheet, 0), static_cast<IMObject*>(sheets[0]));
  EXPECT_EQ(d->Msg(MSG_DocFileFindSheet, MpPtr(u"common")), static_cast<IMObject*>(sheets[0]));
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(AsU32(d->Msg(MSG_DbOType, 0)), 0x50002u);
  EXPECT_TRUE(AsBool(d->Msg(MSG_DocFileIsKind, MpU32(4096))));
  EXPECT_FALSE(AsBool(d->Msg(MSG_DocFileIsKind, MpU32(4097))));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(d->Msg(MSG_DocFileGetWorkPath, 0))),
            FromUtf8(Path("work.vmdwg")));
}

// Whoever subscribes to a drawing hears each message it is sent from then
// on, all of them or the one asked for, until it leaves.
TEST_F(DocTest, SubscribersHearWhatTheDrawingIsSent) {
  CVelFile* d = NewDoc("plan.vmdwg");
  struct Listener : IMObject {
    std::vector<uint32_t> events;
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_SubNotice) events.push_back(MPARMPTR(const MSGS_SubNotice*)->event);
      return nullptr;
    }
  } all, changes;
  d->Msg(MSG_DocFileSetChanged, 0);  // before anyone listens
  MSGS_SubAdd a{MSG_SubAll, &all}, c{MSG_DocFileSetChanged, &changes};
  d->Msg(MSG_SubAdd, MpPtr(&a));
  d->Msg(MSG_SubAdd, MpPtr(&c));
  d->Msg(MSG_DocFileSetChanged, 0);
  d->Msg(MSG_DocFileGetPath, 0);
  d->Msg(MSG_SubRemove, MpPtr(static_cast<IMObject*>(&all)));
  d->Msg(MSG_DocFileSetChanged, 0);
  d->Msg(MSG_SubRemove, MpPtr(static_cast<IMObject*>(&changes)));
  d->Msg(MSG_DocFileSetChanged, 0);
  EXPECT_EQ(all.events, (std::vector<uint32_t>{MSG_DocFileSetChanged, MSG_DocFileGetPath}));
  EXPECT_EQ(changes.events, (std::vector<uint32_t>{MSG_DocFileSetChanged, MSG_DocFileSetChanged}));
}

// A command asks the document for a new entity by class: the drawing
// entities come from their classes, on the current sheet; an unknown class
// is none.
TEST_F(DocTest, MakesTheDrawingEntitiesByClass) {
  CVelFile* d = NewDoc("plan.vmdwg");
  for (int32_t code : {0x60002, 0x60006, 0x60007}) {
    SCOPED_TRACE(code);
    MSGS_DocFileMakeEntity r{code, nullptr};
    auto* e = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(AsU32(e->Msg(MSG_DbOType, 0)), static_cast<uint32_t>(code));
    EXPECT_EQ(static_cast<IDbObject*>(e)->DbParent(), static_cast<IDbObject*>(Sheets(d)[0]));
  }
  MSGS_DocFileMakeEntity none{0x6FFFF, nullptr};
  EXPECT_EQ(d->Msg(MSG_DocFileMakeEntity, MpPtr(&none)), nullptr);
}

// The filled polygons a drawing sends its processor.
class FillRecorder final : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPFillPgon2) {
      const auto* r = MPARMPTR(const MSGS_GPPoints2*);
      fills.emplace_back(r->points, r->points + r->n);
    }
    // Every head, whatever its shape, is drawn in the line colour.
    if (idMsg == MSG_GPSetFColor && static_cast<uint32_t>(mp) == GP_COLOR_LINE) ++heads;
    return nullptr;
  }
  std::vector<std::vector<GPOINT2D>> fills;
  int heads = 0;
};

// Arrows and dimensions leave their heads to their drawing: a new arrow
// gets the drawing's default shape (a filled triangle 0.18 long, 0.08
// wide) at both ends.
TEST_F(DocTest, ArrowheadsAreDrawnByTheDrawing) {
  CVelFile* d = NewDoc("plan.vmdwg");
  MSGS_DocFileMakeEntity make{0x60050, nullptr};
  auto* arrow = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&make)));
  ASSERT_NE(arrow, nullptr);
  IArray* nodes = nullptr;
  MSGS_MDMObjData r{arrow, u"nodelist2", &nodes, ENTDATA_NLIST2};
  ASSERT_TRUE(pgp[hMetadata]->Msg(MSG_MDMObjGetData, MpPtr(&r)));
  ASSERT_NE(nodes, nullptr);
  const GPOINT2D ends[] = {{0, 0}, {4, 0}};
  nodes->ArAppend(ends, 2);
  FillRecorder gp;
  arrow->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
  const std::vector<std::vector<GPOINT2D>> want = {
      {{0, 0}, {0.18, 0.04}, {0.18, -0.04}, {0, 0}},
      {{4, 0}, {3.82, -0.04}, {3.82, 0.04}, {4, 0}},
  };
  ASSERT_EQ(gp.fills.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(gp.fills[i].size(), want[i].size()) << i;
    for (size_t k = 0; k < want[i].size(); ++k) {
      EXPECT_NEAR(gp.fills[i][k].x, want[i][k].x, 1e-6) << i << ' ' << k;
      EXPECT_NEAR(gp.fills[i][k].y, want[i][k].y, 1e-6) << i << ' ' << k;
    }
  }
  // A linear dimension ends its line with two heads, in its style's shape.
  MSGS_DocFileMakeEntity makeDim{0x6001C, nullptr};
  auto* dim = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&makeDim)));
  ASSERT_NE(dim, nullptr);
  FillRecorder dimGp;
  dim->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&dimGp)));
  EXPECT_EQ(dimGp.heads, 2);
}

// Symbol definitions are found by their names whatever the case, and the
// used scan marks those that references show; erased sheets are not found.
TEST_F(DocTest, FindsSymbolDefinitionsAndSheetsByName) {
  CVelFile* d = NewDoc("plan.vmdwg");
  const auto make = [&](uint32_t code) {
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(code), nullptr};
    auto* e = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    if (e) d->Msg(MSG_DocFileAssignId, MpPtr(e));
    return e;
  };
  const auto setName = [](IMObject* e, const char16_t* name) {
    IStr* text = MakeStr(name);
    MSGS_MDMObjData r{e, u"symname", &text, ENTDATA_STG};
    EXPECT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&r))));
    text->Release();
  };
  std::vector<IMObject*> defs;
  for (const char16_t* name : {u"Bolt", u"Nut"}) {
    IMObject* def = make(kClassSymDef);
    ASSERT_NE(def, nullptr);
    setName(def, name);
    defs.push_back(def);
  }
  IMObject* ref = make(kClassSymRef);
  ASSERT_NE(ref, nullptr);
  setName(ref, u"BOLT");

  const struct {
    const char16_t* name;
    IMObject* def;
  } cases[] = {{u"bolt", defs[0]}, {u"NUT", defs[1]}, {u"Washer", nullptr}, {u"", nullptr}};
  for (const auto& c : cases) {
    IStr* text = MakeStr(c.name);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(d->Msg(MSG_DocFileFindSymDef, MpPtr(text)), c.def) << ToUtf8(c.name);
    text->Release();
  }
  d->Msg(MSG_DocFileMarkUsed, 0);
  EXPECT_TRUE(static_cast<IDbObject*>(defs[0])->DbIsUsedFlag());
  EXPECT_FALSE(static_cast<IDbObject*>(defs[1])->DbIsUsedFlag());

  MSGS_DocFileNewSheet ns{u"Plan B", 2};
  auto* sheet = static_cast<IDbObject*>(d->Msg(MSG_DocFileNewSheet, MpPtr(&ns)));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(d->Msg(MSG_DocFileFindSheet, MpPtr(u"plan b")), static_cast<IMObject*>(sheet));
  sheet->DbSetErased(true);
  ASSERT_TRUE(sheet->DbIsErased());
  EXPECT_EQ(d->Msg(MSG_DocFileFindSheet, MpPtr(u"plan b")), nullptr);
}

// Setting the current sheet shows and unlocks it; with sheets as pages the
// other sheets hide, except overlays and the COMMON sheet; what is not a
// sheet leaves none current.
TEST_F(DocTest, SettingTheCurrentSheet) {
  CVelFile* d = NewDoc("plan.vmdwg");
  IMObject* doc = d;
  auto add = [&](const char16_t* name, int32_t flags) {
    MSGS_DocFileNewSheet ns{name, flags};
    return static_cast<IMObject*>(doc->Msg(MSG_DocFileNewSheet, MpPtr(&ns)));
  };
  IMObject* common = d->DefaultSheet();
  IMObject* a = add(u"A", 0x2);
  IMObject* over = add(u"Over", 0x12);
  IMObject* c = add(u"C", 0x8);  // hidden and locked
  ASSERT_TRUE(common && a && over && c);
  auto hidden = [](IMObject* s) { return AsBool(s->Msg(MSG_EntSheetIsHidden, 0)); };
  struct Case {
    bool solo;
    IMObject* current;
    bool commonHidden, aHidden, overHidden, cHidden;
  } cases[] = {
      {true, c, false, true, false, false},
      {false, a, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.solo);
    doc->Msg(MSG_DocFileSetSheetSolo, MpBool(k.solo));
    EXPECT_EQ(AsBool(doc->Msg(MSG_DocFileIsSheetSolo, 0)), k.solo);
    doc->Msg(MSG_DocFileSetCurSheet, MpPtr(k.current));
    EXPECT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), k.current);
    EXPECT_FALSE(AsBool(k.current->Msg(MSG_EntSheetIsLocked, 0)));
    EXPECT_EQ(hidden(common), k.commonHidden);
    EXPECT_EQ(hidden(a), k.aHidden);
    EXPECT_EQ(hidden(over), k.overHidden);
    EXPECT_EQ(hidden(c), k.cHidden);
  }
  MSGS_DocFileMakeEntity m{0x60002, a};
  auto* line = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&m)));
  ASSERT_NE(line, nullptr);
  doc->Msg(MSG_DocFileAssignId, MpPtr(line));
  doc->Msg(MSG_DocFileSetCurSheet, MpPtr(line));
  EXPECT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), nullptr);
}

// A sheet's "name" and "flags" are fields of the metadata service: read,
// and written back into the sheet.
TEST_F(DocTest, SheetFieldsThroughTheMetadataService) {
  CVelFile* d = NewDoc("plan.vmdwg");
  MSGS_DocFileNewSheet ns{u"Plan", 2};
  auto* sheet = static_cast<IMObject*>(d->Msg(MSG_DocFileNewSheet, MpPtr(&ns)));
  ASSERT_NE(sheet, nullptr);
  auto* md = GPObj<IMetadata>(hMetadata);
  ASSERT_NE(md, nullptr);
  IStr* name = nullptr;
  ASSERT_TRUE(md->MDMObjGetData(sheet, u"name", &name, ENTDATA_STG));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name->StrPtr()), u"Plan");
  uint32_t flags = 0;
  ASSERT_TRUE(md->MDMObjGetData(sheet, u"flags", &flags, ENTDATA_UINT));
  EXPECT_EQ(flags, 2u);
  IStr* renamed = MakeStr(u"Ground");
  MSGS_MDMObjData setName{sheet, u"name", &renamed, ENTDATA_STG};
  EXPECT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&setName))));
  renamed->Release();
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(sheet->Msg(MSG_EntSheetGetName, 0))), u"Ground");
  uint32_t locked = 0xA;
  MSGS_MDMObjData setFlags{sheet, u"flags", &locked, ENTDATA_UINT};
  EXPECT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&setFlags))));
  EXPECT_TRUE(AsBool(sheet->Msg(MSG_EntSheetIsLocked, 0)));
  EXPECT_EQ(d->Msg(MSG_DocFileFindSheet, MpPtr(u"ground")), sheet);
}

// Every file we write carries the object-cache record before its entities;
// the COMMON sheet is made only for an entity that would stand outside any
// sheet, and never twice.
TEST_F(DocTest, SavingAndLoadingKeepsOneCommonSheet) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    size_t sheets;
  };
  const std::vector<uint8_t> cache = vtest::Rec49(130, 0, {1, 2, 3, 4});
  const Case cases[] = {
      {"cache record, then a sheet",
       File49({Header49(), cache, Sheet49(5, 0x83, u"COMMON"), vtest::Begin(), Ent49(98, 6), vtest::End()}),
       1},
      {"entities outside any sheet", File49({Header49(), cache, Ent49(98, 6), Ent49(98, 7)}), 1},
      {"no entity at all", File49({Header49(), cache}), 0},
      {"two sheets", File49({Header49(), Sheet49(5, 0x82, u"COMMON"), Sheet49(8, 2, u"Plan B")}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("plan.vmdwg");
    WriteFile(path, c.file);
    for (int round = 0; round < 3; ++round) {
      CVelFile* d = LoadDoc(path);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(Sheets(d).size(), c.sheets) << "round " << round;
      ASSERT_TRUE(d->SaveAs(FromUtf8(path).c_str())) << ToUtf8(d->LastAlert());
    }
  }
}

TEST_F(DocTest, EntitiesBeforeAnySheetLandInTheCommonSheet) {
  const std::string path = Path("plan.vmdwg");
  WriteFile(path, File49({Header49(), Ent49(98, 6), Ent49(99, 7, {1, 2})}));
  CVelFile* d = LoadDoc(path);
  ASSERT_NE(d, nullptr);
  const auto sheets = Sheets(d);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(AsU32(sheets[0]->Msg(MSG_EntSheetIsCommon, 0)), 1u);
  IDbObject* first = sheets[0]->DbFirstSL();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->DbId(), 6u);
  EXPECT_EQ(d->Msg(MSG_IdxGet, MpU32(7)), static_cast<IMObject*>(first->DbNextMain()));
}

// A record keeps the id stored in it, and what names an object by its id
// finds that object after the load: here two lines and a connector whose
// ends name the lines, in a drawing without tables or sheets whose header
// counter lags behind its ids, after a line that carries no id: neither the
// COMMON sheet the reader makes nor that line may take an id a later record
// carries. The file as the document saves it again, now with its tables and
// the sheet, keeps them too.
TEST_F(DocTest, RecordsKeepTheirIdsAndReferencesFindTheirObjects) {
  RegisterAtrFactories();
  auto doubles = [](std::initializer_list<double> values) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    for (double v : values) w.PutDouble(v);
    return out;
  };
  // A link reference {use, object id, origin point query}, its point not yet
  // worked out.
  auto linkRef = [](uint32_t use, uint32_t objId) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    w.Put32(0);
    w.Put16(254);
    w.Put16(DBATR_LINKREF);
    w.Put32(0);
    for (uint32_t v : {use, objId, static_cast<uint32_t>(EGI_ORG_PT)}) w.Put32(v);
    w.PutZeros(6 * 8);
    w.Patch32(0, static_cast<uint32_t>(out.size()));
    return out;
  };
  const std::vector<uint8_t> connector = Ent49(61, 3, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<uint8_t> file =
      File49({Header49(), Ent49(2, 0, doubles({9, 9, 9, 9})), Ent49(2, 1, doubles({1, 2, 3, 4})),
              Ent49(2, 2, doubles({5, 6, 7, 8})), connector, vtest::Begin(), linkRef(1, 1), linkRef(2, 2),
              vtest::End()});
  const std::string path = Path("links.vmdwg");
  WriteFile(path, file);
  for (const char* round : {"as written by hand", "as the document saved it"}) {
    SCOPED_TRACE(round);
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    for (uint32_t id : {1u, 2u, 3u}) {
      auto* o = static_cast<IDbObject*>(d->Msg(MSG_IdxGet, MpU32(id)));
      ASSERT_NE(o, nullptr) << id;
      EXPECT_EQ(o->DbId(), id);
      EXPECT_EQ(o->DbOType(), id == 3 ? 0x6003Du : 0x60002u) << id;
    }
    // The sheet and the line without an id: ids no record carries, each
    // finding its object.
    const auto sheets = Sheets(d);
    ASSERT_EQ(sheets.size(), 1u);
    IDbObject* unnamed = sheets[0]->DbFirstSL();
    ASSERT_NE(unnamed, nullptr);
    for (IDbObject* o : {sheets[0], unnamed}) {
      EXPECT_GT(o->DbId(), 3u);
      EXPECT_EQ(d->Msg(MSG_IdxGet, MpU32(o->DbId())), static_cast<IMObject*>(o));
    }
    // The connector's ends follow the lines they name.
    auto* link = static_cast<IDbObject*>(d->Msg(MSG_IdxGet, MpU32(3)));
    ASSERT_NE(link, nullptr);
    const GPOINT3D starts[2] = {{1, 2, 0}, {5, 6, 0}};
    link->DbSendAtrMsg(DBATR_LINKREF, MSG_AtrNotifyDataChanged, nullptr);
    for (uint32_t use : {1u, 2u}) {
      const auto* pt = static_cast<const GPOINT3D*>(
          link->DbSendAtrMsg(DBATR_LINKREF, MSG_AtrGetEvent, reinterpret_cast<void*>(MpU32(use))));
      ASSERT_NE(pt, nullptr) << use;
      EXPECT_EQ(pt->x, starts[use - 1].x) << use;
      EXPECT_EQ(pt->y, starts[use - 1].y) << use;
    }
    ASSERT_TRUE(d->SaveAs(FromUtf8(path).c_str())) << ToUtf8(d->LastAlert());
  }
}

// A save that cannot write the version of its path refuses before anything
// changes: nothing written, the undo history kept, the document still
// modified, and the user told why.
TEST_F(DocTest, SaveRefusalsKeepTheUndoHistoryAndTheModifiedFlag) {
  struct Case {
    const char* name;
    const char* alert;
  };
  const Case cases[] = {
      {"plan.txt", "extension"},
      {"plan.vel", "version 24"},
      {"plan.VMT", "version 24"},
  };
  CVelFile* d = NewDoc("plan.vmdwg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d->Msg(MSG_DocFileSetChanged, 0);
    SlotRelay ml(hDbMasterList);
    EXPECT_FALSE(d->SaveAs(FromUtf8(Path(c.name)).c_str()));
    EXPECT_EQ(ml.relay.Count(MSG_DbMLPurge), 0);
    EXPECT_TRUE(d->Modified());
    EXPECT_FALSE(fs::exists(Path(c.name)));
    EXPECT_NE(ToUtf8(d->LastAlert()).find(c.alert), std::string::npos) << ToUtf8(d->LastAlert());
    EXPECT_EQ(d->Path(), FromUtf8(Path("plan.vmdwg")));
  }
  // A save that can be written purges, writes and clears the flag.
  SlotRelay ml(hDbMasterList);
  EXPECT_TRUE(d->SaveAs(FromUtf8(Path("plan.vmdwg")).c_str()));
  EXPECT_EQ(ml.relay.Count(MSG_DbMLPurge), 1);
  EXPECT_FALSE(d->Modified());
}

TEST_F(DocTest, FailedWriteKeepsTheModifiedFlagAndTheOldFile) {
  CVelFile* d = NewDoc("plan.vmdwg");
  const std::string target = Path("plan.vmdwg");
  ASSERT_TRUE(d->SaveAs(FromUtf8(target).c_str()));
  const std::vector<uint8_t> before = ReadFile(target);
  d->Msg(MSG_DocFileSetChanged, 0);
  // Into a folder that does not exist: nothing can be written there.
  EXPECT_FALSE(d->SaveAs(FromUtf8(Path("missing/plan.vmdwg")).c_str()));
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(d->Path(), FromUtf8(target));
  // A read-only document refuses and leaves its file alone.
  d->Msg(MSG_DocFileSetReadOnly, MpBool(true));
  d->Msg(MSG_DocFileSave, 0);
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(ToUtf8(d->LastAlert()), "Trying to save a read-only document:\n" + target);
  EXPECT_EQ(ReadFile(target), before);
}

// An object whose store gave no bytes: its record would be missing from
// the file.
class ZeroStore final : public CDbObject {
 public:
  using CDbObject::CDbObject;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60002);
      case MSG_DocFileBodySize:
      case MSG_EntFrameSize:
        return RtnInt(0);
      case MSG_DocFileWriteBody:
        return nullptr;
    }
    MSGFWDBASE(CDbObject);
  }
};

// A line whose record comes out shorter than its sizes declare: the next
// record would start inside it.
class ShortLine final : public CVelLine2 {
 public:
  using CVelLine2::CVelLine2;
  int64_t BodySize(uint32_t version) override { return CVelLine2::BodySize(version) + 8; }
};

// A store that gave nothing or another size than it declared (an object's
// record, or the record of the object cache or the named-object index when
// their blocks cannot be had) fails the save: the old file stays as it was,
// the drawing stays modified and the user is told which record could not be
// stored.
TEST_F(DocTest, RecordsThatCouldNotBeStoredFailTheSave) {
  enum class Spoil { kObject, kEntitySize, kStoreBlocks };
  struct Case {
    const char* name;
    Spoil spoil;
    const char* alert;
  };
  const Case cases[] = {
      {"object", Spoil::kObject, "record of object"},
      {"entity", Spoil::kEntitySize, "came out another size than declared"},
      {"object cache", Spoil::kStoreBlocks, "the object cache could not be stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVelFile* d = NewDoc("plan.vmdwg");
    const std::string target = Path("plan.vmdwg");
    ASSERT_TRUE(d->SaveAs(FromUtf8(target).c_str()));
    const std::vector<uint8_t> before = ReadFile(target);
    // The stores build their records in blocks of 1 MiB from the system
    // object: out of memory, it refuses them.
    std::optional<SlotRelay> sys;
    if (c.spoil == Spoil::kObject) {
      new ZeroStore(Sheets(d)[0], 0);
    } else if (c.spoil == Spoil::kEntitySize) {
      new ShortLine(d->Doc(), AsEntity(static_cast<IMObject*>(Sheets(d)[0])));
    } else {
      sys.emplace(hSystemM);
      sys->relay.answer = [inner = sys->relay.inner](MSGID id, MPPTR mp) -> void* {
        return id == MSG_SysAlloc && mp == (1u << 20) ? nullptr : inner->Msg(id, mp);
      };
    }
    d->Msg(MSG_DocFileSetChanged, 0);
    EXPECT_FALSE(d->SaveAs(FromUtf8(target).c_str()));
    sys.reset();
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);  // the failure is told through the queue
    EXPECT_TRUE(d->Modified());
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_FALSE(fs::exists(Path("plan.$$$")));
    EXPECT_NE(ToUtf8(d->LastAlert()).find(c.alert), std::string::npos) << ToUtf8(d->LastAlert());
    d->SetModified(false);
  }
}

// The node counts of a record have 16 bits: an entity with more nodes is
// neither left out nor cut, the save refuses, names it and keeps the old
// file and the modified flag; at the limit it saves and comes back whole.
TEST_F(DocTest, EntitiesPastTheirNodeCountsRefuseTheSave) {
  struct Case {
    const char* name;
    int32_t code;
    uint32_t nodes;
    bool saves;
  };
  const Case cases[] = {
      {"path", kClassPath2, 40000, false},
      {"path at the limit", kClassPath2, 32767, true},
      {"spline", kClassSpline2, 40000, false},
      {"arrow", kClassArrow, 40000, false},
      {"Bezier curve", kClassBezier2, 70000, false},
      {"Bezier curve at the limit", kClassBezier2, 65535, true},
  };
  // The node list, as the metadata service gives it to whoever edits it.
  auto nodes = [](IMObject* e) {
    IArray* a = nullptr;
    auto* md = GPObj<IMetadata>(hMetadata);
    EXPECT_TRUE(md && md->MDMObjGetData(e, u"nodelist2", &a, ENTDATA_NLIST2));
    return a;
  };
  auto count = [&](IMObject* e) -> uint32_t { return nodes(e) ? nodes(e)->ArCount() : 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = Path("plan.vmdwg");
    CVelFile* d = NewDoc("plan.vmdwg");
    ASSERT_TRUE(d->SaveAs(FromUtf8(target).c_str()));
    const std::vector<uint8_t> before = ReadFile(target);
    MSGS_DocFileMakeEntity make{c.code, nullptr};
    auto* e = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&make)));
    ASSERT_NE(e, nullptr);
    std::vector<GPOINT2D> points(c.nodes);
    for (uint32_t i = 0; i < c.nodes; ++i) points[i] = GPOINT2D{double(i), double(i % 7)};
    IArray* list = nodes(e);
    ASSERT_NE(list, nullptr);
    list->ArClear();
    list->ArAppend(points.data(), c.nodes);
    ASSERT_EQ(count(e), c.nodes);
    const uint32_t id = d->AssignId(e);
    d->Msg(MSG_DocFileSetChanged, 0);
    EXPECT_EQ(d->SaveAs(FromUtf8(target).c_str()), c.saves);
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);  // a failure is told through the queue
    EXPECT_FALSE(fs::exists(Path("plan.$$$")));
    if (!c.saves) {
      EXPECT_TRUE(d->Modified());
      EXPECT_EQ(ReadFile(target), before);
      const std::string alert = ToUtf8(d->LastAlert());
      EXPECT_NE(alert.find("with the id " + std::to_string(id) + " has more nodes"), std::string::npos)
          << alert;
      d->SetModified(false);
      continue;
    }
    EXPECT_FALSE(d->Modified());
    CVelFile* back = LoadDoc(target);
    ASSERT_NE(back, nullptr);
    IDbObject* sheet = Sheets(back)[0];
    IDbObject* first = sheet->DbFirstSL();
    ASSERT_TRUE(first && first != sheet->DbSLEnd());
    EXPECT_EQ(count(first), c.nodes);
  }
}

// The document's own fields for the metadata service, and its desktop
// launcher named after the file.
TEST_F(DocTest, MetadataFieldsAndDesktopShortcut) {
  CVelFile* d = NewDoc("house plan.vmdwg");
  IMObject* md = pgp[hMetadata];
  ASSERT_NE(md, nullptr);
  IStr* name = nullptr;
  MSGS_MDMObjData r{d, u"DocName", &name, ENTDATA_STG};
  ASSERT_TRUE(md->Msg(MSG_MDMObjGetData, MpPtr(&r)));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name->StrPtr()), FromUtf8(Path("house plan.vmdwg")));
  uint32_t views = 99;
  MSGS_MDMObjData v{d, u"NrOpenViews", &views, ENTDATA_UINT};
  ASSERT_TRUE(md->Msg(MSG_MDMObjGetData, MpPtr(&v)));
  EXPECT_EQ(views, 0u);

  SlotRelay wm(hWinMgr);
  std::u16string linkName, linkTarget;
  wm.relay.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_WMgrDesktopShortcut) return nullptr;
    const auto* s = reinterpret_cast<const MSGS_WMgrShortcut*>(mp);
    linkName = s->name;
    linkTarget = s->target;
    return RtnBool(true);
  };
  EXPECT_TRUE(AsBool(d->Msg(MSG_DocFileDesktopShortcut, 0)));
  EXPECT_EQ(linkName, u"house plan");
  EXPECT_EQ(linkTarget, FromUtf8(Path("house plan.vmdwg")));
}

// The answers of the close question: 0 (dismissed) keeps everything, 1
// discards, 2 saves; the program is asked to end only after a discard or a
// save that succeeded.
TEST_F(DocTest, CloseQuestionAnswers) {
  struct Case {
    int32_t button;
    bool saveFails;
    bool modifiedAfter;
    const char16_t* script;  // what the script manager is asked to run, or null
  };
  const Case cases[] = {
      {0, false, true, nullptr},   {3, false, true, nullptr}, {1, false, false, u"QUIT;"},
      {2, false, false, u"EXIT;"}, {2, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CVelFile* d = NewDoc(c.saveFails ? "missing/plan.vmdwg" : "plan.vmdwg");
    d->Msg(MSG_DocFileSetChanged, 0);
    SlotRelay scripts(hScriptMgr, true);
    scripts.relay.answer = [](MSGID, MPPTR) -> void* { return nullptr; };
    MSGS_DlgResult r{c.button, nullptr, nullptr};
    d->Msg(MSG_DlgResult, MpPtr(&r));
    EXPECT_EQ(d->Modified(), c.modifiedAfter);
    if (c.script) {
      ASSERT_EQ(scripts.relay.got.size(), 1u);
      EXPECT_EQ(scripts.relay.got[0].second, c.script);
    } else {
      EXPECT_TRUE(scripts.relay.got.empty());
    }
    d->SetModified(false);  // the next case counts its own document alone
  }
  // With another drawing modified, the program goes on: only this
  // document's views close.
  CVelFile* other = NewDoc("other.vmdwg");
  other->Msg(MSG_DocFileSetChanged, 0);
  CVelFile* d = NewDoc("plan.vmdwg");
  d->Msg(MSG_DocFileSetChanged, 0);
  SlotRelay scripts(hScriptMgr, true);
  scripts.relay.answer = [](MSGID, MPPTR) -> void* { return nullptr; };
  SlotRelay dm(hDocMgr);
  dm.relay.answer = [](MSGID, MPPTR) -> void* { return nullptr; };
  MSGS_DlgResult r{1, nullptr, nullptr};
  d->Msg(MSG_DlgResult, MpPtr(&r));
  EXPECT_TRUE(scripts.relay.got.empty());
  EXPECT_EQ(dm.relay.Count(MSG_DMgrCloseDocViews), 1);
}

// A compressed body that does not decode, or a record chain that breaks:
// what could be read is there, the document is read-only with the reason,
// and no save replaces the file it came from.
TEST_F(DocTest, DamagedDrawingOpensReadOnly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  // An imploded stream (binary literals, a 4 KiB window) that holds the
  // header's and a sheet's records and stops without its end code.
  std::vector<uint8_t> imploded = {'Z', 'O', 'L', 'V', 49, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6};
  {
    const std::vector<uint8_t> plain = File49({Header49(), Sheet49(5, 0x82, u"COMMON")});
    uint32_t bits = 0, held = 0;
    for (size_t i = 16; i < plain.size(); ++i) {
      bits |= uint32_t{plain[i]} << (held + 1);  // a 0 bit, then the literal
      for (held += 9; held >= 8; held -= 8, bits >>= 8) imploded.push_back(uint8_t(bits));
    }
    imploded.push_back(uint8_t(bits));
  }
  std::vector<uint8_t> broken = File49({Header49(), Ent49(98, 6)});
  broken.insert(broken.end(), {0x40, 0, 0, 0, 2, 0});  // a record longer than what is left
  // A line whose body is cut short: its object cannot read it and it is
  // left out, so the drawing is not read whole either.
  const std::vector<uint8_t> shortLine = Ent49(2, 7, std::vector<uint8_t>(8, 0));
  const std::vector<uint8_t> dropped =
      File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), shortLine, Line49(8), vtest::End()});
  const Case cases[] = {
      {"imploded", imploded, "compressed data"},
      {"broken chain", broken, "record chain is broken"},
      {"record dropped", dropped, "1 damaged record could not be read and was left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("plan.vmdwg");
    WriteFile(path, c.file);
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ReadOnly());
    EXPECT_NE(ToUtf8(d->LoadProblem()).find(c.reason), std::string::npos) << ToUtf8(d->LoadProblem());
    d->Msg(MSG_DocFileSetChanged, 0);
    d->Msg(MSG_DocFileSave, 0);
    EXPECT_EQ(ReadFile(path), c.file);
    EXPECT_TRUE(d->Modified());
  }
}

// Files that are not drawings, or not whole enough to show anything, are
// refused with the file named and the reason: no document, so nothing that
// a save could write over them; the file stays as it was.
TEST_F(DocTest, FilesThatAreNotDrawingsAreRefused) {
  std::vector<uint8_t> oldHeader(128, 0);
  oldHeader[47] = 25;
  // The file with the bytes at offsets set.
  const auto with = [](std::vector<uint8_t> file, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    for (const auto& [at, v] : bytes) file[at] = v;
    return file;
  };
  const auto withVersion = [&](const std::vector<uint8_t>& file, size_t at, uint8_t version) {
    return with(file, {{at, version}});
  };
  const std::vector<uint8_t> good = File49({Header49(), Sheet49(5, 0x82, u"COMMON")});
  // A picture: its signature, its header chunk and a data chunk of
  // compressed (here: scattered) bytes.
  std::vector<uint8_t> png = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,
                              13,   'I',  'H', 'D', 'R',  0,    0,    1,    0x40, 0,    0,
                              0,    0xC8, 8,   2,   0,    0,    0,    0x1D, 0x2F, 0x44, 0x80};
  png.insert(png.end(), {0, 0, 0, 0x60, 'I', 'D', 'A', 'T'});
  for (uint32_t x = 12345; png.size() < 400;) png.push_back(uint8_t((x = x * 1103515245u + 12345u) >> 24));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  } const cases[] = {
      {"a picture", withVersion(png, 47, 0x89), "its version number, 137, is not one of a drawing"},
      {"a picture whose bytes read as version 31", with(png, {{47, 31}, {48, 0}}),
       "is not a drawing (record"},
      {"... and as compressed", with(png, {{47, 31}, {48, 1}}),
       "is not a drawing (its compressed data cannot be read)"},
      {"current header, version 50", withVersion(good, 4, 50),
       "its version number, 50, is not one of a drawing"},
      {"current header, version 39", withVersion(good, 4, 39),
       "its version number, 39, is not one of a drawing"},
      {"old header, version 0", withVersion(oldHeader, 47, 0),
       "its version number, 0, is not one of a drawing"},
      {"old header, version 49", withVersion(oldHeader, 47, 49),
       "its version number, 49, is not one of a drawing"},
      {"a header and no record", File49({}), "the drawing is damaged (it ends after its file header)"},
      {"an old header and no record", oldHeader, "is not a drawing (it holds no record)"},
      {"a first record that breaks", File49({{0x40, 0, 0, 0, 2, 0}}),
       "the drawing is damaged (record runs past the end of the data at byte 16)"},
      {"empty", {}, "the file is empty"},
      {"shorter than its header",
       {'Z', 'O', 'L', 'V', 49},
       "the drawing is damaged: it is cut short at 5 bytes, inside its file header"},
      {"shorter than a header without a drawing's start",
       {'Z', 'O', 'L', 'X', 49},
       "at 5 bytes it is too short to be a drawing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("pic.vmdwg");
    WriteFile(path, c.file);
    auto* d = new CVelFile();
    const std::u16string name = FromUtf8(path);
    EXPECT_FALSE(d->Msg(MSG_DocFileLoad, MpPtr(name.c_str())));
    const std::string why = ToUtf8(d->ReadFailure());
    EXPECT_NE(why.find("Cannot open " + path + ": "), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    static_cast<IDbObject*>(d)->DbRemove();
    d->Release();
    EXPECT_EQ(ReadFile(path), c.file);
  }
  // The same drawing with a version it has opens.
  WriteFile(Path("plan.vmdwg"), good);
  EXPECT_NE(LoadDoc(Path("plan.vmdwg")), nullptr);
}

// A compressed drawing of the older generation cut short, as a copy that
// did not finish leaves it, is told as a damaged drawing wherever it was
// cut, never as a file of another kind: cut inside its header or before its
// first record is whole it is refused, cut later what decoded opens
// read-only. The same bytes without the header's text are no drawing. The
// file stays as it was.
TEST_F(DocTest, ACompressedOlderDrawingCutShortIsToldAsDamaged) {
  vtest::PkwarePeer peer;
  std::string err;
  ASSERT_TRUE(peer.Ready(&err)) << err;
  // The older generation's test drawing (made by the outside writer), its
  // records imploded by the outside peer behind its header, flagged
  // compressed.
  const std::vector<uint8_t> plain =
      ReadFile(std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/data/oldgen/v25.vm7");
  ASSERT_GT(plain.size(), 128u);
  WriteFile(Path("records"), std::vector<uint8_t>(plain.begin() + 128, plain.end()));
  ASSERT_TRUE(peer.Implode(Path("records"), Path("imploded"), "binary", "large", &err)) << err;
  const std::vector<uint8_t> stream = ReadFile(Path("imploded"));
  std::vector<uint8_t> whole(plain.begin(), plain.begin() + 128);
  whole[48] = 1;
  whole.insert(whole.end(), stream.begin(), stream.end());
  WriteFile(Path("whole.vm7"), whole);
  CVelFile* full = LoadDoc(Path("whole.vm7"));
  ASSERT_NE(full, nullptr) << "the whole drawing does not open";
  EXPECT_FALSE(full->ReadOnly()) << ToUtf8(full->LoadProblem());

  constexpr char kEarly[] =
      "the drawing is damaged: it is cut short, before the end of its first record (its compressed data "
      "ends before its end code).";
  constexpr char kLate[] =
      "is damaged: it is cut short (its compressed data ends before its end code); what could be read opens "
      "read-only.";
  const struct Case {
    const char* name;
    size_t size;
    bool foreign;      // the header's text blanked out
    bool opens;        // read-only, with what decoded
    std::string said;  // in the refusal or the load problem
  } cases[] = {
      {"inside the header's text", 20, false, false, "cut short at 20 bytes, inside its file header."},
      {"at the header's last byte", 127, false, false, "cut short at 127 bytes, inside its file header."},
      {"right after the header", 128, false, false, kEarly},
      {"in the first record", 128 + 6, false, false, kEarly},
      {"halfway", 128 + stream.size() / 2, false, true, kLate},
      {"before the last byte", whole.size() - 1, false, true, kLate},
      {"another kind of file, cut in the first record", 128 + 6, true, false,
       "it is not a drawing (its compressed data cannot be read)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    if (c.foreign) std::fill(file.begin(), file.begin() + 44, uint8_t{' '});
    const std::string path = Path("cut.vm7");
    WriteFile(path, file);
    auto* d = new CVelFile();
    const std::u16string name = FromUtf8(path);
    const bool opened = d->Msg(MSG_DocFileLoad, MpPtr(name.c_str())) != nullptr;
    EXPECT_EQ(opened, c.opens) << ToUtf8(d->ReadFailure());
    const std::string said = ToUtf8(opened ? d->LoadProblem() : d->ReadFailure());
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (opened) {
      EXPECT_TRUE(d->ReadOnly());
    } else {
      EXPECT_EQ(said.find("Cannot open " + path + ": "), 0u) << said;
    }
    static_cast<IDbObject*>(d)->DbRemove();
    d->Release();
    EXPECT_EQ(ReadFile(path), file);
  }
}

// What a save killed before it finished left beside the drawing: a damaged
// file goes when the drawing opens, a drawing that reads whole is kept
// under a name of its own (never over an earlier one kept), and the file of
// a save under way (its lock held) stays.
TEST_F(DocTest, OpeningADrawingSettlesWhatASaveLeft) {
  const std::string path = Path("plan.vmdwg"), temp = Path("plan.$$$");
  const std::vector<uint8_t> newer = File49({Header49(), Sheet49(5, 0x82, u"COMMON"), Line49(7)});
  std::vector<uint8_t> cut = newer;
  cut.resize(cut.size() - 7);
  const struct {
    const char* name;
    std::vector<uint8_t> left;
    bool held;
    const char* keptAs;  // empty: nothing kept
  } cases[] = {
      {"garbage", std::vector<uint8_t>(5000, 1), false, ""},
      {"truncated", cut, false, ""},
      {"held", std::vector<uint8_t>(5000, 1), true, ""},
      {"whole", newer, false, "plan.recovered.vmdwg"},
      {"whole again", newer, false, "plan.recovered-2.vmdwg"},
  };
  WriteFile(path, File49({Header49(), Sheet49(5, 0x82, u"COMMON")}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(temp, c.left);
    const int lock = c.held ? ::open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.held) {
      ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    }
    ASSERT_NE(LoadDoc(path), nullptr);
    EXPECT_EQ(fs::exists(temp), c.held);
    if (*c.keptAs) {
      EXPECT_EQ(ReadFile(Path(c.keptAs)), c.left);
    }
    if (lock >= 0) ::close(lock);
    fs::remove(temp);
  }
}

// The resident memory of the process now, in KiB.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// One object id far above the others costs one entry of the index, not a
// table as long as the id: the drawing opens in little memory, its objects
// are found by their ids, new ones take ids above it, and it saves and
// opens again the same. Loaded in a child process, whose peak the test
// reads.
TEST_F(DocTest, OneLargeObjectIdCostsLittleMemory) {
  constexpr uint32_t kFar = 400000000;
  const std::string path = Path("far.vmdwg");
  WriteFile(path, File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Line49(7), Line49(kFar),
                          vtest::End()}));
  const long before = ResidentKiB();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Which check failed, as the exit code.
    CVelFile* d = LoadDoc(path);
    if (!d) ::_exit(10);
    IMObject* self = d;
    auto at = [&](uint32_t id) { return static_cast<IDbObject*>(self->Msg(MSG_IdxGet, MpU32(id))); };
    if (!at(kFar) || at(kFar)->DbId() != kFar || !at(7) || at(7)->DbId() != 7 || !at(5)) ::_exit(11);
    MSGS_DocFileMakeEntity make{0x60002, nullptr};
    auto* made =
        static_cast<IDbObject*>(static_cast<IMObject*>(self->Msg(MSG_DocFileMakeEntity, MpPtr(&make))));
    if (!made || d->AssignId(static_cast<IMObject*>(made)) <= kFar || at(made->DbId()) != made) ::_exit(12);
    const uint32_t madeId = made->DbId();
    if (!d->SaveAs(FromUtf8(path).c_str())) ::_exit(13);
    CVelFile* back = LoadDoc(path);
    if (!back) ::_exit(14);
    IMObject* other = back;
    for (uint32_t id : {7u, kFar, madeId}) {
      auto* o = static_cast<IDbObject*>(other->Msg(MSG_IdxGet, MpU32(id)));
      if (!o || o->DbId() != id) ::_exit(15);
    }
    // Forgotten ids are gone from the index.
    back->ForgetId(kFar);
    if (other->Msg(MSG_IdxGet, MpU32(kFar))) ::_exit(16);
    ::_exit(0);
  }
  int status = 0;
  struct rusage use {};
  ASSERT_EQ(::wait4(pid, &status, 0, &use), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 not opened, 11 not found by id, 12 new id, 13 not saved, "
                                       "14 not opened again, 15 not found again, 16 not forgotten";
  // A table as long as the id would take 3 GiB.
  EXPECT_LT(use.ru_maxrss - before, 512L * 1024) << "peak " << use.ru_maxrss << " KiB, before " << before;
}

// A drawing of many megabytes, whose read bytes the load gives back behind
// it as it goes (to the system, or from the larger size on, to the heap the
// entities are made on): every record still becomes its object, and the
// save writes each record as the file had it. Lines and texts whose
// numbers and characters all differ, so that a record read from given-back
// memory (zeros, or another object's bytes) or from another place would
// show.
TEST_F(DocTest, ALargeDrawingLoadsEveryRecordAsWritten) {
  struct Case {
    uint32_t count;
    size_t atLeast;  // the file's size
  };
  for (const Case c : {Case{120000, size_t{8} << 20}, Case{280000, size_t{17} << 20}}) {
    SCOPED_TRACE(c.count);
    std::vector<uint8_t> entities;
    for (uint32_t i = 0; i < c.count; ++i) {
      std::vector<uint8_t> body;
      RecWriter w(&body);
      uint16_t type = 2;
      if (i % 2 == 0) {
        for (double v : {1.0 * i, 2.0 * i + 0.5, 3.0 * i + 0.25, 4.0 * i + 0.125}) w.PutDouble(v);
      } else {
        type = 5;
        Text2 t;
        t.origin = {0.5 * i, -0.5 * i};
        for (char ch : "Room " + std::to_string(i)) t.text += static_cast<char16_t>(ch);
        t.WriteBody(w, 49);
      }
      const std::vector<uint8_t> rec = Ent49(type, 10 + i, body);
      entities.insert(entities.end(), rec.begin(), rec.end());
    }
    std::vector<uint8_t> file = File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin()});
    file.insert(file.end(), entities.begin(), entities.end());
    const std::vector<uint8_t> end = vtest::End();
    file.insert(file.end(), end.begin(), end.end());
    ASSERT_GT(file.size(), c.atLeast) << "the drawing spans several large pages";
    const std::string path = Path("large.vmdwg"), saved = Path("saved.vmdwg");
    WriteFile(path, file);
    file = {};

    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->LastAlert().empty()) << ToUtf8(d->LastAlert());
    IMObject* self = d;
    for (uint32_t i : {0u, 1u, c.count / 2, c.count / 2 + 1, c.count - 2, c.count - 1}) {
      auto* o = static_cast<IDbObject*>(self->Msg(MSG_IdxGet, MpU32(10 + i)));
      ASSERT_NE(o, nullptr) << "id " << 10 + i;
      EXPECT_EQ(o->DbOType(), kClassBase + (i % 2 ? 5u : 2u)) << "id " << 10 + i;
    }
    ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
    const std::vector<uint8_t> out = ReadFile(saved);
    EXPECT_NE(std::search(out.begin(), out.end(), entities.begin(), entities.end()), out.end())
        << "the saved drawing does not hold the records as read";
  }
}

TEST_F(DocTest, MissingFileIsNotOpened) { EXPECT_EQ(LoadDoc(Path("none.vmdwg")), nullptr); }

// Script text that reaches the document from a drawing runs only when the
// user allows it; the document's own keywords never ask.
TEST_F(DocTest, DrawingScriptsGoThroughTheTrustGate) {
  struct Case {
    int32_t choice;  // TRUSTCHOICE, or -1: no one to ask (a headless run)
    bool runs;
  };
  const Case cases[] = {{TRUSTCHOICE_REFUSE, false}, {TRUSTCHOICE_ONCE, true}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    TrustGateReset();
    Relay asker;
    asker.answer = [&](MSGID id, MPPTR) -> void* {
      return id == MSG_TrustAsk ? RtnInt(16 + c.choice) : nullptr;
    };
    TrustGateSetAsker(c.choice >= 0 ? &asker : nullptr);
    CVelFile* d = NewDoc("plan.vmdwg");
    SlotRelay scripts(hScriptMgr, true);
    scripts.relay.answer = [](MSGID, MPPTR) -> void* { return nullptr; };
    SlotRelay wm(hWinMgr);  // no window manager: the framework's dialog cannot ask
    wm.relay.answer = [](MSGID, MPPTR) -> void* { return nullptr; };
    if (c.choice < 0) pgp[hWinMgr] = nullptr;
    d->Msg(MSG_ScriptRunText, MpPtr(u"RUN \"/bin/sh\";"));
    d->Msg(MSG_ScriptRunText, MpPtr(u"\rignored"));
    EXPECT_EQ(scripts.relay.Count(MSG_ScriptRunText), c.runs ? 1 : 0);
    TrustGateSetAsker(nullptr);
  }
  TrustGateReset();
}

}  // namespace

}  // namespace document_test
