// The free path ends of a fill-area builder while it joins open paths, kept
// so that the nearest end is found in logarithmic time instead of by a scan
// over every end.
//
// Invariants:
// - The index is a k-d tree laid out in one array: the node of the slot range
//   [lo, hi) sits at mid = (lo + hi) / 2, its children are [lo, mid) and
//   [mid + 1, hi); every point left of mid has a coordinate on the node's
//   axis not above the node's, every point right of it not below.
// - No end is added after Build (a removed one may come back); m_alive[mid] counts
//   the live ends of the node's range and m_minId[mid] is the least entry
//   index among them (kNone when none lives).
// - Nearest answers exactly what a scan in index order with Dist2Pts3 and a
//   strict "less than" answers: the least distance, and among equal distances
//   the least entry index. Subtrees are passed over only when every point in
//   them is provably farther, or equally far with a greater index.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnc/GTypes.h"

class CEndIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // Indexes the given ends: ids are entry indices (below idLimit), pts their points.
  void Build(const std::vector<uint32_t>& ids, const std::vector<GPOINT3D>& pts, uint32_t idLimit);
  // Takes one end out, or puts a removed one back; ends that were never
  // indexed are ignored.
  void Remove(uint32_t id) { SetLive(id, false); }
  void Restore(uint32_t id) { SetLive(id, true); }
  // The live end nearest to q, ties to the least id; kNone when none lives.
  uint32_t Nearest(const GPOINT3D& q) const;
  uint32_t Alive() const { return m_n ? m_alive[Mid(0, m_n)] : 0; }

 private:
  struct Best {
    double d;
    uint32_t id;
  };
  static uint32_t Mid(uint32_t lo, uint32_t hi) { return lo + (hi - lo) / 2; }
  void BuildRange(uint32_t lo, uint32_t hi);
  uint32_t Refresh(uint32_t lo, uint32_t hi);
  void SetLive(uint32_t id, bool live);
  void Search(uint32_t lo, uint32_t hi, const GPOINT3D& q, Best* best) const;

  uint32_t m_n = 0;
  std::vector<GPOINT3D> m_pt;     // per slot
  std::vector<uint32_t> m_id;     // per slot: entry index
  std::vector<uint32_t> m_alive;  // per node (slot of its mid)
  std::vector<uint32_t> m_minId;  // per node
  std::vector<uint8_t> m_axis;    // per node: 0 x, 1 y, 2 z
  std::vector<uint8_t> m_live;    // per slot
  std::vector<uint32_t> m_slot;   // per entry index: its slot, kNone when never indexed
};
