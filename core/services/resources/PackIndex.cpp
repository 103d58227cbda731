#include <new>
#include <string>

#include "services/resources/PackIndexImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/Utf.h"

namespace {

constexpr char16_t Fold(char16_t c) noexcept { return AsciiLower(c); }

// FNV-1a over the folded units.
struct NameHasher {
  uint64_t h = 0xcbf29ce484222325ull;
  void Add(char16_t c) noexcept { h = (h ^ Fold(c)) * 0x100000001b3ull; }
};

// Hands the units of a UTF-8 name to fn, a few at a time, until the name
// ends or a byte is ill-formed. fn answers false to stop early.
template <class Fn>
bool ForEachUnit(const char* utf8, Fn fn) {
  const auto* src = reinterpret_cast<const uint8_t*>(utf8);
  const uint8_t* end = src;
  while (*end) ++end;
  for (;;) {
    char16_t buf[64];
    char16_t* dst = buf;
    const UTFRESULT r = Utf8ToUtf16(&src, end, &dst, buf + 64);
    for (const char16_t* c = buf; c < dst; ++c)
      if (!fn(*c)) return false;
    if (r != UTF_TARGET_FULL) return true;
  }
}

uint64_t HashUtf16(const char16_t* name) noexcept {
  NameHasher h;
  for (; *name; ++name) h.Add(*name);
  return h.h;
}

uint64_t HashUtf8(const char* name) {
  NameHasher h;
  ForEachUnit(name, [&](char16_t c) {
    h.Add(c);
    return true;
  });
  return h.h;
}

}  // namespace

bool PackNameIs(const char* utf8, const char16_t* wanted) noexcept {
  // ASCII compares unit by unit; only a name with other characters is decoded.
  const auto* a = reinterpret_cast<const uint8_t*>(utf8);
  const char16_t* b = wanted;
  for (; *a < 0x80 && *b < 0x80; ++a, ++b) {
    if (Fold(*a) != Fold(*b)) return false;
    if (*a == 0) return true;
  }
  b = wanted;
  const bool same = ForEachUnit(utf8, [&](char16_t c) {
    if (*b == 0 || Fold(c) != Fold(*b)) return false;
    ++b;
    return true;
  });
  return same && *b == 0;
}

bool PackIndex::Build(const uint8_t* first, size_t size) {
  m_first = nullptr;
  m_size = 0;
  m_entries.clear();
  m_hashes.clear();
  m_slots.clear();
  try {
    PackWalk walk(first, size);
    PackEntry e;
    while (walk.Next(&e)) {
      m_entries.push_back(e);
      m_hashes.push_back(HashUtf8(e.name));
    }
    uint32_t cap = 16;
    while (cap < m_entries.size() * 2) cap *= 2;
    m_slots.assign(cap, 0);
    m_mask = cap - 1;
    std::u16string wide;
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
      wide.clear();
      ForEachUnit(m_entries[i].name, [&](char16_t c) {
        wide.push_back(c);
        return true;
      });
      // A later entry of a name already indexed is never found, as in a walk.
      uint32_t s = static_cast<uint32_t>(m_hashes[i]) & m_mask;
      bool taken = false;
      for (; m_slots[s] != 0 && !taken; s = (s + 1) & m_mask) {
        const uint32_t j = m_slots[s] - 1;
        taken = m_hashes[j] == m_hashes[i] && PackNameIs(m_entries[j].name, wide.c_str());
      }
      if (!taken) m_slots[s] = i + 1;
    }
  } catch (const std::bad_alloc&) {
    m_entries.clear();
    m_hashes.clear();
    m_slots.clear();
    return false;
  }
  m_first = first;
  m_size = size;
  return true;
}

const PackEntry* PackIndex::Find(const char16_t* name) const noexcept {
  if (m_slots.empty()) return nullptr;
  const uint64_t hash = HashUtf16(name);
  for (uint32_t s = static_cast<uint32_t>(hash) & m_mask; m_slots[s] != 0; s = (s + 1) & m_mask) {
    const uint32_t j = m_slots[s] - 1;
    if (m_hashes[j] == hash && PackNameIs(m_entries[j].name, name)) return &m_entries[j];
  }
  return nullptr;
}
