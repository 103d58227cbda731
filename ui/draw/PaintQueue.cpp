#include <algorithm>
#include <vector>

#include "draw/ImageMImpl.h"
#include "draw/PaintQueueImpl.h"

namespace draw {

namespace {

struct PaintQueue {
  bool held = false;
  std::vector<CImageM*> images;
  std::vector<CImageM*> flushing;  // reused: no allocation per flush
};

PaintQueue& Queue() {
  static PaintQueue q;
  return q;
}

}  // namespace

void HoldPaints(bool on) {
  if (!on) FlushPaints();
  Queue().held = on;
}

bool PaintsHeld() { return Queue().held; }

void QueuePaint(CImageM* image) { Queue().images.push_back(image); }

void DropPaint(CImageM* image) {
  PaintQueue& q = Queue();
  q.images.erase(std::remove(q.images.begin(), q.images.end(), image), q.images.end());
  std::replace(q.flushing.begin(), q.flushing.end(), image, static_cast<CImageM*>(nullptr));
}

void FlushPaints() {
  PaintQueue& q = Queue();
  if (q.images.empty() || !q.flushing.empty()) return;
  // A present may run code that asks for paints again: those wait for the next flush.
  q.flushing.swap(q.images);
  for (size_t i = 0; i < q.flushing.size(); ++i)
    if (CImageM* image = q.flushing[i]) image->PresentDamage();
  q.flushing.clear();
}

}  // namespace draw
