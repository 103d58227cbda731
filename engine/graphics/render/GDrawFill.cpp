// Fill groups: outlines handed to the fill-area builder while a group is
// open, and the area it sends back drawn as one even-odd fill.
#include "graphics/render/GDrawImpl.h"

void* CGDraw::MsgFill(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPBeginFill:
      BeginFill();
      return nullptr;
    case MSG_GPEndFill:
      EndFill();
      return nullptr;
    case MSG_GPInFillGroup:
      return RtnBool(m_nFill > 0);
    case MSG_GPPathBegin:
      PathBegin();
      return nullptr;
    case MSG_GPPathVertex:
      PathVertex(MPARMPTR(const GPOINT3D*));
      return nullptr;
    case MSG_GPPathEnd:
      PathEnd();
      return nullptr;
    default:
      *handled = false;
      return nullptr;
  }
}

void CGDraw::ToBuilder(MSGID id, const void* points, uint32_t n) {
  if (!m_pBuilder || !points || n == 0) return;
  MSGS_GFCPath r{points, n, 0};
  m_pBuilder->Msg(id, MpPtr(&r));
}

void CGDraw::BeginFill() {
  if (m_nFill == 0 && m_pBuilder) m_pBuilder->Msg(MSG_GFCReset, 0);
  ++m_nFill;
}

void CGDraw::EndFill() {
  if (--m_nFill != 0 || !m_pBuilder) return;
  m_pBuilder->Msg(MSG_GFCJoin, 0);
  if (m_fColor != 0) m_pBuilder->Msg(MSG_GPFClipFill, 0);
  if (m_lColor != 0) m_pBuilder->Msg(MSG_GPFClipStroke, 0);
}

void CGDraw::PathBegin() {
  m_pWork->ArClear();
  m_counts.clear();
  m_counts.push_back(0);
}

void CGDraw::PathVertex(const GPOINT3D* p) {
  if (!p) {
    // The table grows with the area: an area of many contours never writes
    // past the end of it.
    if (m_counts.size() < INT32_MAX) m_counts.push_back(0);
    return;
  }
  if (m_counts.back() == INT32_MAX) return;
  const POINT d = WorldToDev3(*p);
  if (!m_pWork->ArAppend(&d, 1)) return;
  ++m_counts.back();
}

void CGDraw::PathEnd() {
  // The closed contours; the last entry is the one still open.
  const auto n = static_cast<int32_t>(m_counts.size() - 1);
  if (n <= 0) return;
  MSGS_DrawCleanPolygons clean{m_pWork, m_counts.data(), n};
  Device(MSG_DrawCleanPolygons, &clean);
  const auto* pts = static_cast<const POINT*>(m_pWork->ArData());
  if (PainterPlain()) {
    MSGS_DrawPolyPoly fill{pts, m_counts.data(), n};
    Device(MSG_DrawFillPolyPolygon, &fill);
    return;
  }
  Device(MSG_DrawClipPush, nullptr);
  MSGS_DrawClipPolyPoly clip{pts, reinterpret_cast<const uint32_t*>(m_counts.data()), n};
  Device(MSG_DrawClipPolyPolygon, &clip);
  double b[4];
  if (m_pBuilder && AsBool(m_pBuilder->Msg(MSG_GPFClipBounds, MpPtr(b)))) {
    MSGS_FSPaintArea pa{this, b};
    m_pPainter->Msg(MSG_FSPaintArea, MpPtr(&pa));
  }
  Device(MSG_DrawClipPop, nullptr);
}
