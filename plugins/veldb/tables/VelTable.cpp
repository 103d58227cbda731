/*
 * Holds a drawing's table entries and moves them to and from its records. The table owns its
 * entries; the number map and the current pointer only refer to them, so every removal has to go
 * through Erase. Entries join through Adopt, directly when new or by way of AdoptRead when loaded.
 * An entry's values and its editor's record are two copies, which TakeEdits brings together before
 * names are searched or anything is written. After reading, Loaded turns the stored current number
 * or id into an entry.
 */
#include "tables/VelTable.h"

#include <algorithm>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarne/DbEntity.h"
#include "tarne/Thumbnails.h"

namespace veldb {

void* BlockAnswer(uint32_t kind, MSGID id, bool* known) {
  *known = true;
  switch (id) {
    case MSG_DbOType:
      return RtnU32(kTableOType);
    case MSG_EntIsIBlock:
      return RtnBool(true);
    case MSG_EntRecType:
      return RtnU32(0);
    case MSG_EntBlockKind:
      return RtnU32(kind);
    case MSG_EntClassLabel:
      return const_cast<char16_t*>(TableClassLabel(kind));
    default:
      *known = false;
      return nullptr;
  }
}

CVelEntry::~CVelEntry() {
  if (m_recName) m_recName->Release();
}

// Once an editor holds the record, the name exists twice. Changing m_name alone would let the next
// TakeEdits bring the old text back.
void CVelEntry::SetName(std::u16string_view name) {
  m_name = name;
  if (m_recName) m_recName->StrSet(m_name.c_str());
}

// A non-null m_recName marks the record as made. Later requests take its edits and return the same
// front without publishing again, so an editor's changes are not overwritten.
void* CVelEntry::EditRecord() {
  void* front = RecordFront();
  if (!front) return nullptr;
  if (m_recName) {
    TakeEdits();
    return front;
  }
  m_recName = MakeStr(m_name.c_str());
  if (!m_recName) return nullptr;
  *static_cast<IStr**>(front) = m_recName;
  PublishValues();
  return front;
}

bool CVelEntry::TakeEdits() {
  if (!m_recName) return false;
  bool changed = false;
  // The editor sets the text; it never replaces the object.
  const char16_t* text = m_recName->StrPtr();
  if (m_name != (text ? text : u"")) {
    m_name = text ? text : u"";
    changed = true;
  }
  // Called even when the name already differed, so that OnEdited runs once, after both parts are
  // taken.
  if (TakeValues()) changed = true;
  if (changed) OnEdited();
  return changed;
}

void* CVelEntry::EntryAnswer(ITableDoc* doc, MSGID id, MPPTR mp, bool* known) {
  *known = true;
  switch (id) {
    case MSG_DbId:
      return RtnU32(m_id);
    case MSG_DbIdText:
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_EntGetNameStr: {
      // The record's first field is the name's text object, so its front can be read as an IStr**.
      auto* rec = static_cast<IStr**>(EditRecord());
      return rec ? *rec : nullptr;
    }
    case MSG_EntGetDoc:
      return doc->DocObject();
    case MSG_ThumbGetColor:
      return RtnU32(doc->RoleColor(static_cast<int32_t>(mp)));
    default:
      return BlockAnswer(m_kind, id, known);
  }
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (IServices* svc = GPObj<IServices>(hServices)) {
    // Copied because a view need not end in a zero, which the bare pointers passed below rely on.
    const std::u16string sa(a), sb(b);
    return svc->SvcStrICmp(sa.c_str(), sb.c_str()) == 0;
  }
  // Without the services object (a table used on its own): ASCII folding.
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

CVelTable::CVelTable(ITableDoc* doc, uint32_t kind, bool numbered)
    : m_doc(doc), m_kind(kind), m_numbered(numbered) {}

int32_t CVelTable::IndexOf(const CVelEntry* e) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].get() == e) return static_cast<int32_t>(i);
  return -1;
}

CVelEntry* CVelTable::FindId(uint32_t id) const {
  // An entry being adopted from a file still has id 0, and a search for "none" must not find it.
  if (id == 0) return nullptr;
  for (const auto& e : m_entries)
    if (e->Id() == id) return e.get();
  return nullptr;
}

uint32_t CVelTable::FindByName(std::u16string_view name) const {
  // A name typed in an editor counts at once, even if nobody has taken it back yet.
  TakeEdits();
  for (const auto& e : m_entries)
    if (SameName(e->Name(), name)) return e->Id();
  return 0;
}

// With three entries, position 1 puts the new one between the first and second, while 3 or -1
// appends it. Without fresh the entry has no valid id yet; the caller must set one, as AdoptRead
// does.
CVelEntry* CVelTable::Adopt(std::unique_ptr<CVelEntry> entry, int32_t position, bool fresh) {
  if (!entry) return nullptr;
  CVelEntry* e = entry.get();
  const size_t before = m_entries.size();
  if (position >= 0 && static_cast<size_t>(position) < before)
    m_entries.insert(m_entries.begin() + position, std::move(entry));
  else
    m_entries.push_back(std::move(entry));
  if (fresh) {
    e->SetId(m_doc->AssignId());
    if (m_numbered) {
      const uint32_t n = TakeNextNumber();
      e->SetNumber(static_cast<int32_t>(n));
      RegNumber(static_cast<int32_t>(n), e);
    }
  }
  return e;
}

void CVelTable::Erase(CVelEntry* entry) {
  const int32_t i = IndexOf(entry);
  if (i < 0) return;
  // The whole map is searched because RegNumber can put one entry under several numbers. These
  // pointers and the current one must go before the vector deletes the entry.
  for (auto it = m_numbers.begin(); it != m_numbers.end();) {
    if (it->second == entry)
      it = m_numbers.erase(it);
    else
      ++it;
  }
  if (m_cur == entry) {
    m_cur = nullptr;
    m_curId = 0;
  }
  m_entries.erase(m_entries.begin() + i);
}

uint32_t CVelTable::TakeNextNumber() {
  const uint32_t n = m_nextNumber;
  // Numbers stay within 16 bits: after 65535 comes 0.
  m_nextNumber = (m_nextNumber + 1) & 0xFFFF;
  return n;
}

void CVelTable::RegNumber(int32_t number, CVelEntry* entry) {
  if (entry) m_numbers[number] = entry;
}

CVelEntry* CVelTable::ByNumber(int32_t number) const {
  const auto it = m_numbers.find(number);
  return it == m_numbers.end() ? nullptr : it->second;
}

uint32_t CVelTable::NumToId(int32_t number) const {
  const CVelEntry* e = ByNumber(number);
  return e ? e->Id() : 0;
}

// An id that names no entry is still kept in m_curId, with Cur() null.
void CVelTable::SetCurId(uint32_t id) {
  m_curId = id;
  m_cur = FindId(id);
}

// Must equal what WriteFixed and WriteNested put out, as the frame is written first and carries
// this size. With a fixed part of 10 and bodies of 20 and 30, a nested table takes 10 + 24 + 34 +
// 4 = 72 bytes.
uint32_t CVelTable::BodySize(uint32_t version) const {
  uint32_t size = FixedSize(version);
  if (version < kVersionWide) {
    for (const auto& e : m_entries) size += 4 + e->BodySize(version);
    size += 4;
  }
  return size;
}

// Follows the layout of WriteRecord: frame, fixed part, then entries. With a frame of 40, a fixed
// part of 10 and a first body of 20, a current second entry lies at 50 + 24 = 74.
uint32_t CVelTable::CurNestedOffset(uint32_t version) const {
  if (!m_cur) return 0;
  uint32_t at = BlockFrameSize(version, m_kind) + FixedSize(version);
  for (const auto& e : m_entries) {
    if (e.get() == m_cur) return at;
    at += 4 + e->BodySize(version);
  }
  return 0;
}

void CVelTable::WriteRecord(RecWriter& w, uint32_t version) const {
  WriteBlockFrame(w, version, kTypeBlock, m_kind, m_id, BodySize(version));
  WriteFixed(w, version, version < kVersionWide ? CurNestedOffset(version) : 0);
  if (version < kVersionWide) WriteNested(w, version);
}

void CVelTable::WriteNested(RecWriter& w, uint32_t version) const {
  for (const auto& e : m_entries) {
    // The length counts its own 4 bytes, so it is at least 4 and the closing 0 cannot be mistaken
    // for an entry.
    w.Put32(4 + e->BodySize(version));
    e->WriteBody(w, version);
  }
  w.Put32(0);
}

bool CVelTable::Write(DrawingWriter& out, const std::function<bool(DrawingWriter&)>& kept) const {
  // Comes before any size is computed, since a changed name or value can change the size of a
  // body.
  TakeEdits();
  const uint32_t version = out.Version();
  size_t start = out.BeginRecord();
  WriteRecord(out.Out(), version);
  if (!out.EndRecord(start)) return false;
  if (version < kVersionWide) return !kept || kept(out);
  // No sub-list is opened when there is nothing to put in it.
  if (m_entries.empty() && !kept) return true;
  if (!out.BeginSublist()) return false;
  for (const auto& e : m_entries) {
    start = out.BeginRecord();
    WriteBlockFrame(out.Out(), version, kTypeBlock, e->Kind(), e->Id(), e->BodySize(version));
    e->WriteBody(out.Out(), version);
    if (!out.EndRecord(start)) return false;
  }
  if (kept && !kept(out)) return false;
  return out.EndSublist();
}

bool CVelTable::ReadNested(CBDScan& rec, uint32_t version, size_t recStart,
                           const std::function<void(CVelEntry*, uint32_t)>& onEntry) {
  while (rec.Remaining() >= 4) {
    // Taken before the length is read, so it matches the offset CurNestedOffset writes for the
    // current entry.
    const uint32_t offset = static_cast<uint32_t>(rec.Offset() - recStart);
    const uint32_t n = rec.Read32();
    if (n == 0) break;
    // Testing n < 4 first keeps n - 4 from wrapping around. Entries adopted before a failure stay
    // in the table.
    if (n < 4 || n - 4 > rec.Remaining()) return false;
    CBDScan body = rec.Sub(n - 4);
    std::unique_ptr<CVelEntry> e = MakeEntry(NestedKind(body.Begin(), body.Size(), version));
    if (!e) break;  // a kind the table does not hold ends the table
    if (!e->ReadBody(body, version)) return false;
    // Nested entries come without a frame and so without an id; passing 0 has a new one assigned.
    CVelEntry* kept = AdoptRead(std::move(e), 0);
    if (onEntry) onEntry(kept, offset);
  }
  return true;
}

// Keeps the file's id unless it is 0 or already taken in this table; then a new one is assigned.
// KeepId lifts the document's counter so that later ids cannot repeat a kept one. The number must
// already have been read by ReadBody; a negative one is not registered.
CVelEntry* CVelTable::AdoptRead(std::unique_ptr<CVelEntry> entry, uint32_t frameId) {
  CVelEntry* e = Adopt(std::move(entry), -1, false);
  if (frameId != 0 && !FindId(frameId)) {
    e->SetId(frameId);
    m_doc->KeepId(frameId);
  } else {
    e->SetId(m_doc->AssignId());
  }
  if (m_numbered && e->Number() >= 0) RegNumber(e->Number(), e);
  return e;
}

bool CVelTable::ReadEntryRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f) || rec.Failed()) return false;
  std::unique_ptr<CVelEntry> e = MakeEntry(f.kind);
  if (!e) return false;
  CBDScan body = rec.Sub(rec.Remaining());
  // The body is read before the entry is adopted, so a damaged record leaves the table as it was.
  if (!e->ReadBody(body, version)) return false;
  AdoptRead(std::move(e), f.objectId);
  return true;
}

void CVelTable::SetCurFromStored16(uint32_t stored, CVelEntry* fallback, const char16_t* what) {
  if (FindId(stored)) {
    SetCurId(stored);
    return;
  }
  // The field holds 16 bits: an id above 65535 did not survive the save.
  std::u16string text = u"The drawing's current ";
  text += what;
  text += u" was lost; ";
  text += fallback ? fallback->Name() : std::u16string(u"none");
  text += u" is current instead.";
  m_doc->Warn(text);
  SetCurId(fallback ? fallback->Id() : 0);
}

void CVelTable::TakeEdits() const {
  for (const auto& e : m_entries) e->TakeEdits();
}

// Call it once the entries are in, because the current one is looked up right away. Below
// kVersionWide m_storedCur is a table number and goes through NumToId; from there on it is an
// object id. A table without numbers keeps its current entry unchanged here.
void CVelTable::Loaded(uint32_t version) {
  if (!m_numbered) return;
  if (version < kVersionWide)
    SetCurId(NumToId(static_cast<int32_t>(m_storedCur)));
  else
    SetCurId(m_storedCur);
}

}  // namespace veldb
