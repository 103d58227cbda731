// The services object's path messages; the handlers that answer nothing or
// use the object's base path.
#include "services/svc/PathImpl.h"
#include "services/svc/ServicesImpl.h"
#include "services/text/SvcTextImpl.h"

// The answer matters as well as the buffer: svc::ExpandFilePath takes a null answer as not
// expanded and expands again without a base path. r->out must hold SVC_MAX_PATH units.
void* CServices::OnExpandPath(MSGS_SvcExpandPath* r) {
  svc::ExpandPath(r->out, SVC_MAX_PATH, r->in, m_szBasePath);
  return r->out;
}

void* CServices::OnStripFileName(char16_t* path) {
  // FindFileName returns a const pointer into path, so the difference turns it into a writable
  // index. If the name starts at index 4, path[4] becomes the terminator and the first four units
  // stay.
  if (path) path[svc::FindFileName(path) - path] = 0;
  return path;
}

void* CServices::OnMakeAppPath(MSGS_SvcMakeAppPath* r) {
  svc::MakeAppPath(r->out, SVC_MAX_PATH, r->subfolder, r->name);
  return IM_RTN_NOTHING;
}

void* CServices::OnProgramFile(MSGS_SvcProgramFile* r) {
  svc::ProgramFile(r->out, SVC_MAX_PATH, r->ext);
  return r->out;
}

// The path is changed in place, so its buffer must hold SVC_MAX_PATH units however short the text
// is.
void* CServices::OnSetExt(MSGS_SvcSetExt* r) {
  svc::SetExt(r->path, SVC_MAX_PATH, r->ext);
  return IM_RTN_NOTHING;
}

void* CServices::OnMakeRelPath(MSGS_SvcMakeRelPath* r) {
  svc::MakeRelPath(r->out, SVC_MAX_PATH, r->path, r->base, m_szBasePath);
  return IM_RTN_NOTHING;
}

// A null path is swapped for an empty string before it is widened into the base path.
void* CServices::OnSetBasePathA(const char* path) {
  // A base path that does not fit is refused and the old one kept.
  if (svc::StrLenA(path) < SVC_MAX_PATH) svc::WidenA(m_szBasePath, path ? path : "", 0);
  return IM_RTN_NOTHING;
}

// The strict comparison leaves one unit for the terminator; a longer path is dropped without a
// sign in the answer. The stored path affects later OnExpandPath, OnMakeRelPath and OnScanPath
// calls.
void* CServices::OnSetBasePath(const char16_t* path) {
  if (svc::StrLen(path) < SVC_MAX_PATH) svc::StrCopy(m_szBasePath, path);
  return IM_RTN_NOTHING;
}

// The first family CServices::Msg asks, so an id with a case here never reaches the others.
void* CServices::MsgPaths(MSGID idMsg, MPPTR mp, bool* handled) {
  using namespace svc;
  *handled = true;
  switch (idMsg) {
    case MSG_SvcExpandPath:
      return OnExpandPath(Rec<MSGS_SvcExpandPath>(mp));
    case MSG_SvcFindExt:
      // Msg answers an untyped, non-const pointer, so Ptr casts the const away; the caller should
      // still treat the text as read-only if its own string was.
      return Ptr(FindExt(MPARMPTR(const char16_t*)));
    case MSG_SvcFindFileName:
      return Ptr(FindFileName(MPARMPTR(const char16_t*)));
    case MSG_SvcStripFileName:
      return OnStripFileName(MPARMPTR(char16_t*));
    case MSG_SvcMakeAppPath:
      return OnMakeAppPath(Rec<MSGS_SvcMakeAppPath>(mp));
    case MSG_SvcNormPath:
      NormPath(MPARMPTR(char16_t*));
      return IM_RTN_NOTHING;
    case MSG_SvcProgramFile:
      return OnProgramFile(Rec<MSGS_SvcProgramFile>(mp));
    case MSG_SvcSetExt:
      return OnSetExt(Rec<MSGS_SvcSetExt>(mp));
    case MSG_SvcMatchAny:
      return RtnBool(MatchAny(Rec<MSGS_SvcMatchAny>(mp)->masks, Rec<MSGS_SvcMatchAny>(mp)->name));
    case MSG_SvcSamePath:
      return RtnBool(SamePath(Rec<MSGS_SvcSamePath>(mp)->a, Rec<MSGS_SvcSamePath>(mp)->b));
    case MSG_SvcMakeRelPath:
      return OnMakeRelPath(Rec<MSGS_SvcMakeRelPath>(mp));
    case MSG_SvcFileKind:
      return RtnU32(FileKind(MPARMPTR(const char16_t*)));
    case MSG_SvcSetBasePathA:
      return OnSetBasePathA(MPARMPTR(const char*));
    case MSG_SvcSetBasePath:
      return OnSetBasePath(MPARMPTR(const char16_t*));
  }
  *handled = false;
  return nullptr;
}
