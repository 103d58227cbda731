// The glyph cache of the layout faces: metrics entries and small rendered
// bitmaps, kept for the life of the layout font manager.
//
// Invariants: every record starts with its own byte size; the sorted index
// holds each key once, ascending as an unsigned 64-bit number; an entry's
// bitmap number is -1 or a valid position in the bitmap index. Records are
// only ever added. A pointer answered stays valid until the next record is
// added to the same store.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnw/Font.h"

class CGlyphCache : public IMObject {
 public:
  CGlyphCache();
  void* Msg(MSGDISPATCH) override;

  // Direct forms of the messages for the faces' hot paths.
  FONTMETRICS* Find(uint64_t key);
  FONTMETRICS* Add(uint64_t key, const FONTMETRICS& entry);
  // Reserves a bitmap record with the header's size for the entry of key;
  // null when the entry is missing, has a bitmap already, or the header's
  // size is not rows x pitch + 32.
  FONTBITMAP* AddBitmap(uint64_t key, const FONTBITMAP& header);
  FONTBITMAP* Bitmap(const FONTMETRICS* entry);
  // Entries never move within the store: an entry's offset finds it again
  // without a search.
  uint32_t OffsetOf(const FONTMETRICS* e) const {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(e) - m_entries.data());
  }
  FONTMETRICS* AtOffset(uint32_t offset) { return EntryAt(offset); }

  size_t EntryCount() const { return m_sorted.size(); }
  size_t BitmapCount() const { return m_bitmapIndex.size(); }
  // Bytes held by the four stores.
  size_t MemoryBytes() const;

 private:
  void* OnFind(const MSGS_FontCacheFind* r);
  void* OnAdd(const MSGS_FontCacheAdd* r);
  void* OnAddBitmap(const MSGS_FontCacheAddBitmap* r);
  FONTMETRICS* EntryAt(uint32_t offset) { return reinterpret_cast<FONTMETRICS*>(m_entries.data() + offset); }

  std::vector<uint8_t> m_entries;       // grows in 1 MiB steps
  std::vector<uint8_t> m_bitmaps;       // grows in 2 MiB steps
  std::vector<uint32_t> m_sorted;       // entry offsets by key
  std::vector<uint64_t> m_keys;         // the same entries' keys, searched without touching the entries
  std::vector<uint32_t> m_bitmapIndex;  // bitmap offsets by number
  uint32_t m_insertAt = 0;
};
