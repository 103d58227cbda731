// The wrapping edit and the cell editor on the X11 clipboard of an Xvfb
// server, with xclip as the other program: xclip reads what Ctrl+C and
// Ctrl+X put there, and Ctrl+V pastes what xclip holds.
#include <gtest/gtest.h>

#include <string>

#include "draw/text/TextEditToolImpl.h"
#include "shell/clipboard/tests/XclipPeerImpl.h"
#include "tarnw/TextControls.h"

namespace text_controls_xclip_test {

namespace {

using cliptest::Utf8;
using cliptest::X11Shell;

// An owner for the cell editor that draws nothing.
class Owner : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
};

using TextControlsXclip = X11Shell;

TEST_F(TextControlsXclip, WrappingEditCopiesToXclipAndPastesFromIt) {
  const std::u16string text = u"Grüße, € one\nline two";
  IStr* s = MakeStr(text.c_str());
  IMLTextCtl* rt = MakeRTEdit(nullptr, 5, nullptr, s);
  ASSERT_NE(rt, nullptr);
  rt->CtlKey(1);
  rt->CtlKey(3);
  std::string out;
  ASSERT_TRUE(XclipOut("UTF8_STRING", &out));
  EXPECT_EQ(out, Utf8(text));

  ASSERT_TRUE(XclipIn("UTF8_STRING", Utf8(u"pasted ü\r\nnext")));
  rt->CtlKey(KEY_PAGEDOWN);
  rt->CtlKey(22);
  EXPECT_EQ(std::u16string(s->StrPtr()), text + u"pasted ü\nnext");
  StopOwners();
  rt->Release();
  s->Release();
}

TEST_F(TextControlsXclip, CellEditorCutsToXclipAndPastesFromIt) {
  Owner owner;
  IStr* cell = MakeStr(u"Maß 12");
  IMObject* tool = MakeTextEditTool(AsControl(&owner), cell);
  ASSERT_NE(tool, nullptr);
  tool->Msg(MSG_CtlSelectAllText, 0);
  tool->Msg(MSG_CtlKey, MpU32(24));
  std::string out;
  ASSERT_TRUE(XclipOut("UTF8_STRING", &out));
  EXPECT_EQ(out, Utf8(u"Maß 12"));
  EXPECT_EQ(cell->StrLen(), 0u);

  ASSERT_TRUE(XclipIn("UTF8_STRING", Utf8(u"größer")));
  tool->Msg(MSG_CtlKey, MpU32(22));
  EXPECT_EQ(std::u16string(cell->StrPtr()), u"größer");
  // A paste past the cell editor's limit is refused whole.
  StopOwners();
  ASSERT_TRUE(XclipIn("UTF8_STRING", std::string(TEXTEDITTOOL_MAX_CHARS, 'x')));
  tool->Msg(MSG_CtlKey, MpU32(22));
  EXPECT_EQ(std::u16string(cell->StrPtr()), u"größer");
  EXPECT_TRUE(static_cast<CTextEditTool*>(tool)->Refused());
  StopOwners();
  tool->Release();
  cell->Release();
}

}  // namespace

}  // namespace text_controls_xclip_test
