// The entity editor over a stand-in entity whose fields the metadata
// service lists: the rows it shows, the edits it writes back, the masked
// secret, the bounded character buffer and the attribute it deletes.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarnc/DbObject.h"
#include "tarnc/Metadata.h"
#include "tarne/DbEntity.h"

namespace ent_edit_test {

namespace {

using namespace dlgdoc;

// An attribute whose one field may be deleted from the editor.
class TestAtr : public CDbObject {
 public:
  explicit TestAtr(IMObject* parent) : CDbObject(parent, 0) {}
  ~TestAtr() override { ++*destroyed; }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbGetAtrType) return RtnU32(1);
    if (idMsg == MSG_MDMEnumData) {
      const auto* e = MPARMPTR(const MSGS_MDMEnumData*);
      MDPARM p{e->ctx,  u"note", &value,    ENTDATA_INT, reinterpret_cast<const char16_t*>(this),
               nullptr, nullptr, MDF_DELATR};
      e->svc->MDMReportField(&p);
      return IM_RTN_NOTHING;
    }
    return CDbObject::Msg(idMsg, mp);
  }
  int32_t value = 5;
  int* destroyed = nullptr;
};

class TestEnt : public CDbObject {
 public:
  explicit TestEnt(IMObject* doc) : CDbObject(nullptr, 42), m_doc(doc) {
    secret = MakeStr();
    secret->StrSet(u"hunter2");
    Msg(MSG_DbNeedSL, 0);
  }
  ~TestEnt() override { secret->Release(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EntGetDoc:
        return m_doc;
      case MSG_EntDataChanged:
        ++changed;
        return IM_RTN_NOTHING;
      case MSG_MDMEnumData: {
        const auto* e = MPARMPTR(const MSGS_MDMEnumData*);
        MDPARM rows[] = {
            {e->ctx, u"count", &count, ENTDATA_INT, nullptr, nullptr, nullptr, 0},
            {e->ctx, u"fixed", &fixed, ENTDATA_INT, nullptr, nullptr, nullptr, MDF_RO},
            {e->ctx, u"shown", &shown, ENTDATA_BOOL, nullptr, nullptr, u"Shown", 0},
            {e->ctx, u"tag", label, ENTDATA_WCHARZ, nullptr, MdTextCapPtr(8), nullptr, 0},
            {e->ctx, u"POP3Password", &secret, ENTDATA_STG, nullptr, nullptr, nullptr, MDF_SECRET},
            {e->ctx, nullptr, &parts[0], ENTDATA_INT, nullptr, nullptr, nullptr, 0},
            {e->ctx, nullptr, &parts[1], ENTDATA_INT, nullptr, nullptr, nullptr, 0},
        };
        for (MDPARM& p : rows) e->svc->MDMReportField(&p);
        return IM_RTN_NOTHING;
      }
    }
    return CDbObject::Msg(idMsg, mp);
  }
  IEntity* AsEntity() { return reinterpret_cast<IEntity*>(static_cast<IMObject*>(this)); }

  int32_t count = 3, fixed = 7, parts[2] = {1, 2};
  uint8_t shown = 0;
  char16_t label[8] = u"abc";
  IStr* secret;
  int changed = 0;

 private:
  IMObject* m_doc;
};

class EntEditTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    ent = new TestEnt(&doc);
    Put(hDbMasterList, &master);
  }
  void TearDown() override {
    if (ent) ent->Release();
    DocDlgTest::TearDown();
  }
  IDlgCtl* Open() {
    IDialog* d = MakeDlgEntEdit(ent->AsEntity(), &caller);
    editor = d;
    return d ? d->DlgGetCtl() : nullptr;
  }
  Grid G(IDlgCtl* h) { return Grid(Child(h, 600)); }
  void Edit(IDlgCtl* h, int32_t row, const char16_t* text) {
    G(h).Text(row, 1, text);
    MSGS_GrdCellNotify r{G(h).Ctl(), row, 1};
    editor->Msg(MSG_GrdCellNotify, MpPtr(&r));
  }
  std::u16string Cell(IDlgCtl* h, int32_t row, int32_t col) { return G(h).Get(row, col); }

  TestEnt* ent = nullptr;
  IDialog* editor = nullptr;
  dlgtest::Owner caller;
  shelltest::Recorder master;
};

TEST_F(EntEditTest, ShowsEveryFieldAndMarksTheDocument) {
  IDlgCtl* h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(doc.Count(MSG_DocFileSetChanged), 1);
  const std::vector<std::pair<std::u16string, std::u16string>> want = {
      {u"Tag", u"Value"},   {u"count", u"3"}, {u"fixed", u"7"},
      {u"Shown", u"false"}, {u"tag", u"abc"}, {u"POP3Password", u"********"},
      {u"0", u"1"},         {u"1", u"2"}};
  for (int32_t r = 0; r < static_cast<int32_t>(want.size()); ++r) {
    EXPECT_EQ(Cell(h, r, 0), want[r].first) << r;
    if (r != 3) {
      EXPECT_EQ(Cell(h, r, 1), want[r].second) << r;
    }
  }
  EXPECT_EQ(caller.Count(MSG_DlgRun), 1);
  h->DlgEnd(0);
  Pump();
  EXPECT_EQ(caller.Count(MSG_DlgEnd), 1);
}

TEST_F(EntEditTest, EditsWriteIntoTheEntityWithinTheirBounds) {
  IDlgCtl* h = Open();
  ASSERT_NE(h, nullptr);
  Edit(h, 1, u"12");
  EXPECT_EQ(ent->count, 12);
  Edit(h, 2, u"99");  // read-only
  EXPECT_EQ(ent->fixed, 7);
  // The buffer holds 7 units and a terminator: a longer text is refused and
  // the cell shows what the field kept.
  Edit(h, 4, u"far too long for it");
  EXPECT_EQ(std::u16string(ent->label), u"abc");
  EXPECT_EQ(Cell(h, 4, 1), u"abc");
  Edit(h, 4, u"1234567");
  EXPECT_EQ(std::u16string(ent->label), u"1234567");
  // A secret takes a typed text and is shown masked again; the mask itself
  // changes nothing.
  Edit(h, 5, u"s3cret");
  EXPECT_EQ(std::u16string(ent->secret->StrPtr()), u"s3cret");
  EXPECT_EQ(Cell(h, 5, 1), u"********");
  Edit(h, 5, u"********");
  EXPECT_EQ(std::u16string(ent->secret->StrPtr()), u"s3cret");
  EXPECT_EQ(ent->changed, 3);
  EXPECT_EQ(caller.Count(MSG_DlgEntEdited), 3);
  h->DlgEnd(0);
  Pump();
}

// "Delete Attribute" leaves the attribute linked to the entity as an
// undoable erase; the rebuilt grid no longer lists its field.
TEST_F(EntEditTest, DeleteAttributeErasesItUndoablyAndRebuilds) {
  int destroyed = 0;
  auto* atr = new TestAtr(nullptr);
  atr->destroyed = &destroyed;
  ent->DbAppend(atr);
  IDlgCtl* h = Open();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Cell(h, 8, 0), u"note");
  MSGS_GrdCellNotify click{G(h).Ctl(), 8, 1};
  editor->Msg(MSG_GrdCellNotify, MpPtr(&click));
  EXPECT_EQ(LastPopup().texts, u"Delete Attribute|Do NOT Delete Attribute|");
  Choose(2);
  EXPECT_FALSE(atr->DbIsErased());
  Choose(1);
  EXPECT_TRUE(atr->DbIsErased());
  EXPECT_EQ(static_cast<IMObject*>(atr->DbParent()), static_cast<IMObject*>(ent));
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(ent->DbHasChanged());
  EXPECT_EQ(master.Count(MSG_DbMLMarkUndo), 1);
  EXPECT_EQ(Cell(h, 8, 0), u"");
  EXPECT_EQ(G(h).Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(8));
  h->DlgEnd(0);
  Pump();
  // The erased attribute goes with its entity, not before.
  ent->Release();
  ent = nullptr;
  EXPECT_EQ(destroyed, 1);
}

}  // namespace

}  // namespace ent_edit_test
