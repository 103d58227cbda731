// The document manager: which owner a request goes to, the open count and
// the end of the program, the current document, switching and reverting.
#include "DocFixtureImpl.h"
#include "shell/ChildrenImpl.h"

namespace doc_mgr_test {

using namespace doctest;
namespace {

// Sends messages to the document manager and checks the results in the requests that recording
// owners received, in the open count and in the global slots of pgp. A test first registers an
// owner for an extension with AddType, since a path whose extension has no owner opens nothing.
// Open then asks for a counted document, while the load and new messages make documents that leave
// the count alone. Closing is judged in two steps: slots and count change within the message
// itself, but the end of the program shows only after Pump.
TEST_F(DocTest, RequestsGoToTheOwnerOfTheFirstMatchingType) {
  struct Case {
    const char* what;
    std::string name;
    bool exists;
    // 1 asks to open and 0 to create, but the disk has its say: c.tdoc is asked for with 1, does
    // not exist, and so reaches its owner as a create.
    uint8_t open;
    MSGID want;  // 0: nothing opens
    // True when the request must go to other, as for .vmtpl; owner must then get nothing.
    bool byOther;
  };
  const Case cases[] = {
      {"existing file, open", "a.tdoc", true, 1, MSG_DMgrOwnerOpen, false},
      {"existing file, create", "b.tdoc", true, 0, MSG_DMgrOwnerCreate, false},
      {"missing file, open", "c.tdoc", false, 1, MSG_DMgrOwnerCreate, false},
      {"extension in other case", "D.TDOC", true, 1, MSG_DMgrOwnerOpen, false},
      {"template opens even when asked to create", "t.vmtpl", true, 0, MSG_DMgrOwnerOpen, true},
      {"missing template is created", "u.vmtpl", false, 0, MSG_DMgrOwnerCreate, true},
      {"second type of one extension loses", "e.dup", true, 1, MSG_DMgrOwnerOpen, false},
      {"no extension", "noext", true, 1, 0, false},
      {"unregistered extension", "f.xyz", true, 1, 0, false},
      {"dot in the folder only", "g.tdoc.dir/h", false, 1, 0, false},
  };
  AddType(&owner, u".tdoc");
  AddType(&other, u".vmtpl");
  // Both owners claim .dup and the order of these two calls decides: owner registers first, so
  // e.dup goes to it and other never hears of it.
  AddType(&owner, u".dup");
  AddType(&other, u".dup");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.exists) Write(c.name, "x");
    owner.got.clear();
    other.got.clear();
    // Documents of earlier cases stay open, so the count is compared with its value just before
    // the request and not with a fixed number.
    const int32_t before = Dm()->OpenCount();
    TestDoc* doc = Open(Path(c.name), c.open);
    TestOwner& by = c.byOther ? other : owner;
    TestOwner& not_by = c.byOther ? owner : other;
    // Checked for the failing cases too, so that together with the check on by it shows that
    // neither owner was even asked.
    EXPECT_TRUE(not_by.got.empty());
    if (!c.want) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_TRUE(by.got.empty());
      EXPECT_EQ(Dm()->OpenCount(), before);
      // The checks below do not apply here: got is empty, and by.last may still name the document
      // of an earlier case.
      continue;
    }
    ASSERT_EQ(by.got.size(), 1u);
    EXPECT_EQ(by.got[0].id, c.want);
    EXPECT_EQ(by.got[0].path, Path(c.name));
    EXPECT_EQ(doc, by.last);
    EXPECT_EQ(Dm()->OpenCount(), before + 1);
    EXPECT_EQ(Send(MSG_DMgrGetLastOpened), doc);
  }
}

// Each refused request must leave the count at 1 and the last opened document at first, whether
// the path is turned down or the owner is the one that refuses.
TEST_F(DocTest, BadPathsAndRefusingOwnersChangeNothing) {
  AddType(&owner, u".tdoc");
  TestDoc* first = Open(Path("one.tdoc"));
  ASSERT_NE(first, nullptr);
  MSGS_DMgrOpenDoc none{nullptr, nullptr, 1};
  EXPECT_EQ(Send(MSG_DMgrOpenDoc, &none), nullptr);
  EXPECT_EQ(Open(u""), nullptr);
  // The slash, 400 letters and the 5 units of the extension make 406. The extension has an owner
  // that does not refuse yet, so only the length can stop this one.
  EXPECT_EQ(Open(u"/" + std::u16string(400, u'a') + u".tdoc"), nullptr);  // does not fit a path
  owner.refuse = true;
  EXPECT_EQ(Open(Path("two.tdoc")), nullptr);
  EXPECT_EQ(Dm()->OpenCount(), 1);
  EXPECT_EQ(Send(MSG_DMgrGetLastOpened), first);
}

// The load and new messages reach the owner under their own ids instead of being turned into an
// owner-open or owner-create, and neither touches the count or the last opened document.
TEST_F(DocTest, LoadedAndNewDocumentsAreNotCounted) {
  AddType(&owner, u".tdoc");
  auto* loaded = static_cast<TestDoc*>(Send(MSG_DMgrLoadDoc, Path("l.tdoc").c_str()));
  auto* made = static_cast<TestDoc*>(Send(MSG_DMgrNewDoc, Path("n.tdoc").c_str()));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Dm()->OpenCount(), 0);
  EXPECT_EQ(Send(MSG_DMgrGetLastOpened), nullptr);
  EXPECT_EQ(owner.got[0].id, MSG_DMgrLoadDoc);
  EXPECT_EQ(owner.got[1].id, MSG_DMgrNewDoc);
  EXPECT_EQ(Send(MSG_DMgrLoadDoc, u"x.unknown"), nullptr);
  // Found by path, expanded and without regard to case.
  std::u16string upper = Path("L.TDOC");
  // Cuts the 6 units of L.TDOC and appends l.TDOC, so the folder and the first letter match the
  // loaded path and only the extension differs in case.
  EXPECT_EQ(Send(MSG_DMgrFindDoc, upper.substr(0, upper.size() - 6).append(u"l.TDOC").c_str()), loaded);
  EXPECT_EQ(Send(MSG_DMgrFindDoc, Path("missing.tdoc").c_str()), nullptr);

  // A loaded document closing while a counted one is open ends nothing.
  TestDoc* counted = Open(Path("c.tdoc"));
  ASSERT_NE(counted, nullptr);
  Send(MSG_DMgrDocClosed, loaded);
  // Whatever the close has posted must run before the checks, or an end of the program under way
  // would go unseen.
  Pump();
  EXPECT_EQ(Dm()->OpenCount(), 1);
  EXPECT_FALSE(ShuttingDown());
  Send(MSG_DMgrDocClosed, made);
  Pump();
  EXPECT_EQ(Dm()->OpenCount(), 1);
}

// A closed document is named by none of the slots that point at the
// document under the pointer, being edited or given to a command: a typed
// line after a CLOSE fell back on the canvas slot's and sent to the freed
// drawing. Another document's slots stay.
TEST_F(DocTest, AClosedDocumentIsNamedByNoSlot) {
  AddType(&owner, u".tdoc");
  TestDoc* a = Open(Path("a.tdoc"));
  TestDoc* b = Open(Path("b.tdoc"));
  TestDoc* c = Open(Path("c.tdoc"));
  ASSERT_TRUE(a && b && c);
  const uint32_t slots[] = {hCsrDoc, hCsrCanvasDoc, hEditDoc, hCmdDoc};
  // Every slot names a; then they name b and c in turn, and b closes.
  for (size_t i = 0; i < std::size(slots); ++i) pgp[slots[i]] = a;
  Send(MSG_DMgrDocClosed, a);
  for (size_t i = 0; i < std::size(slots); ++i) {
    SCOPED_TRACE(slots[i]);
    EXPECT_EQ(pgp[slots[i]], nullptr);
    // Even positions get b and odd ones c, so that when b closes, positions 0 and 2 must become
    // null while 1 and 3 keep c.
    pgp[slots[i]] = i % 2 ? c : b;
  }
  Send(MSG_DMgrDocClosed, b);
  for (size_t i = 0; i < std::size(slots); ++i) {
    SCOPED_TRACE(slots[i]);
    EXPECT_EQ(pgp[slots[i]], i % 2 ? c : nullptr);
    pgp[slots[i]] = nullptr;
  }
  Pump();
}

// Closing the last counted document ends the program, unless a document
// still open has unsaved changes and asks first.
TEST_F(DocTest, LastCloseEndsTheProgramUnlessADocumentAsks) {
  struct Case {
    const char* what;
    // Whether extra, which is open but not in the count, has unsaved changes to ask about.
    bool uncountedAsks;
    bool quits;
  };
  const Case cases[] = {{"nothing else open", false, true}, {"a modified document asks", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case ends the program, so each case needs a fresh shell. The framework has already
    // run SetUp before the body, hence TearDown comes first.
    TearDown();
    SetUp();
    AddType(&owner, u".tdoc");
    TestDoc* a = Open(Path("a.tdoc"));
    TestDoc* b = Open(Path("b.tdoc"));
    auto* extra = static_cast<TestDoc*>(Send(MSG_DMgrNewDoc, Path("x.tdoc").c_str()));
    ASSERT_TRUE(a && b && extra);
    extra->asks = c.uncountedAsks;
    Send(MSG_DMgrSetCurDoc, a);
    EXPECT_EQ(pgp[hCurDoc], a);
    pgp[hCsrDoc] = a;
    Send(MSG_DMgrDocClosed, a);
    // b is still open, yet it does not move up: closing the current document leaves none.
    EXPECT_EQ(pgp[hCurDoc], nullptr);
    EXPECT_EQ(pgp[hCsrDoc], nullptr);
    EXPECT_EQ(Dm()->OpenCount(), 1);
    Pump();
    EXPECT_FALSE(ShuttingDown());
    Send(MSG_DMgrDocClosed, b);
    EXPECT_EQ(Send(MSG_DMgrGetLastOpened), nullptr);
    EXPECT_EQ(Dm()->OpenCount(), 0);
    // Exactly one question in all, and already there before the pump: closing a, with b still
    // counted, asked nothing, and closing b asked at once.
    EXPECT_EQ(extra->Count(MSG_DocFileAskSave), 1);
    Pump();
    if (c.quits) {
      EXPECT_EQ(pgp[hSystemM], nullptr);
    } else {
      EXPECT_FALSE(ShuttingDown());
    }
  }
}

// Setting a null document does not simply empty the slot: the manager asks the current canvas for
// its document and takes that. Only without a canvas is the result null.
TEST_F(DocTest, CurrentDocumentFollowsTheCanvasWhenCleared) {
  AddType(&owner, u".tdoc");
  TestDoc* a = Open(Path("a.tdoc"));
  Send(MSG_DMgrSetCurDoc, a);
  Send(MSG_DMgrSetCurDoc, nullptr);
  EXPECT_EQ(pgp[hCurDoc], nullptr);
  Recorder canvas;
  canvas.answer = [a](MSGID id, MPPTR) -> void* { return id == MSG_CtlGetDoc ? a : nullptr; };
  Send(MSG_DMgrSetCurCanvas, &canvas);
  EXPECT_EQ(DMgrGetCurCanvas(), reinterpret_cast<ICanvas*>(&canvas));
  Send(MSG_DMgrSetCurDoc, nullptr);
  EXPECT_EQ(pgp[hCurDoc], a);
  // canvas is a local of this test, so its address must not stay in the slot. The current document
  // is still a afterwards, as the folder below shows.
  Send(MSG_DMgrSetCurCanvas, nullptr);
  // The folder of the current document, for '$' in paths.
  MRef<IStr> folder(static_cast<IStr*>(Send(MSG_StrCurDocFolder)));
  ASSERT_TRUE(folder);
  EXPECT_EQ(std::u16string(folder->StrPtr()), Wide(dir.string()) + u"/");
}

// The history has its newest entry last. Switching to A.TDOC drops a.tdoc and appends the new
// spelling, giving start, b, A. Going back moves the last entry to the front, giving A, start, b,
// and opens the new last one, b. A second step back gives b, A, start and opens start, so repeated
// steps go round all entries.
TEST_F(DocTest, SwitchingKeepsOneHistoryEntryPerPathAndGoingBackCycles) {
  AddType(&owner, u".tdoc");
  TestDoc* start = Open(Path("start.tdoc"));
  // start has to be current before the first switch to appear as the oldest entry; a switch made
  // with no current document leaves one entry only.
  Send(MSG_DMgrSetCurDoc, start);
  struct Step {
    const char* path;  // null: go back
    std::vector<std::string> history;
    std::string opened;  // "" when nothing opens
  };
  const Step steps[] = {
      {"a.tdoc", {"start.tdoc", "a.tdoc"}, "a.tdoc"},
      {"b.tdoc", {"start.tdoc", "a.tdoc", "b.tdoc"}, "b.tdoc"},
      {"A.TDOC", {"start.tdoc", "b.tdoc", "A.TDOC"}, "A.TDOC"},
      {nullptr, {"A.TDOC", "start.tdoc", "b.tdoc"}, "b.tdoc"},
      {nullptr, {"b.tdoc", "A.TDOC", "start.tdoc"}, "start.tdoc"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path ? s.path : "back");
    // Read before the switch, which puts the new document into the slot.
    TestDoc* old = static_cast<TestDoc*>(pgp[hCurDoc]);
    const std::u16string p = s.path ? Path(s.path) : u"";
    MSGS_DMgrSwitchDoc r{nullptr, s.path ? p.c_str() : nullptr};
    auto* doc = static_cast<TestDoc*>(Send(MSG_DMgrSwitchDoc, &r));
    std::vector<std::string> names;
    for (const std::u16string& h : Dm()->History()) names.push_back(fs::path(Narrow(h)).filename().string());
    EXPECT_EQ(names, s.history);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->path, Path(s.opened));
    EXPECT_EQ(pgp[hCurDoc], doc);
    // Still one when b.tdoc is left for the second time: going back had opened a new document and
    // not brought back the first object.
    EXPECT_EQ(old->Count(MSG_DocFileSavePrior), 1);
    EXPECT_EQ(old->Count(MSG_DocFileAskSave), 1);  // its views were asked to close
    // The test writes none of these files, so each switch, the steps back included, arrives as a
    // create.
    EXPECT_EQ(owner.got.back().id, MSG_DMgrOwnerCreate);
  }
}

// A null path asks to go back. That gives null with an empty history and also with one entry,
// where moving the last entry to the front would only name the same document again.
TEST_F(DocTest, GoingBackWithOneEntryDoesNothing) {
  AddType(&owner, u".tdoc");
  MSGS_DMgrSwitchDoc back{nullptr, nullptr};
  EXPECT_EQ(Send(MSG_DMgrSwitchDoc, &back), nullptr);
  const std::u16string p = Path("only.tdoc");
  MSGS_DMgrSwitchDoc to{nullptr, p.c_str()};
  ASSERT_NE(Send(MSG_DMgrSwitchDoc, &to), nullptr);
  EXPECT_EQ(Dm()->History().size(), 1u);
  EXPECT_EQ(Send(MSG_DMgrSwitchDoc, &back), nullptr);
}

// When a .prior copy exists, revert reads it but keeps the name: plan.tdoc is read from
// plan.prior.tdoc and is still called plan.tdoc. With no copy, or when the document is itself one,
// its own file is read again.
TEST_F(DocTest, RevertOpensTheBackupUnderTheDocumentsName) {
  struct Case {
    const char* what;
    std::string name;
    bool backup;
    std::string opened;
  };
  const Case cases[] = {
      {"backup exists", "plan.tdoc", true, "plan.prior.tdoc"},
      {"no backup", "solo.tdoc", false, "solo.tdoc"},
      {"the document is the backup", "x.prior.tdoc", false, "x.prior.tdoc"},
  };
  AddType(&owner, u".tdoc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.name, "x");
    if (c.backup) Write(c.opened, "y");
    TestDoc* doc = Open(Path(c.name));
    doc->place = WINPLACE{nullptr, 40, 50, 300, 200, 0};
    Send(MSG_DMgrSetCurDoc, doc);
    // Drops the request that opened doc, so that index 0 is the one made by the revert.
    owner.got.clear();
    Send(MSG_DMgrRevert);
    ASSERT_EQ(owner.got.size(), 1u);
    EXPECT_EQ(owner.got[0].id, MSG_DMgrOwnerOpen);
    EXPECT_EQ(owner.got[0].path, Path(c.opened));
    // No view list: the document said where its window goes.
    EXPECT_TRUE(owner.got[0].placed);
    EXPECT_EQ(owner.got[0].place.x, 40);
    EXPECT_EQ(owner.got[0].place.width, 300);
    // Revert does not reload into the old object: a new document is made and becomes the current
    // one.
    ASSERT_NE(owner.last, doc);
    EXPECT_EQ(pgp[hCurDoc], owner.last);
    EXPECT_EQ(owner.last->path, Path(c.name));
  }
}

TEST_F(DocTest, CommandsWithoutACurrentDocumentDoNothing) {
  AddType(&owner, u".tdoc");
  TestDoc* a = Open(Path("a.tdoc"));
  for (MSGID id : {MSG_DMgrSave, MSG_DMgrPrint, MSG_DMgrRevert, MSG_DocFileInvalidate}) Send(id);
  MSGS_DMgrNewNamed named{u"n.tdoc", 1};
  Send(MSG_DMgrNewNamed, &named);
  // The single request is the one that opened a. Being the only open document does not make it the
  // target of a command; it has to be current.
  EXPECT_EQ(owner.got.size(), 1u);
  EXPECT_EQ(a->Count(MSG_DocFileSave) + a->Count(MSG_DocFilePrint) + a->Count(MSG_DocFileInvalidate), 0);
  Send(MSG_DMgrSetCurDoc, a);
  Send(MSG_DMgrSave);
  Send(MSG_DMgrPrint);
  EXPECT_EQ(a->Count(MSG_DocFileSave), 1);
  EXPECT_EQ(a->Count(MSG_DocFilePrint), 1);
  // A new document from the current one's template, under the new name.
  Send(MSG_DMgrNewNamed, &named);
  ASSERT_EQ(owner.got.size(), 2u);
  EXPECT_EQ(owner.got[1].id, MSG_DocFileOpenAs);
  // Unlike one from MSG_DMgrNewDoc, a document made this way is counted.
  EXPECT_EQ(Dm()->OpenCount(), 2);
}

TEST_F(DocTest, AutomaticSaveAsksEveryDocumentToSaveItsChanges) {
  AddType(&owner, u".tdoc");
  TestDoc* a = Open(Path("a.tdoc"));
  TestDoc* b = Open(Path("b.tdoc"));
  // The tick needs no current document: a and b are both asked, though neither was made current.
  EXPECT_EQ(AsInt(Send(MSG_DMgrAutoSaveTick)), 1);
  EXPECT_EQ(a->Count(MSG_DocFileSavePrior), 1);
  EXPECT_EQ(b->Count(MSG_DocFileSavePrior), 1);
  // With a command manager the tick is its to time.
  Recorder cmds;
  Put(hCmdMgr, &cmds);
  Send(MSG_DMgrAutoSaveTick);
  EXPECT_EQ(cmds.Count(MSG_DMgrAutoSaveTick), 1);
  // Still 1 from the first tick: the second was passed on, and the manager saved nothing itself.
  EXPECT_EQ(a->Count(MSG_DocFileSavePrior), 1);
}

TEST_F(DocTest, ShutdownReleasesEveryOpenDocument) {
  AddType(&owner, u".tdoc");
  Open(Path("a.tdoc"));
  auto* ui = static_cast<TestDoc*>(Send(MSG_DMgrLoadDoc, Path("ui.tdoc").c_str()));
  // A loaded document is not in the count, so a shutdown that went by the count alone would leave
  // this one behind.
  pgp[hDfltDoc] = ui;
  auto* list = GPObj<IDbObject>(hDocumentList);
  Send(MSG_SysShutdown);
  EXPECT_EQ(pgp[hDfltDoc], nullptr);
  // The predicate accepts any child, so null means that the list is empty.
  EXPECT_EQ(shell::FindChild(list, [](IDbObject*) { return true; }), nullptr);
}

}  // namespace

}  // namespace doc_mgr_test
