// Editing the texts of a drawing: the paragraph text's in-place editor
// started by its object commands, keys typed through the command manager;
// the edit is one undo step on a copy that takes the text's place and id,
// and the saved drawing holds the edited text as the outside python3
// reader decodes it.
#include <sstream>

#include "DocTestUtil.h"
#include "entities/VelTexts.h"

namespace text_edit_doc_test {

namespace {

using namespace vdoc;

// The text of every paragraph text of a saved drawing, one a line.
const char kReadTexts[] = R"(
import velbodies, velfile
d = velfile.read_file(PATH)
def walk(recs):
    for r in recs:
        if r['type'] == 70:
            f = velbodies.decode(70, d['header']['version'], bytes.fromhex(r['body']))
            print(f['text'])
        walk(r['children'])
walk(d['records'])
)";

std::vector<std::string> SavedTexts(const std::string& path, std::string* why) {
  std::string out;
  std::vector<std::string> texts;
  if (!ReadWithPeer(path, kReadTexts, &out, why)) return texts;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) texts.push_back(line);
  return texts;
}

class TextEditDoc : public CmdDocTest {
 protected:
  // A paragraph text of the drawing with its text set by name.
  IMObject* NewPText(const char16_t* text) {
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(kClassPText), nullptr};
    auto* e = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    if (!e) return nullptr;
    doc->Msg(MSG_DocFileAssignId, MpPtr(e));
    IStr* s = MakeStr(text);
    MSGS_MDMObjData d{e, u"text", &s, ENTDATA_STG};
    pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&d));
    s->Release();
    return e;
  }
  CVelPText* ById(uint32_t id) {
    return dynamic_cast<CVelPText*>(static_cast<IMObject*>(doc->Msg(MSG_IdxGet, MpU32(id))));
  }
  std::vector<std::string> Saved(const std::string& name) {
    EXPECT_TRUE(doc->SaveAs(FromUtf8(Path(name)).c_str())) << ToUtf8(doc->LastAlert());
    std::string why;
    std::vector<std::string> texts = SavedTexts(Path(name), &why);
    EXPECT_TRUE(why.empty()) << why;
    return texts;
  }
};

// Each command that starts the editor, in any case of letters: the keys
// reach the text of the copy that took the entity's place; Enter ends; one
// undo brings back the old text; the file holds the new one. The start
// message of a newly placed box empties the text first.
TEST_F(TextEditDoc, InPlaceEditIsOneUndoStepAndIsSaved) {
  const char16_t* starts[] = {u"TXEDIT;", u"edittext;", u"Begin", u"Start"};
  int n = 0;
  for (const char16_t* start : starts) {
    SCOPED_TRACE(ToUtf8(start));
    const std::string name = "n" + std::to_string(n++) + ".vmdwg";
    IMObject* e = NewPText(u"Room");
    ASSERT_NE(e, nullptr);
    const uint32_t id = static_cast<IDbObject*>(e)->DbId();
    if (start[0] == u'B')
      e->Msg(MSG_EntBeginTextEdit, 0);
    else if (start[0] == u'S')
      e->Msg(MSG_EntStartTextEdit, 0);  // a new box: its text starts empty
    else
      EXPECT_TRUE(AsBool(e->Msg(MSG_ScriptRunText, MpPtr(start))));
    ASSERT_NE(pgp[hTextEdit], nullptr) << "the editor did not start";
    CVelPText* copy = ById(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<IMObject*>(copy), e) << "the edit works on a copy in the text's place";
    Type(u"Hall ");
    Type(u";");  // Enter ends the editing
    EXPECT_EQ(pgp[hTextEdit], nullptr);
    ASSERT_EQ(ById(id), copy);
    const std::u16string edited = start[0] == u'S' ? u"Hall " : u"Hall Room";
    EXPECT_EQ(ToUtf8(copy->m_t.text), ToUtf8(edited));
    EXPECT_FALSE(static_cast<IDbObject*>(copy)->DbIsErased());
    if (start[0] != u'S') {
      // One undo brings back the text as it was, one redo the edit (saving
      // ends the undo history, so both come first).
      Type(u"UNDO;");
      ASSERT_EQ(ById(id), static_cast<CVelPText*>(e));
      EXPECT_EQ(ToUtf8(ById(id)->m_t.text), "Room");
      EXPECT_FALSE(static_cast<IDbObject*>(e)->DbIsErased());
      Type(u"REDO;");
      ASSERT_EQ(ById(id), copy);
      EXPECT_TRUE(static_cast<IDbObject*>(e)->DbIsErased());
    }
    const std::vector<std::string> texts = Saved(name);
    EXPECT_NE(std::find(texts.begin(), texts.end(), ToUtf8(edited)), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Room"), texts.end());
    static_cast<IDbObject*>(copy)->DbSetErased(true);
  }
}

// The other object commands answer without starting the editor; "QEDIT;"
// opens the quick-edit dialog where a dialog can be shown.
TEST_F(TextEditDoc, OtherCommandsDoNotStartTheEditor) {
  IMObject* e = NewPText(u"Room");
  ASSERT_NE(e, nullptr);
  for (const char16_t* c : {u"qedit;", u"RTL;", u"autosize;"}) {
    SCOPED_TRACE(ToUtf8(c));
    EXPECT_TRUE(AsBool(e->Msg(MSG_ScriptRunText, MpPtr(c))));
    EXPECT_EQ(pgp[hTextEdit], nullptr);
  }
}

// A double click starts the editor unless the box is read-only or the
// click is on its check box.
TEST_F(TextEditDoc, DoubleClickEditsUnlessReadOnlyOrOnTheCheckBox) {
  struct Case {
    const char* name;
    bool readOnly, checkBox;
    GPOINT3D at;
    bool answer, edits;
  } cases[] = {
      {"plain", false, false, {1.0, -0.2, 0.0}, true, true},
      {"read-only", true, false, {1.0, -0.2, 0.0}, false, false},
      {"on the check box", false, true, {0.2, -0.13, 0.0}, false, false},
      {"beside the check box", false, true, {3.0, -0.2, 0.0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMObject* e = NewPText(u"Room");
    ASSERT_NE(e, nullptr);
    auto* p = static_cast<CVelPText*>(e);
    p->m_t.factory = c.readOnly ? 1 : 0;
    p->m_t.hascheckbox = c.checkBox ? 1 : 0;
    e->Msg(MSG_EntDataChanged, 0);
    GPOINT3D at = c.at;
    void* saved = pgp[ppt3CsrNoGrid];
    pgp[ppt3CsrNoGrid] = reinterpret_cast<IMObject*>(&at);
    MOUSEPKT pkt{};
    const bool answer = AsBool(e->Msg(MSG_EntDblClick, MpPtr(&pkt)));
    pgp[ppt3CsrNoGrid] = static_cast<IMObject*>(saved);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(pgp[hTextEdit] != nullptr, c.edits);
    while (pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]) pgp[hCurCmd]->Release();
    EXPECT_EQ(pgp[hTextEdit], nullptr);
  }
}

}  // namespace

}  // namespace text_edit_doc_test
