// The common entity base: attributes taken from the document, colours by
// role, frame sizes, drawing set-up (erased, selected, plain), copying with
// and without replacement, the identity table, and records whose header or
// body does not fit.
#include <algorithm>

#include "entities/VelLines.h"
#include "tarne/Attributes.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_entity_test {

using namespace enttest;

namespace {

// An object with a fill record, as the closed classes keep one.
class FilledEnt : public CVelEntity {
 public:
  FilledEnt(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) { Msg(MSG_EntInitAttr, 0); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_FSGetFillAttr) return &fill;
    return CVelEntity::Msg(idMsg, mp);
  }
  GFILLREC fill{};
};

// A table entry (kind 129) for the frame sizes of blocks.
class EntryEnt : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntIsIBlock) return RtnBool(true);
    if (idMsg == MSG_EntBlockKind) return RtnU32(kind);
    return CVelEntity::Msg(idMsg, mp);
  }
  uint32_t kind = 129;
};

class VelEntityTest : public EntTest {};

TEST_F(VelEntityTest, NewObjectTakesTheDocumentsCurrentAttributes) {
  doc.cur = {2, 0xFFFF0000, 0, 3, 0};
  CVelEntity* line = Make(kClassLine2);
  ASSERT_NE(line, nullptr);
  const ENTPROPS& p = line->Props();
  EXPECT_EQ(p.weight, 2u);
  EXPECT_EQ(p.color, 0xFFFF0000u);
  EXPECT_EQ(p.layer, 3u);
  // The document's text colour was offered as role 3.
  EXPECT_GE(doc.Count(MSG_EntGetColor), 1u);
  // Only objects with a fill record take the current fill.
  auto* filled = new FilledEnt(doc.Doc(), root->Ent());
  EXPECT_EQ(filled->fill.styleId, 9u);
  EXPECT_EQ(filled->fill.color, 0xFF00FF00u);
}

TEST_F(VelEntityTest, ColoursByRole) {
  CVelEntity* line = Make(kClassLine2);
  auto* filled = new FilledEnt(doc.Doc(), root->Ent());
  MSGS_EntSetColor red{0xFFFF0000, 0}, blue{0xFF0000FF, 1};
  line->Msg(MSG_EntSetColor, MpPtr(&red));
  line->Msg(MSG_EntSetColor, MpPtr(&blue));
  filled->Msg(MSG_EntSetColor, MpPtr(&blue));
  const struct {
    CVelEntity* e;
    int role;
    uint32_t want;
  } cases[] = {
      {line, 0, 0xFFFF0000},   {line, 1, kNoColor},   {line, 3, kNoColor},
      {filled, 1, 0xFF0000FF}, {filled, 2, kNoColor},
  };
  for (const auto& c : cases) EXPECT_EQ(AsU32(c.e->Msg(MSG_EntGetColor, c.role)), c.want) << c.role;
  // Role 4 is the document's background, with a repaint.
  MSGS_EntSetColor bk{0xFF101010, 4};
  line->Msg(MSG_EntSetColor, MpPtr(&bk));
  EXPECT_EQ(doc.Last(MSG_DocFileSetBkColor), 0xFF101010u);
  EXPECT_EQ(doc.Count(MSG_DocFileInvalidate), 1u);
}

TEST_F(VelEntityTest, FrameSizes) {
  CVelEntity* line = Make(kClassLine2);
  auto* filled = new FilledEnt(doc.Doc(), root->Ent());
  auto* entry = new EntryEnt(doc.Doc(), root->Ent());
  auto* table = new EntryEnt(doc.Doc(), root->Ent());
  table->kind = 4;
  const struct {
    CVelEntity* e;
    uint32_t version, want;
  } cases[] = {
      {line, 49, 30}, {filled, 49, 42}, {line, 40, 30}, {filled, 39, 32}, {line, 25, 32},  {line, 24, 28},
      {entry, 25, 4}, {entry, 49, 12},  {table, 25, 6}, {table, 24, 12},  {table, 40, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(AsU32(c.e->Msg(MSG_EntFrameSize, c.version)), c.want) << c.version;
}

TEST_F(VelEntityTest, DrawingSetUp) {
  Recorder gp;
  CVelEntity* line = Make(kClassLine2);
  line->Props().weight = 3;
  line->Props().color = 0xFF123456;
  auto setup = [&] {
    gp.log.clear();
    line->Msg(MSG_EntSetupGeoProc, MpPtr(reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&gp))));
  };
  setup();
  EXPECT_EQ(gp.Last(MSG_GPSetObj), reinterpret_cast<MPPTR>(static_cast<IMObject*>(line)));
  EXPECT_EQ(gp.Last(MSG_GPSetLWidth), 3u);
  EXPECT_EQ(gp.Last(MSG_GPSetLColor), 0xFF123456u);
  EXPECT_EQ(gp.Last(MSG_GPSetFColor), 0u);

  line->Ent()->DbSetSelected(true);
  setup();
  for (MSGID id : {MSG_GPSetLColor, MSG_GPSetFColor, MSG_GPSetTColor}) EXPECT_EQ(gp.Last(id), kSelectedColor);
  EXPECT_EQ(gp.Last(MSG_GPSetLStyleIB), 0u);
  line->Ent()->DbSetSelected(false);

  // A half-transparent reference.
  line->Ent()->DbSetVisRef(true);
  setup();
  EXPECT_EQ(gp.Last(MSG_GPSetLColor), 0x7F123456u);
  line->Ent()->DbSetVisRef(false);

  doc.background = 0xFFEEDDCC;
  line->Ent()->DbErase(true);
  setup();
  for (MSGID id : {MSG_GPSetLColor, MSG_GPSetFColor, MSG_GPSetTColor}) EXPECT_EQ(gp.Last(id), 0xFFEEDDCCu);
  EXPECT_EQ(gp.Last(MSG_GPSetLStyleIB), 0u);
}

TEST_F(VelEntityTest, CopyGivesNewIdsAndReplacementKeepsTheOldOne) {
  auto* line = Make<CVelLine2>(kClassLine2);
  doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(line)));
  const uint32_t id = line->Ent()->EntGetId();
  line->m_line = {{1, 2}, {3, 4}};
  auto* copy = static_cast<CVelLine2*>(static_cast<IMObject*>(line->Ent()->EntCopy(false, nullptr)));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Ent()->EntGetId(), id);
  EXPECT_NE(copy->Ent()->EntGetId(), 0u);
  EXPECT_EQ(copy->m_line.end.y, 4.0);
  EXPECT_FALSE(line->Ent()->DbIsErased());

  auto* repl = static_cast<CVelLine2*>(static_cast<IMObject*>(line->Ent()->EntCopy(true, nullptr)));
  ASSERT_NE(repl, nullptr);
  EXPECT_EQ(repl->Ent()->EntGetId(), id);
  EXPECT_TRUE(line->Ent()->DbIsErased());
  EXPECT_EQ(doc.index[id], static_cast<IMObject*>(repl));
  // The replacement stands where the old object stood.
  EXPECT_EQ(static_cast<IMObject*>(repl->Ent()->DbNext()), static_cast<IMObject*>(line));
}

TEST_F(VelEntityTest, IdentityTable) {
  const auto table = VelClassTable();
  ASSERT_EQ(table.size(), 32u);
  for (const VelClassInfo& c : table) {
    EXPECT_EQ(c.code, 0x60000u + c.type) << c.className;
    EXPECT_EQ(FindVelClass(c.code), &c);
    CVelEntity* e = VelMakeEntity(c.code, doc.Doc(), root->Ent());
    if (!e) continue;  // a family not built into this plug-in
    EXPECT_EQ(AsU32(e->Msg(MSG_DbOType, 0)), c.code) << c.className;
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetRecType, 0)), c.type) << c.className;
    EXPECT_EQ(AsInt(e->Msg(MSG_EntGetClassNum, 0)), c.menu) << c.className;
  }
  EXPECT_EQ(FindVelClass(0x60050)->listName, std::u16string_view(u"path2"));
  EXPECT_EQ(FindVelClass(0x60003)->menu, 111);
  EXPECT_EQ(FindVelClass(0x60020), nullptr);  // the keeper of other plug-ins' records
  EXPECT_EQ(VelMakeEntity(0x60020, doc.Doc(), root->Ent()), nullptr);
}

// A save reads what a record needs from each entity of a class row
// directly (the drawing holds them by the hundred thousand): the answers
// must be those its messages give, for every class the plug-in makes.
TEST_F(VelEntityTest, SaveAsksClassesDirectlyWhatTheirMessagesAnswer) {
  int classes = 0;
  for (uint32_t type = 0; type < 256; ++type) {
    CVelEntity* e = VelMakeEntity(0x60000u + type, doc.Doc(), root->Ent());
    const VelClassInfo* info = e ? e->ClassInfo() : nullptr;
    if (!info) continue;
    ++classes;
    SCOPED_TRACE(info->className);
    EXPECT_EQ(AsU32(e->Msg(MSG_DbOType, 0)), info->code);
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetRecType, 0)), info->type);
    EXPECT_EQ(e->RecordFill(), e->FillRecord());
    EXPECT_EQ(e->RecordFill() != nullptr, info->hasFill != 0);
    EXPECT_FALSE(AsBool(e->Msg(MSG_EntIsIBlock, 0)));
    IDbObject* o = e;
    EXPECT_EQ(static_cast<IDbObject*>(e->SubListEnd()), o->DbSLEnd());
    EXPECT_EQ(static_cast<IDbObject*>(e->LinkedNext()), o->DbNext());
  }
  EXPECT_GE(classes, 20);
}

// A layer whose name is longer than a list line holds (a drawing may carry
// any text): the line takes the name's start and stays within its buffer.
class NamedEnt : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntGetNameStr) return const_cast<char16_t*>(name.c_str());
    return CVelEntity::Msg(idMsg, mp);
  }
  std::u16string name;
};

TEST_F(VelEntityTest, ListLineTakesLongNamesCut) {
  auto* layer = new NamedEnt(doc.Doc(), root->Ent());
  layer->name = std::u16string(5000, u'L');
  doc.index[77] = layer;
  auto* line = Make<CVelLine2>(kClassLine2);
  line->Props().layer = 77;
  line->Props().lstyle = 77;
  MRef<IStr> s(MakeStr());
  line->Msg(MSG_EntListCommon, MpPtr(s.get()));
  const std::u16string text = s->StrPtr();
  EXPECT_NE(text.find(u"layer=77 (" + std::u16string(200, u'L') + u")"), std::u16string::npos);
  EXPECT_EQ(text.find(std::u16string(201, u'L')), std::u16string::npos);
  doc.index.erase(77);
}

// Records of the oldest files use other type numbers; the polyline family
// is chosen by two bytes of the record, as the outside reader chooses it.
TEST_F(VelEntityTest, OldRecordTypes) {
  auto rec = [](uint8_t b28, uint8_t b40, size_t size) {
    std::vector<uint8_t> r(size, 0);
    if (size > 28) r[28] = b28;
    if (size > 40) r[40] = b40;
    return r;
  };
  const struct {
    uint32_t oldType;
    std::vector<uint8_t> record;
    uint32_t want;
  } cases[] = {
      {3, rec(0, 0, 64), kClassPath2},
      {3, rec(0, 0x80, 64), kClassPoly2},
      {3, rec(1, 0, 64), kClassSpline2},
      {3, rec(7, 0xFF, 64), kClassSPoly2},
      {3, rec(0, 0x7F, 64), kClassPath2},
      {3, rec(1, 0, 30), kClassSpline2},
      {3, {}, kClassPath2},
      {17, {}, kClassMPoly2},
      {18, {}, kClassGroup},
      {28, {}, kClassSymDef},
      {29, {}, kClassSymRef},
      {2, {}, kClassLine2},
      {9, {}, kClassElA2},
      {4, {}, 0},
      {14, {}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VelOldClassCode(c.oldType, c.record.data(), c.record.size()), c.want) << c.oldType;
}

// A record whose length claims more than is there, or whose body is cut,
// is not read: nothing registered, the answer 0.
TEST_F(VelEntityTest, RecordsThatDoNotFitAreRefused) {
  auto* line = Make<CVelLine2>(kClassLine2);
  line->m_line = {{1, 2}, {3, 4}};
  std::vector<uint8_t> rec = EntTest::Record(line, 49);
  ASSERT_EQ(rec.size(), 30u + 32u);
  const size_t cuts[] = {rec.size() - 1, 40, 30, 10, 3};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    auto* fresh = Make<CVelLine2>(kClassLine2);
    const size_t before = doc.index.size();
    MSGS_VelReadBody r{rec.data(), 49, static_cast<uint32_t>(cut), nullptr};
    EXPECT_EQ(fresh->Msg(MSG_DocFileReadBody, MpPtr(&r)), nullptr);
    EXPECT_EQ(doc.index.size(), before);
    EXPECT_EQ(fresh->m_line.start.x, 0.0);
  }
  // A length field below what the header holds is damage too.
  std::vector<uint8_t> shortLen = rec;
  shortLen[0] = 20;
  auto* fresh = Make<CVelLine2>(kClassLine2);
  MSGS_VelReadBody r{shortLen.data(), 49, static_cast<uint32_t>(shortLen.size()), nullptr};
  EXPECT_EQ(fresh->Msg(MSG_DocFileReadBody, MpPtr(&r)), nullptr);
  // The whole record reads, with the id registered.
  MSGS_VelReadBody whole{rec.data(), 49, 0, nullptr};
  auto* back = Make<CVelLine2>(kClassLine2);
  EXPECT_NE(back->Msg(MSG_DocFileReadBody, MpPtr(&whole)), nullptr);
  EXPECT_EQ(back->m_line.end.x, 3.0);
}

// A record whose id is taken already leaves its object unregistered; when
// that object goes, the slot keeps the object registered under the id.
// An object whose body comes out longer than its size says.
class LongBodyEnt : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  int64_t BodySize(uint32_t) override { return 8; }
  void WriteBody(RecWriter& w, uint32_t) override { w.PutZeros(written); }
  size_t written = 8;
};

// A record is put into the room its sizes declared, and never past it.
TEST_F(VelEntityTest, RecordsStayInTheRoomDeclared) {
  auto* e = new LongBodyEnt(doc.Doc(), root->Ent());
  const uint32_t room = 8 + AsU32(e->Msg(MSG_EntFrameSize, 49));
  for (const size_t written : {size_t{8}, size_t{40}}) {
    SCOPED_TRACE(written);
    e->written = written;
    std::vector<uint8_t> out(room + 64, 0xEE);
    MSGS_VelWriteBody r{out.data(), 49, room, nullptr};
    auto* end = static_cast<uint8_t*>(e->Msg(MSG_DocFileWriteBody, MpPtr(&r)));
    // Too long: nothing is written and the cursor stays.
    EXPECT_EQ(end, out.data() + (written == 8 ? room : 0));
    EXPECT_TRUE(std::all_of(out.begin() + room, out.end(), [](uint8_t b) { return b == 0xEE; }));
  }
}

TEST_F(VelEntityTest, DuplicateIdLeavesTheFirstObjectRegistered) {
  auto* src = Make<CVelLine2>(kClassLine2);
  src->Ent()->DbSetId(42);
  const std::vector<uint8_t> rec = Record(src, 49);
  auto* first = Make<CVelLine2>(kClassLine2);
  auto* second = Make<CVelLine2>(kClassLine2);
  CBDScan s1(rec.data(), rec.size()), s2(rec.data(), rec.size());
  ASSERT_TRUE(first->ReadRecord(s1, 49, DefaultRecCtx()));
  ASSERT_TRUE(second->ReadRecord(s2, 49, DefaultRecCtx()));
  EXPECT_EQ(second->Ent()->EntGetId(), 42u);
  EXPECT_EQ(doc.index[42], static_cast<IMObject*>(first));
  second->Ent()->DbRemove();
  second->Release();
  EXPECT_EQ(doc.index[42], static_cast<IMObject*>(first));
}

TEST_F(VelEntityTest, ErasingTakesTheObjectOutOfTheIndex) {
  CVelEntity* line = Make(kClassLine2);
  doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(line)));
  const uint32_t id = line->Ent()->EntGetId();
  line->Msg(MSG_DbMLNotifyErased, 0);
  EXPECT_EQ(doc.index.count(id), 0u);
  line->Msg(MSG_DbMLNotifyUnerased, 0);
  EXPECT_EQ(doc.index[id], static_cast<IMObject*>(line));
}

// Records of versions 45 to 48 carry attributes as chunks after the header:
// each becomes an attribute of the entity; a chain that starts with 0 makes
// none, and a chunk of a type no factory makes is passed over.
TEST_F(VelEntityTest, AttributeChunksOfVersion45BecomeAttributes) {
  RegisterAtrFactories();
  // The chunk data is a tooltip's body, as a tooltip writes it.
  auto* src = Make<CVelLine2>(kClassLine2);
  auto* tip = reinterpret_cast<IMObject*>(MakeAtrTooltip(src->Ent(), u"hello"));
  ASSERT_NE(tip, nullptr);
  std::vector<uint8_t> atrRec(AsU32(tip->Msg(MSG_DocFileBodySize, 49)) + 16);
  MSGS_DocFileWriteBody wb{atrRec.data(), 49};
  tip->Msg(MSG_DocFileWriteBody, MpPtr(&wb));
  const std::vector<uint8_t> tipData(atrRec.begin() + ATR_FRAME_SIZE, atrRec.end() - 16);

  auto record = [&](std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> chunks) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    w.Put32(0);
    w.Put16(2);
    w.Put32(0xFF000000);
    w.Put32(0);  // layer
    w.Put32(0);  // flags
    w.Put32(0);  // id
    for (const auto& [type, data] : chunks) {
      w.Put32(static_cast<uint32_t>(8 + data.size()));
      w.Put32(type);
      w.PutBytes(data.data(), data.size());
    }
    w.Put32(0);
    for (int i = 0; i < 4; ++i) w.PutDouble(i);
    w.Patch32(0, static_cast<uint32_t>(out.size()));
    return out;
  };
  auto attributes = [](CVelEntity* e) {
    std::vector<IMObject*> out;
    IDbObject* end = e->Ent()->DbSLEnd();
    for (IDbObject* c = e->Ent()->DbFirstSL(); c && c != end; c = c->DbNextMain())
      if (c->DbIsAtr()) out.push_back(c);
    return out;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> rec;
    size_t want;
  } cases[] = {
      {"two tooltips", record({{DBATR_TOOLTIP, tipData}, {DBATR_TOOLTIP, tipData}}), 2},
      {"none", record({}), 0},
      {"unknown type passed over", record({{77, {1, 2, 3}}, {DBATR_TOOLTIP, tipData}}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* line = Make<CVelLine2>(kClassLine2);
    CBDScan s(c.rec.data(), c.rec.size());
    ASSERT_TRUE(line->ReadRecord(s, 45, DefaultRecCtx()));
    EXPECT_EQ(line->m_line.end.y, 3.0);
    const auto atrs = attributes(line);
    ASSERT_EQ(atrs.size(), c.want);
    for (IMObject* a : atrs)
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(a->Msg(MSG_AtrGetText, 0))), u"hello");
  }
}

}  // namespace

}  // namespace vel_entity_test
