/*
 * Reads, sizes and writes the multi-line text record, and keeps its box normalised while a handle
 * is dragged. Reading fills a local text that replaces the current one only when the record is
 * whole and has characters, so a refused record changes nothing. BodySize and WriteBody have to
 * stay in step with each other and with the order of the reads.
 */
#include "entities/VelMText.h"

#include "entities/ReadFiniteImpl.h"

namespace veldb {

namespace {
// Four doubles (32), four floats (16), three 16-bit values (6) and two bytes (2); BodySize adds
// the string.
constexpr uint32_t kVelMTextOwnSize = 56;
constexpr uint32_t kFirstVersion = 25;
}  // namespace

void TextBox::Normalise() {
  if (w < 0) {
    origin.x += w;
    w = -w;
  }
  if (h < 0) {
    origin.y -= h;
    h = -h;
  }
}

void TextBox::ResizeStep(uint32_t code, double dx, double dy, bool middleUp) {
  if (code == BOXH_MIDDLE) {
    origin.y += middleUp ? dy : -dy;
    w += 2 * dx;
    h += 2 * dy;
    origin.x -= dx;
  } else {
    if (code & BOXH_LEFT) {
      origin.x += dx;
      w -= dx;
    } else if (code & BOXH_RIGHT) {
      w += dx;
    }
    if (code & BOXH_BOTTOM) {
      h -= dy;
    } else if (code & BOXH_TOP) {
      origin.y += dy;
      h += dy;
    }
  }
  // A handle dragged past the opposite edge leaves a negative size: w 1 with dx -3 on the right
  // edge gives -2, which becomes w 2 with the origin 2 further left.
  Normalise();
}

BodyRead MText::ReadBody(CBDScan& c, uint32_t version) {
  if (version < kFirstVersion) {
    c.Fail();
    return BodyRead::kDamaged;
  }
  MText t;
  t.box.origin.x = ReadFinite(c);
  t.box.origin.y = ReadFinite(c);
  t.box.w = ReadFinite(c);
  t.box.h = ReadFinite(c);
  t.style.height = ReadFiniteF(c);
  t.style.stretch = ReadFiniteF(c);
  t.style.bearing = ReadFiniteF(c);
  t.style.spacing = ReadFiniteF(c);
  t.style.styleid = c.Read16();
  t.font = c.Read16();
  t.style.flags = c.Read16();
  t.style.just = c.Read8();
  t.factory = c.Read8() != 0 ? 1 : 0;
  if (c.Failed() || !ReadRecStr(c, version, &t.text)) return BodyRead::kDamaged;
  if (t.text.empty()) return BodyRead::kDropped;
  t.box.Normalise();
  *this = std::move(t);
  return BodyRead::kRead;
}

int64_t MText::BodySize(uint32_t version) const {
  if (text.empty()) return -1;
  return kVelMTextOwnSize + static_cast<int64_t>(RecStrSize(version, text));
}

void MText::WriteBody(RecWriter& w, uint32_t version) const {
  if (text.empty()) return;
  for (double v : {box.origin.x, box.origin.y, box.w, box.h}) w.PutDouble(v);
  for (double v : {style.height, style.stretch, style.bearing, style.spacing}) w.PutFloatOf(v);
  w.Put16(style.styleid);
  w.Put16(font);
  w.Put16(style.flags);
  w.Put8(static_cast<uint32_t>(style.just));
  w.Put8(factory ? 1 : 0);
  WriteRecStr(w, version, text);
}

}  // namespace veldb
