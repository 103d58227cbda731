// The services object's file, text-file and UTF-8 handlers. Paths are
// expanded by this object itself, so its base path applies.
#include "services/svc/ServicesImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Str.h"

// On success the caller owns the block stored in *r->data, which svc::FreeFileBlock releases. A
// file that is missing, empty or too large for a 32-bit size answers false and leaves *r->data
// null.
void* CServices::OnReadFile(MSGS_SvcReadFile* r) {
  if (!r || !r->data) return RtnBool(false);
  // ReadFile writes the size without a null check, so it goes to a local first and r->size stays
  // optional.
  uint32_t size = 0;
  bool ok = svc::ReadFile(r->path, r->data, &size, this);
  if (ok && r->size) *r->size = size;
  return RtnBool(ok);
}

void* CServices::OnWriteFile(MSGS_SvcWriteFile* r) {
  if (!r) return RtnBool(false);
  vplat::SaveOptions options;
  // Mode 0600 lets only the owner read and write. Without the flag newMode keeps its default,
  // which WriteFile still turns into 0600 for the user's data folder if it is negative.
  if (r->flags & SVC_WRITE_PRIVATE) options.newMode = 0600;
  return RtnBool(svc::WriteFile(r->path, r->data, r->size, this, options));
}

// The copy passes through ReadFile, so the whole source is held in memory and an empty source
// fails before the target is touched.
void* CServices::OnCopyFile(MSGS_SvcCopyFile* r) { return RtnBool(r && svc::CopyFile(r->from, r->to, this)); }

void* CServices::OnReadTextFile(const char16_t* path) { return svc::ReadTextFile(path, this); }

void* CServices::OnWriteTextFile(MSGS_SvcWriteTextFile* r) {
  return RtnBool(r && svc::WriteTextFile(r->path, r->text, this));
}

// The replacement runs on a temporary string and the result is then copied to r->out. The record
// carries no size for r->out, so the caller must leave room for text that grows.
void* CServices::OnReplace(MSGS_SvcReplace* r) {
  if (!r || !r->out) return IM_RTN_NOTHING;
  MRef<IStr> s(MakeStr(r->text));
  if (!s) {
    r->out[0] = 0;
    return IM_RTN_NOTHING;
  }
  // A null or empty find leaves the text unchanged; a null replacement counts as empty, so matches
  // are removed.
  if (r->find && *r->find) s->StrReplace(r->find, r->with ? r->with : u"", r->start, r->times);
  svc::StrCopy(r->out, s->StrPtr());
  return IM_RTN_NOTHING;
}

void* CServices::OnUtf8ToStr(MSGS_SvcUtf8ToStr* r) { return r ? svc::Utf8ToStr(r->utf8, r->count) : nullptr; }

void* CServices::OnToUtf8Buf(MSGS_SvcToUtf8Buf* r) {
  // A null record answers 0, the same type of answer as a real count.
  return RtnU32(r ? svc::ToUtf8Buf(r->text, r->out, r->outSize) : 0);
}

void* CServices::OnFromUtf8Buf(MSGS_SvcFromUtf8Buf* r) {
  return RtnU32(r ? svc::FromUtf8Buf(r->utf8, r->out, r->outSize) : 0);
}

void* CServices::OnHexDump(MSGS_SvcHexDump* r) {
  if (r) svc::HexDump(r->out, r->data, r->count, r->address, r->group);
  return IM_RTN_NOTHING;
}

// This family is asked last, so an id without a case here makes CServices::Msg answer
// IM_RTN_IGNORED.
void* CServices::MsgFiles(MSGID idMsg, MPPTR mp, bool* handled) {
  using namespace svc;
  *handled = true;
  switch (idMsg) {
    case MSG_SvcReadFile:
      return OnReadFile(Rec<MSGS_SvcReadFile>(mp));
    case MSG_SvcWriteFile:
      return OnWriteFile(Rec<MSGS_SvcWriteFile>(mp));
    case MSG_SvcCopyFile:
      return OnCopyFile(Rec<MSGS_SvcCopyFile>(mp));
    case MSG_SvcTextToStr:
      return TextToStr(MPARMPTR(const uint8_t*));
    case MSG_SvcReadTextFile:
      return OnReadTextFile(MPARMPTR(const char16_t*));
    case MSG_SvcWriteTextFile:
      return OnWriteTextFile(Rec<MSGS_SvcWriteTextFile>(mp));
    case MSG_SvcReplace:
      return OnReplace(Rec<MSGS_SvcReplace>(mp));
    case MSG_SvcStrToUtf8:
      return StrToUtf8(MPARMPTR(IStr*));
    case MSG_SvcUtf8ArrayToStr:
      return Utf8ArrayToStr(MPARMPTR(IArray*));
    case MSG_SvcUtf8ToStr:
      return OnUtf8ToStr(Rec<MSGS_SvcUtf8ToStr>(mp));
    case MSG_SvcToUtf8Buf:
      return OnToUtf8Buf(Rec<MSGS_SvcToUtf8Buf>(mp));
    case MSG_SvcFromUtf8Buf:
      return OnFromUtf8Buf(Rec<MSGS_SvcFromUtf8Buf>(mp));
    case MSG_SvcHexDump:
      return OnHexDump(Rec<MSGS_SvcHexDump>(mp));
    case MSG_SvcDeleteTree:
      return OnDeleteTree(MPARMPTR(const char16_t*));
    case MSG_SvcDeleteTreeItem:
      return OnDeleteTreeItem(Rec<MSGS_SvcDeleteTreeItem>(mp));
  }
  *handled = false;
  return nullptr;
}
