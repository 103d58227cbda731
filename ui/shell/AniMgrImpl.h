// The window animator. Invariants:
// - It holds no references: the window owns the pictures and releases the
//   animator once told MSG_AniDone, so nothing of the animator is touched
//   after that message has been sent.
// - While a frame timer id is held, the time manager may call MSG_AniStep;
//   the destructor removes that timer.
#pragma once

#include <cstdint>

#include "tarnw/AniMgr.h"
#include "tarnw/Draw.h"

class CAniMgr : public IAniMgr {
 public:
  ~CAniMgr() override;
  void* Msg(MSGDISPATCH) override;

  // The rectangles of the frame about to be drawn (both inclusive); false
  // when the frame shows nothing. `second` tells the flip's second picture.
  bool FrameRects(RECT* dst, RECT* src, bool* second) const;

 private:
  void* OnStart(const MSGS_AniStart* p);
  void* OnSetup();
  void* OnStep();
  void* OnDoneLater(const MSGS_AniDoneLater* p);

  int32_t m_effect = 0;
  IControl* m_window = nullptr;
  IImage* m_picture = nullptr;
  IImage* m_second = nullptr;
  IMObject* m_notify = nullptr;
  IDraw* m_draw = nullptr;
  RECT m_rc{};  // the window's outer rectangle, inclusive
  uint32_t m_timer = 0;
  int32_t m_frame = 0;
  int32_t m_steps = 0;
  int32_t m_W = 0, m_H = 0;
  int32_t m_w = 0, m_h = 0;
  int32_t m_dx = 0, m_dy = 0;
  bool m_forward = true;
  bool m_done = false;
};
