/*
 * Keeps the arithmetic of a layout box and hands grid, handle and font work to other objects by
 * message. A resize runs from BoxResize::Start, which stores the handle code and the cursor point,
 * through repeated To calls that turn each new point into a ResizeStep. A step may leave a
 * negative width or height, which stays until Order is called.
 */
#include "layout/BoxGeom.h"

#include <algorithm>

#include "entities/VelHelpersImpl.h"
#include "tables/TableMsgs.h"
#include "tarne/Canvas.h"

namespace veldb {

// Both ranges are worked out before the origin is overwritten, since each needs the old one.
// Origin (5, 1) with w = -2 and h = -3 spans x 3 to 5 and y 1 to 4, so it becomes origin (3, 4), w
// = 2, h = 3.
void VelBox::Order() {
  const double x0 = std::min(origin.x, origin.x + w), x1 = std::max(origin.x, origin.x + w);
  const double y0 = std::min(origin.y, origin.y - h), y1 = std::max(origin.y, origin.y - h);
  origin = {x0, y1};
  w = x1 - x0;
  h = y1 - y0;
}

bool VelBox::Point(int32_t index, GPOINT3D* out) const {
  if (!out) return false;
  switch (index) {
    case 0:
      *out = {origin.x + w / 2, origin.y, 0.0};
      return true;
    case 1:
      *out = {origin.x + w / 2, origin.y - h, 0.0};
      return true;
    case 2:
      *out = {origin.x, origin.y - h / 2, 0.0};
      return true;
    case 3:
      *out = {origin.x + w, origin.y - h / 2, 0.0};
      return true;
  }
  return false;
}

void VelBox::ResizeStep(uint32_t code, double dx, double dy) {
  // Moving the left edge shifts the origin and takes the same amount off the width, so the right
  // edge stays put.
  if (code & 8) {
    origin.x += dx;
    w -= dx;
  } else if (code & 2) {
    w += dx;
  }
  // The origin is the top edge, so a bottom drag changes the height alone: h = 1 with dy = -0.5
  // gives 1.5.
  if (code & 4) {
    h -= dy;
  } else if (code & 1) {
    origin.y += dy;
    h += dy;
  }
  // Twice the step goes into the size and one step into the origin, which keeps the centre fixed.
  if (code & 0x100) {
    w += 2 * dx;
    origin.x -= dx;
    origin.y += dy;
    h += 2 * dy;
  }
}

// The code is cleared first, so after a failed start To does nothing.
bool BoxResize::Start(MOUSEPKT* pkt, const VelBox& box, uint32_t csrSlot) {
  code = 0;
  IControl* view = pkt ? pkt->window : nullptr;
  auto* gd = view ? static_cast<IMObject*>(view->Msg(MSG_CnvGetGDraw, 0)) : nullptr;
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[csrSlot]);
  if (!gd) return false;
  if (csr) last = {csr->x, csr->y};
  // The corners go lower left first, then upper right.
  const GPOINT2D corners[2] = {{box.origin.x, box.origin.y - box.h}, {box.origin.x + box.w, box.origin.y}};
  MSGS_GPHitHandles hh{corners, pkt->x, pkt->y};
  code = AsU32(gd->Msg(MSG_GPHitHandles, MpPtr(&hh)));
  return code != 0;
}

bool BoxResize::To(const GPOINT2D* p, VelBox* box) {
  if (!p || code == 0) return false;
  const double dx = p->x - last.x, dy = p->y - last.y;
  // The point is remembered at every step, so dx and dy are increments and not distances from the
  // start.
  last = *p;
  box->ResizeStep(code, dx, dy);
  return true;
}

void SnapBox(IMObject* grid, uint32_t flags, VelBox* box, double* textHeight) {
  if (!grid) return;
  if (flags & 1) grid->Msg(MSG_GridSnap, MpPtr(&box->origin));
  if (flags & 2) {
    GPOINT2D size{box->w, box->h};
    grid->Msg(MSG_GridSnap, MpPtr(&size));
    box->w = size.x;
    box->h = size.y;
  }
  if ((flags & 4) && textHeight) {
    MSGS_GridSnapSize d{textHeight, 2};
    grid->Msg(MSG_GridSnapSize, MpPtr(&d));
  }
}

void DrawBoxHandles(IMObject* ent, IGeoProc* gp, const VelBox& box) {
  if (!AsBool(ent->Msg(MSG_DbResizeFrame, 0))) return;
  const double r[4] = {box.origin.x, box.origin.y - box.h, box.origin.x + box.w, box.origin.y};
  MSGS_GPDrawHandles d{r, 0, {}};
  AsObj(gp)->Msg(MSG_GPDrawHandles, MpPtr(&d));
}

// The current font's id is written back to *font, which ties the box to that font from then on.
// The fallback for a font that is gone leaves *font as it was. A found entry is reused without a
// lookup, so a caller that changes the id must null *gfont.
IMObject* BoxFontEntry(IMObject* doc, uint32_t* font, IMObject** gfont) {
  if (!doc) return nullptr;
  if (*font == 0) *font = AsU32(doc->Msg(MSG_FontTblGetCurId, 0));
  if (!*gfont) {
    MSGS_IdxSendMsg r{*font, MSG_FontEntGetGFont, nullptr};
    *gfont = static_cast<IMObject*>(doc->Msg(MSG_IdxSendMsg, MpPtr(&r)));
  }
  if (!*gfont) {
    MSGS_IdxSendMsg r{AsU32(doc->Msg(MSG_FontTblGetCurId, 0)), MSG_FontEntGetGFont, nullptr};
    *gfont = static_cast<IMObject*>(doc->Msg(MSG_IdxSendMsg, MpPtr(&r)));
  }
  return *gfont;
}

}  // namespace veldb
