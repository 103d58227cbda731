// The services' readers of text from outside fed whatever the fuzzer makes:
// the tokenizer, path expansion, command-line splitting, "user-dirs.dirs",
// the registry store's text, the settings file and text-file decoding.
// Each runs with its folders in a temporary folder of its own.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "platform/RegistryFileImpl.h"
#include "tarnc.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatNamedFolders.h"
#include "tarnc/PlatProcess.h"

namespace {

std::string g_root;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  if (!vplat::WriteWholeFile(path, data, size)) Fail("cannot write the fuzz file");
}

[[maybe_unused]] IServices* Svc() {
  static IServices* svc = [] {
    GetGPAdr();
    InitGPPtrs();
    return pgp[hServices] ? static_cast<IServices*>(pgp[hServices]) : MakeCServices();
  }();
  return svc;
}

void Touch(const char16_t* p, size_t max) {
  volatile uint32_t sum = 0;
  for (size_t i = 0; i < max && p[i]; ++i) sum = sum + p[i];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The system's folders lie in a temporary folder, so a run leaves nothing
  // in the user's own.
  char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
  if (!::mkdtemp(pattern)) Fail("no temporary folder");
  g_root = pattern;
  vplat::MakeFolder(g_root + "/home", true);
  vplat::MakeFolder(g_root + "/config", true);
  ::setenv("HOME", (g_root + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
  std::atexit([] { vplat::DeleteTree(g_root); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
#if defined(FUZZ_TARGET_tokens)
  IServices* svc = Svc();
  const std::u16string text = FuzzTextToZero(data, size);
  char16_t out[SVC_MAX_TOKEN], stop = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  double d = 0;
  uint8_t flag = 0;
  CTRLLOC loc{};
  for (int scanner = 0; scanner < 10; ++scanner) {
    const char16_t* cursor = text.c_str();
    for (int step = 0; step < 128; ++step) {
      const char16_t* before = cursor;
      bool ok = false;
      switch (scanner) {
        case 0:
          ok = svc->SvcScanToken(&cursor, out, &stop);
          Touch(out, SVC_MAX_TOKEN);
          break;
        case 1:
          ok = svc->SvcScanQuoted(&cursor, out, &stop);
          Touch(out, SVC_MAX_TOKEN);
          break;
        case 2:
          ok = svc->SvcSkipToken(&cursor, &stop);
          break;
        case 3:
          ok = svc->SvcScanInt(&cursor, &i32, &stop);
          break;
        case 4:
          ok = svc->SvcScanInt64(&cursor, &i64, &stop);
          break;
        case 5:
          ok = svc->SvcScanDouble(&cursor, &d, &stop);
          break;
        case 6:
          ok = svc->SvcScanBool(&cursor, &flag, &stop);
          break;
        case 7:
          ok = svc->SvcScanKeyword(&cursor, &i32, &stop, u"one\0two\0three\0");
          break;
        case 8:
          ok = svc->SvcScanCtrlLoc(&cursor, &loc, &stop);
          break;
        case 9:
          ok = svc->SvcTokenStartsWith(cursor);
          break;
      }
      if (cursor < text.c_str() || cursor > text.c_str() + text.size()) Fail("cursor outside the text");
      if (!ok || cursor == before) break;
    }
  }
#elif defined(FUZZ_TARGET_pathexpand)
  IServices* svc = Svc();
  const std::u16string text = FuzzTextToZero(data, size);
  char16_t out[SVC_MAX_PATH];
  std::memset(out, 0xAB, sizeof out);
  if (char16_t* r = svc->SvcExpandPath(out, text.c_str())) Touch(r, SVC_MAX_PATH);
  // In place, as callers do.
  if (text.size() < SVC_MAX_PATH) {
    char16_t same[SVC_MAX_PATH] = {};
    std::memcpy(same, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    svc->SvcExpandPath(same, same);
    Touch(same, SVC_MAX_PATH);
  }
  MRef<IStr> s(MakeStr(text.c_str()));
  s->StrExpandPath();
#elif defined(FUZZ_TARGET_cmdline)
  // Every argument comes from the line, and none holds a quote that the
  // line did not give.
  const std::string line(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const std::string& arg : vplat::SplitCommandLine(line)) total += arg.size();
  if (total > line.size()) Fail("arguments longer than the line");
#elif defined(FUZZ_TARGET_userdirs)
  WriteFile(g_root + "/config/user-dirs.dirs", data, size);
  vplat::FolderEnv env;
  env.home = g_root + "/home";
  env.configHome = g_root + "/config";
  env.programFile = g_root + "/bin/velmora";
  const vplat::NamedFolders f = vplat::ResolveNamedFolders(env);
  // A named folder is a full path without a trailing '/'.
  for (const std::string* p : {&f.documents, &f.desktop}) {
    if (p->empty() || (*p)[0] != '/' || (p->size() > 1 && p->back() == '/'))
      Fail("a bad folder from user-dirs.dirs");
    if (p->find('\0') != std::string::npos) Fail("a zero inside a folder");
  }
#elif defined(FUZZ_TARGET_registry)
  // What parses formats to text that parses to the same store.
  vplat::RegFile first;
  if (!vplat::ParseRegistry(std::string_view(reinterpret_cast<const char*>(data), size), &first)) return 0;
  const std::string text = vplat::FormatRegistry(first);
  vplat::RegFile second;
  if (!vplat::ParseRegistry(text, &second)) Fail("formatted registry does not parse");
  if (vplat::FormatRegistry(second) != text) Fail("registry round trip");
#elif defined(FUZZ_TARGET_settings)
  // The settings file as found on disk, read and queried, then stored.
  Svc();
  const std::string path = g_root + "/config/fuzz-settings.ini";
  WriteFile(path, data, size);
  const std::u16string wide(path.begin(), path.end());
  if (ISettingsMgr* set = MakeSettingsMgr(wide.c_str())) {
    for (const char16_t* section : {u"Main", u"", u"Window"}) {
      for (const char16_t* key : {u"key", u"Size", u""}) {
        MSGS_SetGet g{section, key, u"none"};
        if (auto* v = static_cast<const char16_t*>(set->Msg(MSG_SetGet, MpPtr(&g)))) Touch(v, SIZE_MAX);
        int32_t i = 0;
        MSGS_SetGetInt gi{section, key, u"0", &i};
        set->Msg(MSG_SetGetInt, MpPtr(&gi));
        double d = 0;
        MSGS_SetGetDouble gd{section, key, u"0", &d};
        set->Msg(MSG_SetGetDouble, MpPtr(&gd));
      }
    }
    MSGS_SetSet s{u"Main", u"key", u"value"};
    set->Msg(MSG_SetSet, MpPtr(&s));
    set->Release();
  }
#elif defined(FUZZ_TARGET_textfile)
  // A text file in any encoding becomes a string whose length is its units.
  IServices* svc = Svc();
  const std::string path = g_root + "/fuzz.txt";
  WriteFile(path, data, size);
  const std::u16string wide(path.begin(), path.end());
  for (int way = 0; way < 2; ++way) {
    MRef<IStr> s(way ? svc->SvcReadTextFile(wide.c_str()) : MakeStrFile(wide.c_str()));
    if (s && s->StrPtr()[s->StrLen()] != 0) Fail("text not terminated");
  }
#else
#error "no target chosen"
#endif
  return 0;
}
