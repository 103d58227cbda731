// The draw-engine service the views ask for an outside renderer; the view
// block itself is tarnw/DocFile.h's.
#pragma once

#include "doc/DocFileMsgs.h"
#include "tarnc/ObjectModel.h"
#include "tarne/ToolsMgr.h"
#include "tarnw/DocFile.h"

namespace veldb {

// The draw-engine service of slot 35 (outside the system): a renderer for a
// canvas, or null.
enum : MSGID { MSG_GDrawSvcMakeGDraw = MSGC_GDRAWSVC | 0x01 };

}  // namespace veldb
