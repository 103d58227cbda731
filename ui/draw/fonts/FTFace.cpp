/*
 * Holds a FreeType face as a reference-counted, listed object and caches its glyphs for one pixel
 * height, sorted by character. SetPixelHeight has to succeed before Find yields anything, and a
 * change of height empties the cache. Glyph, GlyphIndex and the messages for copies and advances
 * all go through Find, which loads what is not yet there.
 */
#include <algorithm>
#include <cstdlib>

#include "draw/fonts/IntFontsImpl.h"

CListedFontObj::CListedFontObj(uint32_t listSlot) : CDbObject(pgp[listSlot], 0) {
  if (Listed()) AddRef();  // the list's own reference
}

void CListedFontObj::Release() {
  // The last holder lets go while the list still holds the object: it leaves
  // the list (which drops the list's reference) and ends below.
  if (RefCount() == 2 && Listed()) ReleaseLinked(this);
  CDbObject::Release();
}

CFTFace::CFTFace(CFTFontMgr* holder, IStr* name, FT_Face face, uint8_t* ownedBytes)
    : CListedFontObj(hIntFaceList), m_holder(holder), m_name(name), m_face(face), m_bytes(ownedBytes) {
  m_holder->AddRef();
  m_glyphs.reserve(128);
}

CFTFace::~CFTFace() {
  // The glyphs go before the face, and the bytes after it, since FreeType reads a face opened from
  // memory out of that buffer until it is closed. The manager is released last.
  Flush();
  if (m_name) m_name->Release();
  FT_Done_Face(m_face);
  std::free(m_bytes);
  m_holder->Release();
}

void* CFTFace::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(FONT_OTYPE_FACE);
    case FTFaceMsg::MSG_FontLayout:
      return m_name;
    case FTFaceMsg::MSG_FontFTGetFace:
      return m_face;
    case FTFaceMsg::MSG_FontFTSetSize:
      SetPixelHeight(MPARMINT);
      return nullptr;
    case FTFaceMsg::MSG_FontFTGlyph:
      return OnCopyGlyph(static_cast<char16_t>(mp));
    case FTFaceMsg::MSG_FontFTAdvance:
      return OnAdvance(MPARMPTR(const MSGS_FontFTAdvance*));
    default:
      return CDbObject::Msg(idMsg, mp);
  }
}

const char16_t* CFTFace::Name() {
  const char16_t* s = m_name ? m_name->StrPtr() : nullptr;
  return s ? s : u"";
}

void CFTFace::Flush() {
  for (Slot& s : m_glyphs) FT_Done_Glyph(s.glyph);
  m_glyphs.clear();
}

void CFTFace::SetPixelHeight(int32_t h) {
  if (h == m_height) return;
  Flush();
  m_height = h;
  // A size FreeType refuses leaves the face without glyphs rather than with
  // glyphs of the previous size.
  m_sizeOk = h > 0 && FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(h)) == 0;
}

CFTFace::Slot* CFTFace::Find(char16_t c) {
  if (!m_sizeOk) return nullptr;
  // The position found is also where a new slot belongs, which keeps the vector sorted.
  auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), c,
                             [](const Slot& s, char16_t ch) { return s.ch < ch; });
  if (it != m_glyphs.end() && it->ch == c) return &*it;
  // A character the font lacks gives index 0, the font's own missing-character glyph, which is
  // cached like the rest.
  const FT_UInt index = FT_Get_Char_Index(m_face, c);
  FT_Glyph g = nullptr;
  // FT_Get_Glyph takes the glyph out of the face's slot, which the next load overwrites.
  if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0 || FT_Get_Glyph(m_face->glyph, &g) != 0)
    return nullptr;
  it = m_glyphs.insert(it, Slot{g, index, c});
  // The pointer holds until the next insertion or flush, as either may move or drop the slots.
  return &*it;
}

FT_Glyph CFTFace::Glyph(char16_t c) {
  Slot* s = Find(c);
  return s ? s->glyph : nullptr;
}

FT_UInt CFTFace::GlyphIndex(char16_t c) {
  Slot* s = Find(c);
  return s ? s->index : 0;
}

void* CFTFace::OnCopyGlyph(char16_t c) {
  FT_Glyph g = Glyph(c), copy = nullptr;
  // The receiver owns the copy and has to free it; the cached glyph stays here.
  if (!g || FT_Glyph_Copy(g, &copy) != 0) return nullptr;
  return copy;
}

void* CFTFace::OnAdvance(const MSGS_FontFTAdvance* r) {
  if (!r || !r->out) return RtnInt(0);
  FT_Glyph g = Glyph(r->ch);
  if (!g) return RtnInt(0);
  r->out[0] = static_cast<int32_t>(g->advance.x);
  r->out[1] = static_cast<int32_t>(g->advance.y);
  return RtnInt(1);
}
