// The "Fonts" page over a stand-in font table.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarnw/Font.h"

namespace fonts_page_test {

namespace {

using namespace dlgdoc;

// Drives the page through messages and checks what they do to the fixture's own table. SetUp
// installs a lambda as the document's answer function, so the page's font requests read and change
// fonts and cur; it then builds the page inside a sheet control and shows it before a test looks
// up its controls. RowChoice and ComboChoice send what a user's click or pick would send, and the
// test compares fonts, cur and the grid's text.
constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

class FontsPageTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char16_t* n : {u"arial.ttf", u"verdana.ttf"}) Add(n);
    doc.answer = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case MSG_FontTblEnum:
          for (auto& f : fonts) reinterpret_cast<IMObject*>(mp)->Msg(MSG_FontTblEnumItem, MpPtr(f.get()));
          return nullptr;
        case MSG_FontTblGetCurId:
          return RtnU32(cur);
        case MSG_FontTblSetCurId:
          cur = static_cast<uint32_t>(mp);
          return nullptr;
        case MSG_FontTblFindByName:
          // A match returns its id and a miss returns null. Ids start at 300, so a found font
          // can't be mistaken for a miss.
          for (auto& f : fonts)
            if (f->Name() == reinterpret_cast<const char16_t*>(mp)) return RtnU32(f->rec.id);
          return nullptr;
        case MSG_FontTblAdd:  // MSG_FontTblAdd
          // Here the parameter is the address of a pointer to the name, while the lookup by name
          // gets the name itself, hence the extra dereference.
          return Add(*reinterpret_cast<const char16_t* const*>(mp));
      }
      return nullptr;
    };
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
    ASSERT_NE(sheet, nullptr);
    IPSPage* p = MakeFontsPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
    ASSERT_NE(p, nullptr);
    page = p;
    sheet->PSShowPage(p->PSGetPageRec());
    Pump();
  }
  IMObject* Add(const char16_t* name) {
    // The id follows from the position: the two fonts of SetUp get 300 and 301, the next one 302.
    // Each entry has its own allocation, so the raw pointer handed out stays good when the vector
    // grows.
    fonts.push_back(std::make_unique<Entry>(300 + static_cast<uint32_t>(fonts.size()), name));
    return fonts.back().get();
  }
  void RowChoice(int32_t row, int32_t item) {
    MSGS_GrdCellNotify click{Child(page, 1610), row, 1};
    page->Msg(MSG_GrdCellNotify, MpPtr(&click));
    EXPECT_EQ(LastPopup().texts, u"Select Current Font|No Change|Delete Font|");
    Choose(item);
  }
  void ComboChoice(int32_t index) {
    IControl* combo = Child(page, 1601);
    MSGS_ItemChoice c{1601, combo, index};
    page->Msg(MSG_TreeSelected, MpPtr(&c));
  }

  std::vector<std::unique_ptr<Entry>> fonts;
  uint32_t cur = 0;
  dlgtest::Owner owner;
  IDlgCtl* host = nullptr;
  IMObject* page = nullptr;
};

TEST_F(FontsPageTest, RowsPopupAndAddingFaces) {
  Grid g(Child(page, 1610));
  EXPECT_EQ(std::u16string(g.Get(0, 1)), u"Font Face Name");
  EXPECT_EQ(std::u16string(g.Get(1, 0)), u"300");
  EXPECT_EQ(std::u16string(g.Get(2, 1)), u"verdana.ttf");
  RowChoice(2, 2);  // "No Change"
  RowChoice(2, 3);  // "Delete Font" changes nothing either
  EXPECT_EQ(cur, 0u);
  EXPECT_EQ(fonts.size(), 2u);
  RowChoice(2, 1);
  EXPECT_EQ(cur, 301u);
  RowChoice(1, 1);
  EXPECT_EQ(cur, 300u);

  // A face from the combo box's list: added once.
  IControl* combo = Child(page, 1601);
  ASSERT_NE(combo, nullptr);
  page->Msg(FontMgr2Msg::MSG_FontAddName, MpPtr(u"unicode.ttf"));
  page->Msg(FontMgr2Msg::MSG_FontAddName, MpPtr(u"verdana.ttf"));
  // Four picks add one font: the repeated pick and the pick of verdana.ttf find their name in the
  // table, and index 0 adds nothing, so the size goes from 2 to 3.
  ComboChoice(1);
  ComboChoice(1);
  ComboChoice(2);
  ComboChoice(0);
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[2]->Name(), u"unicode.ttf");
  EXPECT_EQ(std::u16string(g.Get(3, 1)), u"unicode.ttf");
}

}  // namespace

}  // namespace fonts_page_test
