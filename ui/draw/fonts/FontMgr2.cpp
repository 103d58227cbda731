/*
 * Turns font names into layout faces and keeps those faces until the manager ends. A request goes
 * through Select, which looks for an open face, then an earlier substitute, then a file that a
 * type manager can open, and at last falls back on Substitute. Type managers are chosen by file
 * extension, and faces register through OnAddFace to get the id used in glyph keys. Start must
 * succeed before the manager is used, since it makes the cache, the TrueType manager and the bidi
 * object.
 */
#include <new>

#include "draw/fonts/Font2Impl.h"
#include "draw/fonts/LayoutFontsImpl.h"
#include "tarnc/MsgSend.h"

namespace {

constexpr char16_t kSubstitute[] = u"arial.ttf";
constexpr char16_t kTtf[] = u".ttf";
constexpr const char16_t* kDefaults[] = {u"unicode.ttf", u"verdana.ttf"};
constexpr char16_t kRscFolder[] = u"%AppData/rsc/";
constexpr int32_t kMaxFaceId = 0xFFFF;  // face ids are 16 bits of the glyph key

}  // namespace

IMObject* MakeFontMgr2() {
  auto* mgr = new (std::nothrow) CFontMgr2();
  // A failed Start may leave some members null; the destructor checks each one, so releasing the
  // half-made manager is enough.
  if (mgr && !mgr->Start()) {
    mgr->Release();
    return nullptr;
  }
  return mgr;
}

CFontMgr2::CFontMgr2() = default;

bool CFontMgr2::Start() {
  pgp[hFontMgr2] = this;
  m_cache = new (std::nothrow) CGlyphCache();
  m_ftType = new (std::nothrow) CFTFontTypeMgr2(this);
  m_bidi = MakeBiDiFromResources();
  if (!m_cache || !m_ftType || !m_bidi) return false;
  MSGS_FontAddType add{m_ftType, kTtf};
  OnAddType(&add);
  return true;
}

CFontMgr2::~CFontMgr2() {
  for (CFTFontFace2* f : m_faces) f->Release();
  if (m_ftType) m_ftType->Release();
  if (m_cache) m_cache->Release();
  if (m_bidi) m_bidi->Release();
  // The global slot is cleared only if it still points here, so a manager registered later keeps
  // its place.
  if (pgp[hFontMgr2] == this) pgp[hFontMgr2] = nullptr;
}

void* CFontMgr2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case FontMgr2Msg::MSG_FontOpen:
      return OnOpen(MPARMPTR(const MSGS_FontSelect*));
    case FontMgr2Msg::MSG_FontMakeByName:
      return OnMakeByName(MPARMPTR(const MSGS_FontSelect*));
    case FontMgr2Msg::MSG_FontListDefaults:
      return OnListDefaults(MPARMPTR(IMObject*));
    case FontMgr2Msg::MSG_FontAddType:
      return OnAddType(MPARMPTR(const MSGS_FontAddType*));
    case FontMgr2Msg::MSG_FontAddFace:
      return OnAddFace(MPARMPTR(IMObject*));
    case FontMgr2Msg::MSG_FontFindFace:
      return FindOpen(MPARMPTR(const char16_t*));
    case FontMgr2Msg::MSG_FontFindFile:
      return OnFindFile(MPARMPTR(const MSGS_FontFindFile*));
    default:
      return nullptr;
  }
}

void* CFontMgr2::OnAddType(const MSGS_FontAddType* r) {
  if (!r || !r->manager || !r->ext || !*r->ext) return nullptr;
  // Extensions lie end to end, each closed by a zero, and the nth one belongs to m_types[n]. Both
  // lists must grow together or TypeFor picks the wrong manager.
  m_exts += r->ext;
  m_exts.push_back(0);
  m_types.push_back(r->manager);
  return nullptr;
}

void* CFontMgr2::OnAddFace(IMObject* face) {
  auto* f = dynamic_cast<CFTFontFace2*>(face);
  // The cast also yields null for a null face or another class. Returning 0 tells the caller that
  // the face was not registered.
  if (!f || m_nextId > kMaxFaceId) return RtnInt(0);
  f->SetId(m_nextId);
  m_faces.push_back(f);
  return RtnInt(m_nextId++);
}

// Faces standing in for another name, or unable to draw, are passed over. An arial face opened in
// place of "foo.ttf" is thus not returned for "arial.ttf".
CFTFontFace2* CFontMgr2::FindOpen(const char16_t* name) {
  if (!name) return nullptr;
  const std::u16string want = fontfiles::Fold(name);
  for (CFTFontFace2* f : m_faces)
    if (!f->HasSubst() && f->Draws() && fontfiles::Fold(f->Name()) == want) return f;
  return nullptr;
}

IMObject* CFontMgr2::TypeFor(const char16_t* name) {
  const std::u16string full = name;
  const size_t dot = full.rfind(u'.');
  if (dot == std::u16string::npos) return nullptr;
  const std::u16string ext = fontfiles::Fold(full.c_str() + dot);
  size_t i = 0;
  // With ".ttf" and ".otf" registered, "A.OTF" folds to ".otf"; the first step compares ".ttf" and
  // moves at from 0 to 5, the second matches with i = 1 and returns m_types[1].
  for (size_t at = 0; at < m_exts.size(); ++i) {
    const std::u16string one = m_exts.c_str() + at;
    if (fontfiles::Fold(one.c_str()) == ext) return m_types[i];
    at += one.size() + 1;
  }
  return nullptr;
}

CFTFontFace2* CFontMgr2::Open(const char16_t* name) {
  IMObject* type = TypeFor(name);
  // The id limit is checked before opening, because OnAddFace would refuse a face beyond it.
  IStr* str = type && m_nextId <= kMaxFaceId ? MakeStr(name) : nullptr;
  if (!str) return nullptr;
  return static_cast<CFTFontFace2*>(type->Msg(FontTypeMgr2Msg::MSG_FontTypeOpen, MpPtr(str)));
}

CFTFontFace2* CFontMgr2::Substitute(const std::u16string& requested) {
  CFTFontFace2* face = nullptr;
  // One failed first try is remembered and not repeated. After a success, each further missing
  // name opens a face of its own, since a face carries one substitute name.
  if (!m_arialTried || m_arial) {
    m_arialTried = true;
    face = Open(kSubstitute);
    if (!m_arial) m_arial = face;
  }
  if (!face) {
    IStr* name = MakeStr(kSubstitute);
    // Stands in with no file behind it, so layout still has a face to work with. It joins m_faces
    // directly, without an id from OnAddFace.
    face = name ? new (std::nothrow) CFTFontFace2(this, nullptr, FONTFILE{}, name, nullptr) : nullptr;
    if (!face) {
      if (name) name->Release();
      return nullptr;
    }
    m_faces.push_back(face);
    fontfiles::Log(u"Font substitute \"arial.ttf\" cannot be opened; text in this font is not drawn: ",
                   requested.c_str());
  }
  face->SetSubstName(requested.c_str());
  // Select looks here before opening files, so a name once substituted keeps its substitute and is
  // not tried on disk again.
  m_substFor[fontfiles::Fold(requested.c_str())] = face;
  return face;
}

bool CFontMgr2::Select(const char16_t* name, CFTFontFace2** out) {
  const std::u16string full = fontfiles::CompleteName(name);
  bool own = false;
  CFTFontFace2* face = FindOpen(full.c_str());
  if (face) {
    own = true;
  } else {
    auto it = m_substFor.find(fontfiles::Fold(full.c_str()));
    if (it != m_substFor.end()) {
      face = it->second;
    } else if (full.size() < fontfiles::kPathMax && (face = Open(full.c_str())) != nullptr) {
      own = true;
    } else {
      face = Substitute(full);
    }
  }
  // If not even a substitute could be made, the caller gets the face selected last, which may be
  // null. The result is true only for a face opened under the requested name.
  if (face) m_current = face;
  if (out) *out = m_current;
  return own;
}

void* CFontMgr2::OnOpen(const MSGS_FontSelect* r) {
  if (!r) return RtnBool(false);
  CFTFontFace2* face = nullptr;
  const bool own = Select(r->name, &face);
  if (r->faceId && face) *r->faceId = face->Id();
  return RtnBool(own);
}

void* CFontMgr2::OnMakeByName(const MSGS_FontSelect* r) {
  if (!r) return nullptr;
  CFTFontFace2* face = nullptr;
  Select(r->name, &face);
  if (r->faceId && face) *r->faceId = face->Id();
  return MsgTo(face, FontFace2Msg::MSG_FontFaceMakeFont, 0);
}

void* CFontMgr2::OnListDefaults(IMObject* receiver) {
  if (receiver)
    for (const char16_t* n : kDefaults) receiver->Msg(FontMgr2Msg::MSG_FontAddName, MpPtr(n));
  return nullptr;
}

void* CFontMgr2::OnFindFile(const MSGS_FontFindFile* r) {
  if (!r || !r->file) return RtnBool(false);
  *r->file = FONTFILE{nullptr, 0, 1};
  const char16_t* name = r->name ? r->name->StrPtr() : nullptr;
  if (!name || !*name) return RtnBool(false);
  if (fontfiles::FromPacks(name, r->file)) return RtnBool(true);
  // From here on, found bytes come from a file and belong to the caller. If both folders fail,
  // bytes stays null and size 0.
  r->file->inPack = 0;
  const char16_t* folder = r->folder ? r->folder->StrPtr() : nullptr;
  if (folder && fontfiles::FromFolder(folder, name, r->file)) return RtnBool(true);
  return RtnBool(fontfiles::FromFolder(kRscFolder, name, r->file));
}
