// Stand-ins the pick benchmarks share: a view's processor that maps world
// points to device pixels by a scale and an origin, which a zoom or a pan
// changes, and a drawing document that answers its entity list and that
// list's enumerator.
#pragma once

#include <cmath>

#include "tarne.h"

namespace benchpick {

// Device = (world - origin) * scale; with yUp the device y runs down from
// `top`.
class ScaleView final : public IGeoProc {
 public:
  ScaleView(double scale, double top, bool yUp) : m_scale(scale), m_top(top), m_yUp(yUp) {}
  // A zoom or a pan: the world point at the device's corner and the scale.
  void SetView(double scale, double ox, double oy) {
    m_scale = scale;
    m_ox = ox;
    m_oy = oy;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPDevToWorld3: {
        const auto* r = reinterpret_cast<const MSGS_GPDevToWorld3*>(mp);
        const double y = m_yUp ? m_top - r->in->y : r->in->y;
        *r->out = GPOINT3D{r->in->x / m_scale + m_ox, y / m_scale + m_oy, 0};
        return RtnBool(true);
      }
      case MSG_GPWorldToDev2: {
        const auto* r = reinterpret_cast<const MSGS_GPWorldToDev2*>(mp);
        *r->out = Dev(r->in->x, r->in->y);
        return RtnInt(1);
      }
      case MSG_GPWorldToDev3: {
        const auto* r = reinterpret_cast<const MSGS_GPWorldToDev3*>(mp);
        *r->out = Dev(r->in->x, r->in->y);
        return RtnInt(1);
      }
    }
    return nullptr;
  }
  void Release() override {}
  POINT Dev(double x, double y) const {
    const double dy = m_yUp ? m_top - (y - m_oy) * m_scale : (y - m_oy) * m_scale;
    return {static_cast<int32_t>(std::lround((x - m_ox) * m_scale)), static_cast<int32_t>(std::lround(dy))};
  }

 private:
  double m_scale, m_top, m_ox = 0, m_oy = 0;
  bool m_yUp;
};

// The document under the cursor.
class ListDoc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileGetEntList) return list;            // the entity list
    if (idMsg == MSG_DocFileGetEnum) return list->DbGetEnum();  // its enumerator
    return nullptr;
  }
  void Release() override {}
  // The pick as the command made it before the index: a pick processor on
  // view in the pick mode given, then every visible object of the list's
  // enumerator, the last hit winning.
  void* Walk(IGeoProc* view, const GPOINT3D& pt, uint32_t mode) {
    MRef<IGeoProc> pick(MakeGPick(view, &pt));
    pick->Msg(MSG_GPSetPickMode, mode);
    MRef<IDbEnumObj> en(static_cast<IDbEnumObj*>(Msg(MSG_DocFileGetEnum, 0)));
    void* hit = nullptr;
    while (IDbObject* o = en->DbEnumNext()) {
      if (!AsBool(o->Msg(MSG_EntIsVisible, 0))) continue;
      MSGS_EntHitTest r{pt, pick.get(), nullptr};
      if (void* h = o->Msg(MSG_EntHitTest, MpPtr(&r))) hit = h;
    }
    return hit;
  }
  IDbObject* list = nullptr;
};

}  // namespace benchpick
