// Programs, modules, the command line and the environment.
#include <cstdlib>
#include <mutex>
#include <vector>

#include "services/plugins/XPMgrFoldersImpl.h"
#include "services/svc/PathImpl.h"
#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"

namespace {

// The arguments of MSG_SysGetArgv, made once and kept for the life of the
// library.
struct Argv {
  std::vector<std::u16string> texts;
  std::vector<char16_t*> pointers;
};

const Argv& ProcessArgv() {
  static const Argv argv = [] {
    Argv a;
    for (const std::string& arg : vplat::ProcessArguments()) a.texts.push_back(sys::Wide(arg));
    for (std::u16string& t : a.texts) a.pointers.push_back(t.data());
    a.pointers.push_back(nullptr);
    return a;
  }();
  return argv;
}

}  // namespace

void* CSystemM::OnBroadcastUpdateCheck() {
  if (IDbObject* controls = GPObj<IDbObject>(hControlList))
    controls->DbSendAll(MSG_SysStartUpdateCheck, nullptr);
  return IM_RTN_NOTHING;
}

// Modules load only as plug-ins do: from the plug-in folder, past the same
// checks, a bare name meaning that folder.
void* CSystemM::OnLoadLibrary(const char16_t* path) {
  if (!path || !*path) return nullptr;
  const std::u16string full = svc::IsBareName(path) ? std::u16string(path) : sys::ExpandPath(path);
  std::string resolved;
  vplat::Module module;
  if (!xpmgr::CheckPlugin(sys::OsPath(full.c_str()), &resolved) || !module.Open(resolved)) return nullptr;
  return module.Detach();
}

void* CSystemM::OnFreeLibrary(void* module) {
  if (module) vplat::CloseModule(module);
  return IM_RTN_NOTHING;
}

// The program is started by itself with its arguments as a vector, never
// through a shell and never elevated, so a blank in the program's path or a
// quote in the arguments cannot turn into another program or another command.
void* CSystemM::OnRunProcess(const MSGS_SysRunProcess* r) {
  if (!r || !r->program || !*r->program) return RtnBool(false);
  std::vector<std::string> args;
  if (r->args) args = vplat::SplitCommandLine(sys::Utf8(std::u16string_view(r->args, sys::Len16(r->args))));
  return RtnBool(vplat::RunProgram(sys::OsPath(r->program), args, r->wait != 0).Ok());
}

void* CSystemM::OnGetEnv(const char16_t* name) {
  std::u16string value;
  if (name && *name) {
    if (const char* found = std::getenv(sys::Utf8(std::u16string_view(name, sys::Len16(name))).c_str())) {
      value = sys::Wide(found);
    }
  }
  if (value.size() > SYS_MAX_ENV) value.resize(SYS_MAX_ENV);
  return MakeStr(value.c_str());
}

void* CSystemM::OnGetArgv(int32_t* count) {
  const Argv& argv = ProcessArgv();
  if (count) *count = static_cast<int32_t>(argv.texts.size());
  return const_cast<char16_t**>(argv.pointers.data());
}

void* CSystemM::OnGetCmdLine() {
  IStr* line = MakeStr();
  if (!line) return nullptr;
  for (const std::u16string& arg : ProcessArgv().texts) {
    line->StrAppend(arg.c_str());
    line->StrAppend(u" ");
  }
  return line;
}
