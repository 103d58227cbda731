// What the drawing document adds to the document-file protocol of
// tarnw/DocFile.h: its kind, list and class numbers (veldb/DrawingIds.h),
// and the header's block record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "entities/ArrowStyle.h"
#include "tables/TableMsgs.h"
#include "tarne.h"
#include "tarnw.h"
#include "veldb/DrawingIds.h"
#include "views/VelSheet.h"  // the sheets' ids

class IStr;
class IArray;

namespace veldb {

// Ids the framework and the engine declare under the names they use. Where
// the document names one of them otherwise, its name above takes the
// framework's value, so that the number is written once.
static_assert(MSG_DocFileIsDrawing == 26369 && MSG_DocFileGetDefExt == 26371 && MSG_DocFileGetPath == 26372 &&
              MSG_DocFileGetTemplate == 26374 && MSG_DocFileSetChanged == 26375 &&
              MSG_DocFileSetPath == 26378 && MSG_DocFileSave == 26379 && MSG_DocFileSaveAs == 26380 &&
              MSG_DocFileOpenAs == 26383 && MSG_DocFileSavePrior == 26386 && MSG_DocFileGetViews == 26392 &&
              MSG_DocFileAskSave == 26428 && MSG_DocFilePrint == 26438 && MSG_DocFilePrintObj == 26439 &&
              MSG_DocFileInvalidate == 26449 && MSG_DocFileSetUIDoc == 26504 &&
              MSG_DocFileOpenView == 26528 && MSG_DocFileViewCount == 26532 && MSG_DocFileEraseCsr == 26534 &&
              MSG_DocFileLoadViews == 26535 && MSG_DocFileSaveViews == 26536 && MSG_DocFileRelease == 26621);
static_assert(MSG_DMgrOwnerCreate == 25867 && MSG_DMgrNewDoc == 25869 && MSG_DMgrOwnerOpen == 25871 &&
              MSG_DMgrLoadDoc == 25874);
static_assert(MSG_DocFileReadBody == 26408 && MSG_DocFileWriteBody == 26411 && MSG_DocFileBodySize == 26412);

// MSG_DocFileDrawArrow: the document draws one arrowhead.
struct MSGS_DocFileDrawArrowHead {
  IGeoProc* gp;
  const ASTY* style;
  const GPOINT2D* tip;
  double angle;  // the direction the head points
};
static_assert(sizeof(MSGS_DocFileDrawArrowHead) == 32 && offsetof(MSGS_DocFileDrawArrowHead, tip) == 16 &&
              offsetof(MSGS_DocFileDrawArrowHead, angle) == 24);

}  // namespace veldb
