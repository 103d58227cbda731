// Restoring a document set of 20 documents of a test type, each with one
// view, through the document manager, beside a direct loop that reads the
// same text with string views and asks the same owner for the same
// documents. Both sides check that each file exists, open 20 documents, let
// each read its VIEW line, and release them again; the difference is what
// the manager adds (the parse cursor, path expansion, the type lookup, the
// log lines and the undo mark).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tarnw_testkit/ShellStartImpl.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDocs = 20;

// A document of the test type: it lives in the document list and reads
// its own VIEW lines.
class BenchDoc : public CDbObject {
 public:
  explicit BenchDoc(IMObject* list) : CDbObject(list, 0) {}
  int views = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileLoadViews) {
      auto* text = MPARMPTR(IStr*);
      while (text->StrParseWordI(u"VIEW")) {
        text->StrSkipLine();
        ++views;
      }
      return RtnInt(1);
    }
    return CDbObject::Msg(idMsg, mp);
  }
};

class BenchOwner : public IMObject {
 public:
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DMgrOwnerOpen || idMsg == MSG_DMgrOwnerCreate) return new BenchDoc(pgp[hDocumentList]);
    return nullptr;
  }
};

struct System {
  BenchOwner owner;
  fs::path dir;
  std::u16string set;
  System() {
    shelltest::StartHeadlessShell();
    MSGS_DMgrAddDocType type{&owner, u".bdoc", u"bench", u"Velmora", u"Bench", DOCTYPE_NATIVE};
    pgp[hDocMgr]->Msg(MSG_DMgrAddDocType, MpPtr(&type));
    dir = fs::temp_directory_path() / ("velmora-bench-docset-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 0; i < kDocs; ++i) {
      const std::string p = (dir / ("doc" + std::to_string(i) + ".bdoc")).string();
      std::ofstream(p) << "x";
      set += u"LOADDOC \"" + std::u16string(p.begin(), p.end()) + u"\"\nVIEW 1 0 0 800 600\n";
    }
  }
  ~System() {
    shelltest::StopShell();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
System& Sys() {
  static System s;
  return s;
}

// Releases every document; the same closing work on both sides.
int CloseAll() {
  auto* list = GPObj<IDbObject>(hDocumentList);
  std::vector<IDbObject*> docs;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* p = end ? list->DbFirstSL() : nullptr; p && p != end; p = p->DbNextMain())
    docs.push_back(p);
  for (IDbObject* d : docs) d->Release();
  return static_cast<int>(docs.size());
}

void BM_DocSetThroughTheManager(benchmark::State& state) {
  System& s = Sys();
  MRef<IStr> text(MakeStr(s.set.c_str()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(pgp[hDocMgr]->Msg(MSG_DMgrLoadDocSet, MpPtr(text.get())));
    if (CloseAll() != kDocs) return state.SkipWithError("not every document opened");
  }
  state.SetItemsProcessed(state.iterations() * kDocs);
}
BENCHMARK(BM_DocSetThroughTheManager)->Unit(benchmark::kMicrosecond);

// The peer: the same text read with string views, each path checked with
// stat and handed straight to the owner, each document given the text at
// its VIEW line.
void BM_DocSetDirectLoop(benchmark::State& state) {
  System& s = Sys();
  MRef<IStr> text(MakeStr(s.set.c_str()));
  const std::u16string_view all(s.set);
  for (auto _ : state) {
    size_t pos = 0;
    while (all.compare(pos, 9, u"LOADDOC \"") == 0) {
      const size_t end = all.find(u'"', pos + 9);
      const std::u16string_view p = all.substr(pos + 9, end - pos - 9);
      std::string path(p.begin(), p.end());
      struct stat st;
      const bool exists = ::stat(path.c_str(), &st) == 0;
      const std::u16string wide(p);
      MSGS_DMgrOwnerOpen o{wide.c_str(), nullptr, 0, nullptr, 0};
      auto* doc =
          static_cast<IMObject*>(s.owner.Msg(exists ? MSG_DMgrOwnerOpen : MSG_DMgrOwnerCreate, MpPtr(&o)));
      pos = all.find(u'\n', end) + 1;
      text->StrSetPos(static_cast<uint32_t>(pos));
      doc->Msg(MSG_DocFileLoadViews, MpPtr(text.get()));
      pos = text->StrGetPos();
    }
    if (CloseAll() != kDocs) return state.SkipWithError("not every document opened");
  }
  state.SetItemsProcessed(state.iterations() * kDocs);
}
BENCHMARK(BM_DocSetDirectLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
