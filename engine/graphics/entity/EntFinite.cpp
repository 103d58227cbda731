// Whether a transform keeps an entity's coordinates finite. An entity that
// took an infinity or a NaN would be drawn nowhere, measured as everywhere
// and written as a damaged record, so the commands ask before they move.
#include <cmath>

#include "tarnc/SelSet.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarnw/Dialog.h"

namespace {

bool FiniteMatrix(const TMATD& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

bool FinitePoint(const GPOINT3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

bool EntTransformStaysFinite(IMObject* entity, const TMATD* m) {
  if (!entity || !m) return true;
  if (!FiniteMatrix(*m)) return false;
  IGeoProc* ext = MakeGExtents();
  if (!ext) return true;
  auto* gp = reinterpret_cast<IMObject*>(ext);
  gp->Msg(MSG_GPResetExt, 0);
  entity->Msg(MSG_EntDraw, MpPtr(ext));
  GEXT3 box{};
  if (auto* b = static_cast<const GEXT3*>(gp->Msg(MSG_GPGetExt, 0))) box = *b;
  gp->Release();

  if (!box.valid) return true;
  if (!FinitePoint(box.low) || !FinitePoint(box.high)) return false;
  for (int k = 0; k < 8; ++k) {
    GPOINT3D c{(k & 1) ? box.high.x : box.low.x, (k & 2) ? box.high.y : box.low.y,
               (k & 4) ? box.high.z : box.low.z};
    TFormP3(m, &c);
    if (!FinitePoint(c)) return false;
  }
  return true;
}

bool SetTransformStaysFinite(IMObject* set, const TMATD* m) {
  if (!set) return true;
  bool ok = true;
  set->Msg(MSG_SSRestart, 0);
  while (auto* o = static_cast<IMObject*>(set->Msg(MSG_SSNext, 0)))
    if (ok && !EntTransformStaysFinite(o, m)) ok = false;
  set->Msg(MSG_SSRestart, 0);
  if (!ok) AlertNotFinite();
  return ok;
}

void AlertNotFinite() {
  MakeDlgAlert(u"Unable to complete command:",
               u"The result would lie beyond the range of the drawing's numbers.", nullptr);
}
