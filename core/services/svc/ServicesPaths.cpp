// The services object's path and text handlers that answer nothing or use
// the object's base path.
#include "services/svc/Path.h"
#include "services/svc/Services.h"
#include "services/text/SvcText.h"

void* CServices::OnExpandPath(MSGS_SvcExpandPath* r) {
  svc::ExpandPath(r->out, SVC_MAX_PATH, r->in, m_szBasePath);
  return r->out;
}

void* CServices::OnStripFileName(char16_t* path) {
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

void* CServices::OnSetExt(MSGS_SvcSetExt* r) {
  svc::SetExt(r->path, SVC_MAX_PATH, r->ext);
  return IM_RTN_NOTHING;
}

void* CServices::OnMakeRelPath(MSGS_SvcMakeRelPath* r) {
  svc::MakeRelPath(r->out, SVC_MAX_PATH, r->path, r->base, m_szBasePath);
  return IM_RTN_NOTHING;
}

void* CServices::OnSetBasePathA(const char* path) {
  // A base path that does not fit is refused and the old one kept.
  if (svc::StrLenA(path) < SVC_MAX_PATH) svc::WidenA(m_szBasePath, path ? path : "", 0);
  return IM_RTN_NOTHING;
}

void* CServices::OnSetBasePath(const char16_t* path) {
  if (svc::StrLen(path) < SVC_MAX_PATH) svc::StrCopy(m_szBasePath, path);
  return IM_RTN_NOTHING;
}

void* CServices::OnStrCopyN(MSGS_SvcStrCopyN* r) {
  svc::StrCopyN(r->dst, r->src, r->n);
  return IM_RTN_NOTHING;
}

void* CServices::OnStrCat(MSGS_SvcStrCat* r) {
  svc::StrCat(r->dst, r->src);
  return IM_RTN_NOTHING;
}

void* CServices::OnSubStr(MSGS_SvcSubStr* r) {
  svc::SubStr(r->dst, r->src, r->start, r->count);
  return IM_RTN_NOTHING;
}

void* CServices::OnMultiStrCopy(MSGS_SvcMultiStrCopy* r) {
  svc::MultiStrCopy(r->dst, r->list);
  return IM_RTN_NOTHING;
}

void* CServices::OnAppendDigits(MSGS_SvcAppendDigits* r) {
  svc::AppendDigits(r->dst, r->prefix, r->value, r->count);
  return IM_RTN_NOTHING;
}
