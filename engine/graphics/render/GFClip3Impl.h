// The fill-area builder's private state.
//
// Invariants:
// - m_pEntries holds m_nCap entries (allocated through the system object),
//   the first m_nCount of them in use; m_nCap * sizeof(GFCENTRY) fits the
//   32-bit size of MSG_SysRealloc.
// - Every contour and every open path is a ring of entries linked by next and
//   prev, all indices below m_nCount. A closed contour's first entry carries
//   GFC_HEAD; an open path's first entry GFC_START and its last GFC_END (one
//   entry carries both for a path of one point).
// - m_bOpen is 1 while any open path was added since the last join or reset.
#pragma once

#include <cstdint>

#include "tarne/GeoProc.h"

enum : uint32_t {
  GFC_VERTEX = 0x20,
  GFC_3D = 0x40,
  GFC_HEAD = 0x80,
  GFC_START = 0x400,
  GFC_END = 0x800,
  GFC_FREE = GFC_START | GFC_END,
};

struct GFCENTRY {
  double x;
  double y;
  double z;
  uint32_t next;
  uint32_t prev;
  uint32_t flags;
  uint32_t pad;
};
static_assert(sizeof(GFCENTRY) == 40 && offsetof(GFCENTRY, next) == 24 && offsetof(GFCENTRY, flags) == 32);

class CGFClip3 final : public IGFClip3 {
 public:
  explicit CGFClip3(IGeoProc* parent);
  ~CGFClip3() override;
  void* Msg(MSGDISPATCH) override;

  static constexpr uint32_t kFirstCapacity = 8092;
  static constexpr uint32_t kGrowStep = 1024;

 private:
  void* OnAdd(const MSGS_GFCPath* r, bool is3d, bool closed);
  void* OnReset();
  void* OnJoin();
  void* OnStroke();
  void* OnFill();
  void* OnBounds(double* out);

  bool Reserve(uint32_t n);
  void Reverse(uint32_t from);
  void Splice(uint32_t i, uint32_t c);
  GPOINT3D Pt(uint32_t k) const { return {m_pEntries[k].x, m_pEntries[k].y, m_pEntries[k].z}; }

  IGeoProc* m_pParent;
  uint32_t m_nCount = 0;
  uint32_t m_nCap = 0;
  uint8_t m_bOpen = 0;
  GFCENTRY* m_pEntries = nullptr;
};
