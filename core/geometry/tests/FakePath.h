// A stand-in point array for the polyline functions: it answers only the
// count and data messages that they send.
#pragma once

#include <vector>

#include "tarnc.h"

namespace geotest {

class FakePath : public IMObject {
 public:
  explicit FakePath(std::vector<GPOINT2D> pts) : m_pts(std::move(pts)) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case 0x2003:  // count
        return RtnU32(static_cast<uint32_t>(m_pts.size()));
      case 0x2007:  // data
        return m_pts.data();
      default:
        return IM_RTN_IGNORED;
    }
  }
  IArray* Ar() { return reinterpret_cast<IArray*>(static_cast<IMObject*>(this)); }

 private:
  std::vector<GPOINT2D> m_pts;
};

}  // namespace geotest
