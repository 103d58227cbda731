// What the three colour dialogs share: splitting a colour into red, green,
// blue and alpha and joining it again, the alpha rule and the sample.
// Invariants: every component is kept within 0..255, so a join never spills
// one component into another; the transparent flag is set exactly when the
// user asked for alpha 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Edit.h"
#include "tarnw/Slider.h"

// Template numbers of the colour dialogs.
enum : uint32_t {
  DLGTPL_COLOR = 100,
  DLGTPL_COLOR_PAL = 132,
  DLGTPL_COLOR_SELECT = 145,
};

// A colour's components. Colours are 0xAABBGGRR.
struct CLRPARTS {
  int32_t r = 0, g = 0, b = 0, a = 0;
  bool transparent = false;

  // The colour as painted (a palette reference resolved) split up.
  void Split(uint32_t color);
  uint32_t Join() const {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(r);
  }
  // Component 0 red, 1 green, 2 blue, 3 alpha := v, kept within 0..255. A
  // zero alpha is stored as 1 and marks the colour transparent; any other
  // alpha clears the mark.
  void Set(int32_t component, int32_t v);
  int32_t Get(int32_t component) const;
};

// The colour as the palette manager paints it.
uint32_t DlgResolveColor(uint32_t color);

// Paints the sample button's face: a pattern with the word "Text", then the
// colour over it (over the left half only when it is not opaque).
void DlgColorSample(IMObject* draw, const int32_t* rect, uint32_t color);

// The index (0 to 3) of a control among four ids in a row, or -1.
inline int32_t DlgComponentOf(int32_t id, const uint32_t (&ids)[4]) {
  for (int32_t i = 0; i < 4; ++i)
    if (static_cast<uint32_t>(id) == ids[i]) return i;
  return -1;
}

// The slider's position, or -1 when it has none.
int32_t DlgSliderPos(IControl* slider);

// The component (0 to 3) a committed edit stands for, with the whole number
// it holds in *value; -1 when it is none of the four or holds no number.
int32_t DlgEditedComponent(const MSGS_EditText* r, const uint32_t (&edits)[4], int32_t* value);
// The component a slider's notice stands for, with the slider's position in
// *pos; -1 when it is none of the four or has no position.
int32_t DlgSlidComponent(const MSGS_SliderNotify* r, const uint32_t (&sliders)[4], int32_t* pos);
