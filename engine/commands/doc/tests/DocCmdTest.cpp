// The document and network commands: the download's name chosen from its
// URL, what the desktop's opener may get, URLOPEN with a network service
// that answers as the real one does, BROWSER with and without a browser
// service, and the capture size that SCREENCAPWH takes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "commands/doc/DocImpl.h"
#include "commands/edit/EditHelpersImpl.h"
#include "commands/tests/ScriptRunImpl.h"
#include "tarne/DocCmds.h"
#include "tarnw/Popups.h"
#include "tarnw/Present.h"

namespace doc_cmd_test {

using namespace cmdtest;

namespace {

TEST(DownloadName, OnlyACleanedLastPartOfTheAddress) {
  const std::u16string longStem(300, u'a');
  // Percent escapes are not decoded, only stripped of '%', so "%2e%2e" gives the harmless-looking
  // "2e2e" and not "..". A bare "host:8080" yields "8080", which IsDrawingName then turns down for
  // want of an extension. The long name keeps 90 letters, since ".vmdwg" takes 6 of the 96.
  const struct {
    std::u16string url, name;
  } cases[] = {
      {u"http://host/parts/bolt.vmdwg", u"bolt.vmdwg"},
      {u"http://host/parts/", u""},
      {u"http://host/..", u""},
      {u"http://host/.", u""},
      {u"http://host/a/%2e%2e", u"2e2e"},
      {u"http://host/get.vmdwg?file=../../.bashrc#x", u"get.vmdwg"},
      {u"http://host/a\\..\\b.vmdwg", u"b.vmdwg"},
      {u"http://host/my file;rm -rf.vmdwg", u"myfilerm-rf.vmdwg"},
      {u"http://host/\u00e9t\u00e9.vm7", u"t.vm7"},
      {u"http://host:8080", u"8080"},
      {u"http://host/" + longStem + u".vmdwg",
       std::u16string(doccmd::kMaxDownloadName - 6, u'a') + u".vmdwg"},
  };
  // The narrowing to std::string serves the failure message alone; characters outside ASCII may
  // come out garbled there.
  for (const auto& c : cases)
    EXPECT_EQ(doccmd::DownloadName(c.url), c.name) << std::string(c.url.begin(), c.url.end());
  // The last extension decides, so "a.vmdwg.sh" is no drawing, and ".vmdwg" has no stem before its
  // dot. Case does not matter.
  for (const auto& [name, drawing] : {std::pair<std::u16string, bool>{u"a.vmdwg", true},
                                      {u"a.VM7", true},
                                      {u"a.vmdwg.sh", false},
                                      {u".vmdwg", false},
                                      {u"noext", false},
                                      {u"page.html", false}})
    EXPECT_EQ(doccmd::IsDrawingName(name), drawing) << std::string(name.begin(), name.end());
  for (const auto& [url, web] : {std::pair<std::u16string, bool>{u"https://example.org/x", true},
                                 {u"HTTP://example.org", true},
                                 {u"http://", false},
                                 {u"file:///etc/passwd", false},
                                 {u"mailto:a@b", false},
                                 {u"javascript:alert(1)", false},
                                 {u"/usr/bin/xterm", false},
                                 {u"https://x.org/a b", false},
                                 {u"-https://x.org", false}})
    EXPECT_EQ(doccmd::IsWebUrl(url), web) << std::string(url.begin(), url.end());
}

// Sets up a document manager whose current canvas shows `doc`, the chain by which the URL commands
// find their document, and keeps the text of the last prompt.
class DocCmdTest : public ScriptFixture {
 protected:
  DocCmdTest() : ScriptFixture("velmora-doc") {}
  void SetUp() override {
    ScriptFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be checked for
    // here.
    if (HasFatalFailure()) return;
    // A canvas showing a document.
    canvas.Answer(MSG_CtlGetDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
    docmgr.Answer(MSG_DMgrGetCurCanvas, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&canvas)));
    // Prompts are the commands' own texts: kept as they come.
    prompt.hook = [this](MSGID id, MPPTR mp) -> void* {
      // Copied at once, because a command may build its prompt in a local string that is gone
      // after the call.
      if (id == MSG_CmdMgrPrompt && mp) m_lastPrompt = reinterpret_cast<const char16_t*>(mp);
      return nullptr;
    };
  }
  void TearDown() override {
    // The services put in these slots are locals of the test body and are already destroyed here,
    // so the slots must not keep pointing at them.
    for (uint32_t s : {hWireLink, hBrowserSvc}) pgp[s] = nullptr;
    ScriptFixture::TearDown();
  }
  std::u16string LastPrompt() { return m_lastPrompt; }

  Recorder canvas;
  DocRecorder doc;

 private:
  std::u16string m_lastPrompt;
};

// Answers HTTP GETs as the network service does: later, through its reply
// target, with the bytes in the caller's record.
class FakeNet : public IMObject {
 public:
  // Takes the request and reports success without replying, so the test decides when, or after
  // what, the answer comes. The status text is a new string, which the command releases.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_NetStatusText) return MakeStr(u"Not found");
    if (idMsg != MSG_NetHttpGet) return nullptr;
    const auto* g = MPARMPTR(const MSGS_NetHttpGet*);
    urls.emplace_back(g->url);
    // Both pointers are borrowed from the command's relay and are good only until the reply is
    // delivered.
    target = g->target;
    result = g->result;
    return RtnBool(true);
  }
  // Does nothing, since the object lives on the test's stack.
  void Release() override {}
  // Success stores an array of one-byte elements, so the command's count times element size equals
  // the body length. With an error no array is set, and the command takes its failure path.
  void Answer(const std::string& body, int32_t error = 0) {
    if (error == 0) {
      IArray* a = MakeArray(1);
      a->ArAppend(body.data(), static_cast<uint32_t>(body.size()));
      result->DataSetArray(a);
    }
    result->DataSetError(error);
    IMObject* t = target;
    // Cleared before the call, because the relay releases itself and the record while handling the
    // reply. Each request can therefore be answered once.
    target = nullptr;
    t->Msg(MSG_NetReply, MpPtr(result));
  }
  std::vector<std::u16string> urls;
  IMObject* target = nullptr;
  IData* result = nullptr;
};

// A missing file reads as an empty string, so the tests compare with text that is not empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Follows URLOPEN from the typed address through request, reply and file to the open message, then
// its refusals, a failed fetch and a reply that comes too late.
TEST_F(DocCmdTest, UrlOpenWritesANewCleanNameInTheCacheAndOpensOnlyDrawings) {
  FakeNet net;
  pgp[hWireLink] = &net;
  std::vector<std::u16string> opened;
  docmgr.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DMgrOpenDoc) opened.emplace_back(reinterpret_cast<const MSGS_DMgrOpenDoc*>(mp)->path);
    return nullptr;
  };
  ::mkdir((dir + "/cache").c_str(), 0755);
  // Takes the name beforehand, so the exclusive create fails and the command moves on to
  // "part-1.vmdwg". The temporary stream closes at the end of the statement, so the file is
  // complete before the command runs.
  std::ofstream(dir + "/cache/part.vmdwg") << "older";
  // The backslashes are the script's escapes and do not reach the command. The service gets the
  // whole address with its query, while the file name comes from "part.vmdwg" alone.
  Run(u"URLOPEN;http\\://host/a/part.vmdwg?v=..\\/..\\/x;");
  ASSERT_EQ(net.urls.size(), 1u);
  EXPECT_EQ(net.urls[0], u"http://host/a/part.vmdwg?v=../../x");
  net.Answer("drawing bytes");
  EXPECT_EQ(ReadAll(dir + "/cache/part.vmdwg"), "older");  // never written over
  EXPECT_EQ(ReadAll(dir + "/cache/part-1.vmdwg"), "drawing bytes");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], U16(dir + "/cache/part-1.vmdwg"));
  EXPECT_FALSE(DropAlert());
  // The root command being current again shows that the command has ended.
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);

  // Refused before anything is fetched, with the fetch-failed alert.
  for (const char16_t* refused :
       {u"URLOPEN;http\\://host/dir\\/;", u"URLOPEN;http\\://host/..;", u"URLOPEN;http\\://host/run.sh;"}) {
    Run(refused);
    EXPECT_TRUE(DropAlert());
    // Still the one request from before: an empty name, "..", and a type that is no drawing are
    // turned down before the network service is asked.
    EXPECT_EQ(net.urls.size(), 1u);
    EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  }
  // A failed fetch says why.
  Run(u"URLCATALOG;http\\://host/gone.vmcat;");
  // ".vmcat" is a drawing type, so the request does go out; the error then leads to the alert, and
  // nothing more is opened.
  net.Answer("", 404);
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(opened.size(), 1u);
  // A reply after the command was ended reaches nobody.
  Run(u"URLOPEN;http\\://host/late.vmdwg;");
  // Without a pending request Answer would call through a null target.
  ASSERT_NE(net.target, nullptr);
  Run(u"|");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  // The ended command detached its relay but left it alive, so the target is still valid; the
  // relay drops the reply and releases itself.
  net.Answer("late");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(DropAlert());
  // The hook refers to locals of this test and must not outlast them.
  docmgr.hook = nullptr;
}

// A drawing's entity list as a chain: the list, its entities, its end.
class PartNode : public IDbObject {
 public:
  // Answers the four messages by which the command walks the list, and logs each of them.
  void* Msg(MSGDISPATCH) override {
    Log().push_back({this, idMsg, mp});
    switch (idMsg) {
      case MSG_DbFirstSL:
        return first;
      case MSG_DbSLEnd:
        return end;
      case MSG_DbNextMain:
        return next;
      case MSG_DbIsErased:
        return RtnBool(erased);
    }
    return nullptr;
  }
  // The nodes are locals of the test, so a release must not delete them.
  void Release() override {}
  PartNode *first = nullptr, *end = nullptr, *next = nullptr;
  bool erased = false;
};

// Fetches a part, places it at two points, and then checks a file that is no drawing, a failed
// fetch and a start without a document.
TEST_F(DocCmdTest, UrlPartPlacesCopiesOfTheFetchedDrawingAtEachPoint) {
  FakeNet net;
  pgp[hWireLink] = &net;
  PartNode list, e1, gone, e2, end;
  // The chain runs e1, gone, e2, end. `gone` is erased, so the walk must pass over it and still
  // reach e2.
  list.first = &e1, list.end = &end;
  e1.next = &gone, gone.next = &e2, e2.next = &end;
  gone.erased = true;
  DocRecorder part, empty;
  // Only `part` is given the list; `empty` has none, which later makes a fetched file count as no
  // drawing.
  part.Answer(26388, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&list)));
  std::vector<std::u16string> loaded;
  // The hook reads this by reference, so changing it later changes what the next load returns.
  IDocFile* answer = &part;
  docmgr.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_DMgrLoadDoc) return nullptr;
    loaded.emplace_back(reinterpret_cast<const char16_t*>(mp));
    return static_cast<IMObject*>(answer);
  };
  // The copies the document makes, and where each was moved.
  struct Copy {
    IMObject* source;
    IMObject* parent;
    // Starts at the origin, so after the placement transform it holds the point where the copy was
    // put.
    GPOINT3D at{};
  };
  std::vector<Copy> copies;
  // Held by pointer so that a recorder keeps its address when the vector grows; the command goes
  // on to use the one just returned.
  std::vector<std::unique_ptr<Recorder>> made;
  doc.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id != 26418) return nullptr;
    const auto* in = reinterpret_cast<const MSGS_DocFileImportEntity*>(mp);
    made.push_back(std::make_unique<Recorder>());
    // The hook keeps an index, not a reference, because `copies` may move its elements as it
    // grows.
    const size_t n = copies.size();
    copies.push_back({in->object, in->parent});
    made.back()->hook = [&copies, n](MSGID m, MPPTR arg) -> void* {
      if (m == MSG_EntTransform) TFormP3(reinterpret_cast<const TMATD*>(arg), &copies[n].at);
      return nullptr;
    };
    return static_cast<IMObject*>(made.back().get());
  };
  // The address typed at the text request ("//" would begin a comment in a script).
  auto Url = [this](const char16_t* url) {
    // Starting the command leaves its text request current, so the address goes straight to that
    // request, without the script reader.
    Run(u"URLPART;");
    pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(url));
  };
  ::mkdir((dir + "/cache").c_str(), 0755);
  Url(u"http://host/lib/bolt.vmdwg");
  ASSERT_EQ(net.urls.size(), 1u);
  net.Answer("part bytes");
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], U16(dir + "/cache/bolt.vmdwg"));
  EXPECT_EQ(ReadAll(dir + "/cache/bolt.vmdwg"), "part bytes");
  EXPECT_EQ(LastPrompt(), u"Insert part at (INS = options):");
  // Each point places a copy of every entity that is not erased, moved there.
  const size_t marks = static_cast<size_t>(Count(&ml, MSG_DbMLMarkUndo));
  Run(u"3,4;");
  Run(u"-1,2;");
  // Two live entities at two points make four copies; the loop below indexes all four, hence the
  // assertion.
  ASSERT_EQ(copies.size(), 4u);
  const IMObject* sources[] = {&e1, &e2, &e1, &e2};
  const GPOINT3D at[] = {{3, 4, 0}, {3, 4, 0}, {-1, 2, 0}, {-1, 2, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(copies[i].source, sources[i]) << i;
    EXPECT_NEAR(copies[i].at.x, at[i].x, 1e-12) << i;
    EXPECT_NEAR(copies[i].at.y, at[i].y, 1e-12) << i;
  }
  // One mark for each point, however many entities it places, so one undo takes back a whole set.
  EXPECT_EQ(static_cast<size_t>(Count(&ml, MSG_DbMLMarkUndo)), marks + 2);  // one undo step a placement
  EXPECT_EQ(LastPrompt(), u"Insert part at (INS = options):");
  Run(u"|");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_FALSE(DropAlert());

  // A file that is no drawing ends the command without a word; a failed
  // fetch says why.
  answer = &empty;
  Url(u"http://host/lib/bolt.vmdwg");
  net.Answer("not a drawing");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_FALSE(DropAlert());
  // The file stays in the cache although it was no drawing; it is numbered because the first part
  // took "bolt.vmdwg".
  EXPECT_EQ(ReadAll(dir + "/cache/bolt-1.vmdwg"), "not a drawing");
  Url(u"http://host/lib/nut.vmdwg");
  net.Answer("", 404);
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  // The part and the empty document were loaded; the failed fetch never came that far.
  EXPECT_EQ(loaded.size(), 2u);
  // Without a document on the canvas the starter refuses.
  canvas.answers.clear();
  // The starter returns a code in place of a pointer, so it is compared as a number and never
  // dereferenced.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(StartCmdURLPart()), uintptr_t{CMDRUN_REFUSED});
  docmgr.hook = nullptr;
  doc.hook = nullptr;
}

// Each address must either reach the desktop's opener once or raise an alert, and the command ends
// both ways.
TEST_F(DocCmdTest, BrowserHandsOnlyWebAddressesToTheDesktopsOpener) {
  struct Case {
    const char16_t* typed;
    bool opened;
  } cases[] = {
      {u"https\\:\\/\\/example.org\\/page", true},
      {u"file\\:\\/\\/\\/etc\\/passwd", false},
      {u"javascript\\:alert(1)", false},
      {u"mailto\\:someone@example.org", false},
      {u"\\/usr\\/bin\\/xterm", false},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count below covers this address alone.
    Log().clear();
    Run(std::u16string(u"BROWSER;") + c.typed + u";");
    EXPECT_EQ(Count(&winmgr, MSG_WMgrShellOpen), c.opened ? 1 : 0);
    EXPECT_EQ(DropAlert(), !c.opened);
    EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  }
  // Enter takes the address remembered last; a browser service gets it
  // with the command manager.
  Recorder browser, window;
  browser.Answer(34050, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&window)));
  pgp[hBrowserSvc] = &browser;
  Log().clear();
  // The second semicolon is an empty entry. With a browser service in its slot, the desktop's
  // opener is no longer called.
  Run(u"BROWSER;;");
  EXPECT_EQ(Count(&winmgr, MSG_WMgrShellOpen), 0);
  ASSERT_EQ(Count(&browser, 34050), 1);
  EXPECT_EQ(Count(&window, 34128), 1);
}

// Every case steps from (2,2) to (5,6), that is by (3,4). Sizing takes the right side's x from 5
// to 8; moving also takes the origin from (1,1) to (4,5); a change of mode leaves both where they
// were.
TEST(CaptureEdge, ShiftMovesTheImageElseItsRightSideAndAModeChangeMovesNothing) {
  const struct {
    const char* name;
    bool move, changed;
    GPOINT3D origin, right;
  } cases[] = {
      {"size: only the right side's x", false, false, {1, 1, 0}, {8, 1, 0}},
      {"move: both by the step", true, false, {4, 5, 0}, {8, 5, 0}},
      {"a mode change takes only the point", true, true, {1, 1, 0}, {5, 1, 0}},
      {"a size step takes the right side to the origin's level", false, true, {1, 1, 0}, {5, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The right side starts off the origin's level in y and z, so the levelling shows even in the
    // cases where nothing moves.
    GPOINT3D origin{1, 1, 0}, right{5, 2, 1};
    doccmd::CaptureEdgeStep(c.move, c.changed, GPOINT3D{2, 2, 0}, GPOINT3D{5, 6, 0}, &origin, &right);
    EXPECT_EQ(origin.x, c.origin.x);
    EXPECT_EQ(origin.y, c.origin.y);
    EXPECT_EQ(right.x, c.right.x);
    EXPECT_EQ(right.y, c.right.y);
    EXPECT_EQ(right.z, origin.z);
  }
}

// Hands the command a finished capture, places it by centre and edge, then tries a document that
// refuses images and the way to the clipboard.
TEST_F(DocCmdTest, TheCaptureBecomesAnImageObjectPlacedByItsCentreAndEdge) {
  // The image object's fields as the metadata service sets them.
  struct Field {
    std::u16string name;
    int32_t type;
    GPOINT3D pt{};
  };
  std::vector<Field> fields;
  Recorder metadata, obj, gp;
  IMObject* given = nullptr;
  metadata.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_MDMObjSetData) return nullptr;
    const auto* d = reinterpret_cast<const MSGS_MDMObjData*>(mp);
    Field f{d->name, d->type};
    // `data` points to a value whose type depends on `type`: a point is copied out, while an image
    // or a file name is reached through a pointer to a pointer.
    if (d->type == ENTDATA_GPOINT3D) f.pt = *static_cast<const GPOINT3D*>(d->data);
    if (d->type == ENTDATA_IMAGE) given = *static_cast<IMObject**>(d->data);
    // The file name is joined to the field's name, so one comparison checks both.
    if (d->type == ENTDATA_FNAME) f.name += u"=" + std::u16string((*static_cast<IStr**>(d->data))->StrPtr());
    fields.push_back(f);
    return RtnBool(true);
  };
  pgp[hMetadata] = &metadata;
  pgp[hCsrDoc] = &doc;
  bool accepts = true;
  doc.hook = [&](MSGID id, MPPTR mp) -> void* {
    // Only this class code is accepted, and only it yields an entity, so a command that asked for
    // another would get nothing to place.
    if (id == MSG_DocFileCanMake) return RtnBool(accepts && mp == 0x600dc);
    if (id == MSG_DocFileMakeEntity)
      return reinterpret_cast<const MSGS_DocFileMakeEntity*>(mp)->classCode == 0x600dc ? &obj : nullptr;
    return nullptr;
  };
  auto Captured = [&]() {
    // Stands in for the popup by sending its answer directly, with an image of 8 by 6.
    IMObject* cmd = doccmd::MakeCaptureCmd();
    MSGS_CtlScrnCapDone done{SCRNCAP_IMAGE, MakeImage(8, 6)};
    cmd->Msg(MSG_CtlScrnCapDone, MpPtr(&done));
    EXPECT_EQ(LastPrompt(), u"Image center [Send to Clipboard]:");
    return cmd;
  };
  // Searches from the end because each step appends its fields again, so the newest value counts.
  // The -99 point marks a field never set and matches no expected value.
  auto Last = [&](const char16_t* name) {
    for (auto f = fields.rbegin(); f != fields.rend(); ++f)
      if (f->name == name) return f->pt;
    return GPOINT3D{-99, -99, -99};
  };

  IMObject* cmd = Captured();
  Run(u"2,3;");
  // The centre point alone sets all five fields: image, localcopy, file name, origin and right
  // side.
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].name, u"image");
  EXPECT_NE(given, nullptr);
  EXPECT_EQ(fields[1].name, u"localcopy");
  EXPECT_EQ(fields[2].name, u"filename=$screen.png");
  EXPECT_EQ(Last(u"origin").x, 2);
  EXPECT_EQ(Last(u"rightside").y, 3);
  EXPECT_EQ(LastPrompt(), u"Image edge [SHIFT = move]:");
  // While the edge is being asked for, the new object is the dynamic entity; the slot is empty
  // again once it is placed.
  EXPECT_EQ(pgp[hDynEnt], &obj);
  // The edge follows the cursor: a size step, then a Shift move.
  bool shift = false;
  winmgr.hook = [&](MSGID id, MPPTR) -> void* {
    return id == MSG_WMgrIsShiftDown ? RtnBool(shift) : nullptr;
  };
  for (auto [s, x, y] :
       {std::tuple{false, 2.0, 3.0}, {false, 5.0, 7.0}, {true, 6.0, 8.0}, {true, 7.0, 10.0}}) {
    // The second draw widens by 3. The third presses Shift, so it only takes the point (6,8). The
    // fourth moves by (1,2): the origin goes from (2,3) to (3,5), and the right side ends at x 6
    // on the origin's level, y 5.
    shift = s;
    GPOINT3D pt{x, y, 0};
    MSGS_CmdDrawCsr r{};
    r.gdraw = &gp;
    r.pt = &pt;
    cmd->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  }
  EXPECT_EQ(Last(u"origin").x, 3);
  EXPECT_EQ(Last(u"origin").y, 5);
  EXPECT_EQ(Last(u"rightside").x, 6);
  EXPECT_EQ(Last(u"rightside").y, 5);
  // One handle for each of the four draws, including those that moved nothing.
  EXPECT_EQ(Count(&gp, MSG_GPDrawHandle), 4);
  // The edge point places it for good.
  Run(u"9,9;");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  EXPECT_NE(Find(&obj, MSG_DbSetTemp), -1);
  // The fake object frees nothing, so the test itself releases the image that was handed to it.
  given->Release();

  // A document that takes no images says so and asks the centre again.
  accepts = false;
  // Emptied so that the check below proves the refused image set no field at all.
  fields.clear();
  Captured();
  Run(u"2,3;");
  EXPECT_TRUE(DropAlert());
  EXPECT_TRUE(fields.empty());
  EXPECT_EQ(LastPrompt(), u"Image center [Send to Clipboard]:");
  // Enter at the centre puts the image on the clipboard instead.
  Log().clear();
  Run(u";");
  EXPECT_EQ(Count(&winmgr, MSG_WMgrCopyImage), 1);
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  // The fixture's TearDown clears other slots than these, so the pointers to this test's locals
  // are removed here.
  pgp[hMetadata] = nullptr;
  pgp[hCsrDoc] = nullptr;
  doc.hook = nullptr;
  winmgr.hook = nullptr;
}

// Tries each side just outside and on its limits: 0, a negative number and 16385 are asked again,
// while 16384 and 1 are taken.
TEST_F(DocCmdTest, CaptureSizesOutsideTheRangeAreAskedAgain) {
  CMemPresent screen;
  // The screen is far smaller than the 16384 accepted below, so the limit does not depend on its
  // size.
  screen.SetScreen(64, 48, std::vector<uint32_t>(64 * 48, 0xFF336699u));
  SetPresent(&screen);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"SCREENCAPWH"))), 1);
  const std::u16string width = LastPrompt();
  // rfind from position 0 that returns 0 is a test for a prefix; the rest of the prompt is left
  // open.
  EXPECT_EQ(width.rfind(u"Width in pixels", 0), 0u);
  for (const char16_t* bad : {u"0;", u"-5;", u"16385;"}) {
    Run(bad);
    // An unchanged prompt shows that the side is asked again. Three characters stay within even
    // "0;", whose terminator is the third.
    EXPECT_EQ(LastPrompt(), width) << std::string(bad, bad + 3);
  }
  Run(u"16384;");
  EXPECT_EQ(LastPrompt(), u"Height in pixels:");
  Run(u"99999;");
  EXPECT_EQ(LastPrompt(), u"Height in pixels:");
  Run(u"1;");
  // Both sides taken: the capture popup comes next (without a window
  // framework it cannot open, and the command ends).
  EXPECT_NE(LastPrompt(), u"Height in pixels:");
  // `screen` is a local, so it is taken out before it goes.
  SetPresent(nullptr);
  while (pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]) pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
}

}  // namespace

namespace {

// Answers mail jobs as the network service does: the mail written when it
// is sent, the answer later, through the reply target.
class FakeMail : public IMObject {
 public:
  // Hands out `mail` as the new mail and takes a send without replying, so the test chooses the
  // moment of the answer.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_NetNewMail) {
      subject = MPARMPTR(const MSGS_NetNewMail*)->subject;
      return &mail;
    }
    if (idMsg != MSG_NetSendMail) return nullptr;
    const auto* m = MPARMPTR(const MSGS_NetSendMail*);
    // The text is copied, because the command releases its recipient string as soon as the send
    // returns.
    to.emplace_back(m->to->StrPtr());
    target = m->target;
    result = m->result;
    return RtnBool(true);
  }
  void Release() override {}
  void Answer(int32_t error) {
    result->DataSetError(error);
    IMObject* t = target;
    // Cleared before the reply for the same reason as in FakeNet: the relay is gone after the
    // call.
    target = nullptr;
    t->Msg(MSG_NetReply, MpPtr(result));
  }
  Recorder mail;
  std::u16string subject;
  std::vector<std::u16string> to;
  IMObject* target = nullptr;
  IData* result = nullptr;
};

// Runs EMAILDOC three times: answered in the question, sent by Enter to the remembered recipient,
// and ended before its reply.
TEST_F(DocCmdTest, EMailDocSendsTheSavedFileAndRemembersTheRecipient) {
  FakeMail net;
  // The command sends only if attaching reports success, so the fake mail must answer true.
  net.mail.Answer(MSG_NetMailAttach, 1);
  pgp[hWireLink] = &net;
  const std::string file = dir + "/plan.vmdwg";
  // A real file, because the command reads the attachment from disk; the fake document only
  // records that it was told to save.
  std::ofstream(file) << "drawing bytes";
  const std::u16string path = U16(file);
  doc.Answer(MSG_DocFileGetPath, reinterpret_cast<MPPTR>(path.c_str()));
  pgp[hCsrDoc] = &doc;
  // The question: its owner hears once how it ended, as from the dialog.
  static RecorderOf<IDialog> question;
  static std::vector<std::u16string> offered;
  static IMObject* owner = nullptr;
  doccmd::MakeAsk = [](IMObject* o, void*, const char16_t*, const char16_t*) -> IDialog* {
    owner = o;
    return &question;
  };
  question.hook = [](MSGID id, MPPTR mp) -> void* {
    // Slot 0 carries the text offered as recipient, which shows what the command remembered.
    if (id == MSG_DlgSetButton && reinterpret_cast<const MSGS_DlgSetButton*>(mp)->index == 0)
      offered.emplace_back(reinterpret_cast<const MSGS_DlgSetButton*>(mp)->text);
    if (id == MSG_CtlReqDlgEnd && owner) {
      MSGS_DlgResult closed{0, nullptr, nullptr};
      // The owner is emptied before the call, since the relay releases itself on the answer. A
      // second end then finds no owner and sends nothing.
      std::exchange(owner, nullptr)->Msg(MSG_DlgResult, MpPtr(&closed));
    }
    return nullptr;
  };
  auto answer = [](int32_t button, const char16_t* text) {
    MSGS_DlgResult r{button, text, nullptr};
    std::exchange(owner, nullptr)->Msg(MSG_DlgResult, MpPtr(&r));
  };
  // The recipient typed in the question; the file saved first and attached.
  Log().clear();
  IMObject* cmd = CmdMgrRunCmd(u"EMAILDOC");
  ASSERT_EQ(cmd, pgp[hCurCmd]);
  EXPECT_EQ(Count(&doc, MSG_DocFileSave), 1);
  // Button 2 is the one the command labels "Send".
  answer(2, u"someone@example.org");
  ASSERT_EQ(net.to.size(), 1u);
  EXPECT_EQ(net.to[0], u"someone@example.org");
  EXPECT_EQ(net.subject, u"[vmdwg] plan.vmdwg");
  EXPECT_EQ(Count(&net.mail, MSG_NetMailAttach), 1);
  net.Answer(0);
  EXPECT_TRUE(DropAlert());  // "EMail sent successfully:"
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  // Next time it is offered, and Enter on the command line sends to it; a
  // failed send says so.
  cmd = CmdMgrRunCmd(u"EMAILDOC");
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1], u"someone@example.org");
  // Sends from the command line with the question still open. When the reply ends the command, its
  // destructor detaches and closes that question.
  Run(u";");
  ASSERT_EQ(net.to.size(), 2u);
  EXPECT_EQ(net.to[1], u"someone@example.org");
  net.Answer(550);
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  // Ended before the answer: the answer reaches nobody.
  cmd = CmdMgrRunCmd(u"EMAILDOC");
  Run(u";|");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  // The relay outlives the ended command, so answering is still valid, and the missing alert shows
  // that nothing was passed on.
  net.Answer(0);
  EXPECT_FALSE(DropAlert());
  // The pointer is global, so the real dialog maker is put back for whatever runs next.
  doccmd::MakeAsk = MakeDlgAsk;
  pgp[hCsrDoc] = nullptr;
}

}  // namespace

}  // namespace doc_cmd_test
