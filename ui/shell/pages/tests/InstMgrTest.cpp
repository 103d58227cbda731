// The installation manager's report and its page, on the headless shell.
#include <cstdlib>
#include <ctime>
#include <string>

#include "shell/pages/InstMgrImpl.h"
#include "shell/tagvalue/tests/TagValueFixtureImpl.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnw/InstMgr.h"
#include "tarnw_testkit/SettingsDirImpl.h"

namespace inst_mgr_test {

namespace {

using tvtest::FakeGrid;

// The application: its version texts, the date in 8-bit text.
class App : public IMObject {
 public:
  // Counts requests for the version only; the build date is not counted.
  int asked = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SysGetVersionText) return ++asked, const_cast<char16_t*>(u"8.0 beta build 0381");
    if (idMsg == MSG_SysGetBuildDate) return const_cast<char*>("May 11 2017");
    return nullptr;
  }
  // Does nothing because the object is a member of the fixture, which ends its life; a release
  // must not delete it.
  void Release() override {}
};

// Gives the folder straight from the services object, as an expected value that doesn't pass
// through the manager.
std::u16string Expand(const char16_t* macro) {
  char16_t out[SYS_MAX_PATH] = {};
  GPObj<IServices>(hServices)->SvcExpandPath(out, macro);
  return out;
}

class InstMgrTest : public tvtest::TagValueTest {
 protected:
  App app;
  void SetUp() override {
    ASSERT_FALSE(shelltest::SettingsDir().empty());
    TagValueTest::SetUp();
    // The manager looks in this slot only when it reports, so the fake is in time for the first
    // report of each test.
    Put(hApplication, &app);
  }
  IMObject* Mgr() { return pgp[hInstMgr]; }
  MRef<IArray> Rows(IMObject* obj) {
    return MRef<IArray>(GPObj<IMetadata>(hMetadata)->MDMGetFields(obj, true, false, false, false));
  }
  static const MDFIELD& Row(IArray* rows, uint32_t i) { return *static_cast<const MDFIELD*>(rows->ArAt(i)); }
  static std::u16string Text(const MDFIELD& d) {
    // The value is the address of the manager's IStr* member, hence the second dereference. The
    // text is read as it is now, not as it was when the row was reported.
    IStr* s = *static_cast<IStr**>(d.value);
    return s && s->StrPtr() ? s->StrPtr() : u"";
  }
};

TEST_F(InstMgrTest, ReportsEveryFactReadOnlyInItsOrder) {
  ASSERT_NE(Mgr(), nullptr) << "the window manager makes it";
  // Must come before the first call of Rows, which makes the manager ask.
  EXPECT_EQ(app.asked, 0) << "the version is taken on the first report only";
  MRef<IArray> rows = Rows(Mgr());
  ASSERT_TRUE(rows);
  const struct {
    const char16_t* name;
    int32_t type;
  } expected[] = {
      {u"Version", ENTDATA_STG},      {u"BuildDate", ENTDATA_STG},    {u"Install Path", ENTDATA_STG},
      {u"Host Name", ENTDATA_STG},    {u"ipadr", ENTDATA_IPADR},      {u"time zone delta", ENTDATA_DBL},
      {u"%AppData", ENTDATA_STG},     {u"%UserAppData", ENTDATA_STG}, {u"%Documents", ENTDATA_STG},
      {u"%InstalledAt", ENTDATA_STG}, {u"%RscPath", ENTDATA_STG},     {u"Cmd Parm", ENTDATA_STG},
  };
  ASSERT_EQ(rows->ArCount(), std::size(expected));
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    const MDFIELD& d = Row(rows.get(), i);
    EXPECT_EQ(std::u16string(d.name), expected[i].name) << i;
    EXPECT_EQ(d.type, expected[i].type) << i;
    EXPECT_TRUE(d.flags & MDF_RO) << i;
  }
  EXPECT_EQ(app.asked, 1);
  EXPECT_EQ(Text(Row(rows.get(), 0)), u"8.0 beta build 0381");
  EXPECT_EQ(Text(Row(rows.get(), 1)), u"May 11 2017");
  const struct {
    uint32_t row;
    // Pairs a row's index in the report with the macro it should match. Row 2 is named "Install
    // Path" but holds the expansion of %LogicalPgmPath.
    const char16_t* macro;
  } folders[] = {{2, u"%LogicalPgmPath"}, {6, u"%AppData"},     {7, u"%UserAppData"},
                 {8, u"%Documents"},      {9, u"%InstalledAt"}, {10, u"%RscPath"}};
  for (const auto& f : folders) {
    EXPECT_EQ(Text(Row(rows.get(), f.row)), Expand(f.macro)) << f.row;
    EXPECT_FALSE(Expand(f.macro).empty()) << f.row;
  }
  EXPECT_NE(Text(Row(rows.get(), 11)).find(u"tarnw_shell_pages_tests"), std::u16string::npos)
      << "the command line names the program";
  EXPECT_NE(*static_cast<uint32_t*>(Row(rows.get(), 4).value), 0x7F000001u) << "never the loop-back address";

  // A second report asks the application nothing more.
  MRef<IArray> again = Rows(Mgr());
  EXPECT_EQ(app.asked, 1);
}

// Hours of local time ahead of UTC, daylight time included.
TEST_F(InstMgrTest, TimeZoneDelta) {
  const char* saved = std::getenv("TZ");
  // Copied because the pointer from getenv may no longer hold the old text after setenv.
  const std::string before = saved ? saved : "";
  // TZ counts offsets westward, so the signs are reversed: "EET-2" is two hours ahead and gives 2,
  // "EST+5" five hours behind and gives -5. "IST-5:30" is 330 minutes ahead, and -330 / -60 gives
  // 5.5, which shows that the fraction survives.
  const struct {
    const char* tz;
    double delta;
  } cases[] = {
      {"UTC0", 0},
      {"EET-2", 2},
      {"CET-1CEST-2,J1/0,J365/25", 2},  // daylight time all year: two hours ahead
      {"EST+5", -5},
      {"IST-5:30", 5.5},
  };
  for (const auto& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // The delta is worked out in the constructor alone, so each case needs a new manager, made
    // after tzset. This one never enters the pgp slot, and its destructor leaves the registered
    // manager there.
    CInstMgr mgr;
    MRef<IArray> rows = Rows(&mgr);
    ASSERT_TRUE(rows);
    EXPECT_DOUBLE_EQ(*static_cast<double*>(Row(rows.get(), 5).value), c.delta) << c.tz;
  }
  // Restores the process-wide setting for the tests that follow; a variable that was not set is
  // removed, not left empty.
  if (saved) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(InstMgrTest, PageShowsTheRowsAndTakesNoEdit) {
  IPSPage* made = MakeInstallationPSPage(nullptr, sheet->AsSheet());
  ASSERT_NE(made, nullptr);
  auto* page = reinterpret_cast<IMObject*>(made);
  ASSERT_EQ(sheet->added.size(), 1u);
  EXPECT_EQ(std::u16string(sheet->added[0]->title), u"Installation");
  EXPECT_EQ(AsU32(page->Msg(MSG_DbOType, 0)), 0x30024u);
  EXPECT_EQ(page->Msg(MSG_PSGetPageRec, 0), sheet->added[0]);
  FakeGrid* grid = Activate(page);
  EXPECT_EQ(grid->At(0, 0), u"Tag");
  EXPECT_EQ(grid->At(1, 0), u"Version");
  EXPECT_EQ(grid->At(1, 1), u"8.0 beta build 0381");
  EXPECT_EQ(grid->At(10, 0), u"%InstalledAt");
  EXPECT_EQ(grid->At(10, 1), Expand(u"%InstalledAt")) << "as it expands when the page is first shown";
  EXPECT_EQ(grid->At(12, 0), u"Cmd Parm");
  for (int32_t r = 1; r <= 12; ++r) EXPECT_TRUE(grid->Has(r, 1, MSG_GrdSetCellReadOnly)) << r;

  // An edit changes no fact.
  grid->Type(page, 1, u"9.9");
  grid->Type(page, 6, u"12");
  // Reads the manager again instead of the grid, since the typed text could show in a cell without
  // changing the fact.
  MRef<IArray> rows = Rows(Mgr());
  EXPECT_EQ(Text(Row(rows.get(), 0)), u"8.0 beta build 0381");

  // Shown again, the grid stays as it was.
  const size_t inserted = grid->insertedRows.size();
  // Activates the page a second time; the count of inserted rows would grow if the grid were
  // filled again.
  page->Msg(MSG_PSActivate, 0);
  EXPECT_EQ(grid->insertedRows.size(), inserted);
  page->Release();
}

}  // namespace

}  // namespace inst_mgr_test
