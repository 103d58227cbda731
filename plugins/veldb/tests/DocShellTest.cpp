// The drawing document on the framework's headless back end: its property
// dialog with the drawing's pages in their order, and a window of its own
// on one object.
#include <cstdlib>

#include "DocTestUtil.h"
#include "doc/DocTable.h"
#include "tables/TableMsgs.h"
#include "tarne/Dialogs.h"
#include "tarne/StyleIB.h"
#include "tarnw/DataGrid.h"
#include "tarnw/WinApp.h"

namespace doc_shell_test {

namespace {

using namespace vdoc;

constexpr char16_t kDocShellApp[] = u"VelmoraDocShellTest";

class DocShellTest : public HeadlessFrameworkTest<kDocShellApp> {
 protected:
  // A new drawing in a folder of its own, which the caller removes.
  static CVelFile* NewDrawing(std::string* dir) {
    char tmp[] = "/tmp/veldocpropsXXXXXX";
    if (!::mkdtemp(tmp)) return nullptr;
    *dir = tmp;
    auto* d = new CVelFile();
    const std::u16string path = FromUtf8(*dir + "/plan.vmdwg");
    d->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    return d;
  }

  // The drawing's property dialog opened on a page, the page shown: null
  // when the dialog or the page is missing.
  // The drawing's property dialog opened (on a page, or the first) and its
  // page sheet; null when either is missing.
  static IPSheetCtl* OpenSheet(IMObject* doc, const char16_t* title, IMObject** dialog) {
    *dialog = static_cast<IMObject*>(doc->Msg(MSG_DocFilePropsDlg, MpPtr(title)));
    return *dialog ? static_cast<IPSheetCtl*>((*dialog)->Msg(MSG_DlgGetSheet, 0)) : nullptr;
  }
  static IMObject* ShowPage(IMObject* doc, const char16_t* title, IMObject** dialog) {
    IPSheetCtl* sheet = OpenSheet(doc, title, dialog);
    IMObject* page = nullptr;
    int32_t n = 0;
    while (PSPAGEHEAD* r = sheet ? sheet->PSEnumPages(&n) : nullptr)
      if (r->title && std::u16string(r->title) == title) {
        page = r->page;
        sheet->PSShowPage(r);
      }
    return page;
  }
  // The dialog ends before the drawing closes; its folder goes.
  static void CloseAll(IMObject* dialog, CVelFile* d, const std::string& dir) {
    if (dialog) static_cast<IDialog*>(dialog)->DlgGetCtl()->DlgEnd(0);
    for (int i = 0; i < 4; ++i)
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    static_cast<IDbObject*>(static_cast<IMObject*>(d))->DbRemove();
    d->Release();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Clicks a button of the newest dialog that has it, as the user does;
  // false when no window has such a button.
  static bool AnswerTopDialog(uint32_t id) {
    auto* windows = GPObj<IDbObject>(hControlList);
    IControl* b = nullptr;
    // Each window holds its dialog's host, which holds the buttons.
    for (IDbObject* w = windows ? windows->DbFirstSL() : nullptr; w && w != windows->DbSLEnd();
         w = w->DbNextMain())
      for (IDbObject* h = w->DbHasSL() ? w->DbFirstSL() : nullptr; h && h != w->DbSLEnd();
           h = h->DbNextMain())
        if (auto* c = AsControl(static_cast<IMObject*>(h->Msg(MSG_DbFindChildId, MpU32(id))))) b = c;
    if (!b) return false;
    Click(b);
    for (int i = 0; i < 4; ++i)
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    return true;
  }
  // A click in the middle of a control, as the user makes it.
  static void Click(IControl* b) {
    const RECT r = *b->CtlGetRect();
    MOUSEPKT p{};
    p.x = (r.left + r.right) / 2;
    p.y = (r.top + r.bottom) / 2;
    p.kind = MOUSE_LDOWN;
    b->Msg(MSG_CtlMouse, MpPtr(&p));
    p.kind = MOUSE_LUP;
    b->Msg(MSG_CtlMouse, MpPtr(&p));
  }
};

// The pages of this build in their order (the view page needs a view
// under the cursor, which a headless run has not).
TEST_F(DocShellTest, PagesInTheirOrder) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  IMObject* opened = nullptr;
  IPSheetCtl* sheet = OpenSheet(d, nullptr, &opened);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(sheet, nullptr);
  std::vector<std::u16string> titles;
  int32_t n = 0;
  while (PSPAGEHEAD* r = sheet->PSEnumPages(&n)) titles.emplace_back(r->title ? r->title : u"?");
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Properties", u"Drawing Tools", u"Layers", u"Grids",
                                                 u"Sheets", u"Fill Styles", u"Line Styles", u"Fonts",
                                                 u"Arrowhead Style", u"Session Data", u"UI Style Settings",
                                                 u"EMail Account", u"Installation"}));
  CloseAll(opened, d, dir);
}

// The drawing closed while its property dialog is open: the dialog ends,
// and its pages, going after the drawing, touch nothing of it.
TEST_F(DocShellTest, DrawingClosedUnderItsOpenPropertyDialog) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  IMObject* opened = nullptr;
  IPSheetCtl* sheet = OpenSheet(d, nullptr, &opened);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(sheet, nullptr);
  // Every page shown once, so that each has taken what it keeps of the drawing.
  int32_t n = 0;
  while (PSPAGEHEAD* r = sheet->PSEnumPages(&n)) sheet->PSShowPage(r);
  static_cast<IDbObject*>(static_cast<IMObject*>(d))->DbRemove();
  d->Release();
  for (int i = 0; i < 4; ++i)
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The "Sheets" page on a real drawing with the sheets COMMON, Plan and
// Detail: the rows, renaming, the state columns with their refusals, the
// buttons, the pages choice, and adding and deleting through the popup's
// commands.
TEST_F(DocShellTest, SheetsPage) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  IMObject* doc = d;
  for (const char16_t* name : {u"Plan", u"Detail"}) {
    MSGS_DocFileNewSheet ns{name, 2};
    ASSERT_NE(doc->Msg(MSG_DocFileNewSheet, MpPtr(&ns)), nullptr);
  }
  auto sheetNamed = [&](const char16_t* name) {
    return static_cast<IMObject*>(doc->Msg(MSG_DocFileFindSheet, MpPtr(name)));
  };
  IMObject* common = d->DefaultSheet();
  IMObject* plan = sheetNamed(u"Plan");
  IMObject* detail = sheetNamed(u"Detail");
  ASSERT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), common);
  // The command manager's alerts, by their text.
  std::vector<std::u16string> alerts;
  SlotRelay cmdMgr(hCmdMgr);
  cmdMgr.relay.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrAlert) alerts.emplace_back(*reinterpret_cast<const char16_t* const*>(mp));
    return nullptr;
  };

  IMObject* opened = nullptr;
  IMObject* page = ShowPage(doc, u"Sheets", &opened);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(AsU32(page->Msg(MSG_DbOType, 0)), 0x30024u);
  auto* grid =
      static_cast<IDataGridCtl*>(AsControl(static_cast<IMObject*>(page->Msg(MSG_DbFindChildId, MpU32(801)))));
  ASSERT_NE(grid, nullptr);
  auto rowText = [&](int32_t row) {
    std::u16string line;
    for (int32_t c = 0; c < 7; ++c) {
      const char16_t* t = grid->GrdText(row, c);
      line += (c ? u"|" : u"") + std::u16string(t ? t : u"");
    }
    return line;
  };
  auto idOf = [](IMObject* s) {
    std::string id = std::to_string(static_cast<IDbObject*>(s)->DbId());
    return std::u16string(id.begin(), id.end());
  };
  ASSERT_EQ(grid->GrdRows(), 4);
  EXPECT_EQ(rowText(0), u"name|current|hidden|locked|overlay|print|id");
  EXPECT_EQ(rowText(1), u"COMMON|current||||print|" + idOf(common));
  EXPECT_EQ(rowText(2), u"Plan|||||print|" + idOf(plan));
  EXPECT_EQ(rowText(3), u"Detail|||||print|" + idOf(detail));

  auto cell = [&](int32_t row, int32_t col) {
    MSGS_GrdCellNotify c{grid, row, col};
    page->Msg(MSG_GrdCellNotify, MpPtr(&c));
  };
  auto name = [](IMObject* s) {
    return std::u16string(static_cast<const char16_t*>(s->Msg(MSG_EntSheetGetName, 0)));
  };
  auto is = [](IMObject* s, MSGID id) { return AsBool(s->Msg(id, 0)); };
  // A name another sheet has, in another case, is refused and the old one
  // shown again; a free name is taken.
  grid->GrdSetText(2, 0, u"DETAIL");
  cell(2, 0);
  EXPECT_EQ(name(plan), u"Plan");
  EXPECT_EQ(std::u16string(grid->GrdText(2, 0)), u"Plan");
  grid->GrdSetText(2, 0, u"Ground");
  cell(2, 0);
  EXPECT_EQ(name(plan), u"Ground");

  // The current sheet is neither hidden nor locked; the others toggle.
  struct Toggle {
    int32_t row, col;
    IMObject* sheet;
    MSGID query;
    bool after;
    const char16_t* alert;  // or null
  } toggles[] = {
      {1, 2, common, MSG_EntSheetIsHidden, false, u"Can't hide current sheet"},
      {1, 3, common, MSG_EntSheetIsLocked, false, u"Can't lock current sheet"},
      {2, 2, plan, MSG_EntSheetIsHidden, true, nullptr},
      {2, 2, plan, MSG_EntSheetIsHidden, false, nullptr},
      {3, 3, detail, MSG_EntSheetIsLocked, true, nullptr},
      {3, 4, detail, MSG_EntSheetIsOverlay, true, nullptr},
      {3, 5, detail, MSG_EntSheetIsPrintable, false, nullptr},
  };
  for (const Toggle& t : toggles) {
    SCOPED_TRACE(testing::Message() << t.row << "," << t.col);
    alerts.clear();
    cell(t.row, t.col);
    EXPECT_EQ(is(t.sheet, t.query), t.after);
    EXPECT_EQ(alerts, t.alert ? std::vector<std::u16string>{t.alert} : std::vector<std::u16string>{});
  }
  EXPECT_EQ(rowText(3), u"Detail|||locked|overlay||" + idOf(detail));

  // The buttons: all but the current sheet hidden or locked, then all shown
  // and unlocked.
  auto press = [&](int32_t id) {
    MSGS_BtnNotify b{id, AsControl(static_cast<IMObject*>(page->Msg(MSG_DbFindChildId, MpU32(id)))), 1};
    page->Msg(MSG_BtnNotify, MpPtr(&b));
  };
  press(810);
  EXPECT_FALSE(is(common, MSG_EntSheetIsHidden));
  EXPECT_TRUE(is(plan, MSG_EntSheetIsHidden) && is(detail, MSG_EntSheetIsHidden));
  press(811);
  EXPECT_FALSE(is(common, MSG_EntSheetIsHidden) || is(plan, MSG_EntSheetIsHidden) ||
               is(detail, MSG_EntSheetIsHidden));
  press(812);
  EXPECT_FALSE(is(common, MSG_EntSheetIsLocked));
  EXPECT_TRUE(is(plan, MSG_EntSheetIsLocked) && is(detail, MSG_EntSheetIsLocked));
  EXPECT_EQ(rowText(2), u"Ground|||locked||print|" + idOf(plan));
  press(813);
  EXPECT_FALSE(is(plan, MSG_EntSheetIsLocked) || is(detail, MSG_EntSheetIsLocked));

  // "Ordered layers", then "Pages": the header's choice follows.
  EXPECT_TRUE(AsBool(doc->Msg(MSG_DocFileIsSheetSolo, 0)));
  for (const auto& [id, solo] : {std::pair{818, false}, std::pair{817, true}}) {
    IControl* radio = AsControl(static_cast<IMObject*>(page->Msg(MSG_DbFindChildId, MpU32(id))));
    ASSERT_NE(radio, nullptr);
    Click(radio);
    EXPECT_EQ(AsBool(doc->Msg(MSG_DocFileIsSheetSolo, 0)), solo) << id;
  }

  // "current": another row becomes current (as pages, the sheets that are
  // neither overlays nor COMMON hide); the current row again leaves none.
  cell(2, 1);
  EXPECT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), plan);
  EXPECT_EQ(rowText(2), u"Ground|current||||print|" + idOf(plan));
  EXPECT_FALSE(is(common, MSG_EntSheetIsHidden));
  EXPECT_FALSE(is(detail, MSG_EntSheetIsHidden));  // an overlay
  cell(2, 1);
  EXPECT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), nullptr);

  // "Add New Sheet" appends "(new)", current.
  press(816);
  ASSERT_EQ(grid->GrdRows(), 5);
  IMObject* added = sheetNamed(u"(new)");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), added);
  EXPECT_EQ(rowText(4), u"(new)|current||||print|" + idOf(added));
  EXPECT_EQ(static_cast<IDbObject*>(added)->DbNextMain(), static_cast<IDbObject*>(d->Entities())->DbSLEnd());
  // The popup's "NEWSHEET;" after row 1 puts the sheet second in the drawing.
  MSGS_GrdCellButton right{grid, 1, 0, 20, 20};
  page->Msg(MSG_GrdCellButton, MpPtr(&right));
  EXPECT_EQ(AsInt(page->Msg(MSG_ScriptRunText, MpPtr(u"newsheet;"))), 1);
  EXPECT_EQ(AsInt(page->Msg(MSG_ScriptRunText, MpPtr(u"ZOOM;"))), 0);
  ASSERT_EQ(grid->GrdRows(), 6);
  IMObject* second = static_cast<IMObject*>(doc->Msg(MSG_DocFileGetCurSheet, 0));
  EXPECT_EQ(static_cast<IDbObject*>(common)->DbNextMain(), static_cast<IDbObject*>(second));
  EXPECT_EQ(std::u16string(grid->GrdText(2, 0)), u"(new)");

  // Deleting: COMMON is refused (and left not current), a locked sheet too;
  // another is asked about, and goes with "Delete".
  auto del = [&](int32_t row) {
    MSGS_GrdCellButton r{grid, row, 0, 20, 20};
    page->Msg(MSG_GrdCellButton, MpPtr(&r));
    return AsInt(page->Msg(MSG_ScriptRunText, MpPtr(u"DELSHEET;")));
  };
  doc->Msg(MSG_DocFileSetCurSheet, MpPtr(common));
  EXPECT_EQ(del(1), 1);
  EXPECT_EQ(doc->Msg(MSG_DocFileGetCurSheet, 0), nullptr);
  EXPECT_EQ(sheetNamed(u"COMMON"), common);
  detail->Msg(MSG_EntSheetSetLocked, MpBool(true));
  alerts.clear();
  del(4);
  EXPECT_EQ(alerts, std::vector<std::u16string>{u"Can't delete locked sheet"});
  detail->Msg(MSG_EntSheetSetLocked, MpBool(false));
  // Something drawn on it goes with it.
  MSGS_DocFileMakeEntity m{0x60002, detail};
  auto* line = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&m)));
  ASSERT_NE(line, nullptr);
  doc->Msg(MSG_DocFileAssignId, MpPtr(line));
  const uint32_t lineId = static_cast<IDbObject*>(line)->DbId(),
                 detailId = static_cast<IDbObject*>(detail)->DbId();
  del(4);
  ASSERT_TRUE(AnswerTopDialog(130));  // "No"
  EXPECT_EQ(sheetNamed(u"Detail"), detail);
  del(4);
  ASSERT_TRUE(AnswerTopDialog(120));  // "Delete"
  EXPECT_EQ(sheetNamed(u"Detail"), nullptr);
  EXPECT_EQ(doc->Msg(MSG_IdxGet, MpU32(detailId)), nullptr);
  EXPECT_EQ(doc->Msg(MSG_IdxGet, MpU32(lineId)), nullptr);
  ASSERT_EQ(grid->GrdRows(), 5);
  EXPECT_EQ(std::u16string(grid->GrdText(4, 0)), u"(new)");

  CloseAll(opened, d, dir);
}

// The "Drawing Tools" page on a real drawing: the switches and the
// tracking mode go to the drawing header, and the rows are the current
// grid's fields, edited in place.
TEST_F(DocShellTest, DrawingToolsPage) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  IMObject* doc = d;
  IMObject* opened = nullptr;
  IMObject* page = ShowPage(doc, u"Drawing Tools", &opened);
  ASSERT_NE(page, nullptr);
  auto child = [&](uint32_t id) {
    return AsControl(static_cast<IMObject*>(page->Msg(MSG_DbFindChildId, MpU32(id))));
  };
  ASSERT_TRUE(AsBool(doc->Msg(MSG_DocFileIsGridShown, 0)));
  ASSERT_NE(child(702), nullptr);
  Click(child(702));  // "Grid" off
  EXPECT_FALSE(AsBool(doc->Msg(MSG_DocFileIsGridShown, 0)));
  Click(child(714));  // "Polar"
  EXPECT_EQ(AsInt(doc->Msg(MSG_DocFileGetToolMode, 0)), 3);
  // Each box turns its own switch of the header, and no other: the
  // header's questions in their order (grid, snap, bit 2, ortho lock,
  // attach, depth, the sheets are pages).
  auto switches = [&] {
    std::string on;
    for (MSGID q = MSG_DocFileIsGridShown; q < MSG_DocFileIsGridShown + 7; ++q)
      on += AsBool(doc->Msg(q, 0)) ? '1' : '0';
    return on;
  };
  ASSERT_EQ(switches(), "0100001");
  for (const auto& [box, after] : {std::pair{703, "0000001"}, std::pair{705, "0001001"},
                                   std::pair{704, "0001101"}, std::pair{706, "0001111"}}) {
    Click(child(box));
    EXPECT_EQ(switches(), after) << box;
  }

  auto* grid = static_cast<IDataGridCtl*>(child(721));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GrdRows(), 12);
  EXPECT_EQ(std::u16string(grid->GrdText(0, 1)), u"Current Grid Settings");
  EXPECT_EQ(std::u16string(grid->GrdText(1, 0)), u"name");
  EXPECT_EQ(std::u16string(grid->GrdText(1, 1)), u"Rectangular");
  int32_t nsnapRow = 0;
  for (int32_t r = 1; r < grid->GrdRows(); ++r)
    if (std::u16string(grid->GrdText(r, 0)) == u"nsnap") nsnapRow = r;
  ASSERT_EQ(nsnapRow, 4);
  EXPECT_EQ(std::u16string(grid->GrdText(nsnapRow, 1)), u"4");
  // 0 snap divisions: the grid snaps to whole spacings.
  grid->GrdSetText(nsnapRow, 1, u"0");
  MSGS_GrdCellNotify edit{grid, nsnapRow, 1};
  page->Msg(MSG_GrdCellNotify, MpPtr(&edit));
  auto* cur = static_cast<IMObject*>(doc->Msg(MSG_GridGetCur, 0));
  ASSERT_NE(cur, nullptr);
  doc->Msg(MSG_DocFileSetGridShown + 1, MpBool(true));  // snap on
  GPOINT2D p{0.3, 1.8};
  EXPECT_EQ(AsInt(cur->Msg(MSG_GridSnap, MpPtr(&p))), 1);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 2.0);
  // A renamed grid keeps its new name.
  grid->GrdSetText(1, 1, u"Site");
  MSGS_GrdCellNotify rename{grid, 1, 1};
  page->Msg(MSG_GrdCellNotify, MpPtr(&rename));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(cur->Msg(MSG_GridGetName, 0))), u"Site");

  CloseAll(opened, d, dir);
}

// The tables' pickers: each lists its table's entries and answers its
// caller once with the entry clicked and the cookie. (The style tables'
// pickers show thumbnails, a control that the command manager registers,
// which this run has not.)
TEST_F(DocShellTest, TablesOpenTheirPickers) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  struct Case {
    MSGID request, answer, find;
    const char16_t* pick;
  } cases[] = {
      {MSG_LayerSelectDlg, MSG_LayerPicked, MSG_LayerFindByName, u"STANDARD"},
      {MSG_FontTblSelectDlg, MSG_FontTblPicked, MSG_FontTblFindByName, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Relay caller;
    std::vector<std::pair<std::u16string, uintptr_t>> answers;
    int cookie = 0;
    caller.answer = [&](MSGID id, MPPTR mp) -> void* {
      const auto* a = reinterpret_cast<const MSGS_Picked*>(mp);
      if (id == c.answer && a) {
        answers.emplace_back(a->name ? a->name : u"", a->id);
        EXPECT_EQ(a->cookie, &cookie);
      }
      return nullptr;
    };
    MSGS_TblSelectDlg r{nullptr, 10, 10, 0, 0, &caller, &cookie};
    auto* dlg = static_cast<IDialog*>(d->Msg(c.request, MpPtr(&r)));
    ASSERT_NE(dlg, nullptr);
    auto* grid = static_cast<IDataGridCtl*>(
        AsControl(static_cast<IMObject*>(dlg->DlgGetCtl()->Msg(MSG_DbFindChildId, MpU32(600)))));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->GrdRows(), 1);
    int32_t row = 1;
    for (int32_t i = 1; c.pick && i < grid->GrdRows(); ++i)
      if (std::u16string(grid->GrdText(i, 0)) == c.pick) row = i;
    const std::u16string name = grid->GrdText(row, 0);
    MSGS_GrdCellNotify click{grid, row, 0};
    dlg->Msg(MSG_GrdCellNotify, MpPtr(&click));
    for (int i = 0; i < 4; ++i)
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, name);
    EXPECT_EQ(answers[0].second, AsU32(d->Msg(c.find, MpPtr(name.c_str()))));
    EXPECT_NE(answers[0].second, 0u);
  }
  // A table does not open another's picker.
  auto* layers = static_cast<IMObject*>(d->Block(kKindLayerTbl));
  MSGS_TblSelectDlg r{nullptr, 0, 0, 0, 0, nullptr, nullptr};
  EXPECT_EQ(layers->Msg(MSG_FSSelectDlg, MpPtr(&r)), nullptr);
  CloseAll(nullptr, d, dir);
}

// A window of its own on one object (as a tool palette asks for): the
// view belongs to the object's drawing and shows that object alone.
TEST_F(DocShellTest, WindowOnOneObject) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  ASSERT_NE(pgp[hDocMgr], nullptr);
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  IMObject* sheet = d->DefaultSheet();
  ASSERT_NE(sheet, nullptr);
  IMObject* view = nullptr;
  MSGS_DocFileNewViewWnd r{sheet, 240, 160, &view};
  auto* win = static_cast<IMObject*>(d->Msg(MSG_DocFileNewViewWnd, MpPtr(&r)));
  ASSERT_NE(win, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Msg(MSG_ViewGetObj, 0), sheet);
  EXPECT_EQ(static_cast<IDbObject*>(view)->DbParent(), d->Views());
  MSGS_DocFileNewViewWnd none{nullptr, 240, 160, &view};
  EXPECT_EQ(d->Msg(MSG_DocFileNewViewWnd, MpPtr(&none)), nullptr);
  // Its last view window gone, the document manager releases the drawing.
  win->Msg(MSG_WinClose, 0);
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

}  // namespace doc_shell_test
