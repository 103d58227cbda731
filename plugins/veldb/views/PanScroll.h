// What a document view keeps of the picture it last drew, so that a pan by
// whole pixels moves that picture on the back buffer and draws only the
// strips it uncovers.
//
// Invariants:
// - A picture is kept only with the frame it was drawn in (renderer,
//   device, raster, area, view record, world-to-view matrix, window size,
//   entity change count) and a copy of its pixels. A later draw moves it
//   only when the frame differs in the view's centre alone, the centre
//   moved the picture by whole pixels (to within kShiftSlack at each of
//   three probe points), the move leaves part of the area in view, and
//   every pixel of the area still holds what was kept (a present clears
//   the alpha bytes, nothing else): anything drawn over
//   the picture since (a changed entity, a selection shown, a grip, a
//   child control) makes the next draw a whole one.
// - The strips are drawn with the renderer's own transform, the one a whole
//   draw would use; only what they show is clipped, and a strip's draw
//   changes no pixel outside its strip (Hold and PutBackOutside bound it
//   whatever the device's clip let through).
#pragma once

#include <cstdint>
#include <vector>

#include "tarnc/GTypes.h"
#include "tarnc/Image.h"
#include "tarne/GeoProc.h"

namespace veldb {

class CPanScroll {
 public:
  // What decides a picture besides the pixels: the renderer's state as a
  // whole draw would use it.
  struct Frame {
    const void* gp = nullptr;
    const void* device = nullptr;
    RECT area{};  // the pixels the draw may paint, inclusive
    uint64_t changes = 0;
    GVIEW view{};
    TMATD w2v{};
    GPVIEWINFO info{};
  };
  // The most a probe's move may differ from whole pixels.
  static constexpr double kShiftSlack = 1e-6;
  // How far past a strip a shape may paint (its pen and anti-aliased edge)
  // when its box lies outside the strip: strips reach this far into the
  // moved picture.
  static constexpr int32_t kReach = 32;
  // How far off a strip a shape's kept box may lie and the shape still be
  // drawn into it: boxes do not always hold all a shape inks (a text's
  // glyphs in another font than the one measured).
  static constexpr int32_t kCullReach = 256;

  // The next draw is a whole one.
  void Drop() { m_kept = false; }
  // The picture drawn in frame f is on the raster r.
  void Keep(const Frame& f, const IMGRASTER& r);
  // The whole pixels (device x right, y down) by which the kept picture
  // stands moved in frame now, when the raster still holds it and nothing
  // but the view's centre changed; false for a whole draw.
  bool Offset(const Frame& now, const IMGRASTER& r, POINT* by) const;
  // Puts the kept picture moved by `by` on the raster r; answers the
  // strips to draw again (at most two: those it left uncovered, each
  // reaching kReach into the moved picture) in strips and their count,
  // or -1 when it put nothing there.
  int Scroll(const IMGRASTER& r, POINT by, RECT strips[2]) const;
  // Around the draw of one strip: Hold takes the area as it stands, and
  // PutBackOutside restores every pixel of it outside strip s. What the
  // strip's draw paints past the strip (a primitive that widens or ignores
  // the device's clip, or paints under a cull meant for the strip alone)
  // so never reaches the moved picture or the other strip.
  void Hold(const IMGRASTER& r);
  void PutBackOutside(const IMGRASTER& r, const RECT& s) const;

 private:
  // The device point, before truncation, of world point p in frame f.
  static void ToDevice(const Frame& f, const GPOINT3D& p, double* x, double* y);
  bool SameRaster(const IMGRASTER& r) const;
  bool RasterHoldsPicture(const IMGRASTER& r) const;

  bool m_kept = false;
  Frame m_frame{};
  const uint32_t* m_pixels = nullptr;
  int32_t m_width = 0, m_height = 0, m_rowBytes = 0;
  std::vector<uint32_t> m_picture;  // the area's rows, top down
  std::vector<uint32_t> m_held;     // the area before a strip's draw, rows top down
};

}  // namespace veldb
