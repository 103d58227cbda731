/*
 * Opens font files by name as faces on one FreeType library and registers them with the font
 * manager. The name reference passed to OnOpen is used up: released on failure, or kept by the
 * face.
 */
#include <new>

#include "draw/fonts/LayoutFontsImpl.h"

CFTFontTypeMgr2::CFTFontTypeMgr2(CFontMgr2* mgr) : m_mgr(mgr), m_folder(MakeStr(u"%Fonts/")) {
  m_initError = FT_Init_FreeType(&m_lib);
  if (m_initError) m_lib = nullptr;
}

CFTFontTypeMgr2::~CFTFontTypeMgr2() {
  if (m_folder) m_folder->Release();
  if (m_lib) FT_Done_FreeType(m_lib);
}

void* CFTFontTypeMgr2::Msg(MSGDISPATCH) {
  if (idMsg == FontTypeMgr2Msg::MSG_FontTypeOpen) return OnOpen(MPARMPTR(IStr*));
  return nullptr;
}

void* CFTFontTypeMgr2::OnOpen(IStr* name) {
  if (!name) return nullptr;
  FONTFILE file{};
  MSGS_FontFindFile find{name, m_folder, &file};
  if (!m_lib || !m_mgr || !AsBool(m_mgr->Msg(FontMgr2Msg::MSG_FontFindFile, MpPtr(&find)))) {
    name->Release();
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(m_lib, file.bytes, static_cast<FT_Long>(file.size), 0, &face) != 0) {
    fontfiles::Log(u"Font file refused: ", name->StrPtr());
    fontfiles::FreeFile(&file);
    name->Release();
    return nullptr;
  }
  auto* f = new (std::nothrow) CFTFontFace2(m_mgr, this, file, name, face);
  if (!f) {
    FT_Done_Face(face);
    fontfiles::FreeFile(&file);
    name->Release();
    return nullptr;
  }
  // From here the face owns the file, the name and the FreeType face, so a refused registration
  // needs only its release, unlike the failures above, which undo each piece by hand.
  if (AsInt(m_mgr->Msg(FontMgr2Msg::MSG_FontAddFace, MpPtr(f))) == 0) {
    f->Release();
    return nullptr;
  }
  return f;
}
