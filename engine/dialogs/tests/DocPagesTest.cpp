// The drawing pages of the property dialog that the frame alone makes:
// the arrowhead page, the view page and the empty pages.
#include "dialogs/tests/DlgDocTestImpl.h"

namespace doc_pages_test {

namespace {

using namespace dlgdoc;

// Sheet() looks the property sheet up by the id 4001 given here, so the two must change together.
constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

// The page receives this record as an untyped pointer, so the order and sizes of the fields must
// match what it reads: two floats, then single bytes.
struct Arrow {
  float length = 2.5f, height = 1.0f;
  uint8_t astyle = 3, thick = 1, spare[2] = {};
};

class DocPagesTest : public DocDlgTest {
 protected:
  IPSheetCtl* Sheet() {
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    return reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
  }
  // A null page is handed back as null, so the caller's assertion reports it before anything is
  // dereferenced. Callers look up child controls only after this has shown the page and pumped.
  IMObject* Show(IPSheetCtl* sheet, IPSPage* page) {
    if (!page) return nullptr;
    sheet->PSShowPage(page->PSGetPageRec());
    Pump();
    return page;
  }
  dlgtest::Owner owner;
  IDlgCtl* host = nullptr;
};

TEST_F(DocPagesTest, ArrowheadPageEditsTheDocumentsRecord) {
  Arrow arrow;
  // Every other message is answered with null, so the arrow record is all the page can get from
  // this document.
  doc.answer = [&](MSGID id, MPPTR) -> void* { return id == MSG_DocFileGetArrowDefs ? &arrow : nullptr; };
  IPSheetCtl* sheet = Sheet();
  ASSERT_NE(sheet, nullptr);
  IMObject* page = Show(sheet, MakeAStyPSPage(reinterpret_cast<IDocFile*>(&doc), sheet));
  ASSERT_NE(page, nullptr);
  Grid g(Child(page, 600));
  // Row 0 holds the titles, so the four fields take rows 1 to 4. The float 1.0f is shown as "1",
  // and the spare bytes have no row.
  const std::vector<std::pair<std::u16string, std::u16string>> want = {
      {u"Tag", u"Value"}, {u"length", u"2.5"}, {u"height", u"1"}, {u"astyle", u"3"}, {u"thick", u"1"}};
  ASSERT_EQ(g.Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(5));
  for (int32_t r = 0; r < 5; ++r) {
    EXPECT_EQ(std::u16string(g.Get(r, 0)), want[r].first);
    EXPECT_EQ(std::u16string(g.Get(r, 1)), want[r].second);
  }
  // The text goes in first because the notification carries only the grid, row and column, not the
  // new value.
  g.Text(1, 1, u"4.25");
  MSGS_GrdCellNotify edit{g.Ctl(), 1, 1};
  page->Msg(MSG_GrdCellNotify, MpPtr(&edit));
  // 4.25 is exact in binary, so plain equality holds for the float.
  EXPECT_EQ(arrow.length, 4.25f);
  ASSERT_EQ(doc.Count(MSG_EntDataChanged), 1);
  EXPECT_EQ(page->Msg(MSG_DbOType, 0), RtnU32(CTLTYPE_DOCPSPAGE));
}

TEST_F(DocPagesTest, PagesWithoutContent) {
  IPSheetCtl* sheet = Sheet();
  ASSERT_NE(sheet, nullptr);
  // No arrowhead record: the title row only.
  IMObject* arrow = Show(sheet, MakeAStyPSPage(reinterpret_cast<IDocFile*>(&doc), sheet));
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(Child(arrow, 600)->Msg(MSG_GrdGetRowCount, 0), RtnInt(1));
  // No view under the cursor: no view page.
  EXPECT_EQ(pgp[hCsrView], nullptr);
  EXPECT_EQ(MakeViewPSPage(reinterpret_cast<IDocFile*>(&doc), sheet), nullptr);
  struct Case {
    IPSPage* (*make)(IDocFile*, IPSheetCtl*);
    const char16_t* title;
  } cases[] = {{MakeDStylesPSPage, u"Dimension styles"},
               {MakeToolsPSPage, u"Window tools"},
               {MakeTStylesPSPage, u"Text styles"}};
  for (const Case& c : cases) {
    IPSPage* p = c.make(reinterpret_cast<IDocFile*>(&doc), sheet);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->PSGetPageRec()->title), c.title);
    // The first child equals the list's end marker when the list is empty.
    EXPECT_EQ(static_cast<IMObject*>(p)->Msg(MSG_DbFirstSL, 0), p->Msg(MSG_DbSLEnd, 0));  // no children
    Show(sheet, p);
  }
}

}  // namespace

}  // namespace doc_pages_test
