// The layout objects' own windows on the framework's headless back end, in
// a real drawing: the quick-edit dialog that books and pages open on their
// short attribute list, and the tooltips that factories and images show
// when the pointer rests on them in a canvas.
#include <cstdlib>

#include "DocTestUtil.h"
#include "controls/TooltipImpl.h"
#include "entities/VelHelpersImpl.h"
#include "layout/VelBook.h"
#include "layout/VelPage.h"
#include "shapes/VelImageObj.h"
#include "shapes/VelToolPalette.h"
#include "tarnw/DataGrid.h"
#include "tarnw/WinApp.h"
#include "tarnw/WinMgr.h"

namespace layout_shell_test {

namespace {

using namespace vdoc;

constexpr char16_t kLayoutShellApp[] = u"VelmoraLayoutShellTest";

class LayoutShellTest : public HeadlessFrameworkTest<kLayoutShellApp> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_started) << "the framework did not start headless";
    char tmp[] = "/tmp/vellayoutshellXXXXXX";
    ASSERT_NE(::mkdtemp(tmp), nullptr);
    m_dir = tmp;
    m_doc = new CVelFile();
    const std::u16string path = FromUtf8(m_dir + "/plan.vmdwg");
    m_doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
  }
  void TearDown() override {
    if (m_doc) {
      static_cast<IDbObject*>(static_cast<IMObject*>(m_doc))->DbRemove();
      m_doc->Release();
    }
    Pump();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  static void Pump() {
    for (int i = 0; i < 4; ++i)
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  }
  // An object of the class made and numbered by the drawing.
  template <class T>
  T* Make(uint32_t code) {
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(code), nullptr};
    auto* o = static_cast<IMObject*>(m_doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    if (!o) return nullptr;
    m_doc->Msg(MSG_DocFileAssignId, MpPtr(o));
    return dynamic_cast<T*>(o);
  }
  // The field grid of an open entity editor, searched among the
  // framework's windows and their controls; null when none is open.
  static IControl* EditorGrid() {
    auto* list = static_cast<IDbObject*>(pgp[hControlList]);
    return list ? reinterpret_cast<IControl*>(Find(list, kGridId, 0)) : nullptr;
  }
  static IDbObject* Find(IDbObject* parent, uint32_t id, int depth) {
    if (!parent || depth > 4) return nullptr;
    if (depth > 0)
      if (IDbObject* f = parent->DbFindChildId(id)) return f;
    IDbObject* end = parent->DbSLEnd();
    for (IDbObject* c = parent->DbFirstSL(); c && c != end && c != parent; c = c->DbNext())
      if (IDbObject* f = Find(c, id, depth + 1)) return f;
    return nullptr;
  }
  static constexpr uint32_t kGridId = 600;

  std::string m_dir;
  CVelFile* m_doc = nullptr;
};

std::u16string CellText(IControl* grid, int32_t row, int32_t col) {
  MSGS_GrdCell r{row, col};
  const auto* t = static_cast<const char16_t*>(grid->Msg(MSG_GrdGetCellText, MpPtr(&r)));
  return t ? t : u"(none)";
}

// "QEDIT;" opens the quick-edit dialog on the object's short list: its
// title under the class's own field name first; a title typed into the
// grid becomes the object's, and the dialog closes cleanly.
TEST_F(LayoutShellTest, BooksAndPagesOpenTheQuickEditorOnTheirTitle) {
  struct Case {
    const char* name;
    uint32_t code;
    const char16_t* titleField;
  };
  const Case cases[] = {{"book", kClassBook, u"book_title"}, {"page", kClassPage, u"text"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Make<CVelBoxObj>(c.code);
    ASSERT_NE(box, nullptr);
    OwnedStr& title =
        c.code == kClassBook ? static_cast<CVelBook*>(box)->m_title : static_cast<CVelPage*>(box)->m_title;
    title.Set(u"Spring");
    ASSERT_EQ(EditorGrid(), nullptr);
    EXPECT_TRUE(AsBool(box->Msg(MSG_ScriptRunText, MpPtr(u"qedit;"))));
    Pump();
    IControl* grid = EditorGrid();
    ASSERT_NE(grid, nullptr) << "no quick editor opened";
    EXPECT_EQ(CellText(grid, 0, 0), u"Tag");
    EXPECT_EQ(CellText(grid, 1, 0), c.titleField);
    EXPECT_EQ(CellText(grid, 1, 1), u"Spring");
    EXPECT_EQ(CellText(grid, 2, 0), u"outline");
    // Only the short list: the box's origin is not offered.
    for (int32_t row = 1; row < 8; ++row) EXPECT_NE(CellText(grid, row, 0), u"origin") << row;

    MSGS_GrdText typed{1, 1, u"Autumn"};
    grid->Msg(MSG_GrdSetCellText, MpPtr(&typed));
    MSGS_GrdCellNotify edited{grid, 1, 1};
    auto* notify = static_cast<IMObject*>(grid->Msg(MSG_CtlGetNotify, 0));
    ASSERT_NE(notify, nullptr);
    notify->Msg(MSG_GrdCellNotify, MpPtr(&edited));
    EXPECT_EQ(title.Get(), u"Autumn");

    auto* host = static_cast<IMObject*>(static_cast<IDbObject*>(static_cast<IMObject*>(grid))->DbParent());
    ASSERT_NE(host, nullptr);
    static_cast<IDlgCtl*>(host)->DlgEnd(0);
    Pump();
    EXPECT_EQ(EditorGrid(), nullptr);
  }

  // The drawing closed under an open quick editor: the editor ends and
  // reaches neither the drawing nor the page again.
  auto* page = Make<CVelPage>(kClassPage);
  ASSERT_NE(page, nullptr);
  page->Msg(MSG_ScriptRunText, MpPtr(u"QEDIT;"));
  Pump();
  ASSERT_NE(EditorGrid(), nullptr);
  static_cast<IDbObject*>(static_cast<IMObject*>(m_doc))->DbRemove();
  m_doc->Release();
  m_doc = nullptr;
  Pump();
  EXPECT_EQ(EditorGrid(), nullptr) << "the editor stays open on a closed drawing";
}

// The running command that lets the canvas ask for tooltips and names the
// object under the pointer.
class HoverCmd : public IMObject {
 public:
  IMObject* under = nullptr;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdHoverTips) return RtnBool(true);
    if (idMsg == MSG_CmdEntOpHitTest) return under;
    return nullptr;
  }
  void Release() override {}
};

// Resting on a factory shows its tooltip text; on an image, the tooltip
// attribute it carries, else its file name; nothing without either.
TEST_F(LayoutShellTest, FactoriesAndImagesShowTheirTooltipsInTheCanvas) {
  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 400, 300, true, false);
  ASSERT_NE(win, nullptr);
  IControl* canvas = MakeCanvas(win, 60);
  ASSERT_NE(canvas, nullptr);
  HoverCmd cmd;
  IMObject* savedCmd = pgp[hCurCmd];
  pgp[hCurCmd] = &cmd;

  auto* factory = Make<CVelFactory>(kClassFactory);
  auto* named = Make<CVelFactory>(kClassFactory);
  auto* image = Make<CVelImageObj>(kClassImageObj);
  auto* tagged = Make<CVelImageObj>(kClassImageObj);
  auto* bare = Make<CVelImageObj>(kClassImageObj);
  ASSERT_TRUE(factory && named && image && tagged && bare);
  named->m_tooltip.Set(u"Valve, 50 mm");
  image->m_fileName.Set(u"/srv/pictures/pump.png");
  tagged->m_fileName.Set(u"/srv/pictures/pump.png");
  ASSERT_NE(MakeAtrTooltip(tagged->Ent(), u"Main pump"), nullptr);
  struct Case {
    const char* name;
    IMObject* object;
    const char16_t* tip;  // null: none shown
  };
  const Case cases[] = {
      {"factory with a tooltip", named, u"Valve, 50 mm"},
      {"factory without one", factory, nullptr},
      {"image with a file name", image, u"/srv/pictures/pump.png"},
      {"image with a tooltip attribute", tagged, u"Main pump"},
      {"image without either", bare, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (IMObject* old = pgp[hTooltip]) old->Msg(MSG_CtlHideTooltip, 0);
    ASSERT_EQ(pgp[hTooltip], nullptr);
    cmd.under = c.object;
    CTLHOVER h{canvas, 40, 30};
    canvas->Msg(MSG_CtlTooltip, MpPtr(&h));
    IMObject* tip = pgp[hTooltip];
    if (!c.tip) {
      EXPECT_EQ(tip, nullptr);
      continue;
    }
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(AsU32(tip->Msg(MSG_DbOType, 0)), CTLTYPE_TOOLTIP);
    auto* shown = static_cast<CTooltip*>(tip);
    EXPECT_EQ(std::u16string(shown->Text()->StrPtr()), c.tip);
  }
  // Nothing under the pointer: no tooltip.
  if (IMObject* old = pgp[hTooltip]) old->Msg(MSG_CtlHideTooltip, 0);
  cmd.under = nullptr;
  CTLHOVER h{canvas, 40, 30};
  canvas->Msg(MSG_CtlTooltip, MpPtr(&h));
  EXPECT_EQ(pgp[hTooltip], nullptr);

  pgp[hCurCmd] = savedCmd;
  win->WinClose();
  Pump();
}

}  // namespace

}  // namespace layout_shell_test
