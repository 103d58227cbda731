// The layout font stack: the manager, the FreeType type manager, the faces
// and the layout fonts.
//
// Invariants: faces live until the manager ends (a layout font does not hold
// its face, so fonts go before the manager); every face opened with a type
// manager holds a reference on it, so its FreeType library outlives the
// face. A requested name is answered by one face for good: an open face of
// that name, or the one substitute face made for it, so asking again never
// opens another. The substitute "arial.ttf" is tried once; when it cannot be
// had, names that need it get a face that draws nothing.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "draw/fonts/BiDiImpl.h"
#include "draw/fonts/FontFilesImpl.h"
#include "draw/fonts/GlyphCacheImpl.h"
#include "tarnw/Font.h"

class CFontMgr2;
class CFont2;

class CFTFontTypeMgr2 : public IMObject {
 public:
  explicit CFTFontTypeMgr2(CFontMgr2* mgr);
  ~CFTFontTypeMgr2() override;
  void* Msg(MSGDISPATCH) override;
  FT_Library Library() const { return m_lib; }

 private:
  void* OnOpen(IStr* name);

  CFontMgr2* m_mgr;
  IStr* m_folder;
  FT_Error m_initError = 0;
  FT_Library m_lib = nullptr;
};

class CFTFontFace2 : public IMObject {
 public:
  // A face over FreeType's face; a null FreeType face draws nothing. Takes
  // over the name and the owned bytes; holds a reference on the type manager.
  CFTFontFace2(CFontMgr2* mgr, CFTFontTypeMgr2* type, FONTFILE file, IStr* name, FT_Face face);
  ~CFTFontFace2() override;
  void* Msg(MSGDISPATCH) override;

  const char16_t* Name();
  const char16_t* SubstName();
  bool HasSubst() const { return m_subst != nullptr; }
  void SetSubstName(const char16_t* name);
  uint16_t Id() const { return static_cast<uint16_t>(m_id); }
  void SetId(int32_t id) { m_id = id; }
  bool Draws() const { return m_face != nullptr; }

  FONTMETRICS* GlyphMetrics(uint64_t key);
  FONTBITMAP* RenderGlyph(const FONTMETRICS* entry);
  void ReleaseBitmap(FONTBITMAP* b);
  // Draws the glyph on the target with the top of its line at (x, top), only
  // where it lands on the target's raster: a tall glyph is rendered from its
  // outline into the part of its box that the raster holds, and one wholly
  // off the raster costs no rendering at all.
  void DrawGlyph(const FONTMETRICS* entry, IMObject* target, int32_t x, int32_t top);
  int32_t Ascent(int32_t height, int32_t* out);

 private:
  bool Prepare(uint64_t key);
  bool SetHeight(int32_t h);
  void DrawOutline(FT_Outline& outline, IMObject* target, int32_t x, int32_t baseline);

  CFontMgr2* m_mgr;
  CFTFontTypeMgr2* m_type;
  FONTFILE m_file;
  IStr* m_name;
  IStr* m_subst = nullptr;
  FT_Face m_face;
  FT_Matrix m_matrix{0x10000, 0, 0, 0x10000};
  int32_t m_angle = 0, m_height = 0;
  bool m_sizeOk = false;
  int32_t m_id = 0;
  int32_t m_descent = 0;
  std::vector<uint8_t> m_coverage;  // the visible part of a tall glyph, reused from glyph to glyph
};

class CFontMgr2 : public IMObject {
 public:
  CFontMgr2();
  ~CFontMgr2() override;
  void* Msg(MSGDISPATCH) override;
  bool Start();

  CGlyphCache* Cache() const { return m_cache; }
  CBiDi* BiDi() const { return m_bidi; }
  // Selects the face for a name; answers whether it is that face (not a
  // substitute). Always leaves a current face unless out of memory.
  bool Select(const char16_t* name, CFTFontFace2** face);
  size_t FaceCount() const { return m_faces.size(); }

 private:
  void* OnOpen(const MSGS_FontSelect* r);
  void* OnMakeByName(const MSGS_FontSelect* r);
  void* OnListDefaults(IMObject* receiver);
  void* OnAddType(const MSGS_FontAddType* r);
  void* OnAddFace(IMObject* face);
  void* OnFindFile(const MSGS_FontFindFile* r);
  CFTFontFace2* FindOpen(const char16_t* name);
  IMObject* TypeFor(const char16_t* name);
  CFTFontFace2* Open(const char16_t* name);
  CFTFontFace2* Substitute(const std::u16string& requested);

  std::u16string m_exts;  // extensions one after another, each with its zero
  std::vector<IMObject*> m_types;
  std::vector<CFTFontFace2*> m_faces;
  int32_t m_nextId = 1;
  CFTFontFace2* m_current = nullptr;
  CGlyphCache* m_cache = nullptr;
  CBiDi* m_bidi = nullptr;
  CFTFontTypeMgr2* m_ftType = nullptr;
  std::unordered_map<std::u16string, CFTFontFace2*> m_substFor;  // by folded requested name
  CFTFontFace2* m_arial = nullptr;
  bool m_arialTried = false;
};
