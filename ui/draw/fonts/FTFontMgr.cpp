/*
 * Opens the font files the registry locates as FreeType faces and makes CFTFont objects on them. A
 * face from OnLoadFace is what OnMakeFont takes; if FreeType failed to start, m_lib stays null and
 * no face loads.
 */
#include <new>

#include "draw/fonts/FTFontImpl.h"
#include "draw/fonts/IntFontsImpl.h"

CFTFontMgr::CFTFontMgr(CIntFontMgr* registry, uint32_t number) : m_registry(registry), m_number(number) {
  m_initError = FT_Init_FreeType(&m_lib);
  if (m_initError) m_lib = nullptr;
}

CFTFontMgr::~CFTFontMgr() {
  if (m_lib) FT_Done_FreeType(m_lib);
}

void* CFTFontMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case FTFontMgrMsg::MSG_FontFindOpenFace:
      return OnMakeFont(MPARMPTR(IMObject*));
    case FTFontMgrMsg::MSG_FontLoadFace:
      return OnLoadFace(MPARMPTR(const char16_t*));
    default:
      return nullptr;
  }
}

void* CFTFontMgr::OnLoadFace(const char16_t* name) {
  if (!m_lib || !m_registry || !name || !*name) return nullptr;
  IStr* str = MakeStr(name);
  if (!str) return nullptr;
  MSGS_FontLocate loc{str, nullptr, 0, 0};
  if (!m_registry->Locate(&loc)) {
    str->Release();
    return nullptr;
  }
  FONTFILE file{loc.bytes, loc.size, loc.inPack};
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(m_lib, file.bytes, static_cast<FT_Long>(file.size), 0, &face) != 0) {
    fontfiles::Log(u"Font file refused: ", name);
    fontfiles::FreeFile(&file);
    str->Release();
    return nullptr;
  }
  // FreeType reads the bytes in place, so they must outlast the FreeType face. For a file from a
  // pack null is passed here, which leaves its bytes out of the new object's hands.
  auto* f = new (std::nothrow) CFTFace(this, str, face, file.inPack ? nullptr : file.bytes);
  if (!f) {
    FT_Done_Face(face);
    fontfiles::FreeFile(&file);
    str->Release();
    return nullptr;
  }
  return f;
}

void* CFTFontMgr::OnMakeFont(IMObject* face) {
  auto* f = dynamic_cast<CFTFace*>(face);
  if (!f) return nullptr;
  return new (std::nothrow) CFTFont(f, m_number);
}
