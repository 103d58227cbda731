// The drawing document on the framework's headless back end: its property
// dialog with the drawing's pages in their order, and a window of its own
// on one object.
#include <cstdlib>

#include "DocTestUtil.h"
#include "tarnw/WinApp.h"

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
};

// The pages of this build in their order (the view page needs a view
// under the cursor, which a headless run has not).
TEST_F(DocShellTest, PagesInTheirOrder) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  auto* opened = static_cast<IMObject*>(d->Msg(MSG_DocFilePropsDlg, 0));
  ASSERT_NE(opened, nullptr);
  auto* sheet = static_cast<IPSheetCtl*>(opened->Msg(MSG_DlgGetSheet, 0));
  ASSERT_NE(sheet, nullptr);
  std::vector<std::u16string> titles;
  int32_t n = 0;
  while (PSPAGEHEAD* r = sheet->PSEnumPages(&n)) titles.emplace_back(r->title ? r->title : u"?");
  EXPECT_EQ(titles,
            (std::vector<std::u16string>{u"Properties", u"Window tools", u"Layers", u"Grids", u"Fill Styles",
                                         u"Line Styles", u"Fonts", u"Arrowhead Style", u"Session Data",
                                         u"UI Style Settings", u"EMail Account", u"Installation"}));
  // The dialog closes before the drawing does.
  static_cast<IDialog*>(opened)->DlgGetCtl()->DlgEnd(0);
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  static_cast<IDbObject*>(static_cast<IMObject*>(d))->DbRemove();
  d->Release();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The drawing closed while its property dialog is open: the dialog ends,
// and its pages, going after the drawing, touch nothing of it.
TEST_F(DocShellTest, DrawingClosedUnderItsOpenPropertyDialog) {
  ASSERT_TRUE(s_started) << "the framework did not start headless";
  std::string dir;
  CVelFile* d = NewDrawing(&dir);
  ASSERT_NE(d, nullptr);
  auto* opened = static_cast<IMObject*>(d->Msg(MSG_DocFilePropsDlg, 0));
  ASSERT_NE(opened, nullptr);
  auto* sheet = static_cast<IPSheetCtl*>(opened->Msg(MSG_DlgGetSheet, 0));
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
