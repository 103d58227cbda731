// The document manager in the shell on the headless back end, with a test
// document type: its owner makes documents that live in the document list,
// know their path and views, and record what they are asked.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/docs/DocMgrImpl.h"
#include "shell/docs/IniMgrImpl.h"
#include "tarnw/DocMgr.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace doctest {

namespace fs = std::filesystem;
using shelltest::Recorder;

// Keeps only the low byte of each unit, so it suits ASCII text alone; Wide likewise turns bytes
// into units without decoding UTF-8.
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c));
  return out;
}
inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Answers from public fields that a test sets beforehand or reads afterwards, and leaves other
// messages to CDbObject.
class TestDoc : public CDbObject {
 public:
  std::u16string path;
  std::u16string tpl = u"/tmp/workbook.tdoc";
  bool asks = false;
  int views = 0;  // the VIEW lines it read, and writes back
  IMObject* viewList = nullptr;
  std::vector<MSGID> got;
  WINPLACE place{};  // what MSG_DocFileGetWinPlace fills in
  std::u16string savedAs;

  TestDoc(IMObject* list, std::u16string p) : CDbObject(list, 0), path(std::move(p)) {}
  // How often a message arrived, repeats included.
  int Count(MSGID id) const {
    int n = 0;
    for (MSGID g : got) n += g == id;
    return n;
  }
  void* Msg(MSGDISPATCH) override {
    // Recorded before the switch, so messages that the base class handles are in the list too.
    got.push_back(idMsg);
    switch (idMsg) {
      case MSG_DocFileGetPath:
        // Points into the member string, so the caller's pointer is good only until the path is
        // next changed or the document goes.
        return const_cast<char16_t*>(path.c_str());
      case MSG_DocFileSetPath:
        path = MPARMPTR(const char16_t*);
        return nullptr;
      case MSG_DocFileGetTemplate:
        return const_cast<char16_t*>(tpl.c_str());
      case MSG_DocFileSaveAs:
        savedAs = MPARMPTR(const char16_t*);
        return nullptr;
      case MSG_DocFileAskSave:
        return RtnBool(asks);
      case MSG_DocFileIsDrawing:
        // Each test document claims to be a drawing, which lets OnTileViews get past its check.
        return RtnInt(1);
      case MSG_DocFileGetDefExt:
        return const_cast<char16_t*>(u".tdoc");
      case MSG_DocFileGetViews:
        return viewList;
      case MSG_DocFileGetWinPlace:
        if (auto* out = MPARMPTR(WINPLACE*)) *out = place;
        return nullptr;
      case MSG_DocFileViewCount:
        return RtnInt(views);
      case MSG_DocFileSaveViews:
        // One line for each view, with fixed numbers, because only the count is read back.
        for (int i = 0; i < views; ++i) MPARMPTR(IStr*)->StrAppend(u"VIEW 1 0 0 10 10\n");
        return nullptr;
      case MSG_DocFileLoadViews: {
        auto* text = MPARMPTR(IStr*);
        // Takes lines as long as they begin with VIEW and leaves the text at the first other line,
        // where the reader of the set can go on. With two such lines views grows by 2.
        while (text->StrParseWordI(u"VIEW")) {
          text->StrSkipLine();
          ++views;
        }
        return RtnInt(1);
      }
      case MSG_DocFileRelease:
        // The object may be gone after this, so nothing of it is touched before returning.
        Release();
        return nullptr;
    }
    return CDbObject::Msg(idMsg, mp);
  }
};

// The owner of the test types: makes a TestDoc for every request it does
// not refuse, and records the request.
class TestOwner : public IMObject {
 public:
  // Holds copies of path and placement, because the pointers in a message belong to its sender.
  // The placed flag tells a missing placement from one that is all zeros.
  struct Request {
    MSGID id;
    std::u16string path;
    bool placed;
    WINPLACE place;
    uint8_t templateMode;
  };
  std::vector<Request> got;
  bool refuse = false;
  // Not owned: it is the newest document made, and it dangles once that document has been
  // released.
  TestDoc* last = nullptr;

  // The owners are members of the fixture and not on the heap, so a release by the document
  // manager must not delete them.
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    Request r{idMsg, u"", false, {}, 0};
    switch (idMsg) {
      case MSG_DMgrOwnerOpen: {
        const auto* o = MPARMPTR(const MSGS_DMgrOwnerOpen*);
        r = {idMsg, o->path, o->placement != nullptr, o->placement ? *o->placement : WINPLACE{},
             o->templateMode};
        break;
      }
      case MSG_DMgrOwnerCreate: {
        const auto* o = MPARMPTR(const MSGS_DMgrOwnerCreate*);
        r = {idMsg, o->path, o->placement != nullptr, o->placement ? *o->placement : WINPLACE{}, 0};
        break;
      }
      case MSG_DocFileOpenAs: {
        const auto* o = MPARMPTR(const MSGS_DocFileOpenAs*);
        r = {idMsg, o->name, o->placement != nullptr, {}, 0};
        break;
      }
      case MSG_DMgrNewDoc:
      case MSG_DMgrLoadDoc:
        r.path = MPARMPTR(const char16_t*);
        break;
      default:
        // Other messages leave no record, so tests can count the entries as requests for
        // documents.
        return nullptr;
    }
    // Recorded before the refusal, so a test can see a request that was turned down.
    got.push_back(r);
    if (refuse) return nullptr;
    last = new TestDoc(pgp[hDocumentList], r.path);
    return last;
  }
};

// Public: the tables of cases set up their types through it.
class DocTest : public shelltest::ShellTest {
 public:
  TestOwner owner;
  TestOwner other;
  fs::path dir;

  void SetUp() override {
    ShellTest::SetUp();
    // Needed although the members are new for each test, because some tests call SetUp again for
    // each case of a table.
    for (TestOwner* o : {&owner, &other}) {
      o->got.clear();
      o->refuse = false;
      o->last = nullptr;
    }
    // The process id keeps test programs that run at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("velmora-docs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The path is static and survives the shell, so one left by an earlier test would make the
    // next exit save write there.
    CIniMgr::DocSetPath().clear();
  }
  void TearDown() override {
    // The shell goes first, so files it still writes while ending land in the folder before that
    // is removed.
    ShellTest::TearDown();
    std::error_code ec;
    // The error code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(dir, ec);
  }

  CDocMgr* Dm() { return static_cast<CDocMgr*>(pgp[hDocMgr]); }
  void* Send(MSGID id, const void* arg = nullptr) { return Dm()->Msg(id, reinterpret_cast<MPPTR>(arg)); }
  void AddType(IMObject* o, const char16_t* ext, int32_t flags = DOCTYPE_NATIVE,
               const char16_t* cat = u"tests", const char16_t* product = u"Velmora",
               const char16_t* desc = nullptr) {
    // Without a description of its own, a type is listed under its extension, dot included.
    MSGS_DMgrAddDocType r{o, ext, cat, product, desc ? desc : ext, flags};
    Send(MSG_DMgrAddDocType, &r);
  }
  TestDoc* Open(const std::u16string& path, uint8_t open = 1, WINPLACE* place = nullptr) {
    MSGS_DMgrOpenDoc r{path.c_str(), place, open};
    // The cast holds only for documents made by a TestOwner; a refused request is expected to come
    // back as null.
    return static_cast<TestDoc*>(Send(MSG_DMgrOpenDoc, &r));
  }
  std::u16string Path(const std::string& name) const { return Wide((dir / name).string()); }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be read straight away.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
  std::string Read(const fs::path& p) const {
    // A missing file reads as an empty string, so a test that cares must check for the file
    // itself.
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool ShuttingDown() {
    IMObject* sys = pgp[hSystemM];
    // A system manager that is already gone counts as shutting down.
    return !sys || AsBool(sys->Msg(MSG_SysIsShuttingDown, 0));
  }
};

}  // namespace doctest
