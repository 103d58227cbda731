/*
 * Plays an effect on a window by drawing one frame per timer tick. OnStart stores the request,
 * OnSetup derives the frame count, first size and change per frame and starts the timer, and
 * OnStep clears the window, asks FrameRects where the picture goes, draws it and then advances the
 * size. The notify object hears MSG_AniSetup once the timer is requested and MSG_AniDone at the
 * end.
 */
#include <algorithm>
#include <new>

#include "shell/AniMgrImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/TimeMgr.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr int32_t kMinGrow = 22;  // the smallest first frame of a growing effect, in pixels
constexpr int32_t kFlipSteps = 17;
constexpr int32_t kFlipTurn = 8;  // the flip's frame that shows the second picture first

void HideCursor() {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, 0);
}

bool Grows(int32_t effect) {
  return (effect >= ANI_GROW_TOPLEFT && effect <= ANI_GROW_BOTTOMRIGHT) || effect == ANI_ZOOM_CENTRE;
}

}  // namespace

IAniMgr* MakeWinAnimator() { return new (std::nothrow) CAniMgr(); }

CAniMgr::~CAniMgr() {
  if (m_timer)
    if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, MpU32(m_timer));
}

void* CAniMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_AniStart:
      return OnStart(MPARMPTR(const MSGS_AniStart*));
    case MSG_AniSetup:
      return OnSetup();
    case MSG_AniStep:
      return OnStep();
    case MSG_AniDoneLater:
      return OnDoneLater(MPARMPTR(const MSGS_AniDoneLater*));
  }
  return IM_RTN_IGNORED;
}

void* CAniMgr::OnStart(const MSGS_AniStart* p) {
  if (!p) return IM_RTN_NOTHING;
  m_effect = p->effect;
  m_forward = p->forward;
  m_window = p->window;
  m_picture = p->picture;
  m_second = p->second;
  m_notify = p->notify;
  m_frame = 0;
  // An unknown effect or a missing window finishes at once: no timer is started, and the notify
  // object still gets its MSG_AniDone.
  if (m_effect < ANI_GROW_TOPLEFT || m_effect > ANI_FLIP || !m_window) {
    m_done = true;
    // The notify object may release us: nothing of ours is touched after.
    if (IMObject* n = m_notify) n->Msg(MSG_AniDone, 0);
    return IM_RTN_NOTHING;
  }
  m_draw = static_cast<IDraw*>(m_window->CtlGetDraw());
  if (const RECT* r = m_window->CtlGetRect()) m_rc = *r;
  return OnSetup();
}

void* CAniMgr::OnSetup() {
  HideCursor();
  // The rectangle is inclusive, hence the + 1. The minimum of 1 keeps the divisions by m_W and m_H
  // below from dividing by zero.
  m_W = std::max(m_rc.right - m_rc.left + 1, 1);
  m_H = std::max(m_rc.bottom - m_rc.top + 1, 1);
  // Larger windows get more frames, within 4 to 12: a longer side of 100 gives 4, 200 gives 9, and
  // 260 or more gives 12.
  m_steps = std::clamp(std::max(m_W, m_H) * 12 / 260, 4, 12);
  const int32_t n = m_steps;
  if (Grows(m_effect)) {
    int32_t w0 = m_W / 10, h0 = m_H / 10;
    if (w0 < kMinGrow) {
      w0 = kMinGrow;
      h0 = m_H * kMinGrow / m_W;
    }
    if (h0 < kMinGrow) {
      h0 = kMinGrow;
      w0 = m_W * kMinGrow / m_H;
    }
    // For 300 x 200 and 12 steps, the start size 30 x 20 is raised to 33 x 22, so the changes are
    // 22 and 14.
    m_dx = (m_W - w0) / n;
    m_dy = (m_H - h0) / n;
    // The division remainder goes into the first forward frame, so the last one fits exactly: 300
    // - 12 * 22 = 36, and 36 + 264 = 300. Backward starts at 264 and reaches 0.
    if (m_forward) {
      m_w = m_W - n * m_dx;
      m_h = m_H - n * m_dy;
    } else {
      m_w = n * m_dx;
      m_h = n * m_dy;
      m_dx = -m_dx;
      m_dy = -m_dy;
    }
  } else if (m_effect == ANI_SLIDE_FROMTOP || m_effect == ANI_SLIDE_FROMBOTTOM) {
    m_dx = 0;
    m_w = 0;
    m_dy = m_H / n;
    // With m_H 200 and 9 steps, m_dy is 22: forward heights run 2, 24 and so on to 200, backward
    // ones from 198 to 0.
    m_h = m_forward ? m_H % n : m_H - m_H % n;
    if (!m_forward) m_dy = -m_dy;
  } else if (m_effect == ANI_SLIDE_FROMLEFT || m_effect == ANI_SLIDE_FROMRIGHT) {
    m_dy = 0;
    m_h = 0;
    m_dx = m_W / n;
    m_w = m_forward ? m_W % n : m_W - m_W % n;
    if (!m_forward) m_dx = -m_dx;
  } else if (m_effect == ANI_FLIP) {
    if (!m_forward) std::swap(m_picture, m_second);
    m_steps = kFlipSteps;
    // For m_W 160 the width runs from 140 to 0 at frame 7 and is -20 at frame 8, where OnStep
    // turns m_dx. It is 20 at frame 10 and 160 at frame 17. Widths of 0 or less draw nothing.
    m_dx = -(m_W / 8);
    m_dy = 0;
    m_w = m_W - m_W / 8;
    m_h = m_H;
  }
  if (IMObject* tm = pgp[hTimeMgr]) {
    // A repeated setup must drop the old timer first, or two timers would step the same animation.
    if (m_timer) tm->Msg(MSG_TimeRemove, MpU32(m_timer));
    MSGS_TimeAdd add{this, MSG_AniStep, ANI_FRAME_MS, 0};
    m_timer = AsU32(tm->Msg(MSG_TimeAdd, MpPtr(&add)));
  }
  m_frame = 0;
  if (m_notify) m_notify->Msg(MSG_AniSetup, 0);
  return IM_RTN_NOTHING;
}

bool CAniMgr::FrameRects(RECT* dst, RECT* src, bool* second) const {
  const int32_t L = m_rc.left, T = m_rc.top, R = m_rc.right, B = m_rc.bottom;
  const int32_t w = m_w, h = m_h;
  *second = false;
  // Source rectangles are in the picture, which has the window's size.
  *src = {0, 0, m_W - 1, m_H - 1};
  switch (m_effect) {
    case ANI_GROW_TOPLEFT:
      *dst = {L, T, L + w - 1, T + h - 1};
      break;
    case ANI_GROW_TOPRIGHT:
      *dst = {R - w + 1, T, R, T + h - 1};
      break;
    case ANI_GROW_BOTTOMLEFT:
      *dst = {L, B - h + 1, L + w - 1, B};
      break;
    case ANI_GROW_BOTTOMRIGHT:
      *dst = {R - w + 1, B - h + 1, R, B};
      break;
    case ANI_ZOOM_CENTRE: {
      const int32_t left = L + (m_W - w) / 2, top = T + (m_H - h) / 2;
      *dst = {left, top, left + w - 1, top + h - 1};
      break;
    }
    // A slide moves the picture instead of scaling it: at height 24 of 200, picture rows 176 to
    // 199 appear in the window's top 24 rows.
    case ANI_SLIDE_FROMTOP:
      *dst = {L, T, R, T + h - 1};
      *src = {0, m_H - h, m_W - 1, m_H - 1};
      return h > 0;
    case ANI_SLIDE_FROMBOTTOM:
      *dst = {L, B - h + 1, R, B};
      *src = {0, 0, m_W - 1, h - 1};
      return h > 0;
    case ANI_SLIDE_FROMLEFT:
      *dst = {L, T, L + w - 1, B};
      *src = {m_W - w, 0, m_W - 1, m_H - 1};
      return w > 0;
    case ANI_SLIDE_FROMRIGHT:
      *dst = {R - w + 1, T, R, B};
      *src = {0, 0, w - 1, m_H - 1};
      return w > 0;
    case ANI_FLIP: {
      const int32_t left = L + (m_W - w) / 2;
      *dst = {left, T, left + w - 1, B};
      *second = m_dx > 0;
      return w > 0;
    }
    default:
      return false;
  }
  return w > 0 && h > 0;
}

void* CAniMgr::OnStep() {
  if (m_done) return RtnInt(0);
  HideCursor();
  // Frames 0 to m_steps are drawn, one more than m_steps; the tick after the last one only
  // finishes.
  if (m_frame > m_steps) {
    m_done = true;
    if (IMObject* tm = pgp[hTimeMgr]; tm && m_timer) tm->Msg(MSG_TimePause, MpU32(m_timer));
    // Answering 0 ends the timer in the time manager.
    m_timer = 0;
    // The notify object may release us: nothing of ours is touched after.
    if (IMObject* n = m_notify) n->Msg(MSG_AniDone, 0);
    return RtnInt(0);
  }
  if (m_effect == ANI_FLIP && m_frame == kFlipTurn) m_dx = -m_dx;
  if (m_draw) {
    // Blending is off for the fill so that it replaces the previous frame, and on again for the
    // picture.
    m_draw->Msg(MSG_DrawSetBlend, MpBool(false));
    m_draw->SetFillColor(0);
    m_draw->FillRect(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom);
    m_draw->Msg(MSG_DrawSetBlend, MpBool(true));
    m_draw->SetMode(1);
    RECT dst, src;
    bool second = false;
    if (FrameRects(&dst, &src, &second)) {
      IImage* pic = second ? m_second : m_picture;
      if (pic) {
        MSGS_DrawImageRect r{
            pic, &dst, m_effect >= ANI_SLIDE_FROMTOP && m_effect <= ANI_SLIDE_FROMRIGHT ? &src : nullptr};
        m_draw->Msg(MSG_DrawImageRect, MpPtr(&r));
      }
    }
  }
  m_w += m_dx;
  m_h += m_dy;
  if (m_draw) m_draw->Msg(MSG_DrawPaintRect, 0);
  ++m_frame;
  return RtnInt(1);
}

void* CAniMgr::OnDoneLater(const MSGS_AniDoneLater* p) {
  if (p && p->notify)
    if (IMObject* tm = pgp[hTimeMgr]) {
      // The timer names the notify object, not the animator, so it does not depend on the
      // animator, which gives up a reference to itself below. A negative delay counts as 0.
      MSGS_TimeAdd add{p->notify, MSG_AniDone, static_cast<uint32_t>(std::max(p->delay, 0)),
                       ANI_DONE_LATER_ID};
      tm->Msg(MSG_TimeAdd, MpPtr(&add));
    }
  Release();
  return IM_RTN_NOTHING;
}
