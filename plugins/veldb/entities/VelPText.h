// The paragraph text: a box with margins, an optional outline, drop shadow
// and check box, filled in its fill colour, the text wrapped inside; its
// height may follow the text. A paragraph text without characters is
// neither kept in a drawing nor written to a file.
#pragma once

#include <cstdint>
#include <string>

#include "entities/VelMText.h"

namespace veldb {

inline constexpr uint32_t kRecPText = 70;
inline constexpr uint16_t kPTextSubVersion = 4;  // the layout written

enum : uint8_t { PTJUST_AUTO = 0, PTJUST_LEFT = 1, PTJUST_RIGHT = 2, PTJUST_CENTER = 3 };

struct PText {
  TextBox box{{0.0, 0.0}, 5.8, 0.4};
  double mh = 0.1;  // margins
  double mv = 0.03;
  std::u16string text;
  uint32_t txcolor = 0;
  uint8_t factory = 0;
  uint8_t outline = 1;
  uint8_t autosize = 1;
  uint8_t hascheckbox = 0;
  uint8_t checkstate = 0;
  uint8_t drop_shadow = 0;
  uint8_t justify = PTJUST_LEFT;
  TSTY style{0.22, 1.0, 1.5, 0.0, 0, 0, 0, 16, 0};  // the height is "txheight"
  uint32_t font = 0;

  // Derived by Layout: the text box and the check box, two corners each.
  GPOINT2D textBox[2]{};
  GPOINT2D checkBox[2]{};

  BodyRead ReadBody(CBDScan& c, uint32_t version);
  int64_t BodySize(uint32_t version) const;
  void WriteBody(RecWriter& w, uint32_t version) const;

  // Normalises the box and works out the text box and the check box.
  void Layout();
  // Strictly inside the check box (its edges do not count).
  bool InCheckBox(const GPOINT2D& p) const;
  // A resize step: as the multi-line text's, the middle band moving up; a
  // drag that starts on the bottom edge or in the middle band turns
  // autosize off.
  void ResizeStart(uint32_t code);
  void ResizeStep(uint32_t code, double dx, double dy);
};

}  // namespace veldb
