// The processor base: what every geometry processor keeps the same way.
#include "tarne/GeoProc.h"

// Without withStack, MSG_GPGetTMStack answers null here, so a derived class must handle it itself,
// as CGPick does by asking its parent.
CGeoProc::CGeoProc(bool withStack) {
  if (withStack) m_pTMS = MakeTMStack();
}

CGeoProc::~CGeoProc() {
  if (m_pTMS) m_pTMS->Release();
}

void* CGeoProc::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GPGetTMStack:
      return m_pTMS;
    case MSG_GPSetObj:
      m_pObj = MPARMPTR(IDbObject*);
      return nullptr;
    case MSG_GPGetObj:
      return m_pObj;
    case MSG_ViewSetObjId:
      // The id travels in the message parameter itself, not behind a pointer.
      m_idViewObj = static_cast<uint32_t>(mp);
      return nullptr;
    case MSG_ViewGetObjId:
      return RtnU32(m_idViewObj);
    case MSG_ViewSetObj:
      m_pViewObj = MPARMPTR(IDbObject*);
      return nullptr;
    case MSG_ViewGetObj:
      return m_pViewObj;
    default:
      return nullptr;
  }
}
