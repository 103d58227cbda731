#include "object/DStreamImpl.h"

void* CDStream::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DSConnect:
      return OnConnect(MPARMPTR(IDStream*));
    case MSG_DSSetUpstream:
      m_pDown = MPARMPTR(IDStream*);
      return IM_RTN_NOTHING;
    case MSG_DSStatus:
      return OnStatus(MPARMINT);
    // Stages that do not handle these pass them on unchanged.
    case MSG_DSRun:
    case MSG_DSEnd:
      if (m_pDown) m_pDown->Msg(idMsg, mp);
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

void* CDStream::OnConnect(IDStream* up) {
  m_pUp = up;
  if (up) up->DSSetUpstream(this);
  return IM_RTN_NOTHING;
}

void* CDStream::OnStatus(int32_t status) {
  if (status != DS_OK) m_nStatus = status;
  return RtnInt(m_pDown ? m_pDown->DSStatus(m_nStatus) : m_nStatus);
}

bool CDStream::PassDown(const uint8_t* p, uint32_t n) {
  if (!m_pDown) return true;
  while (n) {
    uint32_t took = m_pDown->DSWrite(p, n);
    if (ChainStatus() != DS_OK) return false;
    // A stage that takes nothing without saying why would keep us here forever.
    if (took == 0) {
      Fail(DS_FULL);
      return false;
    }
    if (took > n) took = n;
    p += took;
    n -= took;
  }
  return true;
}
