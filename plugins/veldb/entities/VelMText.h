// The multi-line text: text laid out inside a box by the engine's box text
// primitive. The box is kept normalised: its origin is the top-left corner
// and both sizes are not negative. A multi-line text without characters is
// neither kept in a drawing nor written to a file.
#pragma once

#include <cstdint>
#include <string>

#include "entities/VelTextStyle.h"
#include "file/FileFormat.h"

namespace veldb {

inline constexpr uint32_t kRecMText = 58;

// Handle codes of a box: its edges and the middle band.
enum : uint32_t { BOXH_TOP = 0x1, BOXH_RIGHT = 0x2, BOXH_BOTTOM = 0x4, BOXH_LEFT = 0x8, BOXH_MIDDLE = 0x100 };

// A box by its top-left corner and its size.
struct TextBox {
  GPOINT2D origin{0.0, 0.0};
  double w = 0.0;
  double h = 0.0;

  // Origin at the corner of smallest x and largest y, sizes not negative.
  void Normalise();
  // One step of a handle drag by (dx, dy); middleUp: the middle band moves
  // the box up with the cursor rather than down.
  void ResizeStep(uint32_t code, double dx, double dy, bool middleUp);
  bool Contains(const GPOINT2D& p) const {
    return p.x >= origin.x && p.x <= origin.x + w && p.y <= origin.y && p.y >= origin.y - h;
  }
  GEXT3 Extents() const { return {{origin.x, origin.y - h, 0.0}, {origin.x + w, origin.y, 0.0}, 1, {}}; }
};

struct MText {
  TSTY style{0.16, 1.0, 1.25, 0.0, 0, 0, 0, 0, 0};
  TextBox box;
  std::u16string text;
  uint8_t factory = 0;  // read-only
  uint32_t font = 0;

  BodyRead ReadBody(CBDScan& c, uint32_t version);
  int64_t BodySize(uint32_t version) const;
  void WriteBody(RecWriter& w, uint32_t version) const;
};

}  // namespace veldb
