/*
 * Stores glyph metrics and bitmaps in growing byte stores, found by a 64-bit key. Two parallel
 * arrays, sorted by key, hold the keys and the entry offsets, while each entry carries an index to
 * its bitmap or -1. Add and AddBitmap both begin with Find, and Add relies on the insert position
 * that a miss leaves behind. Offsets are kept instead of pointers because a store may move when it
 * grows, so pointers handed out last only until then.
 */
#include <cstring>

#include "draw/fonts/GlyphCacheImpl.h"

namespace {

constexpr size_t kEntryStep = 1 << 20;
constexpr size_t kBitmapStep = 2 << 20;
constexpr size_t kIndexStep = 65536;

// Grows a store by whole steps so that a page of text seldom reallocates.
template <class V>
void Room(V& v, size_t more, size_t step) {
  // Rounds the need up to whole steps: 65536 elements plus one, with a step of 65536, reserve
  // 131072.
  if (v.size() + more > v.capacity()) v.reserve((v.size() + more + step - 1) / step * step);
}

bool HeaderOk(const FONTBITMAP& b) {
  if (b.rows < 0 || b.width < 0 || b.pitch < 0) return false;
  // The product is taken in 64 bits so that large counts cannot wrap. Ten rows with a pitch of 16
  // demand a size of exactly 192.
  const int64_t bytes = int64_t{b.rows} * b.pitch + 32;
  return bytes == b.size && b.width <= b.pitch;
}

}  // namespace

CGlyphCache::CGlyphCache() {
  m_entries.reserve(kEntryStep);
  m_sorted.reserve(kIndexStep);
  m_keys.reserve(kIndexStep);
}

void* CGlyphCache::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case GlyphCacheMsg::MSG_FontCacheAdd:
      return OnAdd(MPARMPTR(const MSGS_FontCacheAdd*));
    case GlyphCacheMsg::MSG_FontCacheAddBitmap:
      return OnAddBitmap(MPARMPTR(const MSGS_FontCacheAddBitmap*));
    case GlyphCacheMsg::MSG_FontCacheFind:
      return OnFind(MPARMPTR(const MSGS_FontCacheFind*));
    default:
      return nullptr;
  }
}

FONTMETRICS* CGlyphCache::Find(uint64_t key) {
  // A binary search without branches on the comparisons: the halving steps
  // are fixed by the count, so the processor need not guess.
  const uint64_t* keys = m_keys.data();
  size_t n = m_keys.size();
  if (n == 0) {
    m_insertAt = 0;
    return nullptr;
  }
  const uint64_t* base = keys;
  // For keys 10, 20, 30 and a search for 25, base moves to 20, then stays because 30 is greater.
  // As 20 is below 25, the insert position becomes 2.
  while (n > 1) {
    const size_t half = n / 2;
    base = base[half] <= key ? base + half : base;
    n -= half;
  }
  const size_t at = static_cast<size_t>(base - keys);
  if (*base == key) return EntryAt(m_sorted[at]);
  m_insertAt = static_cast<uint32_t>(at + (*base < key ? 1 : 0));
  return nullptr;
}

FONTMETRICS* CGlyphCache::Add(uint64_t key, const FONTMETRICS& entry) {
  // A present key is refused, not overwritten. The miss also sets m_insertAt, so no other Find may
  // come between this call and the inserts below.
  if (Find(key)) return nullptr;
  Room(m_entries, sizeof(FONTMETRICS), kEntryStep);
  Room(m_sorted, 1, kIndexStep);
  Room(m_keys, 1, kIndexStep);
  const uint32_t offset = static_cast<uint32_t>(m_entries.size());
  // Entries are always stored at their own fixed size, whatever the caller's
  // size field says.
  m_entries.resize(offset + sizeof(FONTMETRICS));
  FONTMETRICS* e = EntryAt(offset);
  *e = entry;
  e->size = sizeof(FONTMETRICS);
  e->key = key;
  // Whatever index the caller's record held means nothing in this store; -1 marks an entry without
  // a bitmap until AddBitmap links one.
  e->bitmap = -1;
  // Both arrays take the new item at the same position, which keeps them sorted and in step.
  m_sorted.insert(m_sorted.begin() + m_insertAt, offset);
  m_keys.insert(m_keys.begin() + m_insertAt, key);
  return e;
}

FONTBITMAP* CGlyphCache::Bitmap(const FONTMETRICS* entry) {
  if (!entry || entry->bitmap < 0 || static_cast<size_t>(entry->bitmap) >= m_bitmapIndex.size())
    return nullptr;
  return reinterpret_cast<FONTBITMAP*>(m_bitmaps.data() + m_bitmapIndex[static_cast<size_t>(entry->bitmap)]);
}

FONTBITMAP* CGlyphCache::AddBitmap(uint64_t key, const FONTBITMAP& header) {
  FONTMETRICS* e = Find(key);
  if (!e || e->bitmap >= 0 || !HeaderOk(header)) return nullptr;
  // Sizes round up to a multiple of four, 182 to 184, so that the next bitmap header starts on a
  // four-byte offset.
  const size_t bytes = (static_cast<size_t>(header.size) + 3) & ~size_t{3};
  Room(m_bitmaps, bytes, kBitmapStep);
  Room(m_bitmapIndex, 1, kIndexStep);
  const uint32_t offset = static_cast<uint32_t>(m_bitmaps.size());
  m_bitmaps.resize(offset + bytes, 0);
  auto* b = reinterpret_cast<FONTBITMAP*>(m_bitmaps.data() + offset);
  // Only the header fields are copied; the pixels stay zero until the caller fills them.
  std::memcpy(b, &header, offsetof(FONTBITMAP, bits));
  b->loose = 0;
  e->bitmap = static_cast<int32_t>(m_bitmapIndex.size());
  m_bitmapIndex.push_back(offset);
  return b;
}

size_t CGlyphCache::MemoryBytes() const {
  return m_entries.capacity() + m_bitmaps.capacity() + (m_sorted.capacity() + m_bitmapIndex.capacity()) * 4 +
         m_keys.capacity() * 8;
}

void* CGlyphCache::OnFind(const MSGS_FontCacheFind* r) {
  if (!r || !r->key) return nullptr;
  FONTMETRICS* e = Find(*r->key);
  if (r->entry) *r->entry = e;
  if (!e) {
    if (r->bitmap) *r->bitmap = nullptr;
    return nullptr;
  }
  if (r->bitmap) {
    *r->bitmap = Bitmap(e);
    // The value 1 is no pointer: it reports that the metrics exist but the bitmap is still to be
    // added. The entry itself has already been passed out through r->entry.
    if (!*r->bitmap) return RtnU32(1);
  }
  return e;
}

void* CGlyphCache::OnAdd(const MSGS_FontCacheAdd* r) {
  if (!r || !r->key || !r->entry) return nullptr;
  FONTMETRICS* e = Find(*r->key);
  if (!e) {
    // A known key is accepted only when it brings a bitmap that the entry lacks; the stored
    // metrics then stay as they were.
    e = Add(*r->key, *r->entry);
  } else if (!r->bitmap || e->bitmap >= 0) {
    return nullptr;
  }
  if (e && r->bitmap) {
    FONTBITMAP* b = AddBitmap(*r->key, *r->bitmap);
    if (b)
      std::memcpy(b->bits, r->bitmap->bits,
                  static_cast<size_t>(r->bitmap->size) - offsetof(FONTBITMAP, bits));
    e = Find(*r->key);  // the entry store did not move, but find it again to be plain
  }
  return e;
}

void* CGlyphCache::OnAddBitmap(const MSGS_FontCacheAddBitmap* r) {
  if (!r || !r->key || !r->bitmap) return nullptr;
  return AddBitmap(*r->key, *r->bitmap);
}
