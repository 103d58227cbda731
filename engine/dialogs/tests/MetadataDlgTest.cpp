// The metadata dialog: its rows, and the source line a click puts in the
// code edit and on the clipboard.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarnc/DbObject.h"
#include "tarnc/Metadata.h"
#include "tarnw/Platform.h"

namespace metadata_dlg_test {

namespace {

using namespace dlgdoc;

// Stands in for an entity and reports four fields on MSG_MDMEnumData: an integer with flags, an
// enum with named values, a secret string and one whose type code, 99, the dialog shows as
// unknown. The secret's text lets the test check that it stays off the clipboard.
class FieldsEnt : public CDbObject {
 public:
  FieldsEnt() : CDbObject(nullptr, 7) {
    secret = MakeStr();
    secret->StrSet(u"hunter2");
  }
  ~FieldsEnt() override { secret->Release(); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_MDMEnumData) {
      const auto* e = MPARMPTR(const MSGS_MDMEnumData*);
      // The rows carry addresses of members, not values, and the array itself lives only for this
      // call. In the enum row the label text holds Off and On, each closed by a null, and the
      // literal's own null after them ends the list.
      MDPARM rows[] = {
          {e->ctx, u"count", &count, ENTDATA_INT, nullptr, nullptr, u"Count",
           MDF_RO | MDF_ALIAS | MDF_DELATR},
          {e->ctx, u"mode", &mode, ENTDATA_ENUM, u"Off\0On\0", kModeValues, nullptr, 0},
          {e->ctx, u"POP3Password", &secret, ENTDATA_STG, nullptr, nullptr, nullptr, MDF_SECRET},
          {e->ctx, u"odd", &count, 99, nullptr, nullptr, nullptr, 0},
      };
      for (MDPARM& p : rows) e->svc->MDMReportField(&p);
      return IM_RTN_NOTHING;
    }
    return CDbObject::Msg(idMsg, mp);
  }
  // Pairs with the labels by position: Off is 0 and On is 5, which the grid shows on rows 3 and 4.
  static constexpr int32_t kModeValues[] = {0, 5, -1};
  int32_t count = 3, mode = 0;
  IStr* secret;
};

class MetadataDlgTest : public DocDlgTest {
 protected:
  std::string Clipboard() {
    std::vector<uint8_t> data;
    wplat::IClipboard* c = plat->Clipboard();
    if (!c || !c->GetItem("text/plain;charset=utf-8", &data)) return {};
    return std::string(data.begin(), data.end());
  }
};

TEST_F(MetadataDlgTest, RowsAndTheGeneratedLine) {
  auto* ent = new FieldsEnt();
  IDialog* d = MakeDlgMetadata(reinterpret_cast<IEntity*>(static_cast<IMObject*>(ent)));
  ASSERT_NE(d, nullptr);
  IDlgCtl* h = d->DlgGetCtl();
  ASSERT_NE(h, nullptr);
  Grid g(Child(h, 600));
  // Row 0 is the title. The enum adds one row for each of its two labels, so four fields give 1 +
  // 4 + 2 = 7 rows and POP3Password lands on row 5, where no column gives its value.
  const std::vector<std::vector<std::u16string>> want = {
      {u"Label", u"DataType", u"TypeNr", u"Flags", u"DisplayLabel"},
      {u"count", u"ENTDATA_INT", u"15", u"MDF_RO MDF_ALIAS MDF_DELATR ", u"Count"},
      {u"mode", u"ENTDATA_ENUM", u"19", u"", u""},
      {u"", u"Off", u"0", u"", u""},
      {u"", u"On", u"5", u"", u""},
      {u"POP3Password", u"ENTDATA_STG", u"50", u"", u""},
      {u"odd", u"*Unknown*", u"99", u"", u""}};
  ASSERT_EQ(g.Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(static_cast<int32_t>(want.size())));
  for (int32_t r = 0; r < static_cast<int32_t>(want.size()); ++r)
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(std::u16string(g.Get(r, c)), want[r][c]) << r << "," << c;

  // On row 4 the label cell is empty and the type cell reads On, so the line gets L"" and On.
  struct Case {
    int32_t row;
    const char16_t* line;
  } cases[] = {
      {1, u"hMetadata->MDMObjSetData(hOBJECT,L\"count\",&VARIABLE,ENTDATA_INT);"},
      {4, u"hMetadata->MDMObjSetData(hOBJECT,L\"\",&VARIABLE,On);"},
      {5, u"hMetadata->MDMObjSetData(hOBJECT,L\"POP3Password\",&VARIABLE,ENTDATA_STG);"},
      {6, u"hMetadata->MDMObjSetData(hOBJECT,L\"odd\",&VARIABLE,*Unknown*);"},
  };
  IControl* edit = Child(h, 601);
  ASSERT_NE(edit, nullptr);
  for (const Case& c : cases) {
    MSGS_GrdCellNotify click{g.Ctl(), c.row, 3};
    d->Msg(MSG_GrdCellNotify, MpPtr(&click));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(edit->Msg(MSG_EditGetText, 0))), c.line) << c.row;
    std::string utf8;
    // Narrowing one character at a time works only because the expected lines are plain ASCII.
    for (const char16_t* p = c.line; *p; ++p) utf8 += static_cast<char>(*p);
    EXPECT_EQ(Clipboard(), utf8 + "\r\n") << c.row;
    EXPECT_EQ(Clipboard().find("hunter2"), std::string::npos);
  }
  // The title row generates nothing.
  MSGS_GrdCellNotify title{g.Ctl(), 0, 0};
  // The edit still shows the line of the last loop turn, row 6.
  d->Msg(MSG_GrdCellNotify, MpPtr(&title));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(edit->Msg(MSG_EditGetText, 0))), cases[3].line);
  // The entity is given up last, after Pump has run what closing the dialog queued.
  h->DlgEnd(0);
  Pump();
  ent->Release();
}

}  // namespace

}  // namespace metadata_dlg_test
