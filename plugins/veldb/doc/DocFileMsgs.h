// The document-file protocol (message block MSGC_DOCFILE, 0x6700..0x67FF)
// as the drawing document and the plug-in object answer it, the messages of
// other blocks that they answer, and the argument records. Ids that the
// window framework or the engine declare already are checked here against
// their numbers, so that one id never has two values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/TableMsgs.h"  // the table blocks' ids, MSG_HdrSetBlock (MSGS_HdrSetBlock*) among them
#include "tarne.h"
#include "tarnw.h"
#include "views/VelSheet.h"  // the sheets' ids

class IStr;
class IArray;

namespace veldb {

enum : MSGID {
  // Identity, path and lists.
  MSG_DocFileGetDb = 26370,
  MSG_DocFileGetWorkPath = 26373,
  MSG_DocFileGetDefTemplate = MSG_DocFileGetTemplate,
  MSG_DocFileHasObjectMenus = 26376,
  MSG_DocFileGetEntList = 26388,
  MSG_DocFileGetInsertList = 26389,
  MSG_DocFileGetSymDefList = 26390,
  MSG_DocFileGetIBlockList = 26391,
  MSG_DocFileGetViewList = MSG_DocFileGetViews,
  MSG_DocFileGetNoSaveList = 26394,
  MSG_DocFileGetKind = 26419,
  MSG_DocFileIsKind = 26420,
  MSG_DocFileGetEnum = 26448,
  // Files.
  MSG_DocFileOpenPath = 26381,
  MSG_DocFileNewWithView = 26382,
  MSG_DocFileCreateFrom = MSG_DocFileOpenAs,
  MSG_DocFileInitNew = 26384,
  MSG_DocFileLoad = 26385,
  MSG_DocFileCloseViews = 26429,
  MSG_DocFileViewClosed = 26430,
  MSG_DocFileIsClosing = 26431,
  MSG_DocFileSetReadOnly = MSG_DocFileSetUIDoc,
  MSG_DocFileIsReadOnly = 26505,
  MSG_DocFileWriteFile = 26618,
  MSG_DocFileWriteFailed = 26619,
  MSG_DocFileIsLoading = 26620,
  // Objects.
  MSG_DocFileCanMake = 26398,
  MSG_DocFileMakeEntity = 26399,
  MSG_DocFileAssignId = 26400,
  MSG_DocFileRaiseIdCounter = 26401,
  MSG_DocFileLoaded = 26413,
  MSG_DocFileImportEntity = 26418,
  MSG_DocFileMakeFromText = 26443,
  MSG_DocFileDeselectAll = 26455,
  MSG_DocFileEditEntity = 26468,
  MSG_DocFileDelSymDef = 26481,
  MSG_DocFileSymDefDeleted = 26482,
  MSG_DocFileFindSymDef = 26483,
  MSG_DocFileMarkUsed = 26484,
  MSG_DocFileFindTagged = 26488,
  MSG_DocFileFindTaggedItem = 26489,
  MSG_DocFileFindToolbar = 26490,
  MSG_DocFileExpandCurSheet = 26492,
  // Views and display.
  MSG_DocFileDesktopShortcut = 26441,
  MSG_DocFileNewViewWnd = 26442,
  MSG_DocFileRedraw = 26450,
  MSG_DocFileRedrawEnt = 26451,
  MSG_DocFileDrawArrow = 26452,
  MSG_DocFileEnumViews = 26456,
  MSG_DocFileEnumViewItem = 26457,
  MSG_DocFileMenuKind = 26459,
  MSG_DocFileGetRCMenu = 26460,
  MSG_DocFileGetPopupMenu = 26461,
  MSG_DocFilePropsDlg = 26469,
  MSG_DocFileNewViewWindow = 26529,
  MSG_DocFileSendViews = 26531,
  MSG_DocFileDrawCsr = 26533,
  // Printing.
  MSG_DocFileIsPrinting = 26440,
  MSG_DocFileGetLWFactor = 26500,
  MSG_PrnPrintText = 27401,
  // Sheets.
  MSG_DocFileEnumSheets = 26539,
  MSG_DocFileEnumSheetItem = 26540,
  MSG_DocFileGetCurSheet = 26541,
  MSG_DocFileSetCurSheet = 26542,
  MSG_DocFileNewSheet = 26543,
  MSG_DocFileFindSheet = 26544,
  MSG_DocFileSetDefSheet = 26545,
  // Answered by the drawing header.
  MSG_DocFileSetBkColor = 26471,
  MSG_DocFileGetBkColor = 26472,
  MSG_DocFileGetArrowDefs = 26473,
  MSG_DocFileGetLineColor = 26475,
  MSG_DocFileGetFillColor = 26476,
  MSG_DocFileGetToolMode = 26501,
  MSG_DocFileSetToolMode = 26502,
  MSG_DocFileGetShadow = 26503,
  MSG_DocFileGetHdrBit2 = 26510,
  MSG_DocFileIsGridShown = 26508,   // to 26514, one bit each
  MSG_DocFileSetGridShown = 26518,  // to 26524, a bool each
  MSG_DocFileIsSheetSolo = 26514,   // bit 7: the sheets are pages
  MSG_DocFileSetSheetSolo = 26524,

  // Views (answered by the views).
  MSG_ViewGetGDraw = 26626,
  MSG_ViewClose = 26629,
  MSG_ViewSetZoomKind = 26634,
  MSG_ViewSetGrid = 26636,
  MSG_ViewGetGrid = 26637,

  // Other blocks.
  MSG_EvtDocClosing = 6401,  // to the subscribers: the document, while it is destroyed
  MSG_MDMEnumData = 6661,
  MSG_DlgObjChanged = 17282,
};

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

// The document's kind and object type, the plug-in's module id and type.
inline constexpr uint32_t kVelDbModuleId = 4096;
inline constexpr uint32_t kVelDbOType = 0x10002;
inline constexpr uint32_t kVelFileOType = 0x50002;
inline constexpr uint32_t kDocKind = 4096;

// List types of a document's five lists, in the order they are made.
inline constexpr uint32_t kListIBlocks = 0x28001;
inline constexpr uint32_t kListSymbolDefs = 0x28002;
inline constexpr uint32_t kListEntities = 0x28003;
inline constexpr uint32_t kListViews = 0x28004;
inline constexpr uint32_t kListNoSave = 0x28005;

// Class codes the document knows by number.
inline constexpr uint32_t kClassSheet = 0x60024;
inline constexpr uint32_t kClassGroup = 0x6000A;
inline constexpr uint32_t kClassSymDef = 0x6000B;
inline constexpr uint32_t kClassSymRef = 0x6000C;
inline constexpr uint32_t kClassExtra = 0x6004A;  // made, though not offered

// MSG_DMgrOwnerOpen is the open request {path, placement, keep name}.
using MSGS_DocFileOpenPath = MSGS_DMgrOwnerOpen;
// MSG_DMgrOwnerCreate and MSG_DocFileNewWithView: {path, placement}.
using MSGS_DocFileNewWithView = MSGS_DMgrOwnerCreate;
// MSG_DocFileCreateFrom: {source, target, placement}.
using MSGS_DocFileCreateFrom = MSGS_DocFileOpenAs;
// MSG_DocFileOpenView: {placement, kind, object}.
using MSGS_DocFileOpenView = MSGS_DMgrAddView;

struct MSGS_DocFileNewViewWindow {
  WINPLACE* placement;  // or null
  int32_t flags;        // bit 0: a menu bar; bit 1: set the zoom kind
  IMObject* document;
  int32_t kind;
  IMObject* object;  // or null: the whole drawing
};
static_assert(sizeof(MSGS_DocFileNewViewWindow) == 40 && offsetof(MSGS_DocFileNewViewWindow, flags) == 8 &&
              offsetof(MSGS_DocFileNewViewWindow, document) == 16 &&
              offsetof(MSGS_DocFileNewViewWindow, kind) == 24 &&
              offsetof(MSGS_DocFileNewViewWindow, object) == 32);

struct MSGS_DocFileWriteFile {
  IStr* path;
  IArray* bytes;
  int32_t version;
};
static_assert(sizeof(MSGS_DocFileWriteFile) == 24 && offsetof(MSGS_DocFileWriteFile, version) == 16);

struct MSGS_DocFileMakeEntity {
  int32_t classCode;
  IMObject* parent;  // or null
};
static_assert(sizeof(MSGS_DocFileMakeEntity) == 16 && offsetof(MSGS_DocFileMakeEntity, parent) == 8);

struct MSGS_DocFileNewSheet {
  const char16_t* name;
  int32_t flags;
};
static_assert(sizeof(MSGS_DocFileNewSheet) == 16 && offsetof(MSGS_DocFileNewSheet, flags) == 8);

struct MSGS_DocFileImportEntity {
  IMObject* object;
  IMObject* parent;  // or null
};
static_assert(sizeof(MSGS_DocFileImportEntity) == 16);

struct MSGS_DocFileFindTagged {
  const char16_t* tag;
  const char16_t* value;
  IMObject* receiver;  // or null: the first one found is the answer
};
static_assert(sizeof(MSGS_DocFileFindTagged) == 24 && offsetof(MSGS_DocFileFindTagged, receiver) == 16);

struct MSGS_DocFileEnumViewItem {
  IMObject* view;
  IMObject* gdraw;
};
static_assert(sizeof(MSGS_DocFileEnumViewItem) == 16);

// MSG_DocFileMakeFromText: the content (an IStr, or an IImage for kind 1)
// is handed over.
struct MSGS_DocFileMakeFromText {
  const GPOINT3D* pos;
  IMObject* content;
  int32_t kind;  // 0 paragraph text, 1 image object, 2 external link
  int32_t pad;
};
static_assert(sizeof(MSGS_DocFileMakeFromText) == 24 && offsetof(MSGS_DocFileMakeFromText, kind) == 16);

struct MSGS_HdrSetBlock {
  int32_t kind;
  IMObject* block;
};
static_assert(sizeof(MSGS_HdrSetBlock) == 16 && offsetof(MSGS_HdrSetBlock, block) == 8);

}  // namespace veldb
