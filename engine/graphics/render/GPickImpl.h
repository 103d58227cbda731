// The pick processor: tests every primitive it is sent against a device
// rectangle around the cursor (the aperture) and records the first object
// whose geometry touched it.
//
// Invariants:
// - The aperture is ordered: m_ap.left <= m_ap.right, m_ap.top <= m_ap.bottom,
//   its edges included.
// - The parent outlives the processor and is not counted; every projection
//   and the transformation stack are the parent's.
// - m_pHitObj is set only while m_bHit is set (or by MSG_GPSetHitObj), and
//   only when it was empty: it names the first object hit since the reset.
#pragma once

#include <cstdint>

#include "tarne/GeoProc.h"

enum : int32_t {
  GP_PICK_FILLED = 1,   // filled shapes are hit anywhere inside (the default)
  GP_PICK_OUTLINE = 2,  // filled shapes are hit on their outline only
};

class CGPick final : public CGeoProc {
 public:
  explicit CGPick(IGeoProc* parent) : CGeoProc(false), m_pParent(parent) {}
  void InitPoint(const GPOINT3D* p);
  void InitWindow(const GPOINT3D* c1, const GPOINT3D* c2);
  void* Msg(MSGDISPATCH) override;

  // Outcode of a device point: 1 above, 2 below, 4 left, 8 right of the aperture.
  uint32_t OutCode(int64_t x, int64_t y) const;
  // The Cohen-Sutherland test of a device segment against the aperture.
  bool SegmentTouches(POINT a, POINT b) const;
  // Bounds mode, for spatial indexes of picks: every point a test looks at
  // widens the recorded box, in world coordinates (through the parent's
  // transformation stack as it stands, not through the view), and nothing is
  // ever hit, so an object sends all its geometry. An object whose hit test
  // touches the aperture in pick mode m, in any view, sends it only through
  // points inside its box recorded in the same mode under the same stack.
  void RecordBounds(bool on);
  // False when nothing was recorded since the last ResetBounds.
  bool RecordedBounds(GEXT3* out) const;
  void ResetBounds() { m_bBoxSet = false; }
  const RECT& Aperture() const noexcept { return m_ap; }
  IGeoProc* Parent() const noexcept { return m_pParent; }
  int32_t Mode() const noexcept { return m_nMode; }

  // The even-odd test of the aperture's centre against a closed device
  // polygon; edges come one at a time.
  struct CentreCount {
    int64_t cx, cy;
    uint32_t crossings = 0;
    void Edge(POINT a, POINT b);
  };

 private:
  POINT Dev(const GPOINT2D& p);
  POINT Dev(const GPOINT3D& p);
  // Records the world point; what a test does with the device point it
  // answers does not matter in bounds mode.
  POINT Widen(const GPOINT3D& w);
  void Hit(bool withObject);

  void TestPoint2(const GPOINT2D* p);
  void TestPoint3(const GPOINT3D* p);
  template <class P>
  void TestSegment(const P& a, const P& b);
  template <class P>
  void TestPolyline(const P* pts, uint32_t n);
  template <class P>
  void TestFilled(const P* pts, uint32_t n);

  void* OnRect(const GPRECT2* r, bool filled);
  void* OnPoints2(const MSGS_GPPoints2* r, bool filled);
  void* OnPoints3(const MSGS_GPPoints3* r);
  void* OnCurve2(MSGID gcMsg, const void* shape, bool filled);
  void* OnFillCircle2(const GCIR2D* c);
  void* OnCurve3(MSGID gcMsg, const void* shape);
  void* OnText(const void* rec, bool is3d);
  void* OnBox3(const GPOINT3D* corner);
  void* OnImageRect2(const MSGS_GPImageRect2* r);
  void* OnIsOutside(const GEXT3* box);

  IGeoProc* m_pParent;
  uint8_t m_bHit = 0;
  RECT m_ap{0, 0, 0, 0};
  IDbObject* m_pHitObj = nullptr;
  int32_t m_nMode = GP_PICK_FILLED;
  bool m_bRecord = false;
  bool m_bBoxSet = false;
  IMObject* m_pStack = nullptr;  // the parent's, while recording
  GEXT3 m_box{};
};
