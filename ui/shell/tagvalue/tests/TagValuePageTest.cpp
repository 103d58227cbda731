// The Tag/Value grid: filling, numbering, cell actions and choice answers
// over an object with fields of several types.
#include <fstream>
#include <sstream>

#include "shell/tagvalue/tests/TagValueFixtureImpl.h"
#include "tarnc/RscMgr.h"
#include "tarnc/Str.h"

namespace tag_value_page_test {

using namespace tvtest;
namespace {

// Drives a page over an object with ten fields and checks both directions: what the page puts in
// the grid, and what an edit writes back into the object. Most tests use a recording grid and a
// recording choice list, and send the page the notices that the real controls would send. Two
// others use the framework's selection list and the grid made from the page template. Row numbers
// in the tests follow the order in which the object reports its fields, so a field added or moved
// there shifts them.
constexpr char16_t kModes[] = u"off\0slow\0fast\0";

// An object whose fields cover the cell kinds of the grid.
class Fields : public IMObject {
 public:
  uint8_t flag = 0;
  int32_t mode = 1;  // "slow"
  int32_t count = 7;
  int32_t fixed = 99;  // read-only
  uint32_t id = 5;
  // Holds seven characters and the closing zero.
  char16_t code[8] = u"abc";
  IStr* title = MakeStr(u"Plan");
  int32_t part0 = 1, part1 = 2, part2 = 3;
  std::vector<const void*> changed;

  ~Fields() override { title->Release(); }
  // The tests keep this object as a member or a local, so a release must not delete it; the
  // destructor frees only the title string.
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_MDMEnumData) {
      auto* r = MPARMPTR(MSGS_MDMEnumData*);
      Report(r, u"Flag", &flag, ENTDATA_BOOL);
      // The list ends with an empty text because the literal adds its own zero after the last one
      // written. With no value table, a value is the position in the list: 0 is off, 1 slow, 2
      // fast.
      Report(r, u"Mode", &mode, ENTDATA_ENUM, kModes, nullptr, u"Speed mode");
      Report(r, u"Count", &count, ENTDATA_INT);
      // Fields without a name are tagged with a running number. These two become "0" and "1"; the
      // named field Fixed restarts the count, so part2 is "0" again.
      Report(r, nullptr, &part0, ENTDATA_INT);
      Report(r, nullptr, &part1, ENTDATA_INT);
      Report(r, u"Fixed", &fixed, ENTDATA_INT, nullptr, nullptr, nullptr, MDF_RO);
      Report(r, nullptr, &part2, ENTDATA_INT);
      Report(r, u"Id", &id, ENTDATA_ENTID);
      // The values argument carries the buffer's size for a text field, which lets the page refuse
      // a text that is too long.
      Report(r, u"Code", code, ENTDATA_WCHARZ, nullptr, MdTextCapPtr(8));
      // The field is the pointer itself, so an edit is reported with the address of title, not
      // that of the string.
      Report(r, u"Title", &title, ENTDATA_STG);
      return nullptr;
    }
    if (idMsg == MSG_MDMHasProps) return RtnInt(1);
    return nullptr;
  }

 private:
  static void Report(MSGS_MDMEnumData* r, const char16_t* name, void* value, int32_t type,
                     const char16_t* names = nullptr, const int32_t* values = nullptr,
                     const char16_t* label = nullptr, int32_t flags = 0) {
    MDPARM p{r->ctx, name, value, type, names, values, label, flags};
    r->svc->MDMReportField(&p);
  }
};

// A page that tells the object of each edit.
class OwnedPage : public CTagValuePage {
 public:
  OwnedPage(IPSheetCtl* sheet, IMObject* owner)
      : CTagValuePage(sheet, owner, u"Test Page", 902), m_owner(owner) {}
  // While the base constructor runs, the base's version is still in force and gives null; the
  // owner is known only afterwards.
  IMObject* DataOwner() override { return m_owner; }

 private:
  IMObject* m_owner;
};

class Owner : public Fields {
 public:
  void* Msg(MSGDISPATCH) override {
    // Notes the address of the edited field, then passes the message on so that the field listing
    // is still answered by the base.
    if (idMsg == MSG_EntDataChanged) changed.push_back(MPARMPTR(const void*));
    return Fields::Msg(idMsg, mp);
  }
};

// What the choice list was opened with.
struct ChoiceCall {
  uint32_t id = 0;
  IMObject* answer = nullptr;
  IControl* ref = nullptr;
  const char16_t* texts = nullptr;
  void* data1 = nullptr;
  void* data2 = nullptr;
  std::u16string title;
  int calls = 0;
};
ChoiceCall g_choice;

class ChoiceList : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    // The title arrives in a message after the list has been opened, so it is filled in after the
    // rest of the record.
    if (idMsg == MSG_CtlSetPopupTitle) g_choice.title = MPARMPTR(const char16_t*);
    return nullptr;
  }
  void Release() override {}
};
ChoiceList g_list;

IControl* OpenChoice(uint32_t id, IMObject* answer, IControl* ref, int32_t, int32_t, const char16_t* texts,
                     void* data1, void* data2) {
  // Replaces the whole record, so nothing is left from an earlier opening, but carries the call
  // count on: the old count is read before the assignment takes place.
  g_choice = ChoiceCall{id, answer, ref, texts, data1, data2, u"", g_choice.calls + 1};
  return AsControl(&g_list);
}

class TagValuePageTest : public TagValueTest {
 protected:
  Owner obj;
  OwnedPage* page = nullptr;
  FakeGrid* grid = nullptr;

  void SetUp() override {
    TagValueTest::SetUp();
    page = new OwnedPage(sheet->AsSheet(), &obj);
    grid = Activate(page);
    // The maker is returned by reference, so this assignment changes it for the whole program
    // until TearDown puts it back.
    ChoiceListMaker() = &OpenChoice;
  }
  void TearDown() override {
    ChoiceListMaker() = m_listMaker;
    TagValueTest::TearDown();
  }
  // Initialised when the fixture is constructed, before SetUp swaps the maker, and so holds the
  // framework's own.
  const CHOICELISTFN m_listMaker = ChoiceListMaker();
};

TEST_F(TagValuePageTest, GridShowsOneRowPerField) {
  ASSERT_EQ(sheet->added.size(), 1u);
  PSPAGEREC* rec = sheet->added[0];
  EXPECT_EQ(rec, page->Msg(MSG_PSGetPageRec, 0));
  EXPECT_EQ(std::u16string(rec->title), u"Test Page");
  EXPECT_EQ(rec->grid, grid->Ctl());
  EXPECT_EQ(grid->Ctl()->CtlGetNotify(), static_cast<IMObject*>(page));
  EXPECT_EQ(AsU32(page->Msg(MSG_DbOType, 0)), 0x30024u);

  EXPECT_EQ(grid->At(0, 0), u"Tag");
  EXPECT_EQ(grid->At(0, 1), u"Value");
  for (int c = 0; c < 2; ++c)
    EXPECT_TRUE(grid->Has(0, c, MSG_GrdSetCellHeader) && grid->Has(0, c, MSG_GrdSetCellReadOnly));
  ASSERT_EQ(grid->widths.size(), 2u);
  EXPECT_EQ(grid->widths[0].b, 120);
  EXPECT_EQ(grid->widths[1].b, 300);

  struct Row {
    const char16_t* tag;
    const char16_t* value;
    // The three flags are independent: Fixed is read-only and shaded, Id is read-only without a
    // shade, and the boolean and the enumeration are action cells.
    bool readOnly, action, shaded;
  } rows[] = {
      {u"Flag", u"no", false, true, false},   {u"Speed mode", u"slow", false, true, false},
      {u"Count", u"7", false, false, false},  {u"0", u"1", false, false, false},
      {u"1", u"2", false, false, false},      {u"Fixed", u"99", true, false, true},
      {u"0", u"3", false, false, false},      {u"Id", u"5", true, false, false},
      {u"Code", u"abc", false, false, false}, {u"Title", u"Plan", false, false, false},
  };
  // Ten fields and the title row make eleven insertions. Index 0 is the titles, so insertion r
  // belongs to grid row r.
  ASSERT_EQ(grid->insertedRows.size(), std::size(rows) + 1);
  for (int32_t r = 1; r <= static_cast<int32_t>(std::size(rows)); ++r) {
    const Row& e = rows[r - 1];
    SCOPED_TRACE(r);
    EXPECT_EQ(grid->insertedRows[r].a, -1);
    EXPECT_EQ(grid->At(r, 0), e.tag);
    EXPECT_EQ(grid->At(r, 1), e.value);
    EXPECT_TRUE(grid->Has(r, 0, MSG_GrdSetCellHeader));
    EXPECT_EQ(grid->Has(r, 1, MSG_GrdSetCellReadOnly), e.readOnly);
    EXPECT_EQ(grid->Has(r, 1, MSG_GrdSetCellAction), e.action);
    EXPECT_EQ(grid->Has(r, 1, MSG_GrdSetCellShade), e.shaded);
  }
  // A later activation leaves the grid as it is.
  page->Msg(MSG_PSActivate, 0);
  EXPECT_EQ(grid->insertedRows.size(), std::size(rows) + 1);
}

// The cases run in order on one object, each starting from what the last one left. The flag goes
// from 0 to 1 and back, which is why it ends at 0. The 8-unit buffer takes "1234567" with its
// zero; "12345678" needs nine units, so the old text returns to the cell and the owner is not
// told.
TEST_F(TagValuePageTest, CellEditsWriteTheFields) {
  struct Case {
    int32_t row;
    const char16_t* typed;  // null: a click on an action cell
    const char16_t* shown;  // the cell afterwards
    bool told;
  } cases[] = {
      {1, nullptr, u"yes", true},           // the boolean toggles at once
      {1, nullptr, u"no", true},            //
      {3, u"42", u"42", true},              //
      {9, u"1234567", u"1234567", true},    // fills the 8-unit buffer
      {9, u"12345678", u"1234567", false},  // would overrun it
      {10, u"New plan", u"New plan", true},
      {6, u"1", u"1", false},  // read-only: nothing is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const size_t before = obj.changed.size();
    const int redraws = grid->changed;
    if (c.typed)
      grid->Type(page, c.row, c.typed);
    else
      grid->Notify(page, c.row);
    EXPECT_EQ(grid->At(c.row, 1), c.shown);
    EXPECT_EQ(obj.changed.size(), before + (c.told ? 1 : 0));
    if (!c.typed) {
      // The page changed an action cell by itself, so it has to ask the grid for one redraw.
      EXPECT_EQ(grid->changed, redraws + 1);
    }
  }
  EXPECT_EQ(obj.flag, 0);
  EXPECT_EQ(obj.count, 42);
  EXPECT_EQ(std::u16string(obj.code), u"1234567");
  EXPECT_EQ(std::u16string(obj.title->StrPtr()), u"New plan");
  EXPECT_EQ(obj.fixed, 99);
  // The title was the last edit accepted; the read-only one after it left no record.
  EXPECT_EQ(obj.changed.back(), &obj.title);
  // Rows outside the grid's are ignored.
  grid->Notify(page, 0);
  // There is nothing to compare: the calls only have to return without touching a row that does
  // not exist.
  grid->Notify(page, 99);
}

TEST_F(TagValuePageTest, EnumeratedValueIsChosenFromAList) {
  grid->Notify(page, 2);
  ASSERT_EQ(g_choice.calls, 1);
  EXPECT_EQ(g_choice.id, 999u);
  EXPECT_EQ(g_choice.answer, static_cast<IMObject*>(page));
  EXPECT_EQ(g_choice.ref, grid->Ctl());
  EXPECT_EQ(g_choice.texts, kModes);
  EXPECT_EQ(g_choice.title, u"slow");  // the current value is marked
  // Opening the list writes nothing; the value changes only with an answer.
  EXPECT_EQ(obj.mode, 1);

  struct Case {
    int32_t choice;
    int32_t mode;
    const char16_t* shown;
  } cases[] = {{0, 1, u"slow"}, {3, 2, u"fast"}, {1, 0, u"off"}, {4, 0, u"off"}};
  // Choices count from 1 and values from 0, so choice 3 sets mode 2, "fast". Choice 0 means
  // nothing was chosen, and 4 lies past the three texts; both leave the mode as the case before it
  // set it.
  for (const Case& c : cases) {
    // The two data pointers go back just as the page gave them when it opened the list, since the
    // page finds the field again through them.
    MSGS_CtlPopupSelDone done{c.choice, g_choice.data1, g_choice.data2, 999};
    page->Msg(MSG_CtlPopupSelDone, MpPtr(&done));
    EXPECT_EQ(obj.mode, c.mode) << c.choice;
    EXPECT_EQ(grid->At(2, 1), c.shown) << c.choice;
  }
  // An answer that names another row's descriptor changes nothing.
  MSGS_CtlPopupSelDone stray{2, g_choice.data1, reinterpret_cast<void*>(intptr_t{3}), 999};
  // Had it been accepted, choice 2 would have written 1 into count or mode, so both are checked.
  page->Msg(MSG_CtlPopupSelDone, MpPtr(&stray));
  EXPECT_EQ(obj.count, 7);
  EXPECT_EQ(obj.mode, 0);
}

// The framework's own list: a key closes it with nothing chosen, a click on
// a row chooses that value.
TEST_F(TagValuePageTest, TheSelectionListChoosesTheValue) {
  // Puts the framework's list back in place of the recording one for this test.
  ChoiceListMaker() = m_listMaker;
  const auto openList = [&] {
    grid->Notify(page, 2);
    IMObject* wm = pgp[hWinMgr];
    // The maker's result stays inside the page, so the open list is found as the control that
    // holds the mouse capture.
    return AsControl(static_cast<IMObject*>(wm->Msg(MSG_WMgrGetCaptureCtl, 0)));
  };
  IControl* list = openList();
  ASSERT_NE(list, nullptr) << "the list opened and took the mouse";
  EXPECT_EQ(AsU32(list->Msg(MSG_DbOType, 0)), CTLTYPE_POPUP);
  list->CtlKey(KEY_ESC);
  // Lets waiting messages through before the checks, so an answer that is posted rather than sent
  // still counts.
  Pump();
  EXPECT_EQ(obj.mode, 1);
  EXPECT_EQ(grid->At(2, 1), u"slow");

  list = openList();
  ASSERT_NE(list, nullptr);
  const RECT r = *list->CtlGetRect();
  const int32_t rowH = (r.bottom - r.top - 2) / 3;
  // Aims at the middle of the third row. With a list 50 high, rowH is 16 and the point is 40 below
  // the top, on "fast".
  MOUSEPKT up{MOUSE_LUP, r.left + 5, r.top + 2 * rowH + rowH / 2, 0, list, nullptr, 0, 0, 0};
  list->CtlMouse(&up);
  Pump();
  EXPECT_EQ(obj.mode, 2);
  EXPECT_EQ(grid->At(2, 1), u"fast");
}

// An activation without a grid must not use up the one-time fill: the second activation, with a
// grid present, still writes the titles. A null source gives no rows, so the notice for row 1
// finds no field.
TEST_F(TagValueTest, PageWithoutGridOrRowsStaysEmpty) {
  auto* page = new CTagValuePage(sheet->AsSheet(), nullptr, u"Empty", 902);
  page->Msg(MSG_PSActivate, 0);  // no grid yet: nothing to fill
  FakeGrid* grid = Activate(page);
  EXPECT_EQ(grid->insertedRows.size(), 1u);  // the titles only
  EXPECT_EQ(grid->At(0, 0), u"Tag");
  grid->Notify(page, 1);
}

}  // namespace

using namespace tvtest;
namespace {

// The page's template makes the library's own grid, which the page fills.
class TemplateGridTest : public shelltest::ShellTest {};

// Builds on the plain shell fixture because the other one takes away the control maker, without
// which the template would make no grid.
TEST_F(TemplateGridTest, PageFillsTheGridItsTemplateMade) {
  // The library's resource script, with the page template.
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/resources/pack/tarnw.rsc", std::ios::binary);
  std::stringstream script;
  script << in.rdbuf();
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  // The script must be loaded before the page is made, as the page's constructor builds its
  // controls from the template.
  ASSERT_TRUE(rsc && rsc->RscLoadText(script.str().c_str()));
  // Declared before the sheet so that it is destroyed after it; the page's rows point into this
  // object.
  Owner obj;
  MRef<FakeSheet> sheet(new FakeSheet());
  auto* page = new OwnedPage(sheet->AsSheet(), &obj);
  auto* grid = reinterpret_cast<IDataGridCtl*>(page->DbFindChildId(TAGVALUE_GRID_ID));
  ASSERT_NE(grid, nullptr) << "the page template made no grid";
  EXPECT_EQ(AsU32(grid->Msg(MSG_DbOType, 0)), CTLTYPE_DATAGRID);
  page->Msg(MSG_PSActivate, 0);
  EXPECT_EQ(grid->GrdCols(), 2);
  // Ten field rows and the titles.
  EXPECT_EQ(grid->GrdRows(), 11);
  EXPECT_EQ(std::u16string(grid->GrdText(0, 1)), u"Value");
  EXPECT_EQ(std::u16string(grid->GrdText(2, 0)), u"Speed mode");
  EXPECT_EQ(std::u16string(grid->GrdText(3, 1)), u"7");
  // An edit as the grid reports it.
  grid->GrdSetText(3, 1, u"12");
  // Setting the cell's text is followed by a notice sent by hand; on it the page takes the text
  // from the grid and writes the field.
  MSGS_GrdCellNotify n{grid, 3, 1};
  page->Msg(MSG_GrdCellNotify, MpPtr(&n));
  EXPECT_EQ(obj.count, 12);
}

}  // namespace

}  // namespace tag_value_page_test
