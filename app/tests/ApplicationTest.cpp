// The application object on the headless back end: what it answers, the
// order of its start-up steps, and the launcher's slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "HeadlessAppImpl.h"
#include "PythonPeer.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "tarnc/PackMgr.h"
#include "tarne/Canvas.h"
#include "tarne/Cmd.h"
#include "tarne/GeoProc.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"
#include "tarnw_testkit/HeadlessInput.h"
#include "tarnw_testkit/SettingsDirImpl.h"

namespace application_test {

namespace {

// A stand-in that records the messages it gets and what slot 0 held then.
class Probe : public IMObject {
 public:
  struct Got {
    MSGID id;
    MPPTR mp;
    IMObject* app;
    const void* first;  // the record's first pointer, for records read later
  };
  std::vector<Got> got;
  bool released = false;
  MSGS_CmdMgrAddCmd added{};
  void* Msg(MSGDISPATCH) override {
    const bool record = idMsg == MSG_PackAddMem || idMsg == MSG_CmdMgrAddCmd;
    got.push_back(
        {idMsg, mp, pgp[hApplication], record && mp ? *reinterpret_cast<const void* const*>(mp) : nullptr});
    if (idMsg == MSG_CmdMgrAddCmd && mp && !added.keyword)
      added = *reinterpret_cast<const MSGS_CmdMgrAddCmd*>(mp);
    return nullptr;
  }
  void Release() override { released = true; }
  const Got* Find(MSGID id) const {
    for (const Got& g : got)
      if (g.id == id) return &g;
    return nullptr;
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(shelltest::SettingsDir().empty());
    ASSERT_EQ(apptest::StartHeadless(), WINAPP_STARTED);
  }
  void TearDown() override {
    for (auto it = borrowed.rbegin(); it != borrowed.rend(); ++it) pgp[it->first] = it->second;
    EndWinLib();
    shell::DropHost();
  }
  void Put(uint32_t slot, IMObject* obj) {
    borrowed.emplace_back(slot, pgp[slot]);
    pgp[slot] = obj;
  }
  std::vector<std::pair<uint32_t, IMObject*>> borrowed;
};

TEST_F(ApplicationTest, AnswersItsVersionQueriesAndNothingElse) {
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pgp[hApplication], a);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(a->Msg(MSG_SysGetVersionText, 0))),
            u"8.0 beta build 0381");
  // The build date alone is 8-bit text.
  EXPECT_STREQ(static_cast<const char*>(a->Msg(MSG_SysGetBuildDate, 0)), "May 11 2017");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(a->Msg(MSG_SysGetProgramName, 0))), u"velmora");
  const MSGID quiet[] = {MSG_SysStartUpdateCheck,
                         17263,
                         33982,
                         MSG_AppRunUpdater,
                         MSG_SysShutdown,
                         0x610A,
                         2305,
                         2346,
                         16641,
                         16646,
                         2335,
                         16645,
                         16644,
                         16652,
                         0,
                         0xFFFFFFFFu};
  for (MSGID id : quiet) EXPECT_EQ(a->Msg(id, 0), nullptr) << "id " << id;
  for (int i = 0; i < CApplication::kUpdateTexts; ++i) {
    IStr* s = static_cast<CApplication*>(a)->UpdateText(i);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->StrLen(), 0u) << i;
  }
}

// The libraries it starts already find it in slot 0, and the session is read
// before it may be written.
TEST_F(ApplicationTest, StartsInOrderWithItselfInSlotZero) {
  Probe packs, session, commands;
  Put(hPackMgr, &packs);
  Put(hSessionMgr, &session);
  Put(hCmdMgr, &commands);
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr);

  const Probe::Got* pack = packs.Find(MSG_PackAddMem);
  ASSERT_NE(pack, nullptr) << "the built-in pack is registered";
  EXPECT_EQ(pack->app, a);
  uint32_t size = 0;
  const uint8_t* builtin = PackBuiltin(&size);
  EXPECT_EQ(pack->first, builtin);

  // The session is read and may then be written, before the start-up script
  // asks it anything.
  ASSERT_GE(session.got.size(), 2u);
  EXPECT_EQ(session.got[0].id, static_cast<MSGID>(MSG_SessLoad));
  EXPECT_EQ(session.got[1].id, static_cast<MSGID>(MSG_SessAllowSave));
  for (const Probe::Got& g : session.got) EXPECT_EQ(g.app, a);

  // Its own keyword comes first; the plug-ins the start-up script loads add
  // theirs after it.
  ASSERT_GE(commands.got.size(), 1u);
  EXPECT_EQ(commands.got[0].id, MSGID{MSG_CmdMgrAddCmd});
  const MSGS_CmdMgrAddCmd* add = &commands.added;
  EXPECT_EQ(std::u16string(add->keyword), u"TEST");
  ASSERT_NE(add->starter, nullptr);
  // The keyword's starter makes nothing and answers "already done".
  EXPECT_EQ(reinterpret_cast<uintptr_t>(add->starter()), 1u);
  EXPECT_EQ(add->starter, &StartCmdTest);

  // Going, it releases the command manager first.
  pgp[hApplication] = nullptr;
  a->Release();
  EXPECT_TRUE(commands.released);
  EXPECT_EQ(pgp[hCmdMgr], nullptr);
}

// Without a manager of its own making, the application starts the engine's
// command manager, and the keyword "TEST" runs through it in any case.
TEST_F(ApplicationTest, StartsTheCommandManagerWithTheTestKeyword) {
  ASSERT_EQ(pgp[hCmdMgr], nullptr);
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr);
  IMObject* cmds = pgp[hCmdMgr];
  ASSERT_NE(cmds, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(cmds->Msg(MSG_CmdMgrRunCmd, MpPtr(u"test"))), 1u);
  EXPECT_EQ(cmds->Msg(MSG_CmdMgrRunCmd, MpPtr(u"NOSUCHKEYWORD")), nullptr);
  pgp[hApplication] = nullptr;
  a->Release();
  EXPECT_EQ(pgp[hCmdMgr], nullptr);
}

TEST_F(ApplicationTest, LauncherSlots) {
  const auto* desc = reinterpret_cast<const APPDESC*>(pgp[pAppFlags]);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->flags, 0x1000u);
  EXPECT_EQ(std::u16string(desc->programName), u"velmora");
  EXPECT_EQ(std::u16string(desc->sectionTag), u"[Velmora8]");
  struct {
    uint32_t slot;
    std::u16string text;
  } const cases[] = {{pAppName, u"velmora"}, {pAppFolder, u"/Velmora8"}, {pAppFolderBs, u"\\Velmora8"}};
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(pgp[c.slot])), c.text) << c.slot;
  // The system object's product test reads the flag word.
  IMObject* sys = pgp[hSystemM];
  ASSERT_NE(sys, nullptr);
  EXPECT_TRUE(AsBool(sys->Msg(MSG_SysTestProductFlags, 0x1000)));
  EXPECT_FALSE(AsBool(sys->Msg(MSG_SysTestProductFlags, 0x2000)));
}

// Keys held while the program starts come from the back end, for the window
// manager and the system object alike: Ctrl leaves the session file unread.
TEST(ApplicationStart, KeysHeldAtStart) {
  ASSERT_FALSE(shelltest::SettingsDir().empty());
  {
    std::FILE* f = std::fopen((shelltest::SettingsDir() + "/session.ini").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("TEXTHEIGHT=25\nEND\n", f);
    std::fclose(f);
  }
  const struct {
    const char* name;
    uint32_t vk;
    bool ctrl, shift;
  } cases[] = {
      {"nothing held", 0, false, false},
      {"Ctrl held", wplat::kVkLControl, true, false},
      {"Shift held", wplat::kVkLShift, false, true},
  };
  for (const auto& c : cases) {
    auto host = wplat::MakeHeadlessPlatform();
    if (c.vk) host->InjectKey(c.vk, true);
    ASSERT_EQ(apptest::StartHeadless(std::move(host)), WINAPP_STARTED);
    ASSERT_NE(MakeApplication(), nullptr) << c.name;
    IMObject* wm = pgp[hWinMgr];
    IMObject* sys = pgp[hSystemM];
    EXPECT_EQ(AsBool(wm->Msg(MSG_WMgrIsCtrlDown, 0)), c.ctrl) << c.name;
    EXPECT_EQ(AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0)), c.shift) << c.name;
    EXPECT_EQ(AsBool(sys->Msg(MSG_SysCtrlDown, 0)), c.ctrl) << c.name;
    EXPECT_EQ(AsBool(sys->Msg(MSG_SysShiftDown, 0)), c.shift) << c.name;
    const auto* set = static_cast<const SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
    EXPECT_EQ(set->textHeight, c.ctrl ? 18 : 25) << c.name;
    // Nothing written back, so that each case starts from the same file.
    const_cast<SESSSETTINGS*>(set)->noSave = 1;
    EndWinLib();
    shell::DropHost();
  }
  std::remove((shelltest::SettingsDir() + "/session.ini").c_str());
}

using vtest::PumpUntilIdle;

// The drawn entities of a list, sheets opened; temporary and erased ones left
// out.
void Drawn(IDbObject* list, std::vector<IDbObject*>* out) {
  if (!list) return;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbAskIsSheet()) {
      Drawn(o, out);
      continue;
    }
    if (!AsBool(o->Msg(MSG_DbIsTemp, 0)) && !o->DbIsErased()) out->push_back(o);
  }
}

// The lines of a saved drawing, as the outside reader finds them in its
// sheets.
const char kReadLines[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velbodies, velfile
d = velfile.read_file(PATH)
def walk(recs):
    for r in recs:
        if r['type'] == 2:
            f = velbodies.decode(2, d['header']['version'], bytes.fromhex(r['body']))
            print('line', repr(f['p1'][0]), repr(f['p1'][1]), repr(f['p2'][0]), repr(f['p2'][1]))
        walk(r['children'])
walk(d['records'])
)";

// The program as a person draws with it, on the headless back end: the
// start-up script loads the drawing plug-ins, a drawing opens in a window as
// a path on the command line does, and typed keys and clicks on the canvas
// draw a line that the window shows, "SAVE" writes and the outside python3
// reader reads back.
TEST_F(ApplicationTest, LineIsDrawnShownAndSavedFromInjectedInput) {
  auto* host = static_cast<wplat::IHeadlessPlatform*>(shell::Host());
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr) << "the start-up script failed";
  ASSERT_NE(pgp[hCmdMgr], nullptr);
  ASSERT_NE(pgp[hDocMgr], nullptr);

  const std::string path = shelltest::SettingsDir() + "/plan.vmdwg";
  std::remove(path.c_str());
  const std::u16string wpath(path.begin(), path.end());
  WINPLACE place{nullptr, 100, 100, 1060, 844, 0};
  MSGS_DMgrOpenDoc open{wpath.c_str(), &place, 1};
  pgp[hDocMgr]->Msg(MSG_DMgrOpenDocCopy, MpPtr(&open));
  PumpUntilIdle();
  IDbObject* doc = nullptr;
  auto* docs = GPObj<IDbObject>(hDocumentList);
  ASSERT_NE(docs, nullptr);
  for (IDbObject* o = docs->DbFirstSL(); o && o != docs->DbSLEnd(); o = o->DbNextMain()) {
    const auto* p = static_cast<const char16_t*>(o->Msg(MSG_DocFileGetPath, 0));
    if (p && wpath == p) doc = o;
  }
  ASSERT_NE(doc, nullptr) << "no document for the drawing";
  const wplat::WinId win = host->ActiveWin();
  ASSERT_NE(win, wplat::WinId{}) << "no drawing window";
  wplat::Rect client;
  ASSERT_TRUE(host->GetRect(win, &client));

  // The pointer over the window's middle makes the canvas current.
  host->InjectMove(client.left + client.Width() / 2, client.top + client.Height() / 2);
  PumpUntilIdle();
  IControl* canvas = AsControl(pgp[hCurCanvas]);
  ASSERT_NE(canvas, nullptr) << "no canvas under the pointer";
  const RECT box = *canvas->CtlGetRect();
  auto* gp = static_cast<IMObject*>(canvas->Msg(MSG_CnvGetGDraw, 0));
  ASSERT_NE(gp, nullptr);

  // The two clicks, in the window's client area, on snap positions (a
  // quarter of a drawing unit) that the view puts near the points the
  // X11 test clicks.
  const double cw = box.right - box.left, ch = box.bottom - box.top;
  const double fractions[2][2] = {{0.3, 0.35}, {0.65, 0.6}};
  GPOINT2D want[2]{};
  POINT dev[2]{};
  for (int i = 0; i < 2; ++i) {
    const POINT near{box.left + int32_t(fractions[i][0] * cw), box.top + int32_t(fractions[i][1] * ch)};
    GPOINT2D w{};
    MSGS_GPDevToWorld2 in{&near, &w};
    ASSERT_TRUE(AsBool(gp->Msg(MSG_GPDevToWorld2, MpPtr(&in))));
    want[i] = {std::round(w.x * 4) / 4, std::round(w.y * 4) / 4};
    MSGS_GPWorldToDev2 out{&want[i], &dev[i]};
    ASSERT_TRUE(AsBool(gp->Msg(MSG_GPWorldToDev2, MpPtr(&out))));
    ASSERT_TRUE(dev[i].x > box.left && dev[i].x < box.right && dev[i].y > box.top && dev[i].y < box.bottom);
  }
  EXPECT_GT(std::hypot(dev[1].x - dev[0].x, dev[1].y - dev[0].y), 100);

  const vtest::HeadlessInput input(host);
  auto click = [&](POINT p) { input.Click(client.left + p.x, client.top + p.y); };
  auto key = [&](uint32_t vk, const char16_t* text) { input.Key(vk, text); };
  auto typeLine = [&](const std::u16string& text) { input.TypeLine(text); };
  // The canvas takes the focus with a click; what is typed then goes to the
  // command line.
  click(POINT{box.left + int32_t(0.8 * cw), box.top + int32_t(0.2 * ch)});
  typeLine(u"LINE");
  for (const POINT& p : dev) click(p);
  key(wplat::kVkEscape, u"\x1b");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]) << "Esc ends the command";

  // The right button in the view opens the view's circular popup menu
  // around the pointer while it is held; after its release and Esc the
  // program goes on at its root.
  auto shown = [&] {
    std::vector<wplat::WinId> all, out;
    host->ZOrder(&all);
    for (wplat::WinId w : all)
      if (host->IsVisible(w)) out.push_back(w);
    return out;
  };
  const POINT mid{box.left + int32_t(0.5 * cw), box.top + int32_t(0.5 * ch)};
  host->InjectMove(client.left + mid.x, client.top + mid.y);
  PumpUntilIdle();
  const std::vector<wplat::WinId> before = shown();
  host->InjectButton(wplat::kButtonRight, true);
  PumpUntilIdle();
  const std::vector<wplat::WinId> after = shown();
  ASSERT_EQ(after.size(), before.size() + 1) << "the view's popup menu opens";
  wplat::WinId menu{};
  for (wplat::WinId w : after)
    if (std::find(before.begin(), before.end(), w) == before.end()) menu = w;
  wplat::Rect around;
  ASSERT_TRUE(host->GetRect(menu, &around));
  EXPECT_NEAR((around.left + around.right) / 2.0, client.left + mid.x, 3);
  EXPECT_NEAR((around.top + around.bottom) / 2.0, client.top + mid.y, 3);
  host->InjectButton(wplat::kButtonRight, false);
  PumpUntilIdle();
  key(wplat::kVkEscape, u"\x1b");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);

  // One line, its ends the clicked points.
  std::vector<IDbObject*> drawn;
  Drawn(static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetEntList, 0)), &drawn);
  ASSERT_EQ(drawn.size(), 1u);
  auto* md = GPObj<IMetadata>(hMetadata);
  ASSERT_NE(md, nullptr);
  GPOINT2D ends[2]{};
  ASSERT_TRUE(md->MDMObjGetData(drawn[0], u"p1", &ends[0], ENTDATA_GPOINT2D));
  ASSERT_TRUE(md->MDMObjGetData(drawn[0], u"p2", &ends[1], ENTDATA_GPOINT2D));
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(ends[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(ends[i].y, want[i].y, 1e-9) << i;
  }

  // The window shows it, the pointer (and the cursor with it) gone from
  // the window: dark pixels along the segment, the background beside it.
  host->InjectMove(client.right + 200, client.bottom + 50);
  PumpUntilIdle();
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(host->Surface(win, &px, &w, &h));
  auto sum = [&](long x, long y) {
    const uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
    return int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF);
  };
  auto darkNear = [&](double cx, double cy) {
    for (long y = std::lround(cy) - 2; y <= std::lround(cy) + 2; ++y)
      for (long x = std::lround(cx) - 2; x <= std::lround(cx) + 2; ++x)
        if (x >= 0 && y >= 0 && x < w && y < h && sum(x, y) < 3 * 0x60) return true;
    return false;
  };
  for (double t : {0.05, 0.25, 0.5, 0.75, 0.95}) {
    const double x = dev[0].x + t * (dev[1].x - dev[0].x), y = dev[0].y + t * (dev[1].y - dev[0].y);
    EXPECT_TRUE(darkNear(x, y)) << "nothing drawn at " << x << "," << y;
  }
  const long mx = (long(dev[0].x) + dev[1].x) / 2, my = (dev[0].y + dev[1].y) / 2 - 40;
  EXPECT_GT(sum(mx, my), 3 * 0xC0) << "the background beside the line";

  // "SAVE" writes the drawing, and the outside reader finds the line.
  typeLine(u"SAVE");
  const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\n" + kReadLines;
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, "", &out, &err, "the saved drawing is read by the outside python3 reader"))
      << err;
  std::istringstream in(out);
  std::string kind;
  GPOINT2D saved[2]{};
  ASSERT_TRUE(in >> kind >> saved[0].x >> saved[0].y >> saved[1].x >> saved[1].y && kind == "line") << out;
  EXPECT_FALSE(in >> kind) << "one line only: " << out;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(saved[i].x, want[i].x) << i;
    EXPECT_EQ(saved[i].y, want[i].y) << i;
  }

  // The saved drawing's window closes with the window manager's close
  // button, a word half typed on the command line; with the last document
  // window the program ends and releases the application (the prompt's
  // window goes first, and its object with it).
  host->InjectText(u"LI");
  PumpUntilIdle();
  host->InjectClose(win);
  PumpUntilIdle();
  EXPECT_EQ(pgp[hApplication], nullptr);
  EXPECT_EQ(pgp[hCmdMgr], nullptr);
  std::remove(path.c_str());
}
}  // namespace

}  // namespace application_test
