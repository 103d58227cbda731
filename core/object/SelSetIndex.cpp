// The position index of selection sets.
#include <algorithm>
#include <functional>
#include <new>

#include "object/SelSetIndexImpl.h"

namespace {

// Tables this long or longer are given back on a clear rather than wiped.
constexpr size_t kKeepOnClear = 16384;

}  // namespace

void CSelSetIndex::Reserve(uint32_t capacity) {
  // The link arrays grow but do not shrink, and an invalid index takes no room until Clear makes
  // it valid again.
  if (!m_bValid || capacity <= m_next.size()) return;
  try {
    m_next.resize(capacity, kNone);
    m_last.resize(capacity, kNone);
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

// Does not test m_bValid: after Drop it answers kNone for everything, so the caller must ask Valid
// first.
uint32_t CSelSetIndex::First(IMObject* const* items, IMObject* p) const {
  if (!p) return m_empty.empty() ? kNone : m_empty.front();
  const uint32_t* slot = Find(items, p);
  return slot ? *slot : kNone;
}

void CSelSetIndex::Leave(IMObject* const* items, uint32_t pos) {
  if (!m_bValid) return;
  IMObject* p = items[pos];
  if (!p) {
    // This takes the smallest emptied position off the heap whatever pos is, which is why pos must
    // be the first null entry.
    std::pop_heap(m_empty.begin(), m_empty.end(), std::greater<>());
    m_empty.pop_back();
    return;
  }
  uint32_t* slot = Find(items, p);
  if (!slot) return;
  const uint32_t next = m_next[pos];
  if (next == kNone) {
    Erase(items, slot);
  } else {
    // The last position is kept at the first one, so it moves along with the head. With positions
    // 2, 5 and 9, leaving 2 makes 5 the head with 9 as its last.
    m_last[next] = m_last[pos];
    *slot = next;
  }
  m_next[pos] = kNone;
}

void CSelSetIndex::Join(IMObject* const* items, uint32_t pos) {
  if (!m_bValid) return;
  try {
    if (pos >= m_next.size()) Reserve(pos + 1);
    // Reserve reports a failure just by dropping the index, so validity is tested again.
    if (!m_bValid) return;
    m_next[pos] = kNone;
    IMObject* p = items[pos];
    if (!p) {
      m_empty.push_back(pos);
      std::push_heap(m_empty.begin(), m_empty.end(), std::greater<>());
      return;
    }
    // The table does not name pos yet, so a hit here is another entry of the same object.
    uint32_t* slot = Find(items, p);
    if (!slot) {
      Insert(items, p, pos);
      m_last[pos] = pos;
      return;
    }
    const uint32_t first = *slot;
    if (pos < first) {
      m_next[pos] = first;
      m_last[pos] = m_last[first];
      *slot = pos;
    } else if (pos > m_last[first]) {
      // The usual case when appending: the kept last position saves a walk along the list.
      m_next[m_last[first]] = pos;
      m_last[first] = pos;
    } else {
      // Only a replacement by an object the set already holds further on
      // lands in the middle of its positions.
      uint32_t q = first;
      while (m_next[q] < pos) q = m_next[q];
      // q is now the nearest position below pos. Joining 4 to the list 1, 7 stops at q = 1 and
      // links 1 to 4 and 4 to 7. The walk ends before kNone because pos lies below the last
      // position.
      m_next[pos] = m_next[q];
      m_next[q] = pos;
    }
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

void CSelSetIndex::Clear() {
  if (m_table.size() >= kKeepOnClear)
    std::vector<uint32_t>().swap(m_table);
  else
    std::fill(m_table.begin(), m_table.end(), kNone);
  // The link arrays keep their old values: Join writes the link of a position, and the last
  // position of a new head, before they are read.
  m_nUsed = 0;
  m_empty.clear();
  m_bValid = true;
}

void CSelSetIndex::Rebuild(IMObject* const* items, uint32_t n) {
  // Clear also revives an index that was dropped, so a rebuild can succeed after an earlier
  // failure.
  Clear();
  Reserve(n);
  for (uint32_t i = 0; i < n && m_bValid; ++i) Join(items, i);
}

void CSelSetIndex::Drop() {
  m_bValid = false;
  // Swapping with a temporary gives the memory back, which clear() would not do.
  std::vector<uint32_t>().swap(m_table);
  m_nUsed = 0;
  std::vector<uint32_t>().swap(m_empty);
}

size_t CSelSetIndex::Home(IMObject* p) const noexcept {
  // Objects are heap blocks: mix the address so that their shared low and
  // high bits do not crowd the probes.
  uint64_t h = reinterpret_cast<uintptr_t>(p);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  // The low bits of a product depend on just the low bits of its factors, so the high half is
  // folded down to where the mask picks the slot.
  h ^= h >> 33;
  return static_cast<size_t>(h) & (m_table.size() - 1);
}

// The probe ends because at least half the slots are free. Each used slot is compared through
// items, so the entries at first positions must still hold their objects.
const uint32_t* CSelSetIndex::Find(IMObject* const* items, IMObject* p) const {
  if (m_table.empty()) return nullptr;
  const size_t mask = m_table.size() - 1;
  for (size_t i = Home(p);; i = (i + 1) & mask) {
    const uint32_t pos = m_table[i];
    if (pos == kNone) return nullptr;
    if (items[pos] == p) return &m_table[i];
  }
}

uint32_t* CSelSetIndex::Find(IMObject* const* items, IMObject* p) {
  return const_cast<uint32_t*>(static_cast<const CSelSetIndex*>(this)->Find(items, p));
}

void CSelSetIndex::Insert(IMObject* const* items, IMObject* p, uint32_t pos) {
  // Grown before probing: with 64 slots the 32nd object still fits, and the 33rd doubles the
  // table. An empty table grows here as well.
  if ((m_nUsed + 1) * 2 > m_table.size()) Grow(items);
  const size_t mask = m_table.size() - 1;
  size_t i = Home(p);
  while (m_table[i] != kNone) i = (i + 1) & mask;
  m_table[i] = pos;
  ++m_nUsed;
}

void CSelSetIndex::Erase(IMObject* const* items, uint32_t* slot) {
  // Backward shift: a later slot of the probe run moves into the hole when
  // its home does not lie between the hole and it.
  const size_t mask = m_table.size() - 1;
  size_t hole = static_cast<size_t>(slot - m_table.data());
  for (size_t i = (hole + 1) & mask; m_table[i] != kNone; i = (i + 1) & mask) {
    const size_t home = Home(items[m_table[i]]);
    // With the hole at 3, an object in slot 5 whose home is 2 moves back (3 >= 2), while one whose
    // home is 4 stays (1 < 2), since a probe from 4 would miss slot 3.
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      m_table[hole] = m_table[i];
      hole = i;
    }
  }
  m_table[hole] = kNone;
  --m_nUsed;
}

void CSelSetIndex::Grow(IMObject* const* items) {
  // Allocated before the swap, so a failed allocation leaves the table as it was for Join to drop.
  std::vector<uint32_t> old(m_table.empty() ? 64 : m_table.size() * 2, kNone);
  old.swap(m_table);
  const size_t mask = m_table.size() - 1;
  for (const uint32_t pos : old) {
    if (pos == kNone) continue;
    // The table holds positions and no hashes, so each home is worked out again from the entry's
    // object.
    size_t i = Home(items[pos]);
    while (m_table[i] != kNone) i = (i + 1) & mask;
    m_table[i] = pos;
  }
}
