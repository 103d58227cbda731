#include <algorithm>
#include <vector>

#include "draw/ImageMImpl.h"
#include "draw/PaintQueueImpl.h"

namespace draw {

namespace {

struct HeldPaintQueue {
  bool held = false;
  std::vector<CImageM*> images;
  std::vector<CImageM*> flushing;  // reused: no allocation per flush
};

HeldPaintQueue& HeldQueue() {
  static HeldPaintQueue q;
  return q;
}

}  // namespace

void HoldPaints(bool on) {
  if (!on) FlushPaints();
  HeldQueue().held = on;
}

bool PaintsHeld() { return HeldQueue().held; }

void QueuePaint(CImageM* image) { HeldQueue().images.push_back(image); }

void DropPaint(CImageM* image) {
  HeldPaintQueue& q = HeldQueue();
  q.images.erase(std::remove(q.images.begin(), q.images.end(), image), q.images.end());
  std::replace(q.flushing.begin(), q.flushing.end(), image, static_cast<CImageM*>(nullptr));
}

void FlushPaints() {
  HeldPaintQueue& q = HeldQueue();
  if (q.images.empty() || !q.flushing.empty()) return;
  // A present may run code that asks for paints again: those wait for the next flush.
  q.flushing.swap(q.images);
  for (size_t i = 0; i < q.flushing.size(); ++i)
    if (CImageM* image = q.flushing[i]) image->PresentDamage();
  q.flushing.clear();
}

}  // namespace draw
