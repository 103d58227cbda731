// Opening the file-name dialog on a folder of 20,000 files: the folder's
// enumeration plus the dialog's first paint (the directory list measures and
// lays out every name), on the headless back end. Beside it, the same
// enumeration alone, and the floor any listing stands on: readdir and one
// fstatat per entry (the type and the read-only bit the list shows) over
// the same folder, with names copied out.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/dialogs/DirCtlImpl.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"

namespace {

constexpr int kFiles = 20000;
constexpr int kFolders = 20;

// The system, the built-in pack and the folder, for the whole run.
struct World {
  std::string folder;
  World() {
    GetGPAdr();
    InitGPPtrs();
    shell::SetHost(wplat::MakeHeadlessPlatform());
    InitConApp();
    MakeWinMgr();
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    GPObj<IPackMgr>(hPackMgr)->PackAddMem(pack, size);
    pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
    char tmpl[] = "/tmp/velmora-bench-fdlg-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    folder = tmpl;
    char name[64];
    for (int i = 0; i < kFiles; ++i) {
      std::snprintf(name, sizeof name, "/drawing-%05d.vmdwg", i);
      const int fd = ::open((folder + name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) std::abort();
      ::close(fd);
    }
    for (int i = 0; i < kFolders; ++i) {
      std::snprintf(name, sizeof name, "/folder-%02d", i);
      ::mkdir((folder + name).c_str(), 0755);
    }
  }
  ~World() {
    std::system(("rm -rf '" + folder + "'").c_str());
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    shell::DropHost();
  }
};
World& W() {
  static World w;
  return w;
}

void Pump() {
  wplat::IPlatform* host = shell::Host();
  wplat::Event e;
  while (host->WaitEvent(&e, 0)) shell::DispatchOne(e);
  shell::DrainMainQueue();
}

const char16_t kFilters[] = u"0-All Files\0*\0\0";

// MakeDlgFileName on the folder until the list has been laid out and painted.
void BM_FileDialogOpenAndPaint(benchmark::State& state) {
  World& w = W();
  const std::u16string start = std::u16string(w.folder.begin(), w.folder.end()) + u"/";
  size_t laidOut = 0;
  for (auto _ : state) {
    char16_t path[DLG_PATH_MAX] = {};
    std::copy(start.begin(), start.end(), path);
    int32_t index = 0;
    IDialog* d = MakeDlgFileName(nullptr, kFilters, path, nullptr, FDLG_OPEN, &index, nullptr);
    IDlgCtl* host = d ? d->DlgGetCtl() : nullptr;
    if (!host) {
      state.SkipWithError("no dialog");
      return;
    }
    Pump();
    auto* list = dynamic_cast<CDirListCtl*>(static_cast<IMObject*>(host->DbFindChildId(1240)));
    laidOut = list ? list->Columns() : 0;
    benchmark::DoNotOptimize(laidOut);
    state.PauseTiming();
    host->DlgEnd(0);
    Pump();
    state.ResumeTiming();
  }
  state.counters["columns"] = static_cast<double>(laidOut);
  state.counters["entries"] = kFiles + kFolders;
}
BENCHMARK(BM_FileDialogOpenAndPaint)->Unit(benchmark::kMillisecond);

// The system object's enumeration of the folder alone, as the list asks it.
class Counter : public IMObject {
 public:
  size_t n = 0, chars = 0;
  void* Msg(MSGDISPATCH) override {
    if (const auto* f = MPARMPTR(const MSGS_SysOnFile*)) {
      ++n;
      for (const char16_t* p = f->path; p && *p; ++p) ++chars;
    }
    return nullptr;
  }
  void Release() override {}
};
void BM_SystemEnumeration(benchmark::State& state) {
  World& w = W();
  const std::u16string walk = std::u16string(w.folder.begin(), w.folder.end()) + u"/";
  Counter c;
  for (auto _ : state) {
    c.n = c.chars = 0;
    MSGS_SysEnumFiles r{&c, MSG_DirOnFile, walk.c_str(), u"*", 0, 0};
    pgp[hSystemM]->Msg(MSG_SysEnumFiles, MpPtr(&r));
    benchmark::DoNotOptimize(c.chars);
  }
  state.counters["entries"] = static_cast<double>(c.n);
}
BENCHMARK(BM_SystemEnumeration)->Unit(benchmark::kMillisecond);

// The peer: readdir with one fstatat per entry and the names copied out.
void BM_ReaddirFstatat(benchmark::State& state) {
  World& w = W();
  std::vector<std::string> names;
  names.reserve(kFiles + kFolders + 2);
  for (auto _ : state) {
    names.clear();
    DIR* dir = ::opendir(w.folder.c_str());
    if (!dir) {
      state.SkipWithError("opendir");
      return;
    }
    const int dfd = ::dirfd(dir);
    size_t readOnly = 0;
    while (dirent* e = ::readdir(dir)) {
      struct stat st;
      if (::fstatat(dfd, e->d_name, &st, 0) != 0) continue;
      if (!(st.st_mode & S_IWUSR)) ++readOnly;
      names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(readOnly);
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["entries"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ReaddirFstatat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
