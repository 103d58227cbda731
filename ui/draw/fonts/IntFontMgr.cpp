/*
 * Keeps the registry of interface fonts, which turns a font name into an open face or into the
 * bytes of a font file. Start must follow construction: it fills the registry's slot, makes the
 * holder and opens the start-up faces through it. Name requests meet in FindOrLoad, which tries
 * the open faces, then the holder, then the default face. Locate answers file requests from packs,
 * a folder index and fixed resource folders in turn.
 */
#include <cstring>
#include <new>

#include "draw/fonts/IntFontsImpl.h"
#include "tarnc/SystemM.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr const char16_t* kFaceNames[] = {u"unicode.ttf", u"verdana.ttf",    u"arial.ttf",
                                          u"trebuc.ttf",  u"DejaVuSans.ttf", u"DejaVuSansMono.ttf"};
// Order matters: the last name taken becomes the default, so arial.ttf is the default when it can
// be had.
constexpr const char16_t* kStartFaces[] = {u"unicode.ttf", u"verdana.ttf", u"DejaVuSansMono.ttf",
                                           u"arial.ttf"};
constexpr char16_t kFallbackFace[] = u"DejaVuSans.ttf";
// Folders of resources besides the installation's, under the home folder.
constexpr const char16_t* kRscFolders[] = {u"%AppData/rsc/", u"~/Halvern Computing/rsc/",
                                           u"~/zolv/tarnw/rsc/"};

}  // namespace

IMObject* MakeIntFontMgr() {
  auto* mgr = new (std::nothrow) CIntFontMgr();
  if (mgr) mgr->Start();
  return mgr;
}

CIntFontMgr::CIntFontMgr() {
  m_names = MakeStrList();
  if (m_names)
    for (const char16_t* n : kFaceNames) m_names->SLAdd(n);
}

void CIntFontMgr::Start() {
  pgp[hIntFontMgr] = this;
  m_holder = new (std::nothrow) CFTFontMgr(this, 1);
  for (const char16_t* n : kStartFaces) TakeDefault(n);
  if (IMObject* sess = pgp[hSessionMgr]) sess->Msg(MSG_SessResolveFont, 0);
}

// Faces go before the holder they came from. Detach clears the holder's pointer back here, since a
// face still in use elsewhere keeps the holder alive after the registry ends.
CIntFontMgr::~CIntFontMgr() {
  if (m_default) m_default->Release();
  for (CFTFace* f : m_kept) f->Release();
  if (m_names) m_names->Release();
  if (m_holder) {
    m_holder->Detach();
    m_holder->Release();
  }
  if (pgp[hIntFontMgr] == this) pgp[hIntFontMgr] = nullptr;
}

void* CIntFontMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case IntFontMgrMsg::MSG_FontOpen:
      return OnOpen(MPARMPTR(const char16_t*));
    case IntFontMgrMsg::MSG_FontGetFaceNames:
      return m_names;
    case IntFontMgrMsg::MSG_FontBiDiReorder:
      return FindOrLoad(MPARMPTR(const char16_t*));
    case IntFontMgrMsg::MSG_FontBiDiRuns:
      return RtnBool(Locate(MPARMPTR(MSGS_FontLocate*)));
    // FindOpen lends its pointer, so the reference for the caller is added here.
    case IntFontMgrMsg::MSG_FontFindOpenFace: {
      CFTFace* f = FindOpen(MPARMPTR(const char16_t*));
      if (f) f->AddRef();
      return f;
    }
    case MSG_SysOnFile:
      return OnSysOnFile(MPARMPTR(const MSGS_SysOnFile*));
    case MSG_WMgrLoadPackResources:
      return OnLoadPackResources();
    default:
      return nullptr;
  }
}

// Keeps the face of a start-up name open and makes it the default face.
void CIntFontMgr::TakeDefault(const char16_t* name) {
  // When the name cannot be had, this is the current default with one more reference. The same
  // face then stands in both m_kept and m_default, and the destructor's releases still balance.
  CFTFace* f = FindOrLoad(name);
  if (!f) return;
  if (m_default) m_kept.push_back(m_default);
  m_default = f;
}

void* CIntFontMgr::OnLoadPackResources() {
  if (!m_default) TakeDefault(kFallbackFace);
  return nullptr;
}

void* CIntFontMgr::OnOpen(const char16_t* name) {
  CFTFace* face = FindOrLoad(name);
  if (!face || !m_holder) {
    if (face) face->Release();
    return nullptr;
  }
  void* font = m_holder->Msg(FTFontMgrMsg::MSG_FontFindOpenFace, MpPtr(face));
  // Drops the reference FindOrLoad added, whether or not a font was made.
  face->Release();
  return font;
}

CFTFace* CIntFontMgr::FindOpen(const char16_t* name) {
  if (!name) return nullptr;
  const std::u16string want = fontfiles::Fold(name);
  CFTFace* found = nullptr;
  ForEachFace([&](CFTFace* f) {
    // True goes on to the next face, false ends the walk.
    if (fontfiles::Fold(f->Name()) != want) return true;
    found = f;
    return false;
  });
  return found;
}

size_t CIntFontMgr::OpenFaces() {
  size_t n = 0;
  ForEachFace([&](CFTFace*) { return ++n, true; });
  return n;
}

CFTFace* CIntFontMgr::FindOrLoad(const char16_t* name) {
  const char16_t* use = name;
  // An empty name becomes the session's default font, or unicode.ttf when the session gives none.
  if (!use || !*use) {
    IMObject* sess = pgp[hSessionMgr];
    use = sess ? static_cast<const char16_t*>(sess->Msg(MSG_SessGetDefaultFont, 0)) : nullptr;
    if (!use || !*use) use = kFaceNames[0];
  }
  const std::u16string full = fontfiles::CompleteName(use);
  CFTFace* f = nullptr;
  // A name too long for the found-path buffer names no file.
  if (full.size() < fontfiles::kPathMax) {
    f = FindOpen(full.c_str());
    if (f) {
      f->AddRef();
      return f;
    }
    if (m_holder)
      f = static_cast<CFTFace*>(m_holder->Msg(FTFontMgrMsg::MSG_FontLoadFace, MpPtr(full.c_str())));
  }
  if (f) return f;
  if (m_default) m_default->AddRef();
  return m_default;
}

bool CIntFontMgr::Locate(MSGS_FontLocate* r) {
  if (!r) return false;
  r->bytes = nullptr;
  r->size = 0;
  r->inPack = 1;
  const char16_t* name = r->name ? r->name->StrPtr() : nullptr;
  if (!name || !*name) return false;
  FONTFILE file{};
  bool found = fontfiles::FromPacks(name, &file);
  if (!found) {
    // The index is built at the first name the packs lack; Build has the files reported back
    // through OnSysOnFile.
    if (!m_index.Built()) m_index.Build(this, MSG_SysOnFile);
    if (const char16_t* path = m_index.Find(name)) {
      // The added one carries the closing zero: a path of 20 characters copies 42 bytes.
      std::memcpy(m_found, path, (std::char_traits<char16_t>::length(path) + 1) * sizeof(char16_t));
      found = fontfiles::FromPath(m_found, &file);
    }
  }
  // Also reached when the indexed path did not open; the first folder that has the file wins.
  for (const char16_t* folder : kRscFolders)
    if (!found) found = fontfiles::FromFolder(folder, name, &file);
  if (!found) {
    r->inPack = 0;
    return false;
  }
  r->bytes = file.bytes;
  r->size = file.size;
  r->inPack = file.inPack;
  return true;
}

void* CIntFontMgr::OnSysOnFile(const MSGS_SysOnFile* r) {
  if (!r || !(r->flags & SYS_ENUM_FILE)) return RtnInt(1);
  m_index.Add(r->path);
  return RtnInt(0);
}
