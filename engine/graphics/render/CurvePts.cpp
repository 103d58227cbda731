/*
 * Fetches a curve's points as an array and holds it, so they are read in place.
 */
#include "graphics/render/CurvePtsImpl.h"
#include "tarnc/GlobalPtrs.h"

bool CCurvePts::Make(MSGID gcMsg, const void* shape, bool is3d) {
  // Cleared first, so a failed call after a successful one leaves no stale points.
  m_ar.reset();
  m_pts = nullptr;
  m_n = 0;
  IMObject* gc = pgp ? pgp[hGCurve] : nullptr;
  if (!gc || !shape) return false;
  MSGS_GCCircle2 r{shape, 0};
  m_ar.reset(static_cast<IArray*>(gc->Msg(gcMsg, MpPtr(&r))));
  if (!m_ar) return false;
  const uint32_t size = is3d ? sizeof(GPOINT3D) : sizeof(GPOINT2D);
  if (m_ar->ArElemSize() != size) return false;
  m_n = m_ar->ArCount();
  m_pts = m_n ? m_ar->ArData() : nullptr;
  if (!m_pts) m_n = 0;
  return m_n != 0;
}
