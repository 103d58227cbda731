// A document stand-in for the table tests: switches the test sets, ids
// from a counter, warnings kept, and the objects' uses the used scans see.
#pragma once

#include <string>
#include <vector>

#include "file/DrawingWriter.h"
#include "tables/TableDoc.h"

namespace vtest {

class TestDoc : public veldb::ITableDoc {
 public:
  bool snap = true, ortho = false, shown = true, printing = false, orthoOk = true;
  uint32_t bk = 0xFFFFFFFF;
  GPOINT3D last{0, 0, 0};
  std::vector<std::u16string> warnings;
  std::vector<uint32_t> layerChanges;
  std::vector<ObjectUse> uses;
  std::u16string symName;
  IMObject* symDef = nullptr;
  uint32_t symId = 0;

  bool IsSnapOn() override { return snap; }
  bool IsOrthoOn() override { return ortho; }
  bool IsGridShown() override { return shown; }
  bool IsPrinting() override { return printing; }
  uint32_t BkColor() override { return bk; }
  bool OrthoAllowed() override { return orthoOk; }
  GPOINT3D LastPoint() override { return last; }
  void LayerChanged(uint32_t id) override { layerChanges.push_back(id); }
  void Warn(const std::u16string& text) override { warnings.push_back(text); }
  IMObject* FindSymDef(std::u16string_view name) override { return name == symName ? symDef : nullptr; }
  IMObject* ObjectOfId(uint32_t id) override { return id == symId ? symDef : nullptr; }
  void EnumObjectUse(const std::function<void(const ObjectUse&)>& fn) override {
    for (const auto& u : uses) fn(u);
  }
};

// The records a table writes for a version, as one byte stream (the table
// record, then from version 40 its entries between sublist markers).
template <class Table>
std::vector<uint8_t> TableBytes(const Table& t, uint32_t version) {
  veldb::DrawingWriter w(version);
  t.Write(w);
  const auto& b = w.Bytes();
  return {b.begin() + static_cast<long>(w.HeaderSize()), b.end()};
}

// Reads such a stream back into a table made from a file: the table record,
// then (version 40 and up) each entry record between the markers.
template <class Table>
bool ReadTableBytes(Table* t, const std::vector<uint8_t>& bytes, uint32_t version) {
  CBDScan s(bytes.data(), bytes.size());
  const uint32_t n = CBDScan(bytes.data(), bytes.size()).Read32();
  CBDScan rec = s.Sub(n);
  if (!t->ReadRecord(rec, version)) return false;
  while (s.Remaining() >= 4) {
    const uint32_t len = CBDScan(s.GetPos(), 4).Read32();
    if (len == 5) {
      s.Skip(5);
      continue;
    }
    CBDScan e = s.Sub(len);
    if (s.Failed() || !t->ReadEntryRecord(e, version)) return false;
  }
  t->Loaded(version);
  return true;
}

}  // namespace vtest
