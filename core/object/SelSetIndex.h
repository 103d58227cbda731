// Where each object first stands among the entries of a selection set, kept
// exact as entries are appended, emptied, replaced and cleared, so that a
// lookup does not scan the entries. Emptied (null) entries are indexed too:
// asking for null answers the first emptied entry, as a scan would.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tarnc/ObjectModel.h"

class CSelSetIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // False once an allocation failed; the owner then scans until Clear.
  bool Valid() const noexcept { return m_bValid; }
  // Room for links of capacity entries.
  void Reserve(uint32_t capacity);
  // p was put at pos, after every other entry.
  void Appended(IMObject* p, uint32_t pos);
  // The entry at pos, the first of pOld, now holds pNew.
  void Changed(uint32_t pos, IMObject* pOld, IMObject* pNew);
  // The first position of p, or kNone.
  uint32_t First(IMObject* p) const;
  // Forgets every entry and is valid again.
  void Clear();
  // Indexes the n entries anew.
  void Rebuild(IMObject* const* items, uint32_t n);

 private:
  // The positions of one object, as a list through m_next in rising order.
  struct Chain {
    uint32_t first;
    uint32_t last;
  };
  void Link(IMObject* p, uint32_t pos);
  void Unlink(IMObject* p, uint32_t pos);
  void Drop();

  bool m_bValid = true;
  std::unordered_map<IMObject*, Chain> m_chains;
  std::vector<uint32_t> m_next;  // per entry: the next position of its object
  // Emptied entries as a min-heap: only the first of them is ever taken.
  std::vector<uint32_t> m_empty;
};
