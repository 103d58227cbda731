// The 3-D line clipper: segments and points against an axis-aligned box.
#include <new>

#include "tarne/GeoProc.h"

namespace {

// Outcodes of a point against the box, one bit per face.
enum : uint32_t {
  kXLow = 1,
  kXHigh = 2,
  kYLow = 4,
  kYHigh = 8,
  kZHigh = 16,
  kZLow = 32,
};

uint32_t OutCode(const GEXT3& b, const GPOINT3D& p) {
  uint32_t c = 0;
  if (p.x < b.low.x) c |= kXLow;
  if (p.x > b.high.x) c |= kXHigh;
  if (p.y < b.low.y) c |= kYLow;
  if (p.y > b.high.y) c |= kYHigh;
  if (p.z < b.low.z) c |= kZLow;
  if (p.z > b.high.z) c |= kZHigh;
  return c;
}

// Moves p onto the plane where coordinate axis equals v, along the segment
// towards q.
void MoveOnto(GPOINT3D* p, const GPOINT3D& q, int axis, double v) {
  const double from[3] = {p->x, p->y, p->z}, to[3] = {q.x, q.y, q.z};
  const double t = (v - from[axis]) / (to[axis] - from[axis]);
  double out[3];
  for (int k = 0; k < 3; ++k) out[k] = k == axis ? v : from[k] + t * (to[k] - from[k]);
  *p = {out[0], out[1], out[2]};
}

// Cohen-Sutherland in space: true when a part of the segment lies in the
// box; the segment is left clipped as far as the loop went.
bool ClipSegment(const GEXT3& b, GLINE3D* s) {
  // Each pass puts one end exactly onto a face, so six passes per end suffice.
  for (int pass = 0; pass < 16; ++pass) {
    const uint32_t c0 = OutCode(b, s->start), c1 = OutCode(b, s->end);
    if (c0 & c1) return false;
    if ((c0 | c1) == 0) return true;
    GPOINT3D* p = c0 ? &s->start : &s->end;
    const GPOINT3D& q = c0 ? s->end : s->start;
    const uint32_t c = c0 ? c0 : c1;
    if (c & kZHigh)
      MoveOnto(p, q, 2, b.high.z);
    else if (c & kZLow)
      MoveOnto(p, q, 2, b.low.z);
    else if (c & kXLow)
      MoveOnto(p, q, 0, b.low.x);
    else if (c & kXHigh)
      MoveOnto(p, q, 0, b.high.x);
    else if (c & kYLow)
      MoveOnto(p, q, 1, b.low.y);
    else
      MoveOnto(p, q, 1, b.high.y);
  }
  return (OutCode(b, s->start) | OutCode(b, s->end)) == 0;
}

class CGLClip3 final : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GLCClipSeg3:
        return OnClip(MPARMPTR(const MSGS_GLCSeg3*));
      case MSG_GPSegVisible3:
        return OnSegVisible(MPARMPTR(const MSGS_GLCSeg3*));
      case MSG_GPPtInBox3:
        return OnPtInBox(MPARMPTR(const MSGS_GLCPt3*));
      case MSG_GPSegOutside3:
        return OnSegOutside(MPARMPTR(const MSGS_GLCSeg3*));
      default:
        return IM_RTN_NOTHING;
    }
  }

 private:
  static void* OnClip(const MSGS_GLCSeg3* r) {
    if (!r || !r->box || !r->segment) return RtnBool(false);
    return RtnBool(ClipSegment(*r->box, r->segment));
  }
  static void* OnSegVisible(const MSGS_GLCSeg3* r) {
    if (!r || !r->box || !r->segment) return RtnBool(false);
    GLINE3D copy = *r->segment;
    return RtnBool(ClipSegment(*r->box, &copy));
  }
  static void* OnPtInBox(const MSGS_GLCPt3* r) {
    if (!r || !r->box || !r->point) return RtnBool(false);
    return RtnBool(OutCode(*r->box, *r->point) == 0);
  }
  static void* OnSegOutside(const MSGS_GLCSeg3* r) {
    if (!r || !r->box || !r->segment) return RtnBool(false);
    return RtnBool((OutCode(*r->box, r->segment->start) & OutCode(*r->box, r->segment->end)) != 0);
  }
};

}  // namespace

IGeoProc* MakeGLClip3() { return new (std::nothrow) CGLClip3; }
