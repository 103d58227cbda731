/*
 * Reads, sizes and writes the paragraph text record and derives its inner boxes. The outer box,
 * the margins, the text height and the check box flag are the source from which Layout works out
 * textBox and checkBox, so it has to run after a change to any of them, as ReadBody and ResizeStep
 * do. A record that is damaged or has no characters leaves the current text as it was.
 */
#include "entities/VelPText.h"

#include <algorithm>

#include "entities/ReadFiniteImpl.h"

namespace veldb {

namespace {
// 2 for the sub-version, 4 for the colour, 56 for seven doubles, 4 for the flags, 7 single bytes
// and 4 for the font make 77.
constexpr uint32_t kVelPTextOwnSize = 77;
constexpr uint32_t kVelPTextFirstVersion = 25;
}  // namespace

BodyRead PText::ReadBody(CBDScan& c, uint32_t version) {
  if (version < kVelPTextFirstVersion) {
    c.Fail();
    return BodyRead::kDamaged;
  }
  PText t;
  const uint16_t sub = c.Read16();
  t.txcolor = c.Read32();
  t.box.origin.x = ReadFinite(c);
  t.box.origin.y = ReadFinite(c);
  t.box.w = ReadFinite(c);
  t.box.h = ReadFinite(c);
  t.style.height = ReadFinite(c);
  t.mh = ReadFinite(c);
  t.mv = ReadFinite(c);
  t.style.flags = c.Read32();
  const auto flag = [&] { return static_cast<uint8_t>(c.Read8() != 0 ? 1 : 0); };
  t.factory = flag();
  t.outline = flag();
  t.autosize = flag();
  t.checkstate = 0;
  t.hascheckbox = 0;
  t.justify = PTJUST_LEFT;
  t.drop_shadow = 0;
  t.font = 0;
  // Fields of later sub-versions are absent and the following ones move up.
  if (sub >= 1) {
    t.checkstate = flag();
    t.hascheckbox = flag();
  }
  if (sub >= 2) t.justify = c.Read8();
  // The shadow of sub-version 4 lies before the font of sub-version 3, so these tests follow the
  // record's order, not the numbers.
  if (sub >= 4) t.drop_shadow = flag();
  if (sub >= 3) t.font = c.Read32();
  if (c.Failed() || !ReadRecStr(c, version, &t.text)) return BodyRead::kDamaged;
  if (t.text.empty()) return BodyRead::kDropped;
  t.Layout();
  *this = std::move(t);
  return BodyRead::kRead;
}

int64_t PText::BodySize(uint32_t version) const {
  if (text.empty()) return -1;
  return kVelPTextOwnSize + static_cast<int64_t>(RecStrSize(version, text));
}

void PText::WriteBody(RecWriter& w, uint32_t version) const {
  if (text.empty()) return;
  w.Put16(kPTextSubVersion);
  w.Put32(txcolor);
  for (double v : {box.origin.x, box.origin.y, box.w, box.h, style.height, mh, mv}) w.PutDouble(v);
  w.Put32(style.flags);
  for (uint8_t b : {factory, outline, autosize, checkstate, hascheckbox}) w.Put8(b ? 1 : 0);
  w.Put8(justify);
  w.Put8(drop_shadow ? 1 : 0);
  w.Put32(font);
  WriteRecStr(w, version, text);
}

void PText::Layout() {
  box.Normalise();
  const double x = box.origin.x, y = box.origin.y, t = style.height;
  textBox[0] = {x + mh, y - mv};
  textBox[1] = {x + box.w - mh, y - box.h + mv};
  if (hascheckbox) {
    checkBox[0] = {x + mh, y - mv};
    checkBox[1] = {x + mh + t, y - mv - t};
    // The check box is a square as high as the text, and the text starts half a height after it:
    // with mh 0.1 and height 0.22 the square spans x + 0.1 to x + 0.32 and the text begins at x +
    // 0.43.
    textBox[0].x = x + mh + 1.5 * t;
  } else {
    checkBox[0] = checkBox[1] = {0.0, 0.0};
  }
}

bool PText::InCheckBox(const GPOINT2D& p) const {
  if (!hascheckbox) return false;
  // Layout stores the upper corner first, so the corners have to be sorted before the comparison.
  const double x0 = std::min(checkBox[0].x, checkBox[1].x), x1 = std::max(checkBox[0].x, checkBox[1].x);
  const double y0 = std::min(checkBox[0].y, checkBox[1].y), y1 = std::max(checkBox[0].y, checkBox[1].y);
  return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
}

void PText::ResizeStart(uint32_t code) {
  if (code == BOXH_MIDDLE || (code & BOXH_BOTTOM)) autosize = 0;
}

void PText::ResizeStep(uint32_t code, double dx, double dy) {
  box.ResizeStep(code, dx, dy, true);
  Layout();
}

}  // namespace veldb
