// The colour definition table (kind 20): pages of 256 colour values that
// the palette manager resolves references of palette 16 and up through.
// 128 stands for "not defined"; values of 0x1000000 and more are colours,
// smaller ones references resolved in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "file/DrawingWriter.h"
#include "tables/TableDoc.h"

namespace veldb {

class CVelColorDefTbl {
 public:
  static constexpr uint32_t kUndefined = 128;
  static constexpr uint32_t kOutside = 0xFFFFFF;  // the answer past the last entry

  // A new table: one page of undefined entries, no object id (the frame
  // carries 0 and reading gives a fresh one).
  explicit CVelColorDefTbl(ITableDoc* doc);

  uint32_t Id() const { return m_id; }
  uint32_t Pages() const { return static_cast<uint32_t>(m_values.size() / 256); }
  uint32_t Get(uint32_t index) const { return index < m_values.size() ? m_values[index] : kOutside; }
  // False, nothing changed, for an index past the last entry.
  bool Set(uint32_t index, uint32_t value);

  uint32_t BodySize() const { return 8 + 4 * static_cast<uint32_t>(m_values.size()); }
  bool Write(DrawingWriter& out) const;
  void WriteRecord(RecWriter& w, uint32_t version) const;
  // Reads the record (frame included). A page count whose colours the
  // record does not hold is cut to the pages that are there, with a
  // warning; a record too short for its fixed part fails.
  bool ReadRecord(CBDScan& rec, uint32_t version);

 private:
  ITableDoc* m_doc;
  uint32_t m_id = 0;
  uint32_t m_reserved = 0;
  std::vector<uint32_t> m_values;
};

}  // namespace veldb
