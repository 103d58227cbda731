// The script run: a script file fed through the script manager to the
// command manager with the drawing commands and the drawing database
// loaded. It reads macros, loops over variables, draws, counts and saves;
// the saved drawing is then read by the outside python3 reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PythonPeer.h"
#include "VelCmds.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace script_run_test {

namespace {

namespace fs = std::filesystem;

IMObject* MakeLine(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(veldb::kClassLine2, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

// What the document manager does for the script: the current canvas shows
// the drawing, "SAVE" saves it, reports are opened (here, noted).
class DocMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DMgrGetCurCanvas:
        return &canvas;
      case MSG_DMgrGetCurDoc:
        return doc;
      case MSG_DMgrSave:
        return doc->Msg(MSG_DocFileSave, 0);
      case MSG_DMgrOpenDoc:
        opened.emplace_back(MPARMPTR(const MSGS_DMgrOpenDoc*)->path);
        return nullptr;
      default:
        return nullptr;
    }
  }
  void Release() override {}
  class Canvas : public IMObject {
   public:
    void* Msg(MSGDISPATCH) override { return idMsg == MSG_CtlGetDoc ? doc : nullptr; }
    void Release() override {}
    IMObject* doc = nullptr;
  } canvas;
  IMObject* doc = nullptr;
  std::vector<std::u16string> opened;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ScriptRun, DrawsCountsAndSavesADrawingThePeerReads) {
  char tmpl[] = "/tmp/velmora-run-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The program's named folders of this run: reports go below its home.
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
  fs::create_directories(dir + "/Documents/Velmora");
  GetGPAdr();
  InitGPPtrs();
  InitConApp();
  veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeLine);
  IMObject* mgr = MakeCmdMgr();
  ASSERT_NE(mgr, nullptr);
  auto* plugin = new velcmds::CVelCmds();
  auto* doc = new veldb::CVelFile();
  const std::string path = dir + "/run.vmdwg";
  doc->Msg(MSG_DocFileInitNew, MpPtr(veldb::FromUtf8(path).c_str()));
  pgp[hCsrDoc] = doc;
  DocMgr docs;
  docs.doc = docs.canvas.doc = doc;
  pgp[hDocMgr] = &docs;

  // The script names its macro file by this folder.
  std::string data = VELMORA_TEST_DATA;
  if (data[0] != '/') data = std::string(VELMORA_SOURCE_DIR) + "/" + data;
  std::string script = ReadAll(data + "/drawing.scr");
  ASSERT_FALSE(script.empty());
  script.replace(script.find("@DATA@", script.find("LOADMAC")), 6, data);
  std::ofstream(dir + "/drawing.scr") << script;
  const std::u16string scr = veldb::FromUtf8(dir + "/drawing.scr");
  ASSERT_TRUE(AsBool(pgp[hScriptMgr]->Msg(MSG_ScriptRunFile, MpPtr(scr.c_str()))));
  for (int guard = 0; guard < 1000000 && AsBool(pgp[hScriptMgr]->Msg(MSG_ScriptIsRunning, 0)); ++guard)
    pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_EQ(pgp[hCurAlert], nullptr);

  // Counted: four sides of the square and three lines of the loop, on the
  // drawing's sheet.
  ASSERT_EQ(docs.opened.size(), 1u);
  const std::string report = ReadAll(dir + "/Documents/Velmora/counttemp.txt");
  EXPECT_EQ(report.rfind("Line = 7\n", 0), 0u) << report;
  EXPECT_NE(report.find("Total = 8\n\n"), std::string::npos) << report;

  // Saved: the outside reader finds the seven lines, the loop's at the
  // heights the variables gave.
  ASSERT_TRUE(fs::exists(path));
  const std::string py =
      "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
      "/plugins/veldb/tests/peer')\nimport velfile, velbodies\n"
      "d = velfile.read_file('" +
      path +
      "')\n"
      "print('stopped', d['stopped'])\n"
      "v = d['header']['version']\n"
      "def walk(rs):\n"
      "    for r in rs:\n"
      "        if r['type'] == 2:\n"
      "            f = velbodies.decode_record(r, v, exact=True)\n"
      "            print(r['type'], ' '.join('%g' % c for p in ('p1', 'p2') for c in f[p][:2]))\n"
      "        walk(r.get('children', []))\n"
      "walk(d['records'])\n";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(py, "", &out, &err, "the saved drawing is judged by the outside python3 reader"))
      << err;
  EXPECT_EQ(out,
            "stopped None\n"
            "2 0 0 10 0\n2 10 0 10 10\n2 10 10 0 10\n2 0 10 0 0\n"
            "2 0 20 10 20\n2 0 25 10 25\n2 0 30 10 30\n")
      << err;

  pgp[hDocMgr] = nullptr;
  pgp[hCsrDoc] = nullptr;
  mgr->Release();
  static_cast<IDbObject*>(doc)->DbRemove();
  doc->Release();
  static_cast<IDbObject*>(plugin)->DbRemove();
  plugin->Release();
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  fs::remove_all(dir);
}

}  // namespace

}  // namespace script_run_test
