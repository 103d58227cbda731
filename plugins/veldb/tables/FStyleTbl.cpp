/*
 * Owns a drawing's fill styles: makes them by kind, registers them by number and keeps track of
 * the current one. "No Fill" and "Solid" are special, held in m_noFill and m_solid and tied to the
 * numbers 0 and 1. Loading takes two steps: ReadRecord only remembers the stored current style,
 * and Loaded resolves it once the styles are there to be found.
 */
#include "tables/FStyleTbl.h"

namespace veldb {

// Null for an unknown kind; Add and MakeEntry pass that null on to their callers.
std::unique_ptr<CVelFStyle> MakeVelFStyle(int32_t kind, CVelFStyleTbl* table) {
  switch (kind) {
    case kFSHollow:
    case kFSSolid:
    case kFSBrush:
      return std::make_unique<CVelFStylePat>(kind, table);
    case kFSHatch:
      return std::make_unique<CVelFStyle3>(table);
    case kFSBitmap:
      return std::make_unique<CVelFStyle4>(table);
    case kFSSymbol:
      return std::make_unique<CVelFStyle5>(table);
    case kFSAHatch:
      return std::make_unique<CVelFStyle6>(table);
    case kFSGradient:
      return std::make_unique<CVelFStyle7>(table);
    default:
      return nullptr;
  }
}

CVelFStyleTbl::CVelFStyleTbl(ITableDoc* doc, bool fromFile) : CVelTable(doc, kKindFStyleTbl, true) {
  // A table about to be read stays bare, since its id, next number and styles come from the
  // record.
  if (fromFile) return;
  m_format = 4;
  SetId(doc->AssignId());
  SetNextNumber(kFirstNumber);
  CVelFStyle* none = Add(kFSHollow, u"No Fill", kFSFlagDefault | kFSFlagProtected);
  CVelFStyle* solid = Add(kFSSolid, u"Solid", kFSFlagDefault | kFSFlagProtected);
  // Registering under 0 and 1 also sets m_noFill and m_solid, which OldNumber and Delete compare
  // against.
  RegNumber(0, none);
  RegNumber(1, solid);
  SetCurId(none->Id());
  doc->SetBkFStyle(none->Id());
}

std::unique_ptr<CVelEntry> CVelFStyleTbl::MakeEntry(uint32_t kind) {
  return MakeVelFStyle(FStyleKindOfRecord(kind), this);
}

uint32_t CVelFStyleTbl::NestedKind(const uint8_t* body, size_t size, uint32_t version) const {
  // Four bytes cover both layouts: the newer has the kind in byte 2, the older a class in byte 0
  // and the number in bytes 2 and 3. An old body starting 0, x, 5, 0 is class 0 with number 5, a
  // brush.
  if (size < 4) return 0;
  if (version >= kVersionOlder) return body[2] < 8 ? FStyleRecordKind(body[2]) : 0;
  // The old class; plain patterns by their number.
  switch (body[0]) {
    case 0: {
      const uint32_t number = body[2] | body[3] << 8;
      return FStyleRecordKind(number == 0 ? kFSHollow : number == 1 ? kFSSolid : kFSBrush);
    }
    case 1:
      return FStyleRecordKind(kFSHatch);
    case 2:
      return FStyleRecordKind(kFSBitmap);
    case 3:
      return FStyleRecordKind(kFSSymbol);
    default:
      return 0;
  }
}

CVelFStyle* CVelFStyleTbl::Add(int32_t kind, std::u16string_view name, uint32_t flags) {
  std::unique_ptr<CVelFStyle> s = MakeVelFStyle(kind, this);
  if (!s) return nullptr;
  s->SetName(name);
  s->SetFlags(flags);
  return static_cast<CVelFStyle*>(Adopt(std::move(s), -1, true));
}

void CVelFStyleTbl::RegNumber(int32_t number, CVelEntry* entry) {
  auto* s = static_cast<CVelFStyle*>(entry);
  if (!s) return;
  const bool special = s->FsKind() == kFSHollow || s->FsKind() == kFSSolid;
  if (s->FsKind() == kFSSolid) m_solid = s;
  if (s->FsKind() == kFSHollow) m_noFill = s;
  // A hatch asking for number 1 is not registered, nor is a solid asking for 7, though that solid
  // has already become m_solid.
  if (special != (number == 0 || number == 1)) return;  // stored only where its kind belongs
  CVelEntry* old = ByNumber(number);
  CVelTable::RegNumber(number, s);
  // A displaced style is erased unless it is one of the two special ones. When a second solid
  // takes number 1, m_solid already points to it, so the former solid does go.
  if (old && old != s && old != m_solid && old != m_noFill) Erase(old);
}

// Answers 2 for a protected style, 3 for one in use and 1 once it is erased, after which the
// pointer must not be used.
int32_t CVelFStyleTbl::Delete(CVelFStyle* style) {
  if (style->IsProtected()) return 2;
  bool used = false;
  m_doc->EnumObjectUse([&](const ITableDoc::ObjectUse& u) { used = used || u.fillStyle == style->Id(); });
  // The used flag is refreshed from the objects even when the deletion is then refused.
  style->Msg(MSG_FSSetUsed, MpBool(used));
  if (used) return 3;
  // The special pointers are cleared before Erase so that neither is left pointing at a style that
  // is gone.
  if (style == m_noFill) m_noFill = nullptr;
  if (style == m_solid) m_solid = nullptr;
  Erase(style);
  return 1;
}

void CVelFStyleTbl::SetCurId(uint32_t id) { CVelTable::SetCurId(FindId(id) ? id : NoFillId()); }

uint32_t CVelFStyleTbl::NumToId(int32_t number) const {
  if (const uint32_t id = CVelTable::NumToId(number)) return id;
  return NoFillId();
}

int32_t CVelFStyleTbl::OldNumber(const CVelEntry* style) const {
  if (style == m_noFill) return 0;
  if (style == m_solid) return 1;
  return style->Number();
}

uint32_t CVelFStyleTbl::FindOrAdd(const CVelFStyle& foreign) {
  // The name alone decides: a style of the same name is used even if its values differ from the
  // foreign one's.
  if (const uint32_t id = FindByName(foreign.Name())) return id;
  CVelFStyle* s = CopyOf(foreign, 0);
  return s ? s->Id() : 0;
}

CVelFStyle* CVelFStyleTbl::CopyOf(const CVelFStyle& other, uint32_t flags) {
  CVelFStyle* s = Add(other.FsKind(), other.Name(), flags);
  if (s) s->CopyValues(other);
  return s;
}

FillRec CVelFStyleTbl::GetFillAttr() {
  m_fill.colour = m_doc->FillColor();
  m_fill.style = CurId();
  return m_fill;
}

void CVelFStyleTbl::SetFillAttr(const FillRec& rec) {
  m_fill = rec;
  CVelTable::SetCurId(rec.style);  // the id is taken as it is
}

void CVelFStyleTbl::WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const {
  if (version >= kVersionWide) {
    w.Put8(4);
    w.Put16(NextNumber());
    w.Put32(CurId());
    return;
  }
  w.Put8(m_format);
  w.Put16(NextNumber());
  // Before kVersionWide the current style is stored by number, with 0 when there is none; newer
  // records store its id.
  w.Put16(static_cast<uint32_t>(CurStyle() ? OldNumber(CurStyle()) : 0));
  w.Put32(curOffset);
}

bool CVelFStyleTbl::ReadRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f) || rec.Failed()) return false;
  SetId(f.objectId ? f.objectId : m_doc->AssignId());
  if (f.objectId) m_doc->KeepId(f.objectId);
  m_readVersion = version;
  m_storedCur = 0;
  if (version >= kVersionWide) {
    // Versions 40 to 42 store no current style (their 18 further bytes are
    // the frame's).
    m_format = rec.Read8();
    SetNextNumber(rec.Read16());
    if (version >= 43) m_storedCur = rec.Read32();
    return !rec.Failed();
  }
  if (version >= kVersionOlder) {
    m_format = rec.Read8();
    SetNextNumber(rec.Read16());
    m_storedCur = rec.Read16();
    rec.Skip(4);  // the current style's offset: the number decides
  } else {
    m_format = static_cast<uint8_t>(rec.Read16());
    SetNextNumber(rec.Read16());
  }
  if (rec.Failed()) return false;
  // These versions keep the styles inside the table's own record, so they are read here. From
  // kVersionWide on the function has already returned.
  return ReadNested(rec, version, 0, nullptr);
}

void CVelFStyleTbl::Loaded(uint32_t version) {
  if (version < kVersionWide) {
    // m_storedCur holds a number here but an id from version 43 on. The oldest records leave it 0,
    // which leads to "No Fill".
    SetCurId(NumToId(static_cast<int32_t>(m_storedCur)));
  } else if (version < 43) {
    SetCurId(NoFillId());
  } else if (FindId(m_storedCur)) {
    SetCurId(m_storedCur);
  } else {
    SetCurFromStored16(m_storedCur, m_noFill, u"fill style");
  }
}

}  // namespace veldb
