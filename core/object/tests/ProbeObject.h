// A plain object for the object model's tests: it knows no message and
// counts its destruction, so that a test sees who released it and when.
#pragma once

#include "tarnc.h"

namespace objtest {

class Probe : public IMObject {
 public:
  explicit Probe(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
  ~Probe() override { ++*m_pDestroyed; }
  void* Msg(MSGDISPATCH) override { return IM_RTN_IGNORED; }

 private:
  int* m_pDestroyed;
};

}  // namespace objtest
