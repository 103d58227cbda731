// The file dialogs of the document manager: the type lists built from the
// registered types, the preselected type, the starters, and what the
// manager does with each answer.
#include "DocFixtureImpl.h"
#include "shell/ChildrenImpl.h"
#include "tarnc/PackMgr.h"

namespace doc_file_dlg_test {

using namespace doctest;
namespace {

// A list as readable text: items joined by '|'.
std::string Items(const std::u16string& list) {
  std::string out;
  // The zeros that end the items become bars, so an extra closing zero shows as a second bar at
  // the end. Narrowing by cast is enough for the ASCII texts used here.
  for (char16_t c : list) out += c ? static_cast<char>(c) : '|';
  return out;
}

// Adds the drawing types, a readable filter list and a window count to the document fixture. The
// members are public because the lambdas in the case tables reach them through a pointer.
class DocDlg : public DocTest {
 public:
  TestOwner older;

  // The drawing types: the current formats native, the older ones not.
  void AddDrawings() {
    // The description passed for each type is its extension without the dot, so .vmdwg appears in
    // the lists as vmdwg.
    const char16_t* native[] = {u".vmdwg", u".vmtpl", u".vmlib", u".vmcat"};
    for (const char16_t* e : native) AddType(&owner, e, DOCTYPE_NATIVE, u"drawings", u"Velmora", e + 1);
    const char16_t* old[] = {u".vm7", u".vel"};
    for (const char16_t* e : old) AddType(&owner, e, 0, u"drawings", u"Velmora", e + 1);
  }
  std::string List(FDLGTYPE type, const char16_t* path = nullptr) {
    return Items(Dm()->BuildFilters(type, path));
  }
  // Counts the windows that are not closed. The callback answers false for each child so that the
  // search does not stop at a match, and the count is taken on the side.
  int Windows() {
    int n = 0;
    shell::FindChild(GPObj<IDbObject>(hControlList), [&n](IDbObject* c) {
      n += c->DbOType() == CTLTYPE_WINDOW && !c->Msg(MSG_WinIsClosed, 0);
      return false;
    });
    return n;
  }
};

// Each row registers types in a fresh shell and compares the whole list. In the expected text an
// item is a level digit, a sign and a title, followed by its patterns. Level 0 holds categories or
// flat types, 1 a product within a category, and 2 the single types under both.
TEST_F(DocDlg, TypeListsFollowTheRegisteredTypes) {
  struct Case {
    const char* what;
    std::function<void(DocDlg*)> types;
    FDLGTYPE type;
    const char16_t* path;
    std::string want;
  };
  // In order of description, not of registration: AddDrawings adds .vmdwg first, yet vel and vm7
  // sort ahead of it.
  const std::string drawings = "*.vel;*.vm7;*.vmcat;*.vmdwg;*.vmlib;*.vmtpl";
  const Case cases[] = {
      {"no types: open", [](DocDlg*) {}, FDLGTYPE_OPEN, nullptr, "0-All Files|*.*||"},
      {"no types: save as", [](DocDlg*) {}, FDLGTYPE_SAVEAS, u"/x/a.vmdwg", "|"},
      {"drawings: open", [](DocDlg* t) { t->AddDrawings(); }, FDLGTYPE_OPEN, nullptr,
       "0-All Files|*.*|0+All drawings|" + drawings + "|1+All Velmora drawings|" + drawings +
           "|2+vel|*.vel|2+vm7|*.vm7|2+vmcat|*.vmcat|2+vmdwg|*.vmdwg|2+vmlib|*.vmlib|2+vmtpl|*.vmtpl||"},
      {"drawings: new lists the native ones flat", [](DocDlg* t) { t->AddDrawings(); }, FDLGTYPE_NEW, nullptr,
       "0-All Files|*.*|0+vmcat|*.vmcat|0+vmdwg|*.vmdwg|0+vmlib|*.vmlib|0+vmtpl|*.vmtpl||"},
      {"save as: only the owner of the document's type",
       [](DocDlg* t) {
         // The saved document is a .vmdwg, whose type belongs to owner; the .txt type of other
         // must therefore be absent from the list.
         t->AddDrawings();
         t->AddType(&t->other, u".txt", 0, u"text", u"Other", u"Text");
       },
       FDLGTYPE_SAVEAS, u"/x/a.vmdwg",
       "0+All drawings|" + drawings + "|1+All Velmora drawings|" + drawings +
           "|2+vel|*.vel|2+vm7|*.vm7|2+vmcat|*.vmcat|2+vmdwg|*.vmdwg|2+vmlib|*.vmlib|2+vmtpl|*.vmtpl||"},
      {"flags: open drops NOOPEN, save as drops NOSAVE, rename drops none",
       [](DocDlg* t) {
         // One type per flag, so the list shows which of the two was dropped: opening hides A and
         // keeps B.
         t->AddType(&t->owner, u".a", DOCTYPE_NOOPEN, nullptr, nullptr, u"A");
         t->AddType(&t->owner, u".b", DOCTYPE_NOSAVE, nullptr, nullptr, u"B");
       },
       FDLGTYPE_OPEN, nullptr, "0-All Files|*.*|0+B|*.b||"},
      {"flags: switch drops NOOPEN",
       [](DocDlg* t) {
         t->AddType(&t->owner, u".a", DOCTYPE_NOOPEN, nullptr, nullptr, u"A");
         t->AddType(&t->owner, u".b", DOCTYPE_NOSAVE, nullptr, nullptr, u"B");
       },
       FDLGTYPE_SWITCH, nullptr, "0-All Files|*.*|0+B|*.b||"},
      {"flags: save as drops NOSAVE",
       [](DocDlg* t) {
         // The reverse of opening: A stays although it cannot be opened, and B goes. The save list
         // also has no All Files item.
         t->AddType(&t->owner, u".a", DOCTYPE_NOOPEN, nullptr, nullptr, u"A");
         t->AddType(&t->owner, u".b", DOCTYPE_NOSAVE, nullptr, nullptr, u"B");
       },
       FDLGTYPE_SAVEAS, u"/x/y.a", "0+A|*.a||"},
      {"flags: rename drops none",
       [](DocDlg* t) {
         t->AddType(&t->owner, u".a", DOCTYPE_NOOPEN, nullptr, nullptr, u"A");
         t->AddType(&t->owner, u".b", DOCTYPE_NOSAVE, nullptr, nullptr, u"B");
       },
       FDLGTYPE_RENAME, nullptr, "0-All Files|*.*|0+A|*.a|0+B|*.b||"},
      {"a category and a product of one type get no heading",
       [](DocDlg* t) { t->AddType(&t->owner, u".one", 0, u"lonely", u"Solo", u"One"); }, FDLGTYPE_OPEN,
       nullptr, "0-All Files|*.*|0+One|*.one||"},
      {"sorted by category, product, description; equal keys keep their order",
       [](DocDlg* t) {
         // The keys of .z and .y differ only in case, so they count as equal: they share one
         // heading, spelt as in the first, and stay in the order of registration.
         t->AddType(&t->owner, u".z", 0, u"b", u"P", u"Same");
         t->AddType(&t->owner, u".y", 0, u"B", u"p", u"same");
         t->AddType(&t->owner, u".x", 0, u"a", u"P", u"X");
       },
       FDLGTYPE_OPEN, nullptr,
       "0-All Files|*.*|0+X|*.x|0+All b|*.z;*.y|1+All P b|*.z;*.y|2+Same|*.z|2+same|*.y||"},
      {"two categories of two types each, one product across both",
       [](DocDlg* t) {
         // The product is the same throughout, yet it gets a heading under each category, holding
         // only that category's types.
         t->AddType(&t->owner, u".a1", 0, u"a", u"P", u"A1");
         t->AddType(&t->owner, u".a2", 0, u"a", u"P", u"A2");
         t->AddType(&t->owner, u".b1", 0, u"b", u"P", u"B1");
         t->AddType(&t->owner, u".b2", 0, u"b", u"P", u"B2");
       },
       FDLGTYPE_OPEN, nullptr,
       "0-All Files|*.*|0+All a|*.a1;*.a2|1+All P a|*.a1;*.a2|2+A1|*.a1|2+A2|*.a2|0+All b|*.b1;*.b2|"
       "1+All P b|*.b1;*.b2|2+B1|*.b1|2+B2|*.b2||"},
      {"types without category or product come first, flat",
       [](DocDlg* t) {
         // The two types of cat are registered with .d between them and must still end up under
         // one heading, with .d ahead of it.
         t->AddType(&t->owner, u".c", 0, u"cat", u"P", u"C1");
         t->AddType(&t->owner, u".d", 0, nullptr, nullptr, u"D");
         t->AddType(&t->owner, u".e", 0, u"cat", u"P", u"C2");
       },
       FDLGTYPE_OPEN, nullptr,
       "0-All Files|*.*|0+D|*.d|0+All cat|*.c;*.e|1+All P cat|*.c;*.e|2+C1|*.c|2+C2|*.e||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the shell inside the test, so types registered by the previous case are gone. The
    // framework's own calls before and after the test keep the pairs balanced.
    TearDown();
    SetUp();
    c.types(this);
    EXPECT_EQ(List(c.type, c.path), c.want);
  }
}

TEST_F(DocDlg, PreselectedTypeIsTheFirstWhosePatternsHoldTheExtension) {
  // The literal is split after each item for a reason: a zero escape followed directly by the
  // digit of the next item would be read as one longer octal escape.
  static const char16_t kList[] =
      u"0-All Files\0*.*\0"
      u"0+All d\0*.a;*.B\0"
      u"1+B\0*.b\0"
      u"1+C\0*.c\0";
  // The length is given because the text holds zeros, which would otherwise end the string at the
  // first title. Taking one off drops the literal's own terminator.
  const std::u16string list(kList, std::size(kList) - 1);
  struct Case {
    const char16_t* path;
    int32_t index;
  };
  // y.b matches the pattern *.B of item 1 before item 2 is reached, so the first match wins and
  // case is ignored. An unknown extension, none at all, an empty path and null all give item 0.
  const Case cases[] = {
      {u"/x/y.b", 1}, {u"/x/y.C", 3}, {u"/x/y.q", 0}, {u"/x/noext", 0}, {nullptr, 0}, {u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CDocMgr::PreselectFilter(list, c.path), c.index);
}

// Sends the dialog's answer directly, with no dialog open, and checks for each type both what must
// happen and what must not.
TEST_F(DocDlg, AnswersAreCarriedOut) {
  AddType(&owner, u".tdoc");
  TestDoc* doc = Open(Path("d.tdoc"));
  Send(MSG_DMgrSetCurDoc, doc);
  struct Case {
    FDLGTYPE type;
    MSGID owned;      // what the owner was asked, or 0
    bool docSavedAs;  // the document was saved under the path
    bool docRenamed;  // the document took the path
    bool placed;      // a switch takes the old document's place
  };
  const Case cases[] = {
      {FDLGTYPE_OPEN, MSG_DMgrOwnerOpen, false, false, false},
      {FDLGTYPE_NEW, MSG_DMgrOwnerCreate, false, false, false},
      {FDLGTYPE_SAVEAS, 0, true, false, false},
      {FDLGTYPE_RENAME, 0, false, true, false},
      {FDLGTYPE_SWITCH, MSG_DMgrOwnerOpen, false, false, true},
  };
  Write("chosen.tdoc", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    owner.got.clear();
    doc->savedAs.clear();
    // The rename case changes the path, so it is put back before each case, as are the records
    // above.
    doc->path = Path("d.tdoc");
    std::u16string chosen = Path("chosen.tdoc");
    // The answer points into the local string, which must stay alive until the message has
    // returned.
    MSGS_DlgFileChosen r{c.type, chosen.data(), doc};
    Send(MSG_DlgFileDone, &r);
    if (c.owned) {
      // Stops the test if the count is wrong, since the lines below read the first entry.
      ASSERT_EQ(owner.got.size(), 1u);
      EXPECT_EQ(owner.got[0].id, c.owned);
      EXPECT_EQ(owner.got[0].path, chosen);
      EXPECT_EQ(owner.got[0].placed, c.placed);
    } else {
      EXPECT_TRUE(owner.got.empty());
    }
    // Checked in every case, so an open that also saved or renamed the current document would fail
    // here.
    EXPECT_EQ(doc->savedAs, c.docSavedAs ? chosen : u"");
    EXPECT_EQ(doc->path, c.docRenamed ? chosen : Path("d.tdoc"));
    // The next case starts with this document current again, whatever the last answer made of it.
    Send(MSG_DMgrSetCurDoc, doc);
  }
}

// Loads the built-in resource pack on top of the usual set-up, for the tests that really put
// dialogs on the screen of the headless back end.
class DocDlgShown : public DocDlg {
 protected:
  void SetUp() override {
    DocDlg::SetUp();
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    ASSERT_NE(packs, nullptr);
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    ASSERT_TRUE(packs->PackAddMem(pack, size));
    // Comes after the pack has been added, as the resources are loaded from it. The qualified name
    // reaches the base fixture's Send, which DocTest hides with one that goes to the document
    // manager.
    ShellTest::Send(MSG_WMgrLoadPackResources);
  }
};

TEST_F(DocDlgShown, OnlyOneSwitchDialogAtATimeAndSaveAsNeedsADocument) {
  AddType(&owner, u".tdoc");
  // Counts are compared with this starting value, so windows the shell opens by itself do not
  // matter.
  const int before = Windows();
  Send(MSG_DMgrSaveAsDlg);
  EXPECT_EQ(Windows(), before);  // no current document
  Send(MSG_DMgrSwitchDlg, Path("a.tdoc").c_str());
  EXPECT_EQ(Windows(), before + 1);
  Send(MSG_DMgrSwitchDlg);
  // The second request is refused while the first dialog has not been answered.
  EXPECT_EQ(Windows(), before + 1);
  // Its answer, cancelled, lets the next one start.
  Send(MSG_DlgFileCancel, reinterpret_cast<const void*>(static_cast<uintptr_t>(FDLGTYPE_SWITCH)));
  Send(MSG_DMgrSwitchDlg);
  // Two more than at the start: the cancel message is only the answer and does not close the first
  // dialog's window, so that one still counts beside the new one.
  EXPECT_EQ(Windows(), before + 2);
}

}  // namespace

}  // namespace doc_file_dlg_test
