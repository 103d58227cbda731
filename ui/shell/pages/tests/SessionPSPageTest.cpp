// The session manager's rows and the "Session Data" page, on the headless
// shell.
#include <string>

#include "shell/tagvalue/tests/TagValueFixtureImpl.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/SessionPage.h"
#include "tarnw_testkit/SettingsDirImpl.h"

namespace session_ps_page_test {

namespace {

using tvtest::FakeGrid;

// The type expected of a heading row. In the table below such rows have no field and stand at
// depth 0, with their settings at depth 1.
constexpr int32_t kHeading = 199;

class SessionPSPageTest : public tvtest::TagValueTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(shelltest::SettingsDir().empty());
    TagValueTest::SetUp();
  }
  IMObject* Mgr() { return pgp[hSessionMgr]; }
  // Points at the manager's own settings, not a copy. The tests rely on this both to compare
  // addresses and to see edits through a pointer fetched earlier.
  SESSSETTINGS* Settings() { return static_cast<SESSSETTINGS*>(Mgr()->Msg(MSG_SessGetSettings, 0)); }
  MRef<IArray> Rows() {
    return MRef<IArray>(GPObj<IMetadata>(hMetadata)->MDMGetFields(Mgr(), false, false, false, false));
  }
  // The reference points into the array, so the caller must keep the MRef alive while using it.
  static const MDFIELD& Row(IArray* rows, uint32_t i) { return *static_cast<const MDFIELD*>(rows->ArAt(i)); }
};

// Headings and fields in their order and nesting, each pointing at its own
// setting; the process's arguments close the list, read-only.
TEST_F(SessionPSPageTest, RowsInTheirOrderPointAtTheSettings) {
  ASSERT_NE(Mgr(), nullptr) << "the window manager makes it";
  // Fetched before the table, which takes the addresses of its members.
  SESSSETTINGS* set = Settings();
  const struct {
    const char16_t* name;
    int32_t type;
    const void* field;  // null for a heading
    int32_t depth;
  } expected[] = {
      {u"Controls", kHeading, nullptr, 0},
      {u"Untitled_Windows", ENTDATA_BOOL, &set->untitledDocWins, 1},
      {u"System_File_Dlgs", ENTDATA_BOOL, &set->sysFileDlgs, 1},
      {u"Inside_Toolbars", ENTDATA_BOOL, &set->insideToolbars, 1},
      {u"Right_Btn", ENTDATA_ENUM, &set->rbType, 1},
      {u"Middle_Btn", ENTDATA_ENUM, &set->mbType, 1},
      {u"Main_Menu", ENTDATA_BOOL, &set->mainMenu, 1},
      {u"UI_Document", ENTDATA_STG, &set->uiDoc, 1},
      {u"Default_Font", ENTDATA_ENUM, &set->defaultFontIndex, 1},
      {u"Text_Height", ENTDATA_UINT, &set->textHeight, 1},
      {u"Behavior", kHeading, nullptr, 0},
      {u"AutoSaveMin", ENTDATA_DBL, &set->autoSaveMin, 1},
      {u"RolloverAlways", ENTDATA_BOOL, &set->rolloverAlways, 1},
      {u"RolloverDrag", ENTDATA_BOOL, &set->rolloverDrag, 1},
      {u"RolloverDelay", ENTDATA_UINT, &set->rolloverDelay, 1},
      {u"TTWaitMs", ENTDATA_UINT, &set->ttWaitMs, 1},
      {u"TTShowMs", ENTDATA_UINT, &set->ttShowMs, 1},
      {u"ObjActions", ENTDATA_BOOL, &set->objActions, 1},
      {u"Options", kHeading, nullptr, 0},
      {u"SaveCompressed", ENTDATA_BOOL, &set->saveCompressed, 1},
      {u"CvtMergeLayer", ENTDATA_BOOL, &set->cvtMergeLayer, 1},
      {u"CvtOldEnts", ENTDATA_BOOL, &set->cvtOldEnts, 1},
      {u"Effects", kHeading, nullptr, 0},
      {u"EditRedraw", ENTDATA_BOOL, &set->editRedraw, 1},
      {u"CanAnimate", ENTDATA_BOOL, &set->canAnimate, 1},
      {u"Antialiasing", ENTDATA_BOOL, &set->antialiasing, 1},
      {u"Preferences", kHeading, nullptr, 0},
      {u"Week_Starts", ENTDATA_ENUM, &set->weekStart, 1},
      {u"Information", kHeading, nullptr, 0},
      {u"startTime", ENTDATA_TIME, &set->startTime, 1},
  };
  MRef<IArray> rows = Rows();
  ASSERT_TRUE(rows);
  // Strictly greater, because at least the program's own name must follow the 30 fixed rows. This
  // also makes the access to row 30 further down valid.
  ASSERT_GT(rows->ArCount(), std::size(expected)) << "the command line follows";
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    const MDFIELD& d = Row(rows.get(), i);
    EXPECT_EQ(std::u16string(d.name), expected[i].name) << i;
    EXPECT_EQ(d.type, expected[i].type) << i;
    EXPECT_EQ(d.depth, expected[i].depth) << i;
    // Headings are skipped here: what their value holds is left open.
    if (expected[i].field) {
      // Compares addresses, not contents, so a row bound to the wrong setting of equal value still
      // fails.
      EXPECT_EQ(d.value, expected[i].field) << i;
    }
  }
  EXPECT_TRUE(Row(rows.get(), 29).flags & MDF_RO) << "startTime";
  // The choices and their values.
  const MDFIELD& right = Row(rows.get(), 4);
  ASSERT_NE(right.names, nullptr);
  // The choices lie end to end in one buffer, each closed by a null character. "Enter" takes 5 + 1
  // units, so the next name starts at 6; "Circular Menu" takes 13 + 1, so the third starts at 20;
  // "Standard Menu" takes 13 + 1 again, which puts the closing empty name at 34.
  EXPECT_EQ(std::u16string(right.names), u"Enter");
  EXPECT_EQ(std::u16string(right.names + 6), u"Circular Menu");
  EXPECT_EQ(std::u16string(right.names + 20), u"Standard Menu");
  EXPECT_EQ(right.names[34], u'\0') << "ended by an empty name";
  ASSERT_NE(right.values, nullptr);
  EXPECT_EQ(right.values[2], 2);
  // A negative value closes the list of values after the three choices.
  EXPECT_LT(right.values[3], 0);
  EXPECT_EQ(std::u16string(Row(rows.get(), 27).names + 7), u"Monday");
  // The font choice lists the registry's names, the chosen one at its index.
  const MDFIELD& font = Row(rows.get(), 8);
  ASSERT_NE(font.names, nullptr);
  const char16_t* name = font.names;
  // Steps over one name and its terminator for each index: index 0 stays on the first name, index
  // 2 takes two steps. The check for an empty name stops the walk at the end of the list, so an
  // index that is too large fails the comparison below instead of reading on.
  for (int32_t i = 0; i < set->defaultFontIndex && *name; ++i)
    name += std::char_traits<char16_t>::length(name) + 1;
  EXPECT_EQ(std::u16string(name), std::u16string(set->defaultFont->StrPtr()));
  // One read-only row per argument, the program first.
  const MDFIELD& program = Row(rows.get(), std::size(expected));
  EXPECT_EQ(std::u16string(program.name), u"CmdLine parm");
  EXPECT_EQ(program.type, ENTDATA_WCHARZ);
  EXPECT_TRUE(program.flags & MDF_RO);
  // For this type the value points at the characters themselves, not at an IStr* as in a row of
  // type ENTDATA_STG.
  EXPECT_NE(std::u16string(static_cast<const char16_t*>(program.value)).find(u"tarnw_shell_pages_tests"),
            std::u16string::npos);
}

// The page shows the rows; an edit writes the setting in place, a
// read-only row takes none.
TEST_F(SessionPSPageTest, PageEditsTheSettingsInPlace) {
  IPSPage* made = MakeSessionPSPage(nullptr, sheet->AsSheet());
  ASSERT_NE(made, nullptr);
  auto* page = reinterpret_cast<IMObject*>(made);
  ASSERT_EQ(sheet->added.size(), 1u);
  EXPECT_EQ(std::u16string(sheet->added[0]->title), u"Session Data");
  EXPECT_EQ(AsU32(page->Msg(MSG_DbOType, 0)), 0x30024u);
  FakeGrid* grid = Activate(page);
  EXPECT_EQ(grid->At(0, 0), u"Tag");
  EXPECT_EQ(grid->At(1, 0), u"Controls");
  EXPECT_EQ(grid->At(10, 0), u"Text_Height");
  EXPECT_EQ(grid->At(10, 1), u"18");
  EXPECT_EQ(grid->At(30, 0), u"startTime");
  EXPECT_TRUE(grid->Has(30, 1, MSG_GrdSetCellReadOnly));
  EXPECT_TRUE(grid->Has(31, 1, MSG_GrdSetCellReadOnly)) << "the command line";
  // The counterpart of the checks above: an editable row must not be marked, or a page that locks
  // every cell would pass.
  EXPECT_FALSE(grid->Has(10, 1, MSG_GrdSetCellReadOnly));

  SESSSETTINGS* set = Settings();
  grid->Type(page, 10, u"24");
  // Read through the settings pointer taken before the edit, which shows that the value changed in
  // place.
  EXPECT_EQ(set->textHeight, 24);
  grid->Type(page, 16, u"900");
  EXPECT_EQ(set->ttWaitMs, 900);
  // Kept first, because the start time differs from run to run and can't be written as a constant.
  const int64_t started = set->startTime;
  // Sends the edit despite the read-only mark, so the refusal itself is tested and not just the
  // look of the cell.
  grid->Type(page, 30, u"0");
  EXPECT_EQ(set->startTime, started);
  page->Release();
}

}  // namespace

}  // namespace session_ps_page_test
