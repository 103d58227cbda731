// The drawing run of the acceptance script, typed as a script feeds keys
// (';' Enter, '|' Escape) into the command manager over a new drawing, saved
// with the root's "SAVE" through the document manager, and read back by the
// outside python3 reader of the drawing file and its record bodies. Each
// entity's geometry is checked against the worked values of the commands.
#include "PythonPeer.h"
#include "tests/ShapeCmdTestUtil.h"
#include "velmora_testkit/AcceptanceScriptImpl.h"

namespace acceptance_run_test {

using namespace vctest;

namespace {

class AcceptanceRunTest : public ShapeCmdTest {
 protected:
  void SetUp() override {
    ShapeCmdTest::SetUp();
    // A new drawing of the current format in place of the fixture's.
    static_cast<IDbObject*>(doc)->DbRemove();
    doc->Release();
    path = m_dir + "/plan.vmdwg";
    doc = new veldb::CVelFile();
    const std::u16string p = veldb::FromUtf8(path);
    doc->Msg(MSG_DocFileInitNew, MpPtr(p.c_str()));
    pgp[hCsrDoc] = doc;
    pgp[hCurDoc] = doc;
    canvas.doc = doc;
  }
  bool ReadBack(std::vector<accept::Rec>* out, std::string* head) {
    const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                               "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\n" + accept::kReadBack;
    std::string text, err;
    if (!vtest::RunPython(script, "", &text, &err,
                          "the saved drawing is read back by the outside python3 reader")) {
      ADD_FAILURE() << err;
      return false;
    }
    *out = accept::Parse(text, head);
    return true;
  }
  std::string path;
};

TEST_F(AcceptanceRunTest, ScriptedDrawingSavedAndReadBack) {
  Type(u"LINE;0,0;10,0;10,10;|");
  ASSERT_EQ(Entities().size(), 2u);
  // One undo takes both lines of the run; redo gives them back.
  Type(u"UNDO;");
  EXPECT_TRUE(Entities().empty());
  Type(u"REDO;");
  ASSERT_EQ(Entities().size(), 2u);
  Type(u"CIR2;0,0;4,0;|");
  Type(u"BOX;0,0;3,2;");
  Type(u"RPOLY;6;0,0;2,0;");
  Type(u"ARC3;0,0;1,1;2,0;");
  Type(u"DBLN;2;0,30;10,30;10,40;;");
  EXPECT_TRUE(AtRoot());
  Type(u"SAVE;");

  std::vector<accept::Rec> recs;
  std::string head;
  ASSERT_TRUE(ReadBack(&recs, &head));
  EXPECT_EQ(head, "version 49 stopped None");
  accept::ExpectScriptDrawing(recs);
}

}  // namespace

}  // namespace acceptance_run_test
