// Where each object first stands among the entries of a selection set, kept
// exact as entries are appended, emptied, replaced and cleared, so that a
// lookup does not scan the entries. Emptied (null) entries are indexed too:
// asking for null answers the first emptied entry, as a scan would.
//
// The index keeps positions only; an object is known by the entry its first
// position names. So an entry may change only between Leave and Join.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnc/ObjectModel.h"

class CSelSetIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // False once an allocation failed; the owner then scans until Clear.
  bool Valid() const noexcept { return m_bValid; }
  // Room for capacity entries.
  void Reserve(uint32_t capacity);
  // The first position of p among the entries, or kNone.
  uint32_t First(IMObject* const* items, IMObject* p) const;
  // Before items[pos], the first entry of its object, changes.
  void Leave(IMObject* const* items, uint32_t pos);
  // After items[pos] was written (appended, or changed after Leave).
  void Join(IMObject* const* items, uint32_t pos);
  // Forgets every entry and is valid again.
  void Clear();
  // Indexes the n entries anew.
  void Rebuild(IMObject* const* items, uint32_t n);

 private:
  // The head slot of p in the table, or null.
  uint32_t* Find(IMObject* const* items, IMObject* p);
  const uint32_t* Find(IMObject* const* items, IMObject* p) const;
  void Insert(IMObject* const* items, IMObject* p, uint32_t pos);
  void Erase(IMObject* const* items, uint32_t* slot);
  void Grow(IMObject* const* items);
  size_t Home(IMObject* p) const noexcept;
  void Drop();

  bool m_bValid = true;
  // Open addressing with linear probing: each used slot holds the first
  // position of one object, kNone marks a free slot. A power of two long, at
  // most half used, so that adding an entity allocates only on a doubling.
  std::vector<uint32_t> m_table;
  size_t m_nUsed = 0;
  // Per entry: the next position of its object, in rising order, and for a
  // first position the last one.
  std::vector<uint32_t> m_next;
  std::vector<uint32_t> m_last;
  // Emptied entries as a min-heap: only the first of them is ever taken.
  std::vector<uint32_t> m_empty;
};
