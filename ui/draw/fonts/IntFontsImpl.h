// The interface font stack: the registry, its FreeType holder and the faces.
//
// Lifetimes: the holder owns one FreeType library; every face opened with it
// holds a reference on the holder, so the library outlives its last face even
// when the registry ends first. Faces live in the system list of faces and
// fonts in the system list of fonts (see CListedFontObj): the registry finds
// its open faces by walking that list.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <vector>

#include "draw/fonts/FontFilesImpl.h"
#include "tarnc/DbObject.h"
#include "tarnw/Font.h"

class CIntFontMgr;

// A face or font kept in a system list (the slot given). The list holds a
// reference of its own besides the holders': when the last holder lets go,
// the object leaves the list and ends; when the list ends first (at
// shut-down) it drops only its own reference, and the holders keep theirs.
class CListedFontObj : public CDbObject {
 public:
  explicit CListedFontObj(uint32_t listSlot);
  void Release() override;
  bool Listed() { return Msg(MSG_DbParent, 0) != nullptr; }
};

class CFTFontMgr : public IMObject {
 public:
  CFTFontMgr(CIntFontMgr* registry, uint32_t number);
  ~CFTFontMgr() override;
  void* Msg(MSGDISPATCH) override;

  FT_Library Library() const { return m_lib; }
  uint32_t Number() const { return m_number; }
  void Detach() { m_registry = nullptr; }

 private:
  void* OnLoadFace(const char16_t* name);
  void* OnMakeFont(IMObject* face);

  CIntFontMgr* m_registry;
  uint32_t m_number;
  FT_Library m_lib = nullptr;
  FT_Error m_initError = 0;
};

class CFTFace : public CListedFontObj {
 public:
  // Takes over the name, the FreeType face and the owned bytes (null when
  // they lie in a pack); holds a reference on the holder.
  CFTFace(CFTFontMgr* holder, IStr* name, FT_Face face, uint8_t* ownedBytes);
  ~CFTFace() override;
  void* Msg(MSGDISPATCH) override;

  // The cached glyph of a character at the current height, loaded on a miss;
  // null when FreeType has none. Owned by the face.
  FT_Glyph Glyph(char16_t c);
  // FreeType's index of the character's glyph (0 when it has none).
  FT_UInt GlyphIndex(char16_t c);
  void SetPixelHeight(int32_t h);
  FT_Face Face() const { return m_face; }
  const char16_t* Name();
  size_t CachedGlyphs() const { return m_glyphs.size(); }

 private:
  struct Slot {
    FT_Glyph glyph;
    FT_UInt index;
    char16_t ch;
  };
  Slot* Find(char16_t c);
  void* OnCopyGlyph(char16_t c);
  void* OnAdvance(const MSGS_FontFTAdvance* r);
  void Flush();

  CFTFontMgr* m_holder;
  IStr* m_name;
  std::vector<Slot> m_glyphs;  // sorted by character
  int32_t m_height = 0;
  bool m_sizeOk = false;
  FT_Face m_face;
  uint8_t* m_bytes;
};

class CIntFontMgr : public IMObject {
 public:
  CIntFontMgr();
  ~CIntFontMgr() override;
  void* Msg(MSGDISPATCH) override;

  // Registers in the slot and opens the default faces.
  void Start();
  // The face of that name, open or loaded; the default face when it cannot
  // be had; a reference added. Null only without any face at all.
  CFTFace* FindOrLoad(const char16_t* name);
  bool Locate(MSGS_FontLocate* r);
  CFTFace* DefaultFace() const { return m_default; }
  // The faces in the system list of faces.
  size_t OpenFaces();
  bool IndexBuilt() const { return m_index.Built(); }

 private:
  void* OnOpen(const char16_t* name);
  void* OnSysOnFile(const MSGS_SysOnFile* r);
  void* OnLoadPackResources();
  CFTFace* FindOpen(const char16_t* name);
  // Calls fn with each face of the system list of faces until it answers false.
  template <class Fn>
  static void ForEachFace(Fn fn) {
    IMObject* list = pgp[hIntFaceList];
    if (!list) return;
    auto* end = static_cast<IMObject*>(list->Msg(MSG_DbSLEnd, 0));
    for (auto* p = static_cast<IMObject*>(list->Msg(MSG_DbFirstSL, 0)); p && p != end;
         p = static_cast<IMObject*>(p->Msg(MSG_DbNextMain, 0))) {
      auto* f = dynamic_cast<CFTFace*>(p);
      if (f && !fn(f)) return;
    }
  }
  void TakeDefault(const char16_t* name);

  CFTFontMgr* m_holder = nullptr;
  CFTFace* m_default = nullptr;
  std::vector<CFTFace*> m_kept;  // the start-up faces that stay open
  IStrList* m_names = nullptr;
  char16_t m_found[fontfiles::kPathMax] = {};
  fontfiles::FolderIndex m_index;
};
