/*
 * Keeps the fonts a drawing names and gets the drawing font object for each name. A font's kind
 * and its two cached objects depend on the name, so SetName and DataChanged drop or recompute them
 * and the next request makes them again. ReadRecord takes the table's front and, below
 * kVersionWide, the entries as well; Loaded then turns the stored value into the current font.
 * That value, m_storedCur, is an entry number below kVersionWide and the low 16 bits of an id from
 * there on.
 */
#include "tables/FontTbl.h"

#include "tables/TableMsgs.h"
#include "tarnc/GlobalPtrs.h"
#include "tarne/DbEntity.h"
#include "tarne/GFont.h"

namespace veldb {

// Just the text from the last dot counts: "a.b.shx" is a shape font, while "Arial" has no dot and
// is an outline face, as is a name with another extension.
int32_t FontKindOf(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return kFontOutline;
  const std::u16string_view ext = name.substr(dot);
  if (SameName(ext, u".fnt")) return kFontStroke;
  if (SameName(ext, u".shx")) return kFontShape;
  return kFontOutline;
}

CVelFont::~CVelFont() {
  if (m_font) m_font->Release();
  if (m_nameStr) m_nameStr->Release();
}

void* CVelFont::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbId:
      return RtnU32(Id());
    case MSG_DbIdText:
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_EntGetNameStr:
      // Kept after the first request; SetName drops it, so the next request builds one from the
      // new name.
      if (!m_nameStr) m_nameStr = MakeStr(m_name.c_str());
      return m_nameStr;
    case MSG_FontEntGetGFont:
      return GetGFont();
    default: {
      bool known = false;
      return BlockAnswer(Kind(), idMsg, &known);
    }
  }
}

// The base stores the name first because DataChanged derives the kind from m_name.
void CVelFont::SetName(std::u16string_view name) {
  CVelEntry::SetName(name);
  if (m_nameStr) m_nameStr->Release();
  m_nameStr = nullptr;
  DataChanged();
}

// Bit 0 is held twice, here and as the base's protection state; WriteBody takes it from the
// latter.
void CVelFont::SetFlags(uint8_t flags) {
  m_flags = flags;
  SetProtected(flags & 1);
}

void CVelFont::DataChanged() {
  m_fontKind = FontKindOf(m_name);
  if (m_font) m_font->Release();
  m_font = nullptr;
}

// A null result is not remembered: without a font manager, or when it gives no font, the next call
// asks again.
IMObject* CVelFont::GetGFont() {
  if (!m_font) {
    if (IMObject* mgr = GPObj(hFontMgr))
      m_font = static_cast<IMObject*>(mgr->Msg(MSG_GFontGet, MpPtr(m_name.c_str())));
  }
  return m_font;
}

uint32_t CVelFont::BodySize(uint32_t version) const {
  // The 12 bytes are number 2, kind 1, flags 1 and 8 zeros; the sum has to change together with
  // WriteBody.
  return 12 + static_cast<uint32_t>(RecStrSize(version, m_name));
}

void CVelFont::WriteBody(RecWriter& w, uint32_t version) const {
  w.Put16(static_cast<uint32_t>(Number()));
  w.Put8(static_cast<uint32_t>(m_fontKind));
  // Protection may have changed since SetFlags, so bit 0 comes from IsProtected: flags 0x81 on an
  // unprotected font are written as 0x80.
  w.Put8((m_flags & ~1u) | (IsProtected() ? 1u : 0u));
  w.PutZeros(8);
  WriteRecStr(w, version, m_name);
}

// Reads into locals and sets the entry after the last check, so a failed read leaves number, flags
// and name as they were.
bool CVelFont::ReadBody(CBDScan& body, uint32_t version) {
  std::u16string name;
  uint8_t flags = 0;
  const uint16_t number = body.Read16();
  if (version >= kVersionOlder) {
    body.Skip(1);  // the kind is computed from the name
    flags = body.Read8();
    body.Skip(8);
    if (!ReadRecStr(body, version, &name)) return false;
  } else {  // versions 23 and 24
    body.Skip(2);
    // The name has a field of 32 bytes. Reading it through a scan of its own leaves the body at
    // the flags byte behind the field, however short the name is.
    CBDScan field = body.Sub(32);
    if (!ReadRecStr(field, version, &name)) return false;
    flags = body.Read8();
  }
  if (body.Failed()) return false;
  SetNumber(number);
  SetFlags(flags);
  SetName(name);
  return true;
}

bool CVelFont::ReadOldest(CBDScan& rec) {
  // Taking all 80 bytes at once puts rec on the next entry whatever the name's length. The number
  // (2) and the skipped 46 leave 32 bytes for the name.
  CBDScan entry = rec.Sub(kOldestSize);
  const uint16_t number = entry.Read16();
  entry.Skip(46);
  std::u16string name;
  if (entry.Failed() || !ReadRecStr(entry, 0, &name)) return false;
  SetNumber(number);
  SetFlags(0);
  SetName(name);
  return true;
}

CVelFontTbl::CVelFontTbl(ITableDoc* doc, bool fromFile) : CVelTable(doc, kKindFontTbl, true) {
  // A table from a record gets its id and entries in ReadRecord.
  if (fromFile) return;
  SetId(doc->AssignId());
  for (const char16_t* name : {u"Arial", u"smooth.fnt", u"simplex.shx"}) Add(name, true, -1);
  SetCurId(At(0)->Id());
}

std::unique_ptr<CVelEntry> CVelFontTbl::MakeEntry(uint32_t kind) {
  if (kind != kKindFont) return nullptr;
  return std::make_unique<CVelFont>();
}

CVelFont* CVelFontTbl::Add(std::u16string_view name, bool fProtected, int32_t position) {
  auto e = std::make_unique<CVelFont>();
  e->SetName(name);
  e->SetFlags(fProtected ? 1 : 0);
  return static_cast<CVelFont*>(Adopt(std::move(e), position, true));
}

uint32_t CVelFontTbl::FindOrAdd(const CVelFont& foreign) {
  if (const uint32_t id = FindByName(foreign.Name())) return id;
  CVelFont* copy = Add(foreign.Name(), false, -1);
  // Add made the copy unprotected; this brings over the other flag bits and sets protection from
  // bit 0.
  copy->SetFlags(foreign.Flags());
  return copy->Id();
}

uint32_t CVelFontTbl::NumToId(int32_t number) const {
  // An id of 0 means that no entry has the number; an empty table still answers 0.
  if (const uint32_t id = CVelTable::NumToId(number)) return id;
  return Count() ? At(0)->Id() : 0;
}

// Writes 5 bytes from kVersionWide on and 9 below, which must agree with FixedSize.
void CVelFontTbl::WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const {
  w.Put8(m_format);
  w.Put16(NextNumber());
  if (version >= kVersionWide) {
    w.Put16(CurId());  // the layout holds the id's low 16 bits
    return;
  }
  w.Put16(Cur() ? static_cast<uint32_t>(Cur()->Number()) : 0);
  w.Put32(curOffset);
}

bool CVelFontTbl::ReadRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f) || rec.Failed()) return false;
  // A stored id is kept and reported to the document; a record without one gets a new id.
  if (f.objectId) {
    SetId(f.objectId);
    m_doc->KeepId(f.objectId);
  } else {
    SetId(m_doc->AssignId());
  }
  if (version >= kVersionOlder) {
    m_format = rec.Read8();
    SetNextNumber(rec.Read16());
    m_storedCur = rec.Read16();
    if (version >= kVersionWide) return !rec.Failed();
    rec.Skip(4);  // the current entry's offset: the number decides
    if (rec.Failed()) return false;
    return ReadNested(rec, version, 0, nullptr);
  }
  // Below version 25: an entry count, then the entries.
  const uint32_t count = rec.Read16();
  m_storedCur = 0;
  if (version >= 23) {
    m_format = static_cast<uint8_t>(rec.Read16());
    SetNextNumber(rec.Read16());
  } else {
    m_format = 1;
    SetNextNumber(0);
  }
  if (rec.Failed()) return false;
  for (uint32_t i = 0; i < count && rec.Remaining() >= 4; ++i) {
    // A length of 0 ends the entries of versions 23 and 24. Older entries
    // have no length: the count ends them, or the end of the record (a
    // closing 0 is no entry), since an entry numbered 0 begins with zero
    // bytes.
    if (version >= 23) {
      // Looks at the length without moving rec, which must still stand on it for the read below.
      CBDScan peek(rec.GetPos(), 4);
      if (peek.Read32() == 0) break;
    } else if (rec.Remaining() < CVelFont::kOldestSize) {
      break;
    }
    auto e = std::make_unique<CVelFont>();
    if (version >= 23) {
      const uint32_t n = rec.Read32();
      // The length counts its own 4 bytes, so 60 means a body of 56. Values below 4 are refused
      // first, since the unsigned subtraction would wrap to a huge number.
      if (n < 4 || n - 4 > rec.Remaining()) return false;
      CBDScan body = rec.Sub(n - 4);
      if (!e->ReadBody(body, version)) return false;
    } else if (!e->ReadOldest(rec)) {
      return false;
    }
    AdoptRead(std::move(e), 0);
  }
  return true;
}

// Needs the entries in place, because the stored value is matched against them. The Count test
// keeps At(0) from being asked of an empty table.
void CVelFontTbl::Loaded(uint32_t version) {
  if (version >= kVersionWide)
    SetCurFromStored16(m_storedCur, Count() ? At(0) : nullptr, u"font");
  else
    CVelTable::Loaded(version);
}

}  // namespace veldb
