// The tools manager over stand-in documents, tool objects, toolbar
// attributes and windows: sizes from the wanted size and the object's
// shape, opening and re-opening tool windows, the tool-bar files' folders
// and cancelling the popup shown.
#include <map>
#include <string>

#include "commands/tests/CmdTestImpl.h"
#include "tarne/ToolsMgr.h"

namespace cmd_tools_mgr_test {

using namespace cmdtest;

namespace {

// Drives the tools manager by messages and checks its answers against recorders that stand in for
// the document, tool object, metadata, windows and mouse. SetUp puts the manager and the recorders
// into the global slots and gives the recorders hooks that answer by message id, so a request goes
// from the manager through a slot to a hook and back. The hooks read the fixture's members when
// they are called, so a test changes ext, inDefault or a slot between two messages to change what
// the manager sees. The manager is made after the base SetUp and released before the base
// TearDown.
enum : MSGID { kDocFileFindTool = 26490, kDocFileNewViewWnd = 26442 };

class ToolsMgrTest : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    mgr = MakeToolsMgr();
    ASSERT_EQ(pgp[hToolsMgr], mgr);
    pgp[hCurDoc] = &doc;
    pgp[hMetadata] = &md;
    pgp[hWinMgr] = &wm;
    doc.hook = [this](MSGID id, MPPTR mp) -> void* {
      // The name is compared only for the find message, since mp points to something else for
      // other ids. The compare is case-sensitive: this hook knows "palette" but not "PALETTE".
      if (id == kDocFileFindTool && std::u16string(reinterpret_cast<const char16_t*>(mp)) == u"palette")
        return inDefault ? nullptr : static_cast<IMObject*>(&tool);
      if (id == kDocFileNewViewWnd) {
        const auto* r = reinterpret_cast<const MSGS_DocFileNewViewWnd*>(mp);
        // The number of windows opened so far picks the window returned: windows[0] for the first,
        // windows[1] for the second. The array holds four, so one test can open at most four.
        opened.push_back({r->width, r->height});
        *r->view = &view;
        return &windows[opened.size() - 1];
      }
      return nullptr;
    };
    dflt.hook = [this](MSGID id, MPPTR) -> void* { return id == kDocFileFindTool ? &tool : nullptr; };
    tool.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_DbFindToolbar) return &atr;
      if (id == MSG_EntGetCachedGeo) return &ext;
      return nullptr;
    };
    md.hook = [](MSGID id, MPPTR mp) -> void* {
      const auto* r = reinterpret_cast<const MSGS_MDMObjData*>(mp);
      // window_width answers 200 and other names 100, which makes 200 by 100 the wanted size
      // behind the numbers in the tests.
      if (id != MSG_MDMObjGetData) return nullptr;
      *static_cast<uint32_t*>(r->data) = std::u16string(r->name) == u"window_width" ? 200 : 100;
      return RtnBool(true);
    };
    wm.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_WMgrGetMousePkt ? &mouse : nullptr; };
  }
  void TearDown() override {
    mgr->Release();
    CmdFixture::TearDown();
  }
  TOOLBARSIZE Size(const char16_t* name, bool* found) {
    TOOLBARSIZE s{};
    MSGS_CmdToolsGetSize r{name, &s};
    *found = AsBool(mgr->Msg(MSG_CmdToolsGetSize, MpPtr(&r)));
    return s;
  }

  IMObject* mgr = nullptr;
  DocRecorder doc, dflt;
  Recorder tool, atr, md, wm, view;
  Recorder windows[4];
  std::vector<std::pair<int32_t, int32_t>> opened;
  GEXT3 ext{{0, 0, 0}, {20, 10, 0}, 1, {}};
  MOUSEPKT mouse{MOUSE_MOVE, 5, 5, 0, nullptr, nullptr, 0, 300, 400};
  bool inDefault = false;
};

// One side grows until the window has the object's shape, and neither falls below the wanted size.
// For 10 by 20 the height becomes 200 * 20 / 10 = 400. For the thread, 200 wide would leave almost
// no height, so the height stays 100 and the width grows up to the limit of 16384. A box without
// height keeps 200 by 100.
TEST_F(ToolsMgrTest, TheWindowIsTheWantedSizeWidenedToTheObjectsShape) {
  struct Case {
    const char* name;
    GPOINT3D high;  // the low corner is the origin
    int32_t w, h;
  } cases[] = {
      {"twice as wide as tall", {20, 10, 0}, 200, 100},
      {"as wide as tall", {10, 10, 0}, 200, 200},
      {"twice as tall as wide", {10, 20, 0}, 200, 400},
      {"flat", {10, 0, 0}, 200, 100},
      {"empty", {0, 0, 0}, 200, 100},
      {"a thin thread", {1e300, 1, 0}, 16384, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ext.high = c.high;
    bool found = false;
    const TOOLBARSIZE s = Size(u"palette", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
    // The compare is strict, so a square object does not count as wider.
    EXPECT_EQ(s.wider, c.h < c.w);
    EXPECT_EQ(s.object, static_cast<IMObject*>(&tool));
    EXPECT_EQ(s.inCurrent, 1);
  }
}

TEST_F(ToolsMgrTest, ToolsOnlyInTheDefaultDocumentAndUnknownTools) {
  bool found = true;
  Size(u"nothing", &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(mgr->Msg(MSG_CmdToolsOpen, MpPtr(u"nothing")), nullptr);
  // From here the current document denies the tool, so only the default document can supply it.
  inDefault = true;
  Size(u"palette", &found);
  EXPECT_FALSE(found);  // no default document
  pgp[hDfltDoc] = &dflt;
  const TOOLBARSIZE s = Size(u"palette", &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(s.inCurrent, 0);
  // The default document still has the tool, but without a current document the search fails.
  pgp[hCurDoc] = nullptr;
  Size(u"palette", &found);
  EXPECT_FALSE(found);
}

TEST_F(ToolsMgrTest, OpeningAnOpenToolMovesItsWindowToTheMouse) {
  // The point lives on the sender's stack: it is read when it arrives.
  std::vector<std::pair<int32_t, int32_t>> moves;
  windows[0].hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_WinMove) {
      const auto* at = reinterpret_cast<const int32_t*>(mp);
      moves.emplace_back(at[0], at[1]);
    }
    return nullptr;
  };
  IMObject* first = static_cast<IMObject*>(mgr->Msg(MSG_CmdToolsOpen, MpPtr(u"palette")));
  ASSERT_EQ(first, &windows[0]);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::pair<int32_t, int32_t>{200, 100}));
  // The other spelling must reach the window already open: the same pointer comes back and no
  // second window is asked for.
  EXPECT_EQ(mgr->Msg(MSG_CmdToolsOpen, MpPtr(u"PALETTE")), first);
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(moves.size(), 1u);
  // The mouse packet ends in 300, 400, and the window goes 20 less each way.
  EXPECT_EQ(moves[0], (std::pair<int32_t, int32_t>{280, 380}));
  // The view passes cursor erasing on.
  mgr->Msg(MSG_DocFileEraseCsr, 1);
  EXPECT_EQ(Count(&view, MSG_DocFileEraseCsr), 1);
  // Once its view is gone, opening makes a new window.
  mgr->Msg(MSG_CmdToolsClosed, MpPtr(&tool));
  EXPECT_EQ(mgr->Msg(MSG_CmdToolsOpen, MpPtr(u"palette")), static_cast<IMObject*>(&windows[1]));
}

TEST_F(ToolsMgrTest, ToolBarFilesAreReadFromTheFirstFolderThatHasThem) {
  Recorder services, make;
  std::map<std::u16string, std::u16string> files;
  services.hook = [&files](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_SvcReadTextFile) return nullptr;
    const auto it = files.find(reinterpret_cast<const char16_t*>(mp));
    return it == files.end() ? nullptr : MakeStr(it->second.c_str());
  };
  std::u16string built;
  make.hook = [&built](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_MakeFromTemplate) built = reinterpret_cast<const MSGS_MakeFromTemplate*>(mp)->text;
    return nullptr;
  };
  pgp[hServices] = &services;
  pgp[hMakeMgr] = &make;
  Recorder target;
  MSGS_CmdToolsLoadIni r{u"draw.tb", reinterpret_cast<IControl*>(&target)};
  EXPECT_FALSE(AsBool(mgr->Msg(MSG_CmdToolsLoadIni, MpPtr(&r))));
  const struct {
    const char16_t* path;
    const char16_t* text;
  } steps[] = {
      {u"%RscPath/draw.tb", u"rsc"}, {u"%AppData/draw.tb", u"app"}, {u"%UserAppData/draw.tb", u"user"}};
  for (const auto& s : steps) {
    // Files pile up from step to step, so each new one must win over those already there: the
    // user's folder before the application's, and that before the resources.
    files[s.path] = s.text;
    EXPECT_TRUE(AsBool(mgr->Msg(MSG_CmdToolsLoadIni, MpPtr(&r))));
    EXPECT_EQ(built, s.text);
  }
}

TEST_F(ToolsMgrTest, CancelClosesAWindowAndSendsEscToAnythingElse) {
  Recorder popup;
  pgp[hCurAlert] = &popup;
  mgr->Msg(MSG_CmdToolsCancel, 0);
  EXPECT_EQ(Count(&popup, MSG_CtlKey), 1);
  // With this type answered the popup is closed as a window, and the key count stays at 1.
  popup.Answer(MSG_DbOType, 0x30001);
  mgr->Msg(MSG_CmdToolsCancel, 0);
  EXPECT_EQ(Count(&popup, MSG_WinClose), 1);
  EXPECT_EQ(Count(&popup, MSG_CtlKey), 1);
  // The popup is a local of this test, so the slot is emptied before it goes and before TearDown
  // runs.
  pgp[hCurAlert] = nullptr;
}

}  // namespace

}  // namespace cmd_tools_mgr_test
