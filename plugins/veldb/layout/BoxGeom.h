// The box of the rectangular page-layout objects: an origin at the top-left
// corner and a size, y growing upwards, so the box spans x .. x + w and
// y - h .. y. They share its characteristic points, grid snap, resize
// handles and the steps of a resize with the mouse.
#pragma once

#include <cstdint>

#include "entities/VelEntity.h"
#include "tarnw/Control.h"

namespace veldb {

struct VelBox {
  GPOINT2D origin{0.0, 0.0};
  double w = 2.0;
  double h = 1.0;

  // Orders the corners (x, y) and (x + w, y - h): the origin becomes the
  // top-left corner and the size positive (a crossed edge flips the box).
  void Order();
  // Point 0 top centre, 1 bottom centre, 2 left middle, 3 right middle,
  // z = 0; false for another index (out untouched).
  bool Point(int32_t index, GPOINT3D* out) const;
  // One step of a handle drag by (dx, dy) with the renderer's handle code:
  // bit 8 left, else bit 2 right; bit 4 bottom, else bit 1 top; bit 0x100
  // the middle band, which grows about the centre.
  void ResizeStep(uint32_t code, double dx, double dy);
  bool Contains(const GPOINT2D& p) const {
    return p.x >= origin.x && p.x <= origin.x + w && p.y <= origin.y && p.y >= origin.y - h;
  }
  GEXT3 Extents() const { return {{origin.x, origin.y - h, 0.0}, {origin.x + w, origin.y, 0.0}, 1, {}}; }
  GPRECT2 Rect() const { return {origin.x, origin.y, w, h}; }
};

// The remembered state of one interactive resize (one per class).
struct BoxResize {
  GPOINT2D last{0.0, 0.0};
  uint32_t code = 0;

  // The handle under the mouse in the view's renderer with the cursor
  // point of the slot remembered; false without a renderer or a handle.
  bool Start(MOUSEPKT* pkt, const VelBox& box, uint32_t csrSlot);
  // The step to the point p; false when no resize runs.
  bool To(const GPOINT2D* p, VelBox* box);
};

// Snaps the box through a grid: flag 1 the origin, flag 2 the size as a
// point, flag 4 the text height as a distance (which = 2).
void SnapBox(IMObject* grid, uint32_t flags, VelBox* box, double* textHeight);

// The drawing font of a box object with a text, kept in *gfont: the font
// *font names (the document's current font when none is named yet), or the
// current font when that one is gone. Null without a document.
IMObject* BoxFontEntry(IMObject* doc, uint32_t* font, IMObject** gfont);

// The resize handles of a box when the object's resize-frame flag is set.
void DrawBoxHandles(IMObject* ent, IGeoProc* gp, const VelBox& box);

}  // namespace veldb
