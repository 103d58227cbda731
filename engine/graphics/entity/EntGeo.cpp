// The entity base's work with geometry processors: containers shown by
// themselves, the container marker, hit tests, the nearest-point pick
// distance and the canvas commands that move a copy or fit the view.
#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Canvas.h"
#include "tarne/GeoProc.h"

using namespace entpeer;

namespace {

IMObject* GP(IGeoProc* gp) { return reinterpret_cast<IMObject*>(gp); }

}  // namespace

bool CDbEntity::SOWinDraw(IGeoProc* gp) {
  if (!gp) return false;
  const uint32_t shown = AsU32(GP(gp)->Msg(MSG_ViewGetObjId, 0));
  if (shown == 0 || shown != m_nId) return false;
  EnumSublistGeo(gp);
  return true;
}

void CDbEntity::DrawContainerMarker(IGeoProc* gp, double x, double y, double w, double h) {
  if (!gp) return;
  double t = 0;
  GP(gp)->Msg(MSG_GPPickTol, MpPtr(&t));
  GP(gp)->Msg(MSG_GPSetLColor, MpU32(0x80000000u));
  GLINE2D bottom{{x, y - h}, {x + w, y - h}};
  GLINE2D right{{x + w, y - h}, {x + w, y}};
  for (int step = 0; step < 2; ++step) {
    for (GLINE2D* l : {&bottom, &right}) {
      l->start.x += t;
      l->start.y -= t;
      l->end.x += t;
      l->end.y -= t;
      GP(gp)->Msg(MSG_GPLine2, MpPtr(l));
    }
  }
}

void* CDbEntity::OnEntHitTest(const MSGS_EntHitTest* r) {
  if (!r || !r->gp) return nullptr;
  GP(r->gp)->Msg(MSG_GPResetHit, 0);
  Msg(MSG_EntDraw, MpPtr(r->gp));
  return GP(r->gp)->Msg(MSG_GPIsHit, 0) ? static_cast<IMObject*>(this) : nullptr;
}

// The last object hit wins: it was drawn last and lies on top.
void* CDbEntity::OnEntHitTestSL(const MSGS_EntHitTest* r) {
  void* hit = nullptr;
  entimpl::ForEachLiveChild(this, [&](IDbObject* o) {
    if (void* h = o->Msg(MSG_EntHitTest, MpPtr(r))) hit = h;
  });
  return hit;
}

bool DoesNearestPick(IGeoProc* gp) {
  double px = 0.01;
  if (gp) {
    double v = 0;
    if (GP(gp)->Msg(MSG_GPPixelSize, MpPtr(&v)) && v > 0) px = v;
  }
  return entimpl::NearestBestDistance() <= px * 4 * 2;
}

namespace entimpl {

namespace {

IMObject* GeoCurCanvas() { return static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas)); }

}  // namespace

void ShiftCopyOnCanvas(IMObject* copy) {
  IMObject* canvas = GeoCurCanvas();
  auto* gp = canvas ? static_cast<IMObject*>(canvas->Msg(MSG_CnvGetGDraw, 0)) : nullptr;
  if (!gp || !copy) return;
  double px = 0;
  gp->Msg(MSG_GPPixelSize, MpPtr(&px));
  const double d = px * 3;
  TMATD tm{};
  TMIdentity(&tm);
  TMTran(&tm, d, -d, 0);
  copy->Msg(MSG_EntTransform, MpPtr(&tm));
  copy->Msg(MSG_EntDraw, MpPtr(gp));
}

void ZoomCanvasTo(IMObject* entity) {
  IMObject* canvas = GeoCurCanvas();
  if (!canvas) return;
  auto* view = static_cast<IMObject*>(canvas->Msg(MSG_CnvGetView, 0));
  auto* gp = static_cast<IMObject*>(canvas->Msg(MSG_CnvGetGDraw, 0));
  if (!gp) return;
  GEXT3 box{};
  if (entity) {
    // The entity is measured by drawing it into an extents processor.
    IGeoProc* ext = MakeGExtents();
    if (!ext) return;
    GP(ext)->Msg(MSG_GPResetExt, 0);
    entity->Msg(MSG_EntDraw, MpPtr(ext));
    if (auto* b = static_cast<const GEXT3*>(GP(ext)->Msg(MSG_GPGetExt, 0))) box = *b;
    GP(ext)->Release();
  } else {
    // The view fills in the box it measured.
    if (!view || !view->Msg(MSG_ViewGetExtents, MpPtr(&box))) return;
  }
  if (!box.valid) return;
  gp->Msg(MSG_GPZoomExt, MpPtr(&box));
  MSGS_WMgrWinInt raise{static_cast<IWindow*>(canvas->Msg(MSG_CtlGetWindow, 0)), RAISE_CAPTION_DRAG};
  MsgSlot(hWinMgr, MSG_WMgrRaiseWindow, MpPtr(&raise));
  canvas->Msg(MSG_CtlDraw, 0);
}

}  // namespace entimpl
