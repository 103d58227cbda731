// The line-style and fill-style editors on the styles of a real drawing, on
// the framework's headless back end: each editor is opened by its style
// for the drawing's own property page, driven as a user would, and the
// change lands in the style, marks the drawing modified and comes back
// from the saved file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "DocTestUtil.h"
#include "doc/DocTable.h"
#include "tables/FStyleTbl.h"
#include "tables/LStyleTbl.h"
#include "tables/StylePopup.h"
#include "tarnc/Str.h"
#include "tarne/Dialogs.h"
#include "tarne/Thumbnails.h"
#include "tarnw/Button.h"
#include "tarnw/DataGrid.h"
#include "tarnw/Edit.h"
#include "tarnw/MLText.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/Popups.h"
#include "tarnw/WinApp.h"
#include "tarnw/WinMgr.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace style_editors_doc_test {

namespace {

using namespace vdoc;

void Pump() {
  for (int i = 0; i < 3; ++i)
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
}

// One open editor, driven through its messages as its controls send them.
class Editor {
 public:
  explicit Editor(IMObject* dialog) : m_dlg(static_cast<IDialog*>(dialog)) {
    if (m_dlg) m_host = m_dlg->DlgGetCtl();
    Pump();
  }
  bool Open() const { return m_host != nullptr; }
  IControl* Child(uint32_t id) const {
    return AsControl(static_cast<IMObject*>(m_host->Msg(MSG_DbFindChildId, MpU32(id))));
  }
  // Text typed into an edit, with Enter or without.
  void Type(uint32_t id, const char16_t* text, bool enter = true) const {
    IControl* e = Child(id);
    ASSERT_NE(e, nullptr) << id;
    e->Msg(MSG_EditSetText, MpPtr(text));
    MSGS_EditText r{text, e};
    if (enter) m_dlg->Msg(MSG_EditCommit, MpPtr(&r));
  }
  void Press(uint32_t id) const {
    MSGS_BtnNotify b{static_cast<int32_t>(id), Child(id), 1};
    m_dlg->Msg(MSG_BtnNotify, MpPtr(&b));
  }
  // A value typed into a grid cell, as the grid's in-place editor leaves it.
  void Cell(uint32_t grid, int32_t row, const char16_t* text) const {
    auto* g = static_cast<IDataGridCtl*>(Child(grid));
    ASSERT_NE(g, nullptr) << grid;
    g->GrdSetText(row, 1, text);
    MSGS_GrdCellNotify n{g, row, 1};
    m_dlg->Msg(MSG_GrdCellNotify, MpPtr(&n));
  }
  void RightPress(uint32_t grid, int32_t row) const {
    MSGS_GrdCellButton b{Child(grid), row, 0, 5, 5};
    m_dlg->Msg(MSG_GrdCellButton, MpPtr(&b));
  }
  // The answer of a popup the editor opened.
  void Choose(int32_t popup, int32_t choice) const {
    MSGS_CtlPopupSelDone r{choice, nullptr, nullptr, popup};
    m_dlg->Msg(MSG_CtlPopupSelDone, MpPtr(&r));
  }
  // A press on the bit editor's top-left cell.
  void PressFirstBit() const {
    IControl* bits = Child(1603);
    ASSERT_NE(bits, nullptr);
    bits->Msg(MSG_CtlDraw, 0);
    const RECT r = *bits->CtlGetRect();
    MOUSEPKT p{};
    p.kind = MOUSE_LDOWN;
    p.x = r.left + 4;
    p.y = r.top + 4;
    bits->Msg(MSG_CtlMouse, MpPtr(&p));
  }
  // The segment-length editor's text, as typed into its rich-text edit.
  void SegmentText(const char16_t* text) const {
    auto* t = static_cast<IStr*>(Child(1603)->Msg(MSG_MLGetText, 0));
    ASSERT_NE(t, nullptr);
    t->StrSet(text);
  }
  void End() const {
    m_host->DlgEnd(0);
    Pump();
  }

 private:
  IDialog* m_dlg = nullptr;
  IDlgCtl* m_host = nullptr;
};

// What the last new-style popup was opened with; the test answers it.
struct PopupCall {
  uint32_t id = 0;
  IMObject* answer = nullptr;
  std::vector<std::u16string> texts;
  void* data1 = nullptr;
  void* data2 = nullptr;
  int count = 0;
};
PopupCall g_popup;
IControl* RecordPopup(uint32_t id, IMObject* answer, IControl*, int32_t, int32_t, const char16_t* texts,
                      void* data1, void* data2) {
  g_popup.id = id;
  g_popup.answer = answer;
  g_popup.texts.clear();
  for (const char16_t* p = texts; p && *p; p += std::char_traits<char16_t>::length(p) + 1)
    g_popup.texts.emplace_back(p);
  g_popup.data1 = data1;
  g_popup.data2 = data2;
  ++g_popup.count;
  return nullptr;
}

// A requester of new styles: what it heard, by message.
class Requester final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    heard.emplace_back(idMsg, reinterpret_cast<void*>(mp));
    return nullptr;
  }
  std::vector<std::pair<MSGID, void*>> heard;
};

// The window manager as the dialogs see it while the tap lives, noting
// what an editor registers for closing with its owner (its host) and what
// it takes off the list again as it ends.
class WinMgrTap final : public IMObject {
 public:
  WinMgrTap() : real(pgp[hWinMgr]) { pgp[hWinMgr] = this; }
  ~WinMgrTap() override { pgp[hWinMgr] = real; }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg == MSG_WMgrCloseListAdd || idMsg == MSG_WMgrCloseListAddWin) && mp)
      editors.push_back(*reinterpret_cast<const MSGS_WMgrPair*>(mp));
    if ((idMsg == MSG_WMgrCloseListRemove || idMsg == MSG_WMgrCloseListRemoveWin) && mp)
      ended.push_back(*reinterpret_cast<const MSGS_WMgrPair*>(mp));
    return real->Msg(idMsg, mp);
  }
  void Release() override {}
  IMObject* real = nullptr;
  std::vector<MSGS_WMgrPair> editors, ended;
};

class StyleEditorsDocTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const char* d = getenv("DISPLAY")) s_display = d;
    unsetenv("DISPLAY");  // the headless back end
    char none[] = "";
    s_started = InitWinLib(nullptr, nullptr, none, 0, u"VelmoraStyleEditorsTest") == WINAPP_STARTED;
    s_started = s_started && LoadDefaultResources();
    // The engine's control keywords, as the command manager registers them.
    for (const MSGS_MakeRegister& r :
         {MSGS_MakeRegister{GSAMPLE_TEMPLATE_KIND, u"GSAMPLE", MakeCtlGSample},
          MSGS_MakeRegister{EDITBITS_TEMPLATE_KIND, u"EDITBITS", MakeCtlEdBits},
          MSGS_MakeRegister{GTHUMBNAILS_TEMPLATE_KIND, u"GTHUMBNAILS", MakeGThumbnails}})
      if (IMObject* make = pgp[hMakeMgr]) make->Msg(MSG_MakeRegister, MpPtr(&r));
  }
  static void TearDownTestSuite() {
    EndWinLib();
    if (!s_display.empty()) setenv("DISPLAY", s_display.c_str(), 1);
  }
  void SetUp() override {
    ASSERT_TRUE(s_started) << "the framework did not start headless";
    g_popup = PopupCall{};
    NewStylePopupMaker() = &RecordPopup;
    char tmp[] = "/tmp/velstyleedXXXXXX";
    ASSERT_NE(::mkdtemp(tmp), nullptr);
    m_dir = tmp;
    m_path = FromUtf8(m_dir + "/plan.vmdwg");
    m_doc = new CVelFile();
    m_doc->Msg(MSG_DocFileInitNew, MpPtr(m_path.c_str()));
  }
  void TearDown() override {
    NewStylePopupMaker() = &MakePopupSelR;
    ClosePages();
    for (CVelFile* d : {m_doc, m_reread})
      if (d) {
        static_cast<IDbObject*>(static_cast<IMObject*>(d))->DbRemove();
        d->Release();
      }
    Pump();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  template <class Table>
  static Table* TableOf(CVelFile* d, uint32_t kind) {
    auto* block = dynamic_cast<CDocTable*>(d->Block(kind));
    return block ? static_cast<Table*>(block->Table()) : nullptr;
  }
  // The drawing's property page of a title, shown once as the user opens it.
  IMObject* Page(const char16_t* title) {
    if (!m_props) m_props = static_cast<IMObject*>(m_doc->Msg(MSG_DocFilePropsDlg, 0));
    if (!m_props) return nullptr;
    auto* sheet = static_cast<IPSheetCtl*>(m_props->Msg(MSG_DlgGetSheet, 0));
    int32_t n = 0;
    while (PSPAGEHEAD* r = sheet ? sheet->PSEnumPages(&n) : nullptr) {
      if (std::u16string_view(r->title ? r->title : u"") != title) continue;
      sheet->PSShowPage(r);
      return r->page;
    }
    return nullptr;
  }
  void ClosePages() {
    if (!m_props) return;
    static_cast<IDialog*>(m_props)->DlgGetCtl()->DlgEnd(0);
    m_props = nullptr;
    Pump();
  }
  // Saved, so that only what follows marks the drawing modified.
  void SaveNow() {
    ASSERT_TRUE(m_doc->SaveAs(m_path.c_str()));
    ASSERT_FALSE(m_doc->Modified());
  }
  CVelFile* Reread() {
    ClosePages();
    EXPECT_TRUE(m_doc->SaveAs(m_path.c_str()));
    m_reread = new CVelFile();
    if (!m_reread->Msg(MSG_DocFileLoad, MpPtr(m_path.c_str()))) return nullptr;
    return m_reread;
  }

  // One case: the drawing saved, the style's editor opened for the page as
  // the page's "Edit Style" opens it, driven and ended; the change is then
  // the style's, findable by its new name, and the drawing is modified.
  template <class Style, class Case>
  void EditOnce(Style* style, const CVelTable& table, IMObject* page, const Case& c,
                const std::function<void()>& whileOpen = {}) {
    SaveNow();
    Editor e(static_cast<IMObject*>(style->Msg(MSG_ThumbEdit, MpPtr(page))));
    ASSERT_TRUE(e.Open());
    if (whileOpen) whileOpen();
    c.edit(e);
    e.End();
    EXPECT_TRUE(m_doc->Modified());
    EXPECT_EQ(style->Name(), c.name);
    c.check(style);
    EXPECT_EQ(table.FindByName(c.name), style->Id());
  }
  // The styles of the cases read back from the saved drawing, each checked
  // as its case says.
  template <class Table, class Style, class Case, size_t N>
  void CheckReread(uint32_t kind, const Case (&cases)[N], const std::vector<uint32_t>& ids) {
    CVelFile* again = Reread();
    ASSERT_NE(again, nullptr);
    auto* read = TableOf<Table>(again, kind);
    ASSERT_NE(read, nullptr);
    for (size_t i = 0; i < N; ++i) {
      SCOPED_TRACE(cases[i].what);
      auto* s = dynamic_cast<Style*>(read->FindId(ids[i]));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Name(), cases[i].name);
      cases[i].check(s);
    }
  }

  static inline std::string s_display;
  static inline bool s_started = false;
  std::string m_dir;
  std::u16string m_path;
  CVelFile* m_doc = nullptr;
  CVelFile* m_reread = nullptr;
  IMObject* m_props = nullptr;
};

// The line-style editors: what is typed reaches the style and its file.
TEST_F(StyleEditorsDocTest, LineStyleEditsLandInTheDrawing) {
  struct Case {
    const char* what;
    int32_t kind;  // 0 bit pattern, 1 segment lengths
    std::function<void(const Editor&)> edit;
    const char16_t* name;
    std::function<void(CVelLStyle*)> check;
  };
  auto bits = [](int32_t a, int32_t b, uint32_t pattern, float scale) {
    return [=](CVelLStyle* s) {
      auto* p = dynamic_cast<CVelLStyle0*>(s);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->repeats, a);
      EXPECT_EQ(p->bits, b);
      EXPECT_EQ(p->pattern, pattern);
      EXPECT_EQ(p->scale, scale);
      EXPECT_EQ(p->state, pattern == 0xFFFFFFFFu ? kLSSolid : pattern == 0 ? kLSNoLine : kLSPattern);
    };
  };
  auto segs = [](std::vector<float> v, float scale) {
    return [=](CVelLStyle* s) {
      auto* p = dynamic_cast<CVelLStyle1*>(s);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->segments, v);
      EXPECT_EQ(p->scale, scale);
    };
  };
  const Case cases[] = {
      {"every field with Enter", 0,
       [](const Editor& e) {
         e.Type(1601, u"Dash four");
         e.Type(1605, u"0xF0F0F0F0");
         e.Type(1606, u"32");
         e.Type(1607, u"2");
         e.Type(1608, u"0.5");
       },
       u"Dash four", bits(2, 32, 0xF0F0F0F0u, 0.5f)},
      {"out-of-range counts keep the opening values; a name without Enter", 0,
       [](const Editor& e) {
         e.Type(1605, u"0");
         e.Type(1606, u"33");
         e.Type(1607, u"9");
         e.Type(1608, u"-1");
         e.Type(1601, u"Nothing drawn", false);
       },
       u"Nothing drawn", bits(1, 1, 0, 1.0f)},
      {"a bit toggled in the bit editor", 0,
       [](const Editor& e) {
         e.Type(1606, u"8");
         e.PressFirstBit();
       },
       u"(New Line Style)", bits(1, 8, 0x7FFFFFFFu, 1.0f)},
      {"lengths typed and applied at the end", 1,
       [](const Editor& e) {
         e.Type(1604, u"1.5");
         e.Type(1601, u"Dash dot");
         e.SegmentText(u"2\n-1\n0.5\n-1\n");  // a refresh would rebuild the text
       },
       u"Dash dot", segs({2, -1, 0.5f, -1}, 1.5f)},
      {"text without numbers, Update, and a zero length refused", 1,
       [](const Editor& e) {
         e.SegmentText(u"none here");
         e.Press(1606);
         e.Type(1604, u"0");
         e.Type(1601, u"Empty");
       },
       u"Empty", segs({}, 1.0f)},
  };
  auto* table = TableOf<CVelLStyleTbl>(m_doc, kKindLStyleTbl);
  ASSERT_NE(table, nullptr);
  IMObject* page = Page(u"Line Styles");
  ASSERT_NE(page, nullptr);
  std::vector<uint32_t> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVelLStyle* style = table->Add(c.kind, u"(New Line Style)", 0);
    ASSERT_NE(style, nullptr);
    ids.push_back(style->Id());
    EditOnce(style, *table, page, c,
             [&] { EXPECT_EQ(style->sampleFlag, 0) << "the editor marks the style as being edited"; });
    EXPECT_EQ(style->sampleFlag, 1);
  }
  CheckReread<CVelLStyleTbl, CVelLStyle>(kKindLStyleTbl, cases, ids);
}

// The fill-style editors of kinds 2 to 7: what the user does reaches the
// style and its file; the plain kinds have no editor.
TEST_F(StyleEditorsDocTest, FillStyleEditsLandInTheDrawing) {
  struct Case {
    const char* what;
    int32_t kind;
    std::function<void(CVelFStyle*)> before;
    std::function<void(const Editor&)> edit;
    const char16_t* name;
    std::function<void(CVelFStyle*)> check;
  };
  const Case cases[] = {
      {"brush: a bit toggled", kFSBrush, nullptr,
       [](const Editor& e) {
         e.PressFirstBit();
         e.Type(1601, u"Checks");
       },
       u"Checks",
       [](CVelFStyle* s) {
         EXPECT_EQ(static_cast<CVelFStylePat*>(s)->pattern,
                   (std::array<uint8_t, 8>{0x2A, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
       }},
      {"hatch: settings, a segment and a second set", kFSHatch,
       [](CVelFStyle* s) {
         static_cast<CVelFStyle3*>(s)->sets = {HatchSet{{}, 0, 0, 0, 0, 1}};
       },
       [](const Editor& e) {
         e.Cell(1603, 1, u"3");
         e.Cell(1603, 5, u"0.5");
         e.RightPress(1604, 0);  // the empty segment list's title: one segment of 0.25
         e.Press(1607);          // "Add": a copy of the set
         e.Type(1601, u"Lines");
       },
       u"Lines",
       [](CVelFStyle* s) {
         auto* h = static_cast<CVelFStyle3*>(s);
         EXPECT_EQ(h->sampleSize, 3.0);
         ASSERT_EQ(h->sets.size(), 2u);
         for (const HatchSet& set : h->sets) {
           EXPECT_EQ(set.spacing, 0.5f);
           EXPECT_EQ(set.segments, std::vector<float>{0.25f});
         }
       }},
      {"bitmap: file name and fill type", kFSBitmap, nullptr,
       [](const Editor& e) {
         e.Cell(1603, 1, u"brick.png");
         e.Choose(999, 1);  // "Copy to top left"
         e.Type(1601, u"Bricks");
       },
       u"Bricks",
       [](CVelFStyle* s) {
         auto* b = static_cast<CVelFStyle4*>(s);
         EXPECT_EQ(b->fileName, u"brick.png");
         EXPECT_EQ(b->fillType, 4);
       }},
      {"symbol: name, step and an angle in degrees", kFSSymbol, nullptr,
       [](const Editor& e) {
         e.Cell(1603, 1, u"TREE");
         e.Cell(1603, 2, u"2.5");
         e.Cell(1603, 7, u"90");
         e.Type(1601, u"Trees");
       },
       u"Trees",
       [](CVelFStyle* s) {
         auto* y = static_cast<CVelFStyle5*>(s);
         EXPECT_EQ(y->symbolName, u"TREE");
         EXPECT_EQ(y->values[1], 2.5);
         EXPECT_NEAR(y->values[6], M_PI / 2, 1e-9);
       }},
      {"area hatch: the name alone", kFSAHatch, nullptr, [](const Editor& e) { e.Type(1601, u"Cross"); },
       u"Cross", [](CVelFStyle*) {}},
      {"gradient: colours, second id and a colour type", kFSGradient, nullptr,
       [](const Editor& e) {
         e.Cell(1603, 4, u"0xff112233");
         e.Cell(1603, 7, u"42");
         e.Choose(998, 4);  // "Scale Fill Color to White"
         e.Choose(999, 3);  // "No change"
         e.Type(1601, u"Sky");
       },
       u"Sky",
       [](CVelFStyle* s) {
         auto* g = static_cast<CVelFStyle7*>(s);
         EXPECT_EQ(g->startColour, 0xFF112233u);
         EXPECT_EQ(g->endColour, 0xFF909090u);
         EXPECT_EQ(g->secondId, 42u);
         EXPECT_EQ(g->colourType, 2);
         EXPECT_EQ(g->gradientType, 0);
       }},
  };
  auto* table = TableOf<CVelFStyleTbl>(m_doc, kKindFStyleTbl);
  ASSERT_NE(table, nullptr);
  IMObject* page = Page(u"Fill Styles");
  ASSERT_NE(page, nullptr);
  for (int32_t kind : {kFSHollow, kFSSolid}) {
    CVelFStyle* plain = table->Add(kind, u"plain", 0);
    EXPECT_EQ(plain->Msg(MSG_ThumbEdit, MpPtr(page)), nullptr) << kind;
  }
  std::vector<uint32_t> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVelFStyle* style = table->Add(c.kind, u"(New Fill Style)", 0);
    ASSERT_NE(style, nullptr);
    if (c.before) c.before(style);
    ids.push_back(style->Id());
    EditOnce(style, *table, page, c);
  }
  CheckReread<CVelFStyleTbl, CVelFStyle>(kKindFStyleTbl, cases, ids);
}

// The pages' own requests on a drawing's styles: a click makes a style
// current, "Copy style" adds a copy named "Copy of ...", "Delete Style"
// deletes an unprotected style (the table's first style then current) and
// leaves a protected one.
TEST_F(StyleEditorsDocTest, PagesPickCopyAndDeleteTheDrawingsStyles) {
  struct Case {
    const char16_t* title;
    std::function<CVelTable*(CVelFile*)> table;
    std::function<CVelEntry*(CVelTable*)> add;
    uint32_t solidId;
    MSGID getCurId;
  };
  auto* ls = TableOf<CVelLStyleTbl>(m_doc, kKindLStyleTbl);
  auto* fs = TableOf<CVelFStyleTbl>(m_doc, kKindFStyleTbl);
  ASSERT_TRUE(ls && fs);
  const Case cases[] = {
      {u"Line Styles", [](CVelFile* d) { return TableOf<CVelLStyleTbl>(d, kKindLStyleTbl); },
       [](CVelTable* t) {
         return static_cast<CVelEntry*>(static_cast<CVelLStyleTbl*>(t)->Add(0, u"Dots", 0));
       },
       ls->SolidId(), MSG_LSGetCurId},
      {u"Fill Styles", [](CVelFile* d) { return TableOf<CVelFStyleTbl>(d, kKindFStyleTbl); },
       [](CVelTable* t) {
         return static_cast<CVelEntry*>(static_cast<CVelFStyleTbl*>(t)->Add(kFSBrush, u"Dots", 0));
       },
       fs->SolidId(), MSG_FSGetCurId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.title));
    CVelTable* table = c.table(m_doc);
    CVelEntry* dots = c.add(table);
    const uint32_t dotsId = dots->Id();
    auto* obj = dynamic_cast<IMObject*>(dots);
    auto* solid = dynamic_cast<IMObject*>(table->FindId(c.solidId));
    ASSERT_TRUE(obj && solid);
    IMObject* page = Page(c.title);
    ASSERT_NE(page, nullptr);
    auto popup = [&](int32_t choice, IMObject* style) {
      MSGS_CtlPopupSelDone r{choice, style, nullptr, 999};
      page->Msg(MSG_CtlPopupSelDone, MpPtr(&r));
    };
    auto cur = [&] { return AsU32(m_doc->Msg(c.getCurId, 0)); };
    page->Msg(MSG_ThumbPicked, MpPtr(obj));
    EXPECT_EQ(cur(), dotsId);
    const size_t before = table->Count();
    popup(1, obj);
    EXPECT_EQ(table->Count(), before + 1);
    const uint32_t copyId = table->FindByName(u"Copy of Dots");
    EXPECT_NE(copyId, 0u);
    EXPECT_NE(copyId, dotsId);
    EXPECT_EQ(cur(), dotsId) << "a copy does not become current";
    popup(4, solid);
    EXPECT_NE(table->FindId(c.solidId), nullptr) << "a protected style stays";
    popup(4, obj);
    EXPECT_EQ(table->FindId(dotsId), nullptr);
    EXPECT_EQ(cur(), c.solidId);
    EXPECT_EQ(table->Count(), before);
    ClosePages();
  }
}

// The samples that thumbnails and editors show, drawn by the drawing's own
// styles through a real renderer: a bit pattern lays its dashes out at the
// device's resolution (8 bits over one inch: 12 pixels a bit), and the fill
// kinds paint their cells.
TEST_F(StyleEditorsDocTest, StylesDrawTheirSamples) {
  constexpr int32_t kW = 360, kH = 24;
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  MSGS_EntSetColor fillColour{0xFF204080u, 1};
  m_doc->Msg(MSG_EntSetColor, MpPtr(&fillColour));
  auto* ls = TableOf<CVelLStyleTbl>(m_doc, kKindLStyleTbl);
  auto* fs = TableOf<CVelFStyleTbl>(m_doc, kKindFStyleTbl);
  ASSERT_TRUE(ls && fs);
  auto* dashed = static_cast<CVelLStyle0*>(ls->Add(0, u"Dashed", 0));
  dashed->pattern = 0xF0000000u;
  dashed->bits = 8;
  dashed->DataChanged();
  auto* hatch = static_cast<CVelFStyle3*>(fs->Add(kFSHatch, u"Lines", 0));
  hatch->sets = {HatchSet{{}, 0, 0, 0, 0, 0.05f}};
  struct Case {
    const char* what;
    IMObject* style;
    bool editing;  // the line style's sample flag cleared, as while an editor is open
    // From the drawn pixels (row 0 at the bottom).
    std::function<void(const std::vector<uint32_t>&)> check;
  };
  auto ink = [&](const std::vector<uint32_t>& px) {
    return std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != kWhite; });
  };
  // The runs of ink along the row with most of it.
  auto runs = [&](const std::vector<uint32_t>& px) {
    int32_t best = 0, bestInk = -1;
    for (int32_t y = 0; y < kH; ++y) {
      const auto n = std::count_if(px.begin() + y * kW, px.begin() + (y + 1) * kW,
                                   [&](uint32_t p) { return p != kWhite; });
      if (n > bestInk) best = y, bestInk = static_cast<int32_t>(n);
    }
    std::vector<int32_t> out;
    int32_t run = 0;
    for (int32_t x = 0; x <= kW; ++x) {
      const bool on = x < kW && px[best * kW + x] != kWhite;
      if (on) ++run;
      if (!on && run) out.push_back(run), run = 0;
    }
    return out;
  };
  const Case cases[] = {
      {"solid line, alone", dynamic_cast<IMObject*>(ls->FindId(ls->SolidId())), true,
       [&](const std::vector<uint32_t>& px) {
         const auto r = runs(px);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_GE(r[0], kW - 2);
       }},
      {"solid fill", dynamic_cast<IMObject*>(fs->FindId(fs->SolidId())), false,
       [&](const std::vector<uint32_t>& px) {
         EXPECT_NE(px[0], kWhite);
         EXPECT_EQ(std::count(px.begin(), px.end(), px[0]), kW * kH);
       }},
      {"hollow fill", dynamic_cast<IMObject*>(fs->FindId(fs->NoFillId())), false,
       [&](const std::vector<uint32_t>& px) { EXPECT_EQ(ink(px), 0); }},
      {"brush: the checkerboard", dynamic_cast<IMObject*>(fs->Add(kFSBrush, u"Checks", 0)), false,
       [&](const std::vector<uint32_t>& px) {
         EXPECT_NE(px[0], px[1]);
         EXPECT_EQ(px[0], px[kW + 1]);
       }},
      {"hatch: lines across the cell", hatch, false,
       [&](const std::vector<uint32_t>& px) {
         EXPECT_GT(ink(px), kW);
         EXPECT_LT(ink(px), kW * kH / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.style, nullptr);
    enttest::PixelView view(kW, kH, {{0, 0, 0}, {3.0, 0.2, 0}, 1, {}});
    view.gd->Msg(MSG_GPClear, MpU32(kWhite));
    if (c.editing) c.style->Msg(MSG_LSSetEditFlag, MpBool(false));
    const RECT cell{0, 0, kW - 1, kH - 1};
    MSGS_ThumbItemDraw d{view.gd, &cell};
    c.style->Msg(MSG_ThumbItemDraw, MpPtr(&d));
    if (c.editing) c.style->Msg(MSG_LSSetEditFlag, MpBool(true));
    c.check(view.Pixels());
  }
}

// What the thumbnails, pickers and pages ask a drawing's style: its id,
// label, tooltip, sample size and colours, its name's text object, and its
// deletion (refused for a protected style, deleted otherwise).
TEST_F(StyleEditorsDocTest, StylesAnswerAsEntriesOfTheirTable) {
  auto* ls = TableOf<CVelLStyleTbl>(m_doc, kKindLStyleTbl);
  auto* fs = TableOf<CVelFStyleTbl>(m_doc, kKindFStyleTbl);
  ASSERT_TRUE(ls && fs);
  auto obj = [](CVelEntry* e) { return dynamic_cast<IMObject*>(e); };
  IMObject* dashes = obj(ls->Add(1, u"Dashes", 0));
  auto* symbol = static_cast<CVelFStyle5*>(fs->Add(kFSSymbol, u"Trees", 0));
  symbol->symbolName = u"TREE";
  symbol->values[0] = 2.5;
  IMObject* hatch = obj(fs->Add(kFSHatch, u"Lines", 0));
  IMObject* brush = obj(fs->Add(kFSBrush, u"Checks", 0));
  IMObject* solid = obj(fs->FindId(fs->SolidId()));
  const uint32_t line = AsU32(m_doc->Msg(MSG_EntGetColor, 0));
  struct Case {
    const char* what;
    IMObject* style;
    MSGID id;
    const char16_t* text;  // a text answer, or null
    double number;         // the double a size answer points to (0: null), or a 32-bit answer
  };
  const Case cases[] = {
      {"line style label", dashes, MSG_EntClassLabel, u"Segment Length Line Style", 0},
      {"line style tooltip", dashes, MSG_ThumbItemTip, u"Dashes", 0},
      {"line sample width", dashes, MSG_ThumbGetWidth, nullptr, 3.0},
      {"line sample height", dashes, MSG_ThumbGetHeight, nullptr, 0.2},
      {"line colour", dashes, MSG_ThumbGetColor, nullptr, static_cast<double>(line)},
      {"fill label", brush, MSG_EntClassLabel, u"Brush Fill", 0},
      {"brush tooltip", brush, MSG_ThumbItemTip, u"Brush Fill : Checks", 0},
      {"symbol tooltip", obj(symbol), MSG_ThumbItemTip, u"Symbol Fill : Trees = TREE", 0},
      {"solid tooltip", solid, MSG_ThumbItemTip, u"Solid", 0},
      {"symbol sample size", obj(symbol), MSG_ThumbGetWidth, nullptr, 2.5},
      {"hatch sample size", hatch, MSG_ThumbGetWidth, nullptr, 2.0},
      {"brush: a unit sample", brush, MSG_ThumbGetWidth, nullptr, 0},
      {"name text", brush, MSG_DbIdText, u"Checks", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* answer = c.style->Msg(c.id, 0);  // colour role 0: the lines
    if (c.text) {
      ASSERT_NE(answer, nullptr);
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(answer)), c.text);
    } else if (c.id == MSG_ThumbGetColor) {
      EXPECT_EQ(AsU32(answer), static_cast<uint32_t>(c.number));
    } else if (c.number == 0) {
      EXPECT_EQ(answer, nullptr);
    } else {
      ASSERT_NE(answer, nullptr);
      EXPECT_EQ(*static_cast<const double*>(answer), c.number);
    }
  }
  // The name's text object is the one the editors and "Copy of" change.
  auto* name = static_cast<IStr*>(brush->Msg(MSG_EntGetNameStr, 0));
  ASSERT_NE(name, nullptr);
  name->StrInsert(u"Big ", 0, 4);
  EXPECT_NE(fs->FindByName(u"Big Checks"), 0u);
  // Deleting: protected styles stay, others go.
  const uint32_t dashesId = AsU32(dashes->Msg(MSG_DbId, 0));
  EXPECT_EQ(AsInt(obj(ls->FindId(ls->SolidId()))->Msg(MSG_LSDelete, 0)), 2);
  EXPECT_EQ(AsInt(dashes->Msg(MSG_LSDelete, 0)), 1);
  EXPECT_EQ(ls->FindId(dashesId), nullptr);
  EXPECT_EQ(AsInt(solid->Msg(MSG_FSDelete, 0)), 2);
  EXPECT_EQ(AsInt(brush->Msg(MSG_FSDelete, 0)), 1);
  EXPECT_EQ(fs->FindByName(u"Big Checks"), 0u);
}

// The new-style popups of the two tables on a real drawing: each opens with
// the table's kinds and "Continue", titled at the mouse event; each kind's
// item adds a style of that kind named as new styles are, with flags 0,
// and tells the requester; "Continue" makes nothing and tells nothing; a
// dismissed popup tells the requester null. Every answer frees the list.
TEST_F(StyleEditorsDocTest, NewStylePopupsAddTheKindChosen) {
  struct Item {
    int32_t choice;
    int32_t kind;  // -1: nothing is made
  };
  struct Case {
    const char16_t* title;
    uint32_t tableKind;
    MSGID open, created;
    std::vector<std::u16string> texts;
    const char16_t* name;
    std::vector<Item> items;
    // The new style's kind and flags.
    std::function<std::pair<int32_t, uint32_t>(CVelEntry*)> kindOf;
  };
  const Case cases[] = {
      {u"fill styles",
       kKindFStyleTbl,
       MSG_FSNewStyle,
       MSG_FSCreated,
       {u"Hollow (No Fill)", u"Solid Fill", u"Brush Fill", u"Hatch Fill", u"Continue", u"Bitmap Fill",
        u"Symbol Fill", u"ACAD Hatch Fill", u"Gradient Fill"},
       u"(New Fill Style)",
       {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {0, -1}, {10, -1}},
       [](CVelEntry* e) {
         auto* s = static_cast<CVelFStyle*>(e);
         return std::pair<int32_t, uint32_t>{s->FsKind(), s->flags};
       }},
      {u"line styles",
       kKindLStyleTbl,
       MSG_LSNewStyle,
       MSG_LSCreated,
       {u"Bitmap Pattern", u"Continue", u"Segment Lengths"},
       u"(New Line Style)",
       {{1, 0}, {2, -1}, {3, 1}, {0, -1}},
       [](CVelEntry* e) {
         auto* s = static_cast<CVelLStyle*>(e);
         return std::pair<int32_t, uint32_t>{s->Kind() == kKindLStyle1 ? 1 : 0, s->flags};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.title));
    auto* block = dynamic_cast<CDocTable*>(m_doc->Block(c.tableKind));
    ASSERT_NE(block, nullptr);
    CVelTable* table = block->Table();
    for (const Item& item : c.items) {
      SCOPED_TRACE(item.choice);
      Requester asker;
      MOUSEPKT event{};
      event.x = 40, event.y = 30;
      MSGS_NewStyle q{&asker, &event};
      const int before = g_popup.count;
      m_doc->Msg(c.open, MpPtr(&q));
      ASSERT_EQ(g_popup.count, before + 1);
      EXPECT_EQ(g_popup.id, 999u);
      EXPECT_EQ(g_popup.answer, static_cast<IMObject*>(block));
      EXPECT_EQ(g_popup.texts, c.texts);
      EXPECT_EQ(g_popup.data1, &asker);
      EXPECT_TRUE(block->NewStylePending());
      const size_t count = table->Count();
      MSGS_CtlPopupSelDone answer{item.choice, g_popup.data1, g_popup.data2, 999};
      block->Msg(MSG_CtlPopupSelDone, MpPtr(&answer));
      EXPECT_FALSE(block->NewStylePending()) << "the item list is freed";
      if (item.kind < 0) {
        EXPECT_EQ(table->Count(), count);
        const bool tells = item.choice == 0;
        ASSERT_EQ(asker.heard.size(), tells ? 1u : 0u);
        if (tells) {
          EXPECT_EQ(asker.heard[0], std::make_pair(c.created, static_cast<void*>(nullptr)));
        }
        continue;
      }
      ASSERT_EQ(table->Count(), count + 1);
      CVelEntry* added = table->At(count);
      EXPECT_EQ(added->Name(), c.name);
      EXPECT_EQ(c.kindOf(added), std::make_pair(item.kind, 0u));
      EXPECT_FALSE(added->IsProtected());
      ASSERT_EQ(asker.heard.size(), 1u);
      EXPECT_EQ(asker.heard[0].first, c.created);
      EXPECT_EQ(asker.heard[0].second, static_cast<void*>(dynamic_cast<IMObject*>(added)));
      // The same answer again (a stale popup) makes nothing more.
      block->Msg(MSG_CtlPopupSelDone, MpPtr(&answer));
      EXPECT_EQ(table->Count(), count + 1);
      EXPECT_EQ(asker.heard.size(), 1u);
    }
    // A popup left without an answer gives way to the next; the last one
    // still open when the drawing closes is freed with the table, which
    // holds its requester until then.
    auto* asker = new Requester;
    MSGS_NewStyle q{asker, nullptr};
    m_doc->Msg(c.open, MpPtr(&q));
    void* first = g_popup.data2;
    m_doc->Msg(c.open, MpPtr(&q));
    const size_t count = table->Count();
    MSGS_CtlPopupSelDone stale{1, asker, first, 999};
    if (first != g_popup.data2) {
      block->Msg(MSG_CtlPopupSelDone, MpPtr(&stale));
      EXPECT_EQ(table->Count(), count) << "the first popup's answer comes too late";
    }
    EXPECT_TRUE(block->NewStylePending());
    EXPECT_EQ(asker->RefCount(), 2);
    asker->Release();
  }
}

// Editors left open end when their owners close what they registered, and
// when the drawing closes under them: a line style's editor opened from its
// page and a fill style's opened from the thumbnails. Each leaves the close
// list as it ends; the line style is no longer marked as being edited; and
// the framework's shutdown at the end of this test reaches nothing freed.
TEST_F(StyleEditorsDocTest, OpenEditorsEndWithTheirOwnersAndTheDrawing) {
  auto pairs = [](const std::vector<MSGS_WMgrPair>& v) {
    std::vector<std::pair<IMObject*, IMObject*>> out;
    for (const MSGS_WMgrPair& p : v) out.emplace_back(p.owner, p.item);
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const bool closeDrawing : {false, true}) {
    SCOPED_TRACE(closeDrawing ? "the drawing closes" : "the owners close what they registered");
    auto* ls = TableOf<CVelLStyleTbl>(m_doc, kKindLStyleTbl);
    auto* fs = TableOf<CVelFStyleTbl>(m_doc, kKindFStyleTbl);
    ASSERT_TRUE(ls && fs);
    CVelLStyle* line = ls->Add(0, u"Dashes", 0);
    CVelFStyle* fill = fs->Add(kFSBrush, u"Checks", 0);
    ASSERT_TRUE(line && fill);
    IMObject* linePage = Page(u"Line Styles");
    IMObject* fillPage = Page(u"Fill Styles");
    ASSERT_TRUE(linePage && fillPage);
    auto* thumbs = static_cast<IMObject*>(fillPage->Msg(MSG_DbFindChildId, MpU32(1410)));
    ASSERT_NE(thumbs, nullptr);
    WinMgrTap tap;
    ASSERT_NE(line->Msg(MSG_ThumbEdit, MpPtr(linePage)), nullptr);
    ASSERT_NE(fill->Msg(MSG_ThumbEdit, MpPtr(thumbs)), nullptr);
    Pump();
    ASSERT_EQ(tap.editors.size(), 2u);
    EXPECT_EQ(tap.editors[0].owner, linePage);
    EXPECT_EQ(tap.editors[1].owner, thumbs);
    EXPECT_EQ(line->sampleFlag, 0);
    if (closeDrawing) {
      static_cast<IDbObject*>(static_cast<IMObject*>(m_doc))->DbRemove();
      m_doc->Release();
      m_doc = nullptr;
      m_props = nullptr;  // the property dialog ended with the drawing
    } else {
      for (IMObject* owner : {linePage, thumbs}) tap.Msg(MSG_WMgrCloseOwned, MpPtr(owner));
    }
    Pump();
    EXPECT_EQ(pairs(tap.ended), pairs(tap.editors)) << "every editor ended";
    if (!closeDrawing) {
      EXPECT_EQ(line->sampleFlag, 1);
    }
  }
}

// The pages' "Add New ..." buttons on a real drawing: the button opens the
// table's popup, the kind chosen is added, becomes current, is listed in
// the page's thumbnails and opens in its editor.
TEST_F(StyleEditorsDocTest, PagesNewButtonAddsAStyleShownInThePage) {
  struct Case {
    const char16_t* title;
    uint32_t tableKind, button, thumbs;
    int32_t choice;
    const char16_t* name;
    MSGID getCurId;
  };
  const Case cases[] = {
      {u"Fill Styles", kKindFStyleTbl, 1400, 1410, 4, u"(New Fill Style)", MSG_FSGetCurId},
      {u"Line Styles", kKindLStyleTbl, 1500, 1510, 3, u"(New Line Style)", MSG_LSGetCurId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.title));
    auto* block = dynamic_cast<CDocTable*>(m_doc->Block(c.tableKind));
    ASSERT_NE(block, nullptr);
    CVelTable* table = block->Table();
    IMObject* page = Page(c.title);
    ASSERT_NE(page, nullptr);
    auto* host = static_cast<IMObject*>(page);
    IControl* button = AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(c.button))));
    IControl* thumbs = AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(c.thumbs))));
    ASSERT_TRUE(button && thumbs);
    const size_t count = table->Count();
    const int before = g_popup.count;
    // The editors the window manager is told of, as they open.
    std::vector<MSGS_WMgrPair> editors;
    {
      WinMgrTap tap;
      MSGS_BtnNotify press{static_cast<int32_t>(c.button), button, 1};
      page->Msg(MSG_BtnNotify, MpPtr(&press));
      ASSERT_EQ(g_popup.count, before + 1);
      EXPECT_EQ(g_popup.data1, page);
      MSGS_CtlPopupSelDone answer{c.choice, g_popup.data1, g_popup.data2, 999};
      g_popup.answer->Msg(MSG_CtlPopupSelDone, MpPtr(&answer));
      Pump();
      editors = tap.editors;
    }
    ASSERT_EQ(table->Count(), count + 1);
    CVelEntry* added = table->At(count);
    EXPECT_EQ(added->Name(), c.name);
    EXPECT_EQ(AsU32(m_doc->Msg(c.getCurId, 0)), added->Id());
    // The page lists it, as its current item.
    EXPECT_EQ(thumbs->Msg(MSG_ThumbGetCur, 0), static_cast<void*>(dynamic_cast<IMObject*>(added)));
    // Its editor opened for the thumbnails; ended as the user ends it.
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0].owner, static_cast<IMObject*>(thumbs));
    static_cast<IDlgCtl*>(editors[0].item)->DlgEnd(0);
    Pump();
    ClosePages();
  }
}

}  // namespace

}  // namespace style_editors_doc_test
