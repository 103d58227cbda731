/*
 * Two marker objects answer the object-type message themselves and pass other messages to
 * CDbObject; their factories return null when allocation fails.
 */
#include <new>

#include "tarnc/DbEnumObj.h"

void* CDbSLMarker::Msg(MSGDISPATCH) {
  if (idMsg == MSG_DbOType) return RtnU32(DBOT_SLMARKER);
  MSGFWDBASE(CDbObject);
}

void* CDbScanMarker::Msg(MSGDISPATCH) {
  if (idMsg == MSG_DbOType) return RtnU32(DBOT_SCANMARKER);
  MSGFWDBASE(CDbObject);
}

IMObject* DbMakeSLMarker() { return new (std::nothrow) CDbSLMarker; }

IMObject* DbMakeScanMarker() { return new (std::nothrow) CDbScanMarker; }
