// Ids of the view block (MSGC_VIEW) that the sheets and views send or
// answer; the document's own ids, and the view ids the document uses, are
// those of doc/DocFileMsgs.h.
#pragma once

#include "doc/DocFileMsgs.h"
#include "tarnc/ObjectModel.h"
#include "tarnw/DocMgr.h"  // the ids the document manager shares

namespace veldb {

enum : MSGID {
  MSG_ViewRegen = 26625,
  MSG_ViewGetState = 26627,
  MSG_ViewGetExtents = 26630,
  MSG_ViewSetDispOpt1 = 26632,
  MSG_ViewSetRenderer = 26633,
  MSG_ViewSetDispOpt2 = 26635,
  // 26639 to 26642 (object id and object shown) are the processors' too.
  MSG_ViewDrawTo = 26643,
  MSG_ViewSetState = 26644,
  MSG_ViewZoomExt = 26645,
};

// The draw-engine service of slot 35 (outside the system): a renderer for a
// canvas, or null.
enum : MSGID { MSG_GDrawSvcMakeGDraw = MSGC_GDRAWSVC | 0x01 };

// The tools manager hears that an object window closed.
enum : MSGID { MSG_CmdToolsClosed = 3571 };

static_assert((MSG_DocFileGetEntList & MSGC_MASK) == MSGC_DOCFILE &&
              (MSG_ViewRegen & MSGC_MASK) == MSGC_VIEW);

}  // namespace veldb
