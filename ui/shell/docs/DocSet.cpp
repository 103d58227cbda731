// The document set as text: one LOADDOC line per open document, each
// followed by the VIEW lines its document writes and reads.
#include "shell/docs/DocMgrImpl.h"

void* CDocMgr::OnSaveDocSet(IStr* text) {
  if (!text) return IM_RTN_NOTHING;
  // The user-interface document is never part of a set.
  if (IMObject* ui = pgp[hDfltDoc]) {
    pgp[hDfltDoc] = nullptr;
    ui->Release();
  }
  auto* svc = GPObj<IServices>(hServices);
  for (IDocFile* d : OpenDocs()) {
    const auto* path = static_cast<const char16_t*>(d->Msg(MSG_DocFileGetPath, 0));
    if (!path || !*path) continue;
    char16_t rel[SVC_MAX_PATH] = {};
    if (svc && std::char_traits<char16_t>::length(path) < SVC_MAX_PATH)
      svc->SvcMakeRelPath(path, nullptr, rel);
    const char16_t* shown = rel[0] ? rel : path;
    // A quote or line end in a name would end the line early and let the
    // rest be read as lines of the set; such a document is left out.
    bool plain = true;
    for (const char16_t* p = shown; *p && plain; ++p) plain = *p != u'"' && *p != u'\n' && *p != u'\r';
    if (!plain) continue;
    text->StrAppend(u"LOADDOC \"");
    text->StrAppend(shown);
    text->StrAppend(u"\"\n");
    d->Msg(MSG_DocFileSaveViews, MpPtr(text));
  }
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnLoadDocSet(IStr* text) {
  if (!text) return RtnInt(0);
  text->StrRewind();
  MRef<IStr> path(MakeStr());
  if (!path) return RtnInt(0);
  IStr* out = path.get();
  while (text->StrParseKeyword(u"LOADDOC\0") == 1) {
    if (!text->StrParsePath(&out)) return RtnInt(0);
    text->StrSkipLine();
    m_noWindows = 1;
    MSGS_DMgrOpenDoc o{path->StrPtr(), nullptr, 1};
    auto* doc = static_cast<IMObject*>(Msg(MSG_DMgrOpenDoc, MpPtr(&o)));
    m_noWindows = 0;
    if (doc && !doc->Msg(MSG_DocFileLoadViews, MpPtr(text))) return RtnInt(0);
  }
  return RtnInt(1);
}
