// The bounded walk over a pack's entries: the one place where pack bytes are
// read. Every entry is checked against the bytes that are left before any of
// it is used; the walk stops at the end mark or at the first damage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ByteScan.h"

struct PackEntry {
  const uint8_t* entry;
  const char* name;  // UTF-8, terminated inside the entry
  const uint8_t* data;
  uint32_t stored;
  uint32_t original;
};

class PackWalk {
 public:
  // The size bytes from the pack's first entry (the block less its magic).
  PackWalk(const uint8_t* first, size_t size) noexcept : m_scan(first, size) {}

  // The next entry; false at the end mark and at the first damage.
  bool Next(PackEntry* e) noexcept;
  bool AtEnd() const noexcept { return m_end; }
  bool Damaged() const noexcept { return m_damaged; }

 private:
  bool Damage() noexcept {
    m_damaged = true;
    return false;
  }

  CBDScan m_scan;
  bool m_end = false;
  bool m_damaged = false;
};

// True when the whole block is a sound pack: the magic's four bytes, entries
// that each lie within the block, and the end mark. count receives the number
// of entries when not null.
bool PackCheck(const uint8_t* block, size_t size, uint32_t* count = nullptr) noexcept;
