// What every table of a drawing shares: its entries in list order, object
// ids and table numbers, the current entry, adding at a position, deleting,
// finding by name, mapping old numbers to ids, and the table record with
// its entries, nested in the record below version 40 and as records of
// their own (the table's sub-list) from version 40.
//
// Invariants: every entry has a unique, non-zero object id; in a numbered
// table every registered number names exactly one live entry; the current
// pointer is null or points to a live entry of this table whose id is the
// current id.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file/DrawingWriter.h"
#include "file/EntHeader.h"
#include "tables/TableDoc.h"
#include "tables/TableMsgs.h"

class IStr;

namespace veldb {

// Names are compared as the services object compares them, without regard
// to case.
bool SameName(std::u16string_view a, std::u16string_view b);

// What every table and entry answers as a block of the drawing: its object
// type, the block flag, record type 0, its kind and its class label.
// *known is false for any other id.
void* BlockAnswer(uint32_t kind, MSGID id, bool* known);

class CVelEntry {
 public:
  explicit CVelEntry(uint32_t kind) : m_kind(kind) {}
  virtual ~CVelEntry();
  CVelEntry(const CVelEntry&) = delete;
  CVelEntry& operator=(const CVelEntry&) = delete;

  uint32_t Kind() const { return m_kind; }
  const char16_t* ClassLabel() const { return TableClassLabel(m_kind); }
  uint32_t Id() const { return m_id; }
  virtual void SetId(uint32_t id) { m_id = id; }
  int32_t Number() const { return m_number; }
  void SetNumber(int32_t n) { m_number = n; }
  const std::u16string& Name() const { return m_name; }
  virtual void SetName(std::u16string_view name);
  bool IsProtected() const { return m_protected; }
  void SetProtected(bool on) { m_protected = on; }
  bool IsUsed() const { return m_used; }
  void SetUsed(bool on) { m_used = on; }

  // The entry's record body for a version, and reading it back from a
  // cursor over the body alone. A body that does not fit fails the read.
  virtual uint32_t BodySize(uint32_t version) const = 0;
  virtual void WriteBody(RecWriter& w, uint32_t version) const = 0;
  virtual bool ReadBody(CBDScan& body, uint32_t version) = 0;

  // The data record that an entry's editor changes in place (line and fill
  // styles): handed out by EditRecord, made on the first request from the
  // values, and taken back into the values by TakeEdits, which the entry
  // runs before it uses its values and the table before it reads names or
  // writes. Null for an entry without such a record.
  void* EditRecord();
  // True when the record differed from the values (which then take it and
  // the entry hears OnEdited).
  bool TakeEdits();

 protected:
  // The kind's record, whose first field is the name's text object.
  virtual void* RecordFront() { return nullptr; }
  // Values into the record, once, when the record is made.
  virtual void PublishValues() {}
  // The record into the values: true when they differed.
  virtual bool TakeValues() { return false; }
  virtual void OnEdited() {}
  // What an entry with an editor's record answers as an entry of its
  // document's table: its id, its name (text, and the record's text
  // object), its document and the document's colour of a role; anything
  // else as a block (BlockAnswer). *known is false for any other id.
  void* EntryAnswer(ITableDoc* doc, MSGID id, MPPTR mp, bool* known);

  std::u16string m_name;

 private:
  uint32_t m_kind;
  uint32_t m_id = 0;
  int32_t m_number = -1;
  bool m_protected = false;
  bool m_used = false;
  IStr* m_recName = nullptr;  // the record's name, owned; null until it is handed out
};

class CVelTable {
 public:
  CVelTable(ITableDoc* doc, uint32_t kind, bool numbered);
  virtual ~CVelTable() = default;
  CVelTable(const CVelTable&) = delete;
  CVelTable& operator=(const CVelTable&) = delete;

  ITableDoc* Doc() const { return m_doc; }
  uint32_t Kind() const { return m_kind; }
  const char16_t* ClassLabel() const { return TableClassLabel(m_kind); }
  uint32_t Id() const { return m_id; }
  void SetId(uint32_t id) { m_id = id; }
  uint8_t Format() const { return m_format; }

  // Entries in list order.
  size_t Count() const { return m_entries.size(); }
  CVelEntry* At(size_t i) const { return m_entries[i].get(); }
  int32_t IndexOf(const CVelEntry* e) const;
  CVelEntry* FindId(uint32_t id) const;
  // The first entry whose name equals name without regard to case: its id,
  // or 0.
  uint32_t FindByName(std::u16string_view name) const;

  // Adds an entry at a position: 0 first, n after the n-th entry, -1 or a
  // position past the last entry last. fresh: a new object id and, in a
  // numbered table, the next number, registered under it.
  CVelEntry* Adopt(std::unique_ptr<CVelEntry> entry, int32_t position, bool fresh);
  // Deletes an entry of this table (no protection check: the entry's own
  // delete answer says what callers see).
  void Erase(CVelEntry* entry);

  // Numbers.
  uint32_t NextNumber() const { return m_nextNumber; }
  void SetNextNumber(uint32_t n) { m_nextNumber = n & 0xFFFF; }
  uint32_t TakeNextNumber();
  virtual void RegNumber(int32_t number, CVelEntry* entry);
  CVelEntry* ByNumber(int32_t number) const;
  // Number to object id; what a missing number answers is the table's.
  virtual uint32_t NumToId(int32_t number) const;
  // The number an entry is written with below version 40, in its own
  // record and wherever a drawing object names it: the number NumToId
  // finds it under again.
  virtual int32_t OldNumber(const CVelEntry* entry) const { return entry->Number(); }

  // The current entry.
  uint32_t CurId() const { return m_curId; }
  CVelEntry* Cur() const { return m_cur; }
  virtual void SetCurId(uint32_t id);

  // Records. Write appends the table record and, from version 40, its
  // entries as its sub-list. ReadRecord reads the table record (a cursor
  // over the whole record), with its nested entries below version 40;
  // ReadEntryRecord reads one entry record of version 40 and up (frame
  // included), which joins the end of the table. Loaded finishes loading.
  // kept, when given, writes the records kept among the entries (records
  // the table could not take): from version 40 after the entries in the
  // sub-list, before it after the table record.
  bool Write(DrawingWriter& out, const std::function<bool(DrawingWriter&)>& kept = {}) const;
  void WriteRecord(RecWriter& w, uint32_t version) const;
  virtual bool ReadRecord(CBDScan& rec, uint32_t version) = 0;
  bool ReadEntryRecord(CBDScan& rec, uint32_t version);
  virtual void Loaded(uint32_t version);
  // Every entry's editor changes taken into its values (CVelEntry::TakeEdits).
  void TakeEdits() const;
  // The table body's size for a version (nested entries included below 40).
  uint32_t BodySize(uint32_t version) const;

 protected:
  // Makes an empty entry of a kind (the entry record's frame kind); null
  // for a kind the table does not hold.
  virtual std::unique_ptr<CVelEntry> MakeEntry(uint32_t kind) = 0;
  // The fixed part of the body, before nested entries.
  virtual uint32_t FixedSize(uint32_t version) const = 0;
  virtual void WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const = 0;

  // Writes the nested entries of versions 25 to 39 (each a 32-bit length
  // counting itself, then the body) and the closing 32-bit 0.
  void WriteNested(RecWriter& w, uint32_t version) const;
  // The offset of the current entry's nested record from the first byte of
  // the table record, as written below version 40 (0 without one).
  uint32_t CurNestedOffset(uint32_t version) const;
  // Reads nested entries from the cursor until a 32-bit 0, the end of the
  // record, an entry of a kind the table does not hold, or a length that
  // does not fit; each body is read by the entry. onEntry sees each entry with its record's offset from the
  // start of the table record. False when an entry's body is damaged.
  bool ReadNested(CBDScan& rec, uint32_t version, size_t recStart,
                  const std::function<void(CVelEntry*, uint32_t)>& onEntry);
  // The kind of a nested entry from its body (grids keep theirs inside).
  virtual uint32_t NestedKind(const uint8_t* body, size_t size, uint32_t version) const = 0;
  // An entry read from a file: registered under its number, given an id.
  CVelEntry* AdoptRead(std::unique_ptr<CVelEntry> entry, uint32_t frameId);
  // Sets the current entry from a stored 16-bit id of version 40 and up; an
  // id that names no entry of the table falls back (with a warning) to the
  // fallback's id.
  void SetCurFromStored16(uint32_t stored, CVelEntry* fallback, const char16_t* what);

  ITableDoc* m_doc;
  uint8_t m_format = 0;
  uint32_t m_storedCur = 0;  // the current number or id as read

 private:
  uint32_t m_kind;
  bool m_numbered;
  uint32_t m_id = 0;
  std::vector<std::unique_ptr<CVelEntry>> m_entries;
  std::map<int32_t, CVelEntry*> m_numbers;
  uint32_t m_nextNumber = 0;
  uint32_t m_curId = 0;
  CVelEntry* m_cur = nullptr;
};

}  // namespace veldb
