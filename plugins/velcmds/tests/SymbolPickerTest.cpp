// The symbol picker in the symbol commands, on the headless shell: a break
// at the name prompt opens it; the definition clicked in it is placed or
// deleted; closing it ends the command; a command that ends first closes it.
#include "tarne/ClassCodes.h"
#include "tarne/Thumbnails.h"
#include "tests/ShellCmdTestUtil.h"

namespace symbol_picker_test {

using namespace vctest;

namespace {

constexpr uint32_t kThumbsId = 1610;

class SymbolPickerTest : public ShellCmdTest {
 protected:
  void Define(const std::u16string& name, double y) {
    IMObject* l = Line(0, y, 2, y + 1);
    Type(u"SYMDEF;" + name + u";0,0,0;" + PickIds({l}));
  }
  size_t Definitions() {
    size_t n = 0;
    auto* list = static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetSymDefList, 0));
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
      n += !o->DbIsErased();
    return n;
  }
  size_t Refs() {
    size_t n = 0;
    for (const Ent& e : Entities()) n += e.code == classcodes::kClassSymRef;
    return n;
  }
  // The open picker's thumbnails: a child of a dialog host in one of the
  // windows.
  IControl* Thumbs() {
    auto* wins = GPObj<IDbObject>(hControlList);
    for (IDbObject* w = wins ? wins->DbFirstSL() : nullptr; w && w != wins->DbSLEnd(); w = w->DbNextMain()) {
      if (!w->DbHasSL()) continue;
      for (IDbObject* h = w->DbFirstSL(); h && h != w->DbSLEnd(); h = h->DbNextMain())
        if (auto* t = static_cast<IMObject*>(h->Msg(MSG_DbFindChildId, MpU32(kThumbsId))))
          return AsControl(t);
    }
    return nullptr;
  }
  // A click on the n-th thumbnail: the thumbnails tell the picker.
  void ClickThumb(size_t n) {
    IControl* t = Thumbs();
    ASSERT_NE(t, nullptr) << "the picker is open";
    auto* list = static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetSymDefList, 0));
    IDbObject* o = list->DbFirstSL();
    for (size_t i = 0; i < n && o; ++i) o = o->DbNextMain();
    ASSERT_NE(o, nullptr);
    t->CtlGetNotify()->Msg(MSG_ThumbPicked, MpPtr(static_cast<IMObject*>(o)));
    Pump();
  }
  void Close() {
    IControl* t = Thumbs();
    ASSERT_NE(t, nullptr);
    static_cast<IDlgCtl*>(static_cast<IMObject*>(AsControl(static_cast<IDbObject*>(t)->DbParent())))
        ->CtlReqDlgEnd();
    Pump();
  }
};

TEST_F(SymbolPickerTest, PickedDefinitionIsPlaced) {
  Define(u"A", 0);
  Define(u"B", 3);
  for (const char16_t* kw : {u"SYMREF;", u"SYMREFM;"}) {
    const size_t before = Refs();
    Type(kw);
    RightClick();  // no name typed
    ASSERT_NE(Thumbs(), nullptr) << "the picker opened";
    ClickThumb(1);
    if (kw[6] == u'M') Type(u";;");  // the scale and rotation keep their defaults
    Type(u"5,5,0;;");                // Enter ends the placing and keeps the reference
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Refs(), before + 1);
    IStr* name = nullptr;
    ASSERT_TRUE(velcmds::GetData(Entities().back().obj, u"symname", &name, ENTDATA_STG) && name);
    EXPECT_EQ(std::u16string(name->StrPtr()), u"B");
  }
}

TEST_F(SymbolPickerTest, ClosedPickerEndsTheCommand) {
  Define(u"A", 0);
  for (const char16_t* kw : {u"SYMREF;", u"DELSYM;"}) {
    Type(kw);
    RightClick();
    Close();
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Refs(), 0u);
    EXPECT_EQ(Definitions(), 1u);
  }
}

TEST_F(SymbolPickerTest, DelSymDeletesThePickedUnusedDefinition) {
  Define(u"A", 0);
  Define(u"B", 3);
  Type(u"DELSYM;");
  RightClick();
  ClickThumb(0);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Definitions(), 1u);
}

TEST_F(SymbolPickerTest, PickerOfAnEndedCommandIsClosed) {
  Define(u"A", 0);
  Type(u"SYMREF;");
  RightClick();
  ASSERT_NE(Thumbs(), nullptr);
  pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
  Pump();
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Thumbs(), nullptr) << "the picker closed with its command";
}

}  // namespace

}  // namespace symbol_picker_test
