/*
 * Sends a table's warning to the system object's log; without that object the text is dropped.
 */
#include "tables/TableDoc.h"

#include "tarnc/GlobalPtrs.h"
#include "tarnc/LogMgr.h"

namespace veldb {

void ITableDoc::Warn(const std::u16string& text) {
  IMObject* sys = GPObj(hSystemM);
  if (!sys) return;
  MSGS_LogLine line{text.c_str(), nullptr};
  sys->Msg(MSG_LogLine, MpPtr(&line));
}

}  // namespace veldb
