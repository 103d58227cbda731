// A map from object addresses to small values, for the object model's own
// bookkeeping of many objects at once (the selected objects, the master
// list's stamp slots): one flat table with linear probing, so that noting a
// million objects costs neither a heap block each nor a pointer chase.
//
// Invariants:
// - The table's size is a power of two, at most seven eighths full; null
//   marks a free entry and is never a key.
// - Every key sits at its home entry or after it with no free entry
//   between (erasing shifts the entries that follow back into place).
// - User-interface thread only, as the objects themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dbobject {

template <class V>
class PtrMap {
 public:
  // The value kept for the key, or null.
  V* Find(const void* key) {
    if (m_count == 0) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      Entry& e = m_table[i];
      if (e.key == key) return &e.value;
      if (!e.key) return nullptr;
    }
  }
  // The key's value, made from `value` when the key is new; the flag says
  // whether it was.
  std::pair<V*, bool> TryEmplace(const void* key, V value) {
    if ((m_count + 1) * 8 > m_table.size() * 7) Grow();
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      Entry& e = m_table[i];
      if (e.key == key) return {&e.value, false};
      if (!e.key) {
        e = Entry{key, value};
        ++m_count;
        return {&e.value, true};
      }
    }
  }
  void Set(const void* key, V value) { *TryEmplace(key, value).first = value; }
  bool Erase(const void* key) {
    if (m_count == 0) return false;
    size_t i = Home(key);
    for (;; i = (i + 1) & Mask()) {
      if (m_table[i].key == key) break;
      if (!m_table[i].key) return false;
    }
    // Later entries of the run move back over the hole when their home
    // entry does not lie between the hole and them.
    for (size_t j = (i + 1) & Mask();; j = (j + 1) & Mask()) {
      if (!m_table[j].key) break;
      const size_t home = Home(m_table[j].key);
      if (((j - home) & Mask()) >= ((j - i) & Mask())) {
        m_table[i] = m_table[j];
        i = j;
      }
    }
    m_table[i] = Entry{};
    --m_count;
    return true;
  }
  size_t Size() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  void Clear() {
    std::vector<Entry>().swap(m_table);
    m_count = 0;
  }

 private:
  struct Entry {
    const void* key = nullptr;
    V value{};
  };
  size_t Mask() const { return m_table.size() - 1; }
  size_t Home(const void* key) const {
    // Addresses of heap blocks differ in their middle bits: a multiply
    // spreads them over the top bits, which pick the entry.
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> m_shift);
  }
  void Grow() {
    std::vector<Entry> old;
    old.swap(m_table);
    m_table.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    m_shift = 64;
    for (size_t n = m_table.size(); n > 1; n >>= 1) --m_shift;
    m_count = 0;
    for (const Entry& e : old)
      if (e.key) TryEmplace(e.key, e.value);
  }

  std::vector<Entry> m_table;
  size_t m_count = 0;
  uint32_t m_shift = 64;
};

}  // namespace dbobject
