// The name index of a registered pack. Look-ups by name are on the drawing
// paths (cursors, bitmaps, templates), so each pack's entries are hashed once
// when it is registered instead of walked at every look-up.
//
// Names compare as the walk always compared them: the entry's UTF-8 name,
// decoded up to its end or its first ill-formed byte, against the wanted
// UTF-16 name, with ASCII letters folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/resources/PackWalkImpl.h"

// Whether an entry's UTF-8 name is the wanted name.
bool PackNameIs(const char* utf8, const char16_t* wanted) noexcept;

class PackIndex {
 public:
  // Indexes the pack's entries; false when memory runs out, and look-ups of
  // that pack then walk it.
  bool Build(const uint8_t* first, size_t size);
  // Whether this index was built over that block.
  bool Covers(const uint8_t* first, size_t size) const noexcept { return first == m_first && size == m_size; }
  // The first entry of that name, in the pack's order; null when none.
  const PackEntry* Find(const char16_t* name) const noexcept;

 private:
  const uint8_t* m_first = nullptr;
  size_t m_size = 0;
  std::vector<PackEntry> m_entries;
  std::vector<uint64_t> m_hashes;  // beside m_entries
  std::vector<uint32_t> m_slots;   // entry number + 1, or 0 when empty
  uint32_t m_mask = 0;
};
