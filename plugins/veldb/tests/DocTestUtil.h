// The core system for the drawing document's tests: the global pointer
// table, the system object with its master lists, and stand-ins that record
// what the document sends to the managers it talks to.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PythonPeer.h"
#include "RecordTestUtil.h"
#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "file/VelHdr.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PackMgr.h"
#include "tarne/Cmd.h"
#include "tarne/GFont.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Font.h"
#include "tarnw/WinApp.h"

namespace vdoc {

namespace fs = std::filesystem;
using namespace veldb;

// Records the ids it hears and passes them on to what it stands in for.
class Relay : public IMObject {
 public:
  IMObject* inner = nullptr;
  std::vector<std::pair<MSGID, std::u16string>> got;  // id, and the text of a text argument
  std::function<void*(MSGID, MPPTR)> answer;
  bool textArgs = false;

  void* Msg(MSGDISPATCH) override {
    got.emplace_back(idMsg, textArgs && mp ? std::u16string(reinterpret_cast<const char16_t*>(mp)) : u"");
    if (answer) return answer(idMsg, mp);
    return MsgTo(inner, idMsg, mp);
  }
  void Release() override {}
  int Count(MSGID id) const {
    int n = 0;
    for (const auto& g : got) n += g.first == id;
    return n;
  }
};

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Runs an outside program by its argument vector (no shell); answers its
// exit code, -1 when it could not start or did not exit. With out, its
// output and errors are kept there.
inline int RunTool(const std::vector<std::string>& args, std::string* out = nullptr) {
  char tmpl[] = "/tmp/veldoctoolXXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd, 1);
  posix_spawn_file_actions_adddup2(&fa, fd, 2);
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = -1;
  if (rc == 0) ::waitpid(pid, &status, 0);
  ::close(fd);
  if (out) {
    std::ifstream f(tmpl, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(f), {});
  }
  ::unlink(tmpl);
  return rc != 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Puts a relay in a slot for the test's life.
class SlotRelay {
 public:
  SlotRelay(uint32_t slot, bool textArgs = false) : m_slot(slot) {
    relay.inner = pgp[slot];
    relay.textArgs = textArgs;
    pgp[slot] = &relay;
  }
  ~SlotRelay() { pgp[m_slot] = relay.inner; }
  Relay relay;

 private:
  uint32_t m_slot;
};

class DocTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
  }
  static void TearDownTestSuite() {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  void SetUp() override {
    char dir[] = "/tmp/veldocXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
    ASSERT_NE(pgp[hDocumentList], nullptr) << "the master lists were not made";
  }
  void TearDown() override {
    for (CVelFile* d : m_docs) {
      static_cast<IDbObject*>(d)->DbRemove();
      d->Release();
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  CVelFile* NewDoc(const std::string& name) {
    auto* d = new CVelFile();
    m_docs.push_back(d);
    const std::u16string path = FromUtf8(m_dir + "/" + name);
    d->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    return d;
  }
  // A document read from a file: null when it could not be read.
  CVelFile* LoadDoc(const std::string& path) {
    auto* d = new CVelFile();
    const std::u16string p = FromUtf8(path);
    if (!d->Msg(MSG_DocFileLoad, MpPtr(p.c_str()))) {
      static_cast<IDbObject*>(d)->DbRemove();
      d->Release();
      return nullptr;
    }
    m_docs.push_back(d);
    return d;
  }

  std::string Path(const std::string& name) const { return m_dir + "/" + name; }

  std::string m_dir;
  std::vector<CVelFile*> m_docs;
};

// A drawing document with the document manager and the command manager:
// keys typed into the command manager (';' Enter, '|' Esc) run commands on it.
class CmdDocTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    docs = MakeDocMgr();
    ASSERT_NE(docs, nullptr);
    mgr = MakeCmdMgr();
    ASSERT_NE(mgr, nullptr);
    doc = NewDoc("plan.vmdwg");
    pgp[hCsrDoc] = doc;
    pgp[hCsrCanvasDoc] = doc;
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]) pgp[hCurCmd]->Release();
    if (IMObject* a = pgp[hCurAlert]) {
      pgp[hCurAlert] = nullptr;
      a->Release();
    }
    for (uint32_t slot : {hCsrDoc, hCsrCanvasDoc, hCmdDoc, hCurDoc}) pgp[slot] = nullptr;
    if (mgr) mgr->Release();
    pgp[hDocMgr] = nullptr;
    if (docs) docs->Release();
    DocTest::TearDown();
  }
  void Type(const std::u16string& keys) {
    for (char16_t k : keys) mgr->Msg(MSG_CtlKey, k == u';' ? u'\r' : k == u'|' ? char16_t{27} : k);
  }

  IMObject* docs = nullptr;
  IMObject* mgr = nullptr;
  CVelFile* doc = nullptr;
};

// Runs a python3 script on a saved drawing with the outside readers
// (velfile, velbodies) importable and PATH naming the file.
inline bool ReadWithPeer(const std::string& path, const char* script, std::string* out, std::string* why) {
  const std::string full = "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
                           "/plugins/veldb/tests/peer')\nPATH = '" + path + "'\n" + script;
  return vtest::RunPython(full, "", out, why, "the saved drawing is read by the outside python3 reader");
}

// Records of version 49.
inline std::vector<uint8_t> Header49() {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  CVelHdr().WriteRecord(w, 49, true);
  return out;
}

// An entity record of version 49 with its 30-byte common header.
inline std::vector<uint8_t> Ent49(uint16_t type, uint32_t id, const std::vector<uint8_t>& data = {}) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(0);
  w.Put16(type);
  for (uint32_t v : {0xFF000000u, 0u, 0u, 0u, 0u, id}) w.Put32(v);
  w.PutBytes(data.data(), data.size());
  w.Patch32(0, static_cast<uint32_t>(out.size()));
  return out;
}

// A line from (1, 2) to (3, 4): made by the line class, not kept.
inline std::vector<uint8_t> Line49(uint32_t id) {
  std::vector<uint8_t> body;
  RecWriter w(&body);
  for (double v : {1.0, 2.0, 3.0, 4.0}) w.PutDouble(v);
  return Ent49(2, id, body);
}

// A sheet record: common header, flags, UTF-16 name.
inline std::vector<uint8_t> Sheet49(uint32_t id, uint32_t flags, const std::u16string& name) {
  std::vector<uint8_t> data;
  RecWriter w(&data);
  w.Put32(flags);
  WriteRecStr(w, 49, name);
  return Ent49(36, id, data);
}

inline std::vector<uint8_t> File49(std::initializer_list<std::vector<uint8_t>> records) {
  std::vector<uint8_t> out = {'Z', 'O', 'L', 'V', 49, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// The framework started on its headless back end once for a test suite,
// with the built-in resources; the suite's name names the application.
template <const char16_t* kApp>
class HeadlessFrameworkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const char* d = getenv("DISPLAY")) s_display = d;
    unsetenv("DISPLAY");  // the headless back end
    char none[] = "";
    s_started = InitWinLib(nullptr, nullptr, none, 0, kApp) == WINAPP_STARTED;
    s_started = s_started && LoadDefaultResources();
  }
  static void TearDownTestSuite() {
    EndWinLib();
    if (!s_display.empty()) setenv("DISPLAY", s_display.c_str(), 1);
  }

  static inline std::string s_display;
  static inline bool s_started = false;
};

// The sheets at the top of a document's "Entities" list.
inline std::vector<IDbObject*> Sheets(CVelFile* d) {
  std::vector<IDbObject*> out;
  IDbObject* list = d->Entities();
  for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
    if (o->DbAskIsSheet()) out.push_back(o);
  return out;
}

// The drawing's fonts as a session has them: the built-in pack's faces
// through the drawing font manager, in their slot while the object lives.
class SessionFonts {
 public:
  // Adds the built-in pack, whose faces the fonts come from, once a suite.
  static void AddBuiltinPack() {
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    if (packs && packs->PackAddMem(pack, size)) packs->PackEnum(nullptr, pgp[hRscMgr], MSG_PackOnPack);
  }
  SessionFonts() {
    m_old = pgp[hFontMgr];
    m_registry = MakeIntFontMgr();
    m_layouts = MakeFontMgr2();
    m_mgr = MakeFontMgr();
    pgp[hFontMgr] = m_mgr;
  }
  ~SessionFonts() {
    pgp[hFontMgr] = m_old;
    for (IMObject* o : {m_mgr, m_layouts, m_registry})
      if (o) o->Release();
  }
  SessionFonts(const SessionFonts&) = delete;
  SessionFonts& operator=(const SessionFonts&) = delete;
  bool Ready() const { return m_registry && m_layouts && m_mgr; }

 private:
  IMObject* m_old = nullptr;
  IMObject* m_registry = nullptr;
  IMObject* m_layouts = nullptr;
  IMObject* m_mgr = nullptr;
};

}  // namespace vdoc
