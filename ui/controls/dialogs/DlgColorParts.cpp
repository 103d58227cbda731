// Colour components and the sample shared by the colour dialogs.
#include <algorithm>

#include "controls/dialogs/DlgColorImpl.h"
#include "tarnc/PaletteMgr.h"
#include "tarnw/Draw.h"

uint32_t DlgResolveColor(uint32_t color) {
  IMObject* pal = pgp[hPaletteMgr];
  return pal ? AsU32(pal->Msg(MSG_PalResolve, MpU32(color))) : color;
}

void CLRPARTS::Split(uint32_t color) {
  const uint32_t c = DlgResolveColor(color);
  r = static_cast<int32_t>(c & 0xFF);
  g = static_cast<int32_t>(c >> 8 & 0xFF);
  b = static_cast<int32_t>(c >> 16 & 0xFF);
  a = static_cast<int32_t>(c >> 24 & 0xFF);
}

void CLRPARTS::Set(int32_t component, int32_t v) {
  v = std::clamp(v, 0, 255);
  // A colour part typed into a colour with no alpha (the transparent one)
  // makes a direct, opaque colour: a zero top byte would name a palette
  // entry instead.
  if (component >= 0 && component < 3 && a == 0) {
    a = 255;
    transparent = false;
  }
  switch (component) {
    case 0:
      r = v;
      break;
    case 1:
      g = v;
      break;
    case 2:
      b = v;
      break;
    case 3:
      transparent = v == 0;
      a = v == 0 ? 1 : v;
      break;
  }
}

int32_t CLRPARTS::Get(int32_t component) const {
  const int32_t all[4] = {r, g, b, a};
  return component >= 0 && component < 4 ? all[component] : 0;
}

void DlgColorSample(IMObject* drawObj, const int32_t* rc, uint32_t color) {
  auto* d = static_cast<IDraw*>(drawObj);
  if (!d || !rc) return;
  const int32_t l = rc[0], t = rc[1], r = rc[2], b = rc[3];
  const int32_t w = (r - l) / 4, h = (b - t) / 4;
  d->SetFillColor(0xFF000000u);
  d->FillRect(l, t, r, b);
  d->SetFillColor(0xFF8AA7C6u);
  d->FillRect(l + w, t + h, r - w, b - h);
  const struct {
    uint32_t color;
    int32_t y;
  } lines[] = {{0xFF0000FFu, t + h}, {0xFF00FF00u, t + 3 * h}, {0xFFFF0000u, t + 2 * h}};
  for (const auto& ln : lines) {
    d->SetPenColor(ln.color);
    d->Line(l, ln.y, r, ln.y);
  }
  MSGS_DrawSetFont f{nullptr, 24, 0, 0, 0};
  d->Msg(MSG_DrawSetFont, MpPtr(&f));
  d->SetTextColor(0xFFFFFFFFu);
  MSGS_DrawText text{l + 36, b - 8, u"Text"};
  d->Msg(MSG_DrawText, MpPtr(&text));
  // The colour blends by its alpha; a see-through one leaves the right half
  // unblended for comparison.
  const uint32_t c = DlgResolveColor(color);
  d->SetFillColor(c);
  d->FillRect(l, t, (c >> 24) < 255 ? r - 2 * w : r, b);
}

int32_t DlgSliderPos(IControl* slider) { return slider ? AsInt(slider->Msg(MSG_SliderGetPos, 0)) : -1; }

int32_t DlgEditedComponent(const MSGS_EditText* r, const uint32_t (&edits)[4], int32_t* value) {
  if (!r || !r->edit || !AsBool(r->edit->Msg(MSG_EditGetInt, MpPtr(value)))) return -1;
  return DlgComponentOf(static_cast<int32_t>(r->edit->DbId()), edits);
}

int32_t DlgSlidComponent(const MSGS_SliderNotify* r, const uint32_t (&sliders)[4], int32_t* pos) {
  if (!r) return -1;
  const int32_t i = DlgComponentOf(r->id, sliders);
  *pos = DlgSliderPos(r->slider);
  return *pos >= 0 ? i : -1;
}
