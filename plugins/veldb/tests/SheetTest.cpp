// Sheets: their flags and the answers built on them, drawing and measuring
// their children with the cached box, the record of both written versions
// (overlays left out below version 40) and the COMMON sheet's adoption.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tarnc/GMatrix.h"
#include "tarnc/SystemM.h"
#include "tarne.h"
#include "views/DocMsgs.h"
#include "views/VelSheet.h"

namespace sheet_test {

namespace {

using namespace veldb;

// The document as a sheet sees it: an object index and what it was told.
class SheetDoc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_IdxGet) {
      auto it = index.find(static_cast<uint32_t>(mp));
      return it == index.end() ? nullptr : it->second;
    }
    if (idMsg == MSG_DocFileSetDefSheet) adopted = reinterpret_cast<IMObject*>(mp);
    return nullptr;
  }
  void Release() override {}
  std::map<uint32_t, IMObject*> index;
  IMObject* adopted = nullptr;
};

// A point on a sheet, drawn as one point and moved by transforms.
class PtEnt : public CDbEntity {
 public:
  PtEnt(SheetDoc* doc, IEntity* parent, GPOINT3D p)
      : CDbEntity(reinterpret_cast<IDocFile*>(static_cast<IMObject*>(doc)), parent), pt(p) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60001);
      case MSG_EntDraw:
        ++draws;
        reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPPoint3, MpPtr(&pt));
        return nullptr;
      case MSG_EntTransform:
        TFormP3(reinterpret_cast<const TMATD*>(mp), &pt);
        return nullptr;
    }
    return CDbEntity::Msg(idMsg, mp);
  }
  GPOINT3D pt;
  int draws = 0;
};

// A point on a sheet that is not an entity of the entity base: nothing
// counts its changes.
class PtObj : public CDbObject {
 public:
  PtObj(IMObject* parent, GPOINT3D p) : CDbObject(parent, 0), pt(p) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60001);
      case MSG_EntDraw:
        reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPPoint3, MpPtr(&pt));
        return nullptr;
    }
    return CDbObject::Msg(idMsg, mp);
  }
  GPOINT3D pt;
};

class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
  }
  void TearDown() override {
    for (IMObject* o : made) o->Release();
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  IDocFile* Doc() { return reinterpret_cast<IDocFile*>(static_cast<IMObject*>(&doc)); }
  CVelSheet* NewSheet(uint32_t flags = kSheetVisible) {
    auto* s = new CVelSheet(Doc(), nullptr, flags);
    made.push_back(s);
    return s;
  }
  static bool Ask(IMObject* o, MSGID id) { return AsBool(o->Msg(id, 0)); }

  SheetDoc doc;
  std::vector<IMObject*> made;
};

TEST_F(Sheet, FlagsAndAnswers) {
  CVelSheet* s = NewSheet();
  EXPECT_EQ(s->Flags(), 2u);
  EXPECT_EQ(AsU32(s->Msg(MSG_DbOType, 0)), 0x60024u);
  EXPECT_EQ(AsU32(s->Msg(MSG_EntRecType, 0)), 36u);
  EXPECT_TRUE(Ask(s, MSG_DbAskIsSheet));
  // Each setter with its answers: (setter, argument) -> (asked, answer).
  const struct {
    MSGID set;
    bool arg;
    MSGID ask;
    bool answer;
  } cases[] = {
      {MSG_EntSheetSetHidden, true, MSG_DbAskSheetVis, false},
      {MSG_EntSheetSetHidden, true, MSG_EntSheetIsHidden, true},
      {MSG_EntSheetSetHidden, false, MSG_DbAskSheetVis, true},
      {MSG_EntSheetSetPrintable, false, MSG_DbAskSheetPrint, false},
      {MSG_EntSheetSetPrintable, false, MSG_EntSheetIsPrintable, false},
      {MSG_EntSheetSetPrintable, true, MSG_DbAskSheetPrint, true},
      {MSG_EntSheetSetLocked, true, MSG_DbAskSheetLocked, true},
      {MSG_EntSheetSetLocked, false, MSG_EntSheetIsLocked, false},
      {MSG_EntSheetSetOverlay, true, MSG_EntSheetIsOverlay, true},
      {MSG_EntSheetSetProtected, true, MSG_EntSheetIsProtected, true},
  };
  for (const auto& c : cases) {
    s->Msg(c.set, MpBool(c.arg));
    EXPECT_EQ(Ask(s, c.ask), c.answer) << c.set << ' ' << c.arg << ' ' << c.ask;
  }
  EXPECT_FALSE(Ask(s, MSG_EntSheetIsCommon));
  s->Msg(MSG_EntSheetSetName, MpPtr(u"plan"));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(s->Msg(MSG_EntSheetGetName, 0))), u"plan");
}

TEST_F(Sheet, CommonSheetAndItsRecord) {
  IEntity* e = MakeVelCommonSheet(Doc(), nullptr);
  made.push_back(reinterpret_cast<IMObject*>(e));
  auto* s = static_cast<CVelSheet*>(reinterpret_cast<IMObject*>(e));
  EXPECT_EQ(s->Flags(), 0x82u);
  EXPECT_EQ(s->Name(), u"COMMON");
  EXPECT_TRUE(Ask(s, MSG_EntSheetIsCommon));
  for (uint32_t version : {25u, 49u}) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    s->WriteBody(w, version, true);
    ASSERT_EQ(static_cast<int32_t>(out.size()), s->BodySize(version));
    EXPECT_EQ(out[0], 0x83);  // written while current
    CVelSheet* back = NewSheet();
    CBDScan in(out.data(), out.size());
    doc.adopted = nullptr;
    ASSERT_TRUE(back->ReadBody(in, version));
    EXPECT_EQ(back->Name(), u"COMMON");
    EXPECT_EQ(doc.adopted, back);  // the document adopts it
    // A body cut inside its name is damaged and changes nothing.
    CVelSheet* cut = NewSheet();
    CBDScan part(out.data(), out.size() - 1);
    EXPECT_FALSE(cut->ReadBody(part, version));
    EXPECT_EQ(cut->Flags(), 2u);
  }
  // Below version 40 an overlay sheet is left out.
  CVelSheet* overlay = NewSheet(kSheetVisible | kSheetOverlay);
  EXPECT_EQ(overlay->BodySize(39), -1);
  EXPECT_GT(overlay->BodySize(49), 0);
}

TEST_F(Sheet, DrawsMeasuresAndMovesItsChildren) {
  CVelSheet* s = NewSheet();
  auto* a = new PtEnt(&doc, s->Ent(), {1, 2, 0});
  auto* b = new PtEnt(&doc, s->Ent(), {5, -1, 0});
  MRef<IGeoProc> ext(MakeGExtents());
  s->Msg(MSG_EntDraw, MpPtr(ext.get()));
  // Measured once: the measure takes the sheet's fresh box whole.
  EXPECT_EQ(a->draws, 1);
  const auto* box = static_cast<const GEXT3*>(s->Msg(MSG_EntGetCachedGeo, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_DOUBLE_EQ(box->low.x, 1);
  EXPECT_DOUBLE_EQ(box->high.x, 5);
  EXPECT_DOUBLE_EQ(box->low.y, -1);
  auto measured = [](IGeoProc* e) { return *static_cast<const GEXT3*>(e->Msg(MSG_GPGetExt, 0)); };
  const GEXT3 got = measured(ext.get());
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.low.x, 1);
  EXPECT_EQ(got.low.y, -1);
  EXPECT_EQ(got.high.x, 5);
  EXPECT_EQ(got.high.y, 2);
  // Measured again, the sheet measures its children afresh: a child added
  // since its last drawing is in the box.
  auto* c = new PtEnt(&doc, s->Ent(), {7, 3, 0});
  MRef<IGeoProc> again(MakeGExtents());
  s->Msg(MSG_EntDraw, MpPtr(again.get()));
  EXPECT_EQ(b->draws, 2);
  EXPECT_EQ(c->draws, 1);
  box = static_cast<const GEXT3*>(s->Msg(MSG_EntGetCachedGeo, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_DOUBLE_EQ(box->high.x, 7);
  EXPECT_DOUBLE_EQ(box->high.y, 3);
  EXPECT_EQ(measured(again.get()).high.x, 7);
  // A measure whose stack places the sheet gets its children's points
  // placed, one by one: the sheet's box would not be.
  MRef<IGeoProc> placed(MakeGExtents());
  ITMStack* st = placed->GPGetTMStack();
  st->Msg(MSG_TMSPush, 0);
  GPOINT3D d{100, 0, 0};
  st->Msg(MSG_TMSPreTranslate, MpPtr(&d));
  s->Msg(MSG_EntDraw, MpPtr(placed.get()));
  st->Msg(MSG_TMSPop, 0);
  EXPECT_EQ(c->draws, 2);  // the sheet's box is as it was: measured only to be placed
  EXPECT_EQ(measured(placed.get()).low.x, 101);
  EXPECT_EQ(measured(placed.get()).high.x, 107);
  TMATD m;
  TMIdentity(&m);
  TMTran(&m, 10, 0, 0);
  s->Msg(MSG_EntTransform, MpPtr(&m));
  EXPECT_DOUBLE_EQ(a->pt.x, 11);
  EXPECT_EQ(s->Msg(MSG_EntGetCachedGeo, 0), nullptr);
  MRef<IGeoProc> ext2(MakeGExtents());
  s->Msg(MSG_EntDraw, MpPtr(ext2.get()));
  box = static_cast<const GEXT3*>(s->Msg(MSG_EntGetCachedGeo, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_DOUBLE_EQ(box->low.x, 11);
  EXPECT_DOUBLE_EQ(box->high.x, 17);
}

// A measure after a measure: the sheet answers its box without its
// children while no entity changed, and measures them again after any
// change, so the box always holds where the children are.
TEST_F(Sheet, MeasuresAgainOnlyAfterAChange) {
  auto measure = [](CVelSheet* s) {
    MRef<IGeoProc> ext(MakeGExtents());
    s->Msg(MSG_EntDraw, MpPtr(ext.get()));
    return *static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0));
  };
  const struct {
    const char* change;
    std::function<void(CVelSheet*, PtEnt*)> make;
    bool again;          // the children are measured again
    double lowX, highX;  // the box after it
  } cases[] = {
      {"nothing", [](CVelSheet*, PtEnt*) {}, false, 1, 5},
      {"a point moved and its box marked",
       [](CVelSheet*, PtEnt* a) {
         a->pt.x = 9;
         a->Msg(MSG_DbSetExtInvalid, MpBool(true));
       },
       true, 5, 9},
      {"a point moved and said changed",
       [](CVelSheet*, PtEnt* a) {
         a->pt.x = -4;
         a->Msg(MSG_EntDataChanged, 0);
       },
       true, -4, 5},
      {"a point erased", [](CVelSheet*, PtEnt* a) { a->DbErase(true); }, true, 5, 5},
      {"a point added",
       [this](CVelSheet* s, PtEnt*) {
         new PtEnt(&doc, s->Ent(), {12, 0, 0});
       },
       true, 1, 12},
      {"an entity of another sheet changed",
       [this](CVelSheet*, PtEnt*) {
         CVelSheet* other = NewSheet();
         (new PtEnt(&doc, other->Ent(), {0, 0, 0}))->Msg(MSG_EntDataChanged, 0);
       },
       true, 1, 5},
  };
  for (const auto& c : cases) {
    CVelSheet* s = NewSheet();
    auto* a = new PtEnt(&doc, s->Ent(), {1, 2, 0});
    auto* b = new PtEnt(&doc, s->Ent(), {5, -1, 0});
    measure(s);
    c.make(s, a);
    const int before = b->draws;
    const GEXT3 got = measure(s);
    EXPECT_EQ(b->draws - before, c.again ? 1 : 0) << c.change;
    EXPECT_EQ(got.low.x, c.lowX) << c.change;
    EXPECT_EQ(got.high.x, c.highX) << c.change;
  }
  // A child whose changes nobody counts: every measure measures it.
  CVelSheet* s = NewSheet();
  new PtEnt(&doc, s->Ent(), {1, 2, 0});
  auto* foreign = new PtObj(s, {3, 3, 0});
  measure(s);
  foreign->pt.x = 20;
  EXPECT_EQ(measure(s).high.x, 20);
}

}  // namespace

}  // namespace sheet_test
