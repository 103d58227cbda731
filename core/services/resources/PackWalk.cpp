/*
 * Steps through a pack entry by entry, checking each length and offset before it is used. Once the
 * end mark or damage is met, the walk stays stopped. PackCheck runs the same walk over a whole
 * block to decide whether it is sound.
 */
#include <cstring>

#include "services/resources/PackWalkImpl.h"
#include "tarnc/PackMgr.h"

bool PackWalk::Next(PackEntry* e) noexcept {
  if (m_end || m_damaged) return false;
  const uint8_t* start = m_scan.GetPos();
  const uint32_t length = m_scan.Read32();
  // A pack that stops without its end mark is damaged, not finished.
  if (m_scan.Failed()) return Damage();
  if (length == PACK_END) {
    m_end = true;
    return false;
  }
  // A zero or short length would never reach the next entry.
  if (length <= PACK_ENTRY_HEADER || length - 4 > m_scan.Remaining()) return Damage();

  // A second scan limited to this entry, so header reads cannot run into the next one.
  CBDScan rec(start, length);
  rec.Skip(4);
  const uint32_t stored = rec.Read32();
  const uint32_t original = rec.Read32();
  rec.Skip(8);  // the file time
  const uint32_t dataOffset = rec.Read16();
  if (rec.Failed() || dataOffset <= PACK_ENTRY_HEADER || dataOffset > length || stored > length - dataOffset)
    return Damage();
  const char* name = reinterpret_cast<const char*>(start + PACK_ENTRY_HEADER);
  // The name must end before the data starts, so later readers can look for its terminator without
  // a limit.
  if (!std::memchr(name, 0, dataOffset - PACK_ENTRY_HEADER)) return Damage();

  m_scan.SetPos(start + length);
  e->entry = start;
  e->name = name;
  e->data = start + dataOffset;
  e->stored = stored;
  e->original = original;
  return true;
}

bool PackCheck(const uint8_t* block, size_t size, uint32_t* count) noexcept {
  if (count) *count = 0;
  // The smallest sound block is 8 bytes, the magic and an end mark, with a count of 0.
  if (!block || size < 8) return false;
  PackWalk walk(block + 4, size - 4);
  PackEntry e;
  uint32_t n = 0;
  while (walk.Next(&e)) ++n;
  if (count) *count = n;
  return walk.AtEnd();
}
