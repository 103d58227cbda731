// Stand-ins that the processor tests put around the processor under test:
// a system object whose heap can be told to refuse, and a parent processor
// that maps world points to device pixels by a fixed scale and records what
// it is sent.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/SystemM.h"
#include "tarnc/TMStack.h"
#include "tarne/GeoProc.h"

namespace gptest {

// Answers the heap messages with malloc; refuses growth while failGrow is set.
class CFakeSys final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_SysAlloc:
        lastSize = static_cast<uint32_t>(mp);
        return failGrow ? nullptr : std::malloc(mp ? mp : 1);
      case MSG_SysRealloc: {
        auto* r = MPARMPTR(const MSGS_SysRealloc*);
        lastSize = r->size;
        ++reallocs;
        return failGrow ? nullptr : std::realloc(r->block, r->size ? r->size : 1);
      }
      case MSG_SysFree:
        std::free(MPARMPTR(void*));
        return nullptr;
      default:
        return nullptr;
    }
  }
  bool failGrow = false;
  uint32_t lastSize = 0;
  int reallocs = 0;
};

// Puts a fake system object into its slot for the life of the holder.
class SysSlot {
 public:
  SysSlot() {
    GetGPAdr();
    m_old = pgp[hSystemM];
    pgp[hSystemM] = &sys;
  }
  ~SysSlot() { pgp[hSystemM] = m_old; }
  CFakeSys sys;

 private:
  IMObject* m_old = nullptr;
};

// A parent processor: device x = round(world x * scale) + ox, device y =
// oy - round(world y * scale), after its own transformation stack. It records
// the lines and path messages it receives as text lines.
class CFakeParent final : public IGeoProc {
 public:
  CFakeParent() : m_tms(MakeTMStack()) {}
  ~CFakeParent() override { m_tms->Release(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPGetLColor:
        return RtnU32(lineColor);
      case MSG_GPSetLColor:
        log.push_back("LC " + std::to_string(mp));
        lineColor = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_GPGetFColor:
        return RtnU32(fillColor);
      case MSG_GPSetFColor:
        log.push_back("FC " + std::to_string(mp));
        fillColor = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_GPGetBkColor:
        return RtnU32(bkColor);
      case MSG_GPGetDevice:
        return device;
      case MSG_GPToggleRaw:
        log.push_back("RAW");
        return nullptr;
      case MSG_GPGetTMStack:
        return m_tms;
      case MSG_GPTMChanged:
        ++tmChanged;
        return nullptr;
      case MSG_GPWorldToDev2: {
        auto* r = MPARMPTR(const MSGS_GPWorldToDev2*);
        GPOINT2D p = *r->in;
        m_tms->Msg(MSG_TMSTformP2, MpPtr(&p));
        *r->out = ToDev(p.x, p.y);
        return RtnInt(1);
      }
      case MSG_GPWorldToDev3: {
        auto* r = MPARMPTR(const MSGS_GPWorldToDev3*);
        GPOINT3D p = *r->in;
        m_tms->Msg(MSG_TMSTformP3, MpPtr(&p));
        *r->out = ToDev(p.x, p.y);
        return RtnInt(1);
      }
      case MSG_GPDevToWorld3: {
        // ToDev's inverse, before its rounding.
        auto* r = MPARMPTR(const MSGS_GPDevToWorld3*);
        *r->out = {(r->in->x - ox) / scale, (oy - r->in->y) / scale, 0};
        return RtnInt(1);
      }
      case MSG_GPLine3: {
        auto* l = MPARMPTR(const GLINE3D*);
        log.push_back("L " + Num(l->start.x) + " " + Num(l->start.y) + " " + Num(l->start.z) + " " +
                      Num(l->end.x) + " " + Num(l->end.y) + " " + Num(l->end.z));
        return nullptr;
      }
      case MSG_GPLine2: {
        auto* l = MPARMPTR(const GLINE2D*);
        log.push_back("L2 " + Num(l->start.x) + " " + Num(l->start.y) + " " + Num(l->end.x) + " " +
                      Num(l->end.y));
        return nullptr;
      }
      case MSG_GPPathBegin:
        log.push_back("PB");
        return nullptr;
      case MSG_GPPathVertex: {
        auto* p = MPARMPTR(const GPOINT3D*);
        log.push_back(p ? "V " + Num(p->x) + " " + Num(p->y) + " " + Num(p->z) : "C");
        return nullptr;
      }
      case MSG_GPPathEnd:
        log.push_back("PE");
        return nullptr;
      default:
        return nullptr;
    }
  }
  POINT ToDev(double x, double y) const {
    return {static_cast<int32_t>(std::lround(x * scale)) + ox,
            oy - static_cast<int32_t>(std::lround(y * scale))};
  }
  static std::string Num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
  }
  ITMStack* Tms() { return m_tms; }

  uint32_t lineColor = 0xFF000000u;
  uint32_t fillColor = 0xFF0000FFu;
  uint32_t bkColor = 0xFFFFFFFFu;
  IMObject* device = nullptr;
  double scale = 1.0;
  int32_t ox = 0, oy = 0;
  int tmChanged = 0;
  std::vector<std::string> log;

 private:
  ITMStack* m_tms;
};

}  // namespace gptest
