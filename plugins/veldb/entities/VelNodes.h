// Node lists of the drawing entities: an IArray of GPOINT2D (element 16
// bytes) or GPOINT3D (24 bytes), grown by 128, aligned to 8, owned by the
// entity; and their record form, a signed 16-bit count and the nodes,
// read only when the record holds every node it counts.
#pragma once

#include <cstdint>
#include <cstring>

#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ByteScan.h"

namespace veldb {

template <class P>
class VelNodes {
 public:
  explicit VelNodes(uint32_t growBy = 128) : m_ar(MakeArray(sizeof(P), growBy, 8)) {}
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
  const uint64_t bytes = static_cast<uint64_t>(n < 0 ? 0 : n) * dim * (floats ? 4 : 8);
  if (n < 0 || !s.Need(bytes)) {
    s.Fail();
    return false;
  }
  out->Clear();
  for (int32_t i = 0; i < n; ++i) {
    double v[3] = {};
    for (uint32_t k = 0; k < dim; ++k) v[k] = floats ? s.ReadFloat() : s.ReadDouble();
    P p{};
    std::memcpy(&p, v, sizeof(P));
    out->Append(p);
  }
  return !s.Failed();
}

template <class P>
void WriteNodes(RecWriter& w, const VelNodes<P>& nodes, uint32_t n) {
  constexpr uint32_t dim = sizeof(P) / sizeof(double);
  const auto* v = reinterpret_cast<const double*>(nodes.Data());
  for (uint32_t i = 0; i < n * dim; ++i) w.PutDouble(v[i]);
}

// The count a record can carry: signed 16 bits.
inline constexpr uint32_t kMaxRecNodes = 32767;

}  // namespace veldb
