// The "Properties" page: typed values, picker and colour answers, and the
// open dialog dropped when the page is hidden.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarne/DbEntity.h"

namespace colors_page_test {

namespace {

using namespace dlgdoc;

constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

class ColorsPageTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    doc.AddLayers({{u"MERGE", 0}, {u"STANDARD", 0}, {u"Walls", 0}});
    doc.answer = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case MSG_EntGetColor:
          return RtnU32(colours[mp & 7]);
        case MSG_EntSetColor: {
          const auto* r = reinterpret_cast<const MSGS_EntSetColor*>(mp);
          colours[r->role & 7] = r->color;
          return nullptr;
        }
        case MSG_DrawGetLineWeight:
          return RtnU32(weight);
        case MSG_DrawSetLineWeight:
          weight = static_cast<uint32_t>(mp);
          return nullptr;
        case MSG_LayerSelectDlg:
          // The request lives on the asker's stack: its cookie is kept now.
          lastCookie = reinterpret_cast<const MSGS_TblSelectDlg*>(mp)->cookie;
          return &picker;
      }
      return nullptr;
    };
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
    ASSERT_NE(sheet, nullptr);
    IPSPage* p = MakeColorsPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
    ASSERT_NE(p, nullptr);
    page = p;
    sheet->PSShowPage(p->PSGetPageRec());
    Pump();
  }
  Grid G() { return Grid(Child(page, 600)); }
  void Type(int32_t row, const char16_t* text) {
    G().Text(row, 1, text);
    MSGS_GrdCellNotify r{G().Ctl(), row, 1};
    page->Msg(MSG_GrdCellNotify, MpPtr(&r));
  }
  // Opens the row's dialog and answers it as the picker would.
  void* OpenRow(int32_t row) {
    MSGS_GrdCellButton b{G().Ctl(), row, 1, 5, 5};
    lastCookie = nullptr;
    page->Msg(MSG_GrdCellButton, MpPtr(&b));
    return lastCookie;
  }
  void* lastCookie = nullptr;

  uint32_t colours[8] = {0xFF000000u, 0xFF00FF00u, 0, 0xFF0000FFu, 0xFFFFFFFFu, 0, 0xFF00FFFFu, 0};
  uint32_t weight = 2;
  shelltest::Recorder picker;
  dlgtest::Owner owner;
  IDlgCtl* host = nullptr;
  IPSheetCtl* sheet = nullptr;
  IMObject* page = nullptr;
};

TEST_F(ColorsPageTest, TypedValuesReachTheDocument) {
  EXPECT_EQ(std::u16string(G().Get(1, 1)), u"0xff000000");
  EXPECT_EQ(std::u16string(G().Get(2, 1)), u"2");
  EXPECT_EQ(std::u16string(G().Get(9, 1)), u"STANDARD");
  struct Case {
    int32_t row;
    const char16_t* text;
    uint32_t* field;
    uint32_t want;
  } cases[] = {
      {2, u"300", &weight, 2},
      {2, u"254", &weight, 254},
      {2, u"x", &weight, 0},
      {1, u"16711935", &colours[0], 0xFF00FF},
      {1, u"0xff00ff", &colours[0], 0xFF00FF},
      {7, u"0x1000000", &colours[4], 0x1000000},
  };
  for (const Case& c : cases) {
    Type(c.row, c.text);
    EXPECT_EQ(*c.field, c.want) << c.row;
  }
  EXPECT_EQ(doc.Count(MSG_DocFileInvalidate), 1);  // after the background colour
  // A layer name the table does not know passes id 0 on.
  Type(9, u"Nowhere");
  EXPECT_EQ(doc.Args(MSG_LayerSetCurId).back(), 0u);
}

TEST_F(ColorsPageTest, PickerAnswersAndHidingThePage) {
  void* cookie = OpenRow(9);
  ASSERT_NE(cookie, nullptr);
  // Cancelled: the cell and the document stay.
  MSGS_Picked cancel{nullptr, 0, cookie};
  page->Msg(MSG_LayerPicked, MpPtr(&cancel));
  EXPECT_EQ(std::u16string(G().Get(9, 1)), u"STANDARD");
  EXPECT_EQ(doc.Count(MSG_LayerSetCurId), 0);
  cookie = OpenRow(9);
  MSGS_Picked pick{u"Walls", 102, cookie};
  page->Msg(MSG_LayerPicked, MpPtr(&pick));
  EXPECT_EQ(std::u16string(G().Get(9, 1)), u"Walls");
  EXPECT_EQ(doc.curLayer, 102u);
  // Hiding the page drops the open picker without an answer.
  OpenRow(9);
  page->Msg(MSG_PSDeactivate, 0);
  EXPECT_EQ(picker.Count(MSG_CtlClientGone), 1);
}

}  // namespace

}  // namespace colors_page_test
