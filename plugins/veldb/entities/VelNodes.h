// Node lists of the drawing entities: an IArray of GPOINT2D (element 16
// bytes) or GPOINT3D (24 bytes), grown by 128, aligned to 8, owned by the
// entity; and their record form, a signed 16-bit count and the nodes,
// read only when the record holds every node it counts.
//
// A list starts with room for one node and takes a whole grow step when
// nodes are added; a list read from a record holds exactly its nodes, so
// that a drawing of many short paths does not keep a grow step for each.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ArraySized.h"
#include "tarnc/ByteScan.h"

namespace veldb {

template <class P>
class VelNodes {
 public:
  explicit VelNodes(uint32_t growBy = 128) : m_ar(MakeArraySized(sizeof(P), growBy, 8, 1)) {}
  ~VelNodes() {
    if (m_ar) m_ar->Release();
  }
  VelNodes(const VelNodes&) = delete;
  VelNodes& operator=(const VelNodes&) = delete;

  IArray* Array() const noexcept { return m_ar; }
  // The array's slot, as attribute lists report it (a value set by name
  // hands its array to the slot).
  IArray** Slot() noexcept { return &m_ar; }
  uint32_t Count() const { return m_ar ? m_ar->ArCount() : 0; }
  P* Data() const { return m_ar ? static_cast<P*>(m_ar->ArData()) : nullptr; }
  P* At(uint32_t i) const { return i < Count() ? Data() + i : nullptr; }
  void Clear() {
    if (m_ar) m_ar->ArClear();
  }
  void Append(const P& p) {
    if (m_ar) m_ar->ArAppend(&p, 1);
  }
  // Empties the list and makes it n nodes long, with room for exactly
  // those: where they go, for the caller to fill; null (the list empty)
  // when there is no array or no memory.
  P* Resize(uint32_t n) {
    if (!m_ar) return nullptr;
    m_ar->ArClear();
    if (!ArReserveExact(m_ar, static_cast<int32_t>(n)) || !m_ar->ArSetCount(n)) return nullptr;
    return Data();
  }
  void Assign(const P* pts, uint32_t n) {
    Clear();
    if (m_ar && n) m_ar->ArAppend(pts, n);
  }
  // Takes a duplicate of another array as the node list (null: empties
  // it). An array of other elements than nodes is refused: false, the
  // list kept.
  bool TakeCopyOf(IArray* other) {
    if (other && other->ArElemSize() != sizeof(P)) return false;
    IArray* dup = other ? other->ArDup() : MakeArray(sizeof(P), 128, 8);
    if (!dup) return false;
    if (m_ar) m_ar->Release();
    m_ar = dup;
    return true;
  }
  void CopyFrom(const VelNodes& other) { TakeCopyOf(other.m_ar); }

 private:
  IArray* m_ar;
};

using VelNodes2 = VelNodes<GPOINT2D>;
using VelNodes3 = VelNodes<GPOINT3D>;

// Reads n nodes of 2 or 3 coordinates, doubles or floats; false (the
// cursor failed, nothing appended) when the body does not hold them all.
template <class P>
bool ReadNodes(CBDScan& s, int32_t n, bool floats, VelNodes<P>* out) {
  constexpr uint32_t dim = sizeof(P) / sizeof(double);
  static_assert(sizeof(P) == dim * sizeof(double));
  const uint64_t bytes = static_cast<uint64_t>(n < 0 ? 0 : n) * dim * (floats ? 4 : 8);
  if (n < 0 || !s.Need(bytes)) {
    s.Fail();
    return false;
  }
  const uint8_t* src = s.Take(static_cast<size_t>(bytes));
  if (!src) return false;
  P* dst = out->Resize(static_cast<uint32_t>(n));
  if (!dst) return !s.Failed();  // no memory: the list stays empty
  double* v = reinterpret_cast<double*>(dst);
  const size_t values = static_cast<size_t>(n) * dim;
  for (size_t i = 0; i < values; ++i) {
    if (floats) {
      uint32_t u = 0;
      for (uint32_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(src[4 * i + k]) << (8 * k);
      float f;
      std::memcpy(&f, &u, sizeof f);
      v[i] = f;
    } else {
      uint64_t u = 0;
      for (uint32_t k = 0; k < 8; ++k) u |= static_cast<uint64_t>(src[8 * i + k]) << (8 * k);
      std::memcpy(&v[i], &u, sizeof u);
    }
    // A node that is not a finite point makes the record damaged.
    if (!std::isfinite(v[i])) {
      s.Fail();
      return false;
    }
  }
  return !s.Failed();
}

template <class P>
void WriteNodes(RecWriter& w, const VelNodes<P>& nodes, uint32_t n) {
  constexpr uint32_t dim = sizeof(P) / sizeof(double);
  w.PutDoubles(reinterpret_cast<const double*>(nodes.Data()), size_t{n} * dim);
}

// The count a record can carry: signed 16 bits.
inline constexpr uint32_t kMaxRecNodes = 32767;

}  // namespace veldb
