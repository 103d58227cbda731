// Drop shadows: one offset copy through the renderer, or soft copies that
// fade to the lower right straight on the device, as the document says.
#include <cmath>

#include "graphics/render/CurvePtsImpl.h"
#include "graphics/render/GDrawImpl.h"

void* CGDraw::MsgShadow(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPShadowBegin:
      // A null box is allowed and means that the offset is not limited by the size of the shape.
      // On a false answer nothing was changed, and the sender must not send MSG_GPShadowEnd.
      return RtnBool(ShadowBegin(MPARMPTR(const GEXT3*)));
    case MSG_GPShadowEnd:
      ShadowEnd();
      return RtnU32(1);
    case MSG_GPShadowRect2:
      if (auto* r = MPARMPTR(const GPRECT2*)) ShadowRect2(r);
      return nullptr;
    case MSG_GPShadowRRect2:
      if (auto* r = MPARMPTR(const GPRRECT2*)) ShadowRRect2(r);
      return nullptr;
    case MSG_GPShadowCir2:
      if (auto* c = MPARMPTR(const GCIR2D*)) ShadowCir2(c);
      return nullptr;
    case MSG_GPShadowElip2:
      if (auto* e = MPARMPTR(const GELIP2D*)) ShadowElip2(e);
      return nullptr;
    case MSG_GPShadowPgon2:
      if (auto* r = MPARMPTR(const MSGS_GPShadowPgon2*)) ShadowPgon2(r);
      return nullptr;
    default:
      *handled = false;
      return nullptr;
  }
}

// Without a document there are no shadow settings, and no shadow is drawn.
const GSHADOW* CGDraw::Shadow() {
  return m_pDoc ? static_cast<const GSHADOW*>(m_pDoc->Msg(MSG_DocFileGetShadow, 0)) : nullptr;
}

uint32_t CGDraw::NextAlpha(uint32_t a, float fade) {
  // Alphas only fall: a fade that is no number, or an alpha already at the
  // bottom, ends the copies rather than wrapping round.
  if (a <= 1) return 0;
  const double next = std::trunc(a * double(fade));
  // Ensures that the alpha falls by at least 1 each time: 100 with a fade of 0.5 gives 50, with a
  // fade of 1 or more 99, and with 0 or less 0. The loops over the copies rely on this to come to
  // an end.
  uint32_t b = !(next > 0) ? 0 : next >= a ? a : static_cast<uint32_t>(next);
  if (b == a) b = a - 1;
  return b;
}

// There is one set of saved fields, so shadows cannot be nested: a second save before the restore
// would lose the real colours. The colours are written directly rather than through the setters,
// so that a colour lock does not stop the shadow.
void CGDraw::SaveForShadow(uint32_t alpha) {
  m_shFColor = m_fColor;
  m_shLColor = m_lColor;
  m_shPainter = m_pPainter;
  // Black, with the alpha in the top byte.
  m_fColor = m_lColor = alpha << 24;
  if (m_pDev) {
    m_pDev->Msg(MSG_DrawSetFillColor, m_fColor);
    m_pDev->Msg(MSG_DrawSetPenColor, m_lColor);
  }
  // The shape's own painter would fill the shadow in its own manner, so the solid style of the
  // current source takes its place, or no painter when there is no source.
  m_pPainter = nullptr;
  if (m_pStyleSrc) {
    const uint32_t solid = AsU32(m_pStyleSrc->Msg(MSG_FSGetSolidId, 0));
    m_pPainter = static_cast<IMObject*>(m_pStyleSrc->Msg(MSG_IdxGet, solid));
  }
}

// The device is told as well as the members: both must agree again before the next shape is drawn.
void CGDraw::RestoreAfterShadow() {
  m_fColor = m_shFColor;
  m_lColor = m_shLColor;
  m_pPainter = m_shPainter;
  if (m_pDev) {
    m_pDev->Msg(MSG_DrawSetFillColor, m_fColor);
    m_pDev->Msg(MSG_DrawSetPenColor, m_lColor);
  }
}

bool CGDraw::ShadowBegin(const GEXT3* box) {
  const GSHADOW* s = Shadow();
  if (!s) return false;
  // World units per pixel, which turns the depth in pixels into an offset for the stack.
  const double p = m_winW / m_devW;
  double offset = s->depth * p;
  if (box) {
    // The offset may not exceed an eighth of the shorter side. At p = 0.5 and depth 4 it starts as
    // 2; a box 8 wide and 20 high cuts it to 1. A box 4 wide would leave 0.5, less than 1.1 pixels
    // (0.55), and gets no shadow.
    const double m = std::fmin(std::fabs(box->high.x - box->low.x), std::fabs(box->high.y - box->low.y));
    if (offset * 8 > m) {
      offset = m * 0.125;
      if (p * 1.1 > offset) return false;
    }
  }
  SaveForShadow(s->startAlpha);
  m_pTMS->Msg(MSG_TMSPush, 0);
  // World y grows upwards, so the negative y moves the copy down and to the right.
  const GPOINT3D by{offset, -offset, 0};
  m_pTMS->Msg(MSG_TMSPreTranslate, MpPtr(&by));
  return true;
}

// Only for a ShadowBegin that returned true: otherwise stale colours would come back and the pop
// would take a level that was not pushed.
void CGDraw::ShadowEnd() {
  RestoreAfterShadow();
  m_pTMS->Msg(MSG_TMSPop, 0);
}

void CGDraw::ShadowRect2(const GPRECT2* r) {
  const GSHADOW* s = Shadow();
  if (!s) return;
  if (s->offsetMode) {
    // ShadowBegin uses only the differences of the corners, so the size is enough and the position
    // can stay out of the box.
    const GEXT3 box{{0, 0, 0}, {r->w, r->h, 0}, 1, {}};
    if (!ShadowBegin(&box)) return;
    Msg(MSG_GPFillRect2, MpPtr(r));
    ShadowEnd();
    return;
  }
  const GPOINT2D p[5] = {
      {r->x, r->y}, {r->x + r->w, r->y}, {r->x + r->w, r->y - r->h}, {r->x, r->y - r->h}, {r->x, r->y}};
  MSGS_GPShadowPgon2 pg{5, 0, p, nullptr};
  ShadowPgon2(&pg);
}

void CGDraw::ShadowRRect2(const GPRRECT2* r) {
  const GSHADOW* s = Shadow();
  if (!s) return;
  if (s->offsetMode) {
    const GEXT3 box{{0, 0, 0}, {r->w, r->h, 0}, 1, {}};
    if (!ShadowBegin(&box)) return;
    Msg(MSG_GPFillRRect2, MpPtr(r));
    ShadowEnd();
    return;
  }
  const RECT rc = DevRect(r->x, r->y, r->w, r->h);
  const int32_t radius = TruncDev(r->radius / PixelSize());
  uint32_t a = s->startAlpha;
  SaveForShadow(a);
  // Each copy lies one pixel further right and down and is fainter than the last. A start alpha of
  // 80 with a fade of 0.5 draws 80, 40, 20, 10, 5 and 2, then stops at 1, even if the depth is 8.
  // As the alpha keeps falling, a very large depth cannot keep the loop running.
  for (uint32_t k = 1; k <= s->depth; ++k) {
    if (m_pDev) m_pDev->Msg(MSG_DrawSetFillColor, a << 24);
    const int32_t d = TruncDev(double(k));
    MSGS_DrawFillRoundRectEx f{rc.left + d, rc.top + d, rc.right + d, rc.bottom + d, radius, 0, 1};
    Device(MSG_DrawFillRoundRectEx, &f);
    const uint32_t next = NextAlpha(a, s->fade);
    if (next < 2) break;
    a = next;
  }
  RestoreAfterShadow();
}

void CGDraw::ShadowCir2(const GCIR2D* c) {
  const GSHADOW* s = Shadow();
  if (!s) return;
  if (s->offsetMode) {
    const double r = c->radius;
    const GEXT3 box{{c->centre.x - r, c->centre.y - r, 0}, {c->centre.x + r, c->centre.y + r, 0}, 1, {}};
    if (!ShadowBegin(&box)) return;
    Msg(MSG_GPFillCir2, MpPtr(c));
    ShadowEnd();
    return;
  }
  const POINT d = WorldToDev2(c->centre);
  const int32_t radius = DistToDev(c->radius);
  uint32_t a = s->startAlpha;
  SaveForShadow(a);
  for (uint32_t k = 1; k <= s->depth; ++k) {
    if (m_pDev) m_pDev->Msg(MSG_DrawSetFillColor, a << 24);
    const int32_t o = TruncDev(double(k));
    MSGS_DrawCircle f{d.x + o, d.y + o, radius};
    Device(MSG_DrawFillCircleAA, &f);
    const uint32_t next = NextAlpha(a, s->fade);
    if (next < 2) break;
    a = next;
  }
  RestoreAfterShadow();
}

void CGDraw::ShadowElip2(const GELIP2D* e) {
  const GSHADOW* s = Shadow();
  if (!s) return;
  if (s->offsetMode) {
    const double r = e->major;
    // The box uses the major radius both ways, so the limit on the offset follows the long axis
    // even when the ellipse is thin.
    const GEXT3 box{{e->centre.x - r, e->centre.y - r, 0}, {e->centre.x + r, e->centre.y + r, 0}, 1, {}};
    if (!ShadowBegin(&box)) return;
    Msg(MSG_GPFillElip2, MpPtr(e));
    ShadowEnd();
    return;
  }
  // The soft form needs a polygon, so the ellipse is turned into points first. They belong to pts,
  // which must live until ShadowPgon2 returns.
  CCurvePts pts;
  if (!pts.Make(MSG_GCEllipse2, e, false)) return;
  MSGS_GPShadowPgon2 pg{pts.Count(), 0, pts.Pts2(), nullptr};
  ShadowPgon2(&pg);
}

void CGDraw::ShadowPgon2(const MSGS_GPShadowPgon2* r) {
  const GSHADOW* s = Shadow();
  if (!s || !r->points) return;
  if (s->offsetMode) {
    if (!ShadowBegin(r->box)) return;
    MSGS_GPPoints2 poly{r->n, 0, r->points};
    Msg(MSG_GPFillPgon2, MpPtr(&poly));
    ShadowEnd();
    return;
  }
  POINT* d = WorkPoints2(r->n, r->points, StackM());
  // Left before SaveForShadow, so there is nothing to restore.
  if (!d) return;
  const auto w = static_cast<int32_t>(m_lWidth);
  // The polygon first moves right and up by the line width, and each copy then moves it one pixel
  // right and down. With a width of 2 the point (10,10) starts at (12,8) and is drawn at (13,9),
  // then (14,10).
  for (uint32_t i = 0; i < r->n; ++i) d[i] = {TruncDev(double(d[i].x) + w), TruncDev(double(d[i].y) - w)};
  uint32_t a = static_cast<uint32_t>(std::trunc(s->startAlpha * 0.4));
  SaveForShadow(a);
  MSGS_DrawPoints poly{d, static_cast<int32_t>(r->n)};
  for (uint32_t k = 1; k <= s->depth; ++k) {
    // The points are moved in place in the shared buffer, so nothing inside this loop may ask
    // WorkPoints for it.
    for (uint32_t i = 0; i < r->n; ++i) d[i] = {d[i].x + 1, d[i].y + 1};
    if (m_pDev) m_pDev->Msg(MSG_DrawSetFillColor, a << 24);
    Device(MSG_DrawFillPolygon, &poly);
    const uint32_t next = NextAlpha(a, s->fade);
    if (next < 2) break;
    a = next;
  }
  RestoreAfterShadow();
}
