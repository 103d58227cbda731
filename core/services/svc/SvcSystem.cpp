// The services object's questions to the system object and the document
// manager, with the operating-system stand-in behind them.
#include <string>

#include "services/svc/SvcStandInImpl.h"
#include "services/svc/SvcSystemImpl.h"
#include "services/system/NamedPathsImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Str.h"
#include "tarnc/SystemM.h"

namespace svc {
namespace {

// The length leaves out the terminator, so it must stay below cap: with cap 4, three units fit and
// four are refused with out untouched.
bool CopyBounded(char16_t* out, uint32_t cap, const char16_t* text, uint32_t len) {
  if (len >= cap) return false;
  for (uint32_t i = 0; i < len; ++i) out[i] = text[i];
  out[len] = 0;
  return true;
}

// Asks for a 64-bit value; false when nobody filled it.
bool AskI64(MSGID id, int64_t* v) {
  IMObject* sys = GPObj(hSystemM);
  if (!sys) return false;
  constexpr int64_t kUnset = INT64_MIN;
  *v = kUnset;
  sys->Msg(id, MpPtr(v));
  return *v != kUnset;
}

}  // namespace

bool NamedPath(const char16_t* name, char16_t* out, uint32_t cap) {
  if (IMObject* sys = GPObj(hSystemM)) {
    char16_t buf[SYS_MAX_PATH];
    MSGS_SysGetNamedPath r{name, buf};
    // A non-zero reply settles the matter: a folder too long for cap answers false, without a
    // second try below.
    if (sys->Msg(MSG_SysGetNamedPath, MpPtr(&r))) return CopyBounded(out, cap, buf, StrLen(buf));
  }
  const uint32_t i = sys::NamedPathIndex(name);
  if (i == 0) return CopyBounded(out, cap, name, StrLen(name));
  // The index counts from 1, as 0 means the name is not a named path, hence the step back into
  // folders.
  const std::u16string& p = sys::CurrentNamedPaths()->folders[i - 1];
  return CopyBounded(out, cap, p.data(), static_cast<uint32_t>(p.size()));
}

bool CurDir(char16_t* out, uint32_t cap) {
  if (IMObject* sys = GPObj(hSystemM)) {
    if (auto* dir = static_cast<const char16_t*>(sys->Msg(MSG_SysGetCurDir, 0)))
      return *dir && CopyBounded(out, cap, dir, StrLen(dir));
  }
  std::u16string dir = standin::CurDir();
  return !dir.empty() && CopyBounded(out, cap, dir.data(), static_cast<uint32_t>(dir.size()));
}

int64_t Now() {
  int64_t v;
  return AskI64(MSG_SysGetTime, &v) ? v : standin::Now();
}

int64_t TzBias() {
  int64_t v;
  return AskI64(MSG_SysGetTzBias, &v) ? v : standin::TzBias();
}

bool CurDocFolder(char16_t* out, uint32_t cap) {
  IMObject* docs = GPObj(hDocMgr);
  if (!docs) return false;
  MRef<IStr> folder(static_cast<IStr*>(docs->Msg(MSG_StrCurDocFolder, 0)));
  return folder && folder->StrLen() && CopyBounded(out, cap, folder->StrPtr(), folder->StrLen());
}

const char16_t* ProgramFileName() {
  // Made on the first call and kept, so the returned pointer stays good between calls.
  static const std::u16string name = standin::ProcessProgramFileName();
  return name.c_str();
}

}  // namespace svc
