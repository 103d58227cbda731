// Interactive resizing of box objects by their handles. One resize runs at
// a time, so its state is the module's.
#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarne/Canvas.h"
#include "tarne/GeoProc.h"

namespace {

// CheckResizeXT fills this when a drag starts, PrepResizeXT derives the new centre, size and scale
// from it, and ResizeNodes2XT applies them to points.
struct ResizeState {
  GEXT3 box{};
  GPOINT2D oldCentre{}, oldSize{};
  GPOINT2D newCentre{}, newSize{};
  GPOINT2D last{};
  int32_t handle = 0;
  GPOINT2D scale{1, 1};
};
ResizeState g_resize;  // user-interface thread only

// The new size over the old; an axis without size keeps scale 1, so that a
// flat box stays flat instead of turning every point into NaN.
double Scale(double now, double was) { return was != 0 ? now / was : 1; }

}  // namespace

int32_t CDbEntity::CheckResizeXT(MOUSEPKT* pkt, GEXT3* box) {
  if (!pkt || !box) return 0;
  IMObject* ctl = pkt->target ? static_cast<IMObject*>(pkt->target) : static_cast<IMObject*>(pkt->window);
  auto* gp = ctl ? static_cast<IMObject*>(ctl->Msg(MSG_CnvGetGDraw, 0)) : nullptr;
  if (!gp) return 0;
  ResizeState& s = g_resize;
  s.box = *box;
  s.oldCentre = s.newCentre = GPOINT2D{(box->low.x + box->high.x) / 2, (box->low.y + box->high.y) / 2};
  s.oldSize = s.newSize = GPOINT2D{box->high.x - box->low.x, box->high.y - box->low.y};
  s.scale = GPOINT2D{1, 1};
  // The drag is measured from the grid cursor, so the first dx and dy in PrepResizeXT are relative
  // to this point and not to the handle.
  if (const auto* p = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrGrid])) s.last = GPOINT2D{p->x, p->y};
  const GPOINT2D corners[2] = {{box->low.x, box->low.y}, {box->high.x, box->high.y}};
  MSGS_GPHitHandles h{corners, pkt->x, pkt->y};
  s.handle = AsInt(gp->Msg(MSG_GPHitHandles, MpPtr(&h)));
  return s.handle != 0 ? 1 : 0;
}

int32_t CDbEntity::PrepResizeXT(GPOINT2D* pt) {
  if (!pt) return 0;
  ResizeState& s = g_resize;
  s.newCentre = s.oldCentre;
  s.newSize = s.oldSize;
  const double dx = pt->x - s.last.x;
  const double dy = pt->y - s.last.y;
  s.last = *pt;
  // Bits 8 and 2 move the low and high x edge, bits 4 and 1 the low and high y edge. The centre
  // shifts by half the change so that the opposite edge stays put: for x from 0 to 10, bit 2 and
  // dx 2 give size 12, centre 6 and scale 1.2, which maps 0 to 0 and 10 to 12.
  if (s.handle & 8) {
    s.newSize.x -= dx;
    s.newCentre.x += dx / 2;
  } else if (s.handle & 2) {
    s.newSize.x += dx;
    s.newCentre.x += dx / 2;
  }
  if (s.handle & 4) {
    s.newSize.y -= dy;
    s.newCentre.y += dy / 2;
  } else if (s.handle & 1) {
    s.newSize.y += dy;
    s.newCentre.y += dy / 2;
  }
  // Here the centre stays and both sides move, hence twice the pointer's step in the size.
  if (s.handle & 0x100) {
    s.newSize.x += 2 * dx;
    s.newSize.y += 2 * dy;
  }
  s.scale = GPOINT2D{Scale(s.newSize.x, s.oldSize.x), Scale(s.newSize.y, s.oldSize.y)};
  return 0;
}

void CDbEntity::ResizeNodes2XT(uint32_t count, GPOINT2D* pts) {
  if (!pts) return;
  const ResizeState& s = g_resize;
  for (uint32_t i = 0; i < count; ++i) {
    // The offset from the old centre is scaled before the new centre is added; scaling the raw
    // coordinate would also move the box away from its place.
    pts[i].x = (pts[i].x - s.oldCentre.x) * s.scale.x + s.newCentre.x;
    pts[i].y = (pts[i].y - s.oldCentre.y) * s.scale.y + s.newCentre.y;
  }
}

void CDbEntity::DrawHandlesXT(IGeoProc* gp, bool keepColors, GEXT3* box) {
  if (!gp || !box) return;
  // The order is low corner, then high corner, the same as in the hit test of CheckResizeXT.
  const double rect[4] = {box->low.x, box->low.y, box->high.x, box->high.y};
  MSGS_GPDrawHandles r{rect, static_cast<uint8_t>(keepColors ? 1 : 0), {}};
  reinterpret_cast<IMObject*>(gp)->Msg(MSG_GPDrawHandles, MpPtr(&r));
}
