// The named paths that the path macros stand for.
#include "services/system/NamedPathsImpl.h"
#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"

namespace {

// The start-up report lists these, "%BundleName" showing only its own name.
constexpr const char16_t* kReportNames[] = {
    u"%InstalledAt", u"%LogicalPgmPath", u"%AppPath", u"%BundleName", u"%InstallTo",
    u"%AppData",     u"%UserAppData",    u"%Home",    u"%Documents",  u"%Desktop",
    u"%RscPath",     u"%StartMenu",      u"%Fonts",
};

}  // namespace

void CSystemM::SetFolderEnv(const vplat::FolderEnv* env) { sys::SetFolderEnv(env); }

// Runs as a construction step, before the settings and log managers are made, and again on
// MSG_SysInitPaths; the m_paths entries are overwritten in place, so pointers given out earlier
// then show the new text.
void* CSystemM::OnInitPaths() {
  const sys::NamedPaths p =
      sys::MakeNamedPaths(sys::CurrentFolderEnv(), reinterpret_cast<const char16_t*>(pgp[pAppFolderBs]));
  // The loop below indexes both arrays with one count, so the two constants must agree.
  static_assert(sys::kNamedPathCount == kNamedPathCount);
  for (uint32_t i = 0; i < kNamedPathCount; ++i) sys::CopyOut(m_paths[i], SYS_MAX_PATH, p.folders[i]);
  sys::CopyOut(m_debugMarker, SYS_MAX_PATH, p.debugMarker);
  m_debugPaths = p.debugPaths;
  return IM_RTN_NOTHING;
}

// With a null out the answer points at the stored path, or at the given name itself when it is
// unknown. With a buffer the answer points at the terminator written there, so a caller can
// append: "/tmp" answers out + 4.
void* CSystemM::OnGetNamedPath(const MSGS_SysGetNamedPath* r) {
  if (!r) return nullptr;
  const uint32_t index = sys::NamedPathIndex(r->name);
  // NamedPathIndex counts from 1 and keeps 0 for an unknown name, hence the step down.
  const char16_t* found = index ? m_paths[index - 1] : r->name;
  if (!r->out) return const_cast<char16_t*>(found);
  // An unknown name longer than a path is cut to the buffer.
  std::u16string_view text(found ? found : u"", sys::Len16(found));
  // CopyOut would empty the buffer for a longer text, and the end pointer returned below would
  // then be wrong.
  if (text.size() >= SYS_MAX_PATH) text = text.substr(0, SYS_MAX_PATH - 1);
  sys::CopyOut(r->out, SYS_MAX_PATH, text);
  return r->out + text.size();
}

void* CSystemM::OnDumpPaths(IStr* out) {
  if (!out) return IM_RTN_NOTHING;
  out->StrAppend(u"\nCOMMAND LINE:\n");
  // OnGetCmdLine may answer null; the paths are still listed then.
  if (MRef<IStr> line{static_cast<IStr*>(OnGetCmdLine())}) out->StrAppendStr(line.get());
  out->StrAppend(u"\n\nNAMED PATHS:");
  for (const char16_t* name : kReportNames) {
    MSGS_SysGetNamedPath r{name, nullptr};
    out->StrAppend(u"\n");
    out->StrAppend(name);
    out->StrAppend(u" = ");
    out->StrAppend(static_cast<const char16_t*>(OnGetNamedPath(&r)));
  }
  out->StrAppend(u"\n\n");
  return IM_RTN_NOTHING;
}
