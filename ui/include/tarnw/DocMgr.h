// The document manager (slot hDocMgr) and the start-up script runner (slot
// hIniMgr). The manager knows no file format: plug-ins register document
// types with an owner object, and every request for a path goes to the owner
// of the first registered type whose extension the path has. It keeps the
// current document (hCurDoc) and canvas (hCurCanvas), places and makes the
// windows of documents, runs the file dialogs and reads and writes the
// document set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Dialog.h"
#include "tarnw/Export.h"
#include "tarnw/Window.h"

class IControl;
class ICanvas;

// A document: a database object in the document list (slot hDocumentList).
// Its owner plug-in answers the MSG_DocFile messages.
class IDocFile : public IDbObject {};

enum : MSGID {
  // The document manager.
  MSG_DMgrAddDocType = MSGC_DMGR | 0x01,   // const MSGS_DMgrAddDocType*
  MSG_DMgrLoadDocSet = MSGC_DMGR | 0x02,   // IStr* text; 1 success
  MSG_DMgrSaveDocSet = MSGC_DMGR | 0x03,   // IStr* appended to
  MSG_DMgrNewDlg = MSGC_DMGR | 0x0A,       // initial path or null
  MSG_DMgrOwnerCreate = MSGC_DMGR | 0x0B,  // to a type's owner: const MSGS_DMgrOwnerCreate*
  MSG_DMgrNewNamed = MSGC_DMGR | 0x0C,     // const MSGS_DMgrNewNamed*
  MSG_DMgrNewDoc = MSGC_DMGR | 0x0D,       // path; a new document without a window
  MSG_DMgrOpenDlg = MSGC_DMGR | 0x0E,      // initial path or null
  MSG_DMgrOwnerOpen = MSGC_DMGR | 0x0F,    // to a type's owner: const MSGS_DMgrOwnerOpen*
  MSG_DMgrOpenDoc = MSGC_DMGR | 0x10,      // const MSGS_DMgrOpenDoc*; IDocFile* or 0
  MSG_DMgrOpenNamed = MSGC_DMGR | 0x11,    // const MSGS_DMgrOpenNamed*; IDocFile* or 0
  MSG_DMgrLoadDoc = MSGC_DMGR | 0x12,      // path; IDocFile* or 0, no window
  MSG_DMgrOpenDocCopy = MSGC_DMGR | 0x13,  // as MSG_DMgrOpenDoc
  MSG_DMgrSwitchDlg = MSGC_DMGR | 0x14,    // initial path or null
  MSG_DMgrSwitchDoc = MSGC_DMGR | 0x15,    // const MSGS_DMgrSwitchDoc*; IDocFile* or 0
  MSG_DMgrRevert = MSGC_DMGR | 0x16,
  MSG_DMgrSave = MSGC_DMGR | 0x17,
  MSG_DMgrSaveAsDlg = MSGC_DMGR | 0x18,  // initial path or null
  MSG_DMgrPrint = MSGC_DMGR | 0x19,
  MSG_DMgrPrintObj = MSGC_DMGR | 0x1A,       // object
  MSG_DMgrCloseDocViews = MSGC_DMGR | 0x1B,  // IDocFile* or null for the current one
  MSG_DMgrDocClosed = MSGC_DMGR | 0x1C,      // IDocFile*: sent by a document going away
  // Shows why documents did not open while no window was there to hold
  // the alerts (the start), once the program's window is made.
  MSG_DMgrShowHeldAlerts = MSGC_DMGR | 0x1D,
  MSG_DMgrAddView = MSGC_DMGR | 0x28,        // const MSGS_DMgrAddView*
  MSG_DMgrDefWinPlace = MSGC_DMGR | 0x29,    // WINPLACE* out; the no-windows byte
  MSG_DMgrFitWinPlace = MSGC_DMGR | 0x2A,    // WINPLACE* in and out
  MSG_DMgrCtlWinPlace = MSGC_DMGR | 0x2B,    // const MSGS_DMgrCtlWinPlace*
  MSG_DMgrMakeDocWindow = MSGC_DMGR | 0x2C,  // const MSGS_DMgrMakeDocWindow*; IWindow* or 0
  MSG_DMgrTileViews = MSGC_DMGR | 0x2D,      // the view
  MSG_DMgrMakeDocView = MSGC_DMGR | 0x2E,    // const MSGS_DMgrMakeDocView*; IWindow* or 0
  MSG_DMgrCountViewed = MSGC_DMGR | 0x32,
  MSG_DMgrFindDoc = MSGC_DMGR | 0x33,  // path; IDocFile* or 0
  MSG_DMgrGetActiveDoc = MSGC_DMGR | 0x34,
  MSG_DMgrGetLastOpened = MSGC_DMGR | 0x35,
  MSG_DMgrSetCurDoc = MSGC_DMGR | 0x3C,  // IDocFile* or null
  MSG_DMgrGetCurDoc = MSGC_DMGR | 0x3D,
  MSG_DMgrSetCurCanvas = MSGC_DMGR | 0x3E,  // canvas or null
  MSG_DMgrGetCurCanvas = MSGC_DMGR | 0x3F,
  MSG_DMgrCanvasOfCtl = MSGC_DMGR | 0x40,  // control
  MSG_DMgrCanvasOfWin = MSGC_DMGR | 0x41,  // control
  MSG_DMgrRedrawAll = MSGC_DMGR | 0x46,
  MSG_DMgrEraseCsrAll = MSGC_DMGR | 0x47,  // bool
  MSG_DMgrSetAutoSave = MSGC_DMGR | 0x50,
  MSG_DMgrAutoSaveTick = MSGC_DMGR | 0x51,
  MSG_DMgrAutoSaveNow = MSGC_DMGR | 0x52,
  MSG_DMgrFileDlg = MSGC_DMGR | 0xC8,  // MSGS_DMgrFileDlg*; IDialog* or 0

  // The file dialogs' answers, under the names the manager uses.
  MSG_DlgFileDone = MSG_DlgFileChosen,       // const MSGS_DlgFileChosen*
  MSG_DlgFileCancel = MSG_DlgFileCancelled,  // FDLGTYPE by value

  // The start-up script runner.
  MSG_IniRunScript = MSGC_INI | 0x01,   // script path; 1 success
  MSG_IniSaveDocSet = MSGC_INI | 0x02,  // writes the document set

  // What the manager sends documents and views (their owners answer them).
  MSG_DocFileIsDrawing = MSGC_DOCFILE | 0x01,
  MSG_DocFileGetDefExt = MSGC_DOCFILE | 0x03,
  MSG_DocFileGetPath = MSGC_DOCFILE | 0x04,     // const char16_t*
  MSG_DocFileSetChanged = MSGC_DOCFILE | 0x07,  // marks the document modified
  MSG_DocFileGetTemplate = MSGC_DOCFILE | 0x06,
  MSG_DocFileSetPath = MSGC_DOCFILE | 0x0A,  // const char16_t*
  MSG_DocFileSave = MSGC_DOCFILE | 0x0B,
  MSG_DocFileSaveAs = MSGC_DOCFILE | 0x0C,  // const char16_t*
  MSG_DocFileOpenAs = MSGC_DOCFILE | 0x0F,  // to a type's owner: const MSGS_DocFileOpenAs*
  MSG_DocFileSavePrior = MSGC_DOCFILE | 0x12,
  MSG_DocFileGetViews = MSGC_DOCFILE | 0x18,     // the list object of the views, or null
  MSG_DocFileGetWinPlace = MSGC_DOCFILE | 0x19,  // WINPLACE* to fill
  MSG_DocFileAskSave = MSGC_DOCFILE | 0x3C,      // non-zero: it asked the user
  MSG_DocFilePrint = MSGC_DOCFILE | 0x46,
  MSG_DocFilePrintObj = MSGC_DOCFILE | 0x47,  // const MSGS_DocFilePrintObj*
  MSG_DocFileInvalidate = MSGC_DOCFILE | 0x51,
  MSG_DocFileSetUIDoc = MSGC_DOCFILE | 0x88,  // bool
  MSG_DocFileOpenView = MSGC_DOCFILE | 0xA0,  // const MSGS_DMgrAddView*
  MSG_DocFileViewCount = MSGC_DOCFILE | 0xA4,
  MSG_DocFileEraseCsr = MSGC_DOCFILE | 0xA6,   // bool
  MSG_DocFileLoadViews = MSGC_DOCFILE | 0xA7,  // IStr* at its parse cursor; 0 on failure
  MSG_DocFileSaveViews = MSGC_DOCFILE | 0xA8,  // IStr* appended to
  MSG_DocFileRelease = MSGC_DOCFILE | 0xFD,
  MSG_ViewGetCanvas = MSGC_VIEW | 0x04,
  MSG_ViewGetDoc = MSGC_VIEW | 0x0E,
  MSG_ViewSetKind = MSGC_VIEW | 0x15,  // const MSGS_ViewSetKind*
};
static_assert(MSG_DMgrAddDocType == 25857 && MSG_DMgrOpenDoc == 25872 && MSG_DMgrDocClosed == 25884 &&
              MSG_DMgrMakeDocView == 25902 && MSG_DMgrCountViewed == 25906 && MSG_DMgrGetCurDoc == 25917 &&
              MSG_DMgrCanvasOfWin == 25921 && MSG_DMgrAutoSaveNow == 25938 && MSG_DMgrFileDlg == 26056);
static_assert(MSG_DlgFileDone == 17253 && MSG_DlgFileCancel == 17254 && MSG_IniSaveDocSet == 25602);
static_assert(MSG_DocFileIsDrawing == 26369 && MSG_DocFileSetChanged == 26375 && MSG_DocFileOpenAs == 26383 &&
              MSG_DocFileSavePrior == 26386 && MSG_DocFileGetWinPlace == 26393 &&
              MSG_DocFileAskSave == 26428 && MSG_DocFilePrintObj == 26439 && MSG_DocFileSetUIDoc == 26504 &&
              MSG_DocFileOpenView == 26528 && MSG_DocFileSaveViews == 26536 && MSG_DocFileRelease == 26621 &&
              MSG_ViewGetCanvas == 26628 && MSG_ViewGetDoc == 26638 && MSG_ViewSetKind == 26645);

// Flags of a document type.
enum : int32_t {
  DOCTYPE_NOSAVE = 1,  // not offered by the save-as dialog
  DOCTYPE_NOOPEN = 2,  // not offered by the open and switch dialogs
  DOCTYPE_NONEW = 4,   // not offered by the new-file dialog
  DOCTYPE_NATIVE = 8,  // the current format: the only types the new-file dialog offers
};

// The kinds of file dialog, by the names the manager uses.
constexpr FDLGTYPE FDLGTYPE_OPEN = FDLG_OPEN;
constexpr FDLGTYPE FDLGTYPE_NEW = FDLG_CREATE;
constexpr FDLGTYPE FDLGTYPE_SAVEAS = FDLG_SAVEAS;
constexpr FDLGTYPE FDLGTYPE_RENAME = FDLG_RENAME;
constexpr FDLGTYPE FDLGTYPE_SWITCH = FDLG_SWITCH;

// Where a window goes, in screen pixels. A null WINPLACE pointer in a
// request asks for the default placement.
struct WINPLACE {
  void* reserved;  // 0
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t flags;  // bit 0: maximised; the manager's own records set 0
};
static_assert(sizeof(WINPLACE) == 32 && offsetof(WINPLACE, x) == 8 && offsetof(WINPLACE, flags) == 24);

// A registered document type. The texts belong to the registering plug-in
// and must live as long as the manager.
struct DOCTYPE {
  IMObject* owner;
  const char16_t* extension;  // with its '.'
  const char16_t* category;
  const char16_t* product;
  const char16_t* description;
  int32_t flags;       // DOCTYPE_
  int32_t groupMarks;  // working space of the filter builder
};
static_assert(sizeof(DOCTYPE) == 48 && offsetof(DOCTYPE, flags) == 40 && offsetof(DOCTYPE, groupMarks) == 44);

// MSG_DMgrAddDocType: the first six fields of DOCTYPE.
struct MSGS_DMgrAddDocType {
  IMObject* owner;
  const char16_t* extension;
  const char16_t* category;
  const char16_t* product;
  const char16_t* description;
  int32_t flags;
};
static_assert(sizeof(MSGS_DMgrAddDocType) == 48 && offsetof(MSGS_DMgrAddDocType, flags) == 40);

// MSG_DocFileSavePrior with this record (an ending program's question;
// the argument is null otherwise): where the document's unsaved work went.
// The document fills what it knows; one that does not leaves the record as
// the caller made it.
enum : int32_t {
  SAVEPRIOR_NOTHING = 0,   // nothing unsaved, or nothing to write
  SAVEPRIOR_SAVED = 1,     // written to the document's own file
  SAVEPRIOR_RECOVERY = 2,  // written as a recovery copy, at where
  SAVEPRIOR_LOST = 3,      // written nowhere
};
struct MSGS_DocFileSavePrior {
  int32_t outcome;  // SAVEPRIOR_*
  uint32_t failed;  // 1: its own file could not be written (why says why)
  char16_t where[SVC_MAX_PATH];
  char16_t why[SVC_MAX_PATH];
};
static_assert(sizeof(MSGS_DocFileSavePrior) == 8 + 4 * SVC_MAX_PATH &&
              offsetof(MSGS_DocFileSavePrior, where) == 8 &&
              offsetof(MSGS_DocFileSavePrior, why) == 8 + 2 * SVC_MAX_PATH);

struct MSGS_DMgrOpenDoc {
  const char16_t* path;
  WINPLACE* placement;  // or null
  uint8_t open;         // 0: create a new document under the path unless it is a template
};
static_assert(sizeof(MSGS_DMgrOpenDoc) == 24 && offsetof(MSGS_DMgrOpenDoc, open) == 16);

struct MSGS_DMgrOpenNamed {
  const char16_t* source;
  const char16_t* name;
  WINPLACE* placement;
  uint8_t open;
};
static_assert(sizeof(MSGS_DMgrOpenNamed) == 32 && offsetof(MSGS_DMgrOpenNamed, open) == 24);

struct MSGS_DMgrNewNamed {
  const char16_t* name;
  uint8_t open;
};
static_assert(sizeof(MSGS_DMgrNewNamed) == 16 && offsetof(MSGS_DMgrNewNamed, open) == 8);

struct MSGS_DMgrSwitchDoc {
  IDocFile* old;         // or null
  const char16_t* path;  // or null to go back
};
static_assert(sizeof(MSGS_DMgrSwitchDoc) == 16 && offsetof(MSGS_DMgrSwitchDoc, path) == 8);

// To a type's owner.
struct MSGS_DMgrOwnerCreate {
  const char16_t* path;
  WINPLACE* placement;
};
static_assert(sizeof(MSGS_DMgrOwnerCreate) == 16 && offsetof(MSGS_DMgrOwnerCreate, placement) == 8);

struct MSGS_DMgrOwnerOpen {
  const char16_t* path;
  WINPLACE* placement;
  uint8_t templateMode;
  // Or null: where an owner that answers null writes why the file was not
  // opened, naming it (cut to failureUnits, the terminator included).
  char16_t* failure;
  uint32_t failureUnits;
};
static_assert(sizeof(MSGS_DMgrOwnerOpen) == 40 && offsetof(MSGS_DMgrOwnerOpen, templateMode) == 16 &&
              offsetof(MSGS_DMgrOwnerOpen, failure) == 24 &&
              offsetof(MSGS_DMgrOwnerOpen, failureUnits) == 32);

struct MSGS_DocFileOpenAs {
  const char16_t* source;
  const char16_t* name;
  WINPLACE* placement;
};
static_assert(sizeof(MSGS_DocFileOpenAs) == 24 && offsetof(MSGS_DocFileOpenAs, placement) == 16);

// MSG_DMgrAddView and MSG_DocFileOpenView.
struct MSGS_DMgrAddView {
  WINPLACE* placement;
  int32_t kind;
  IMObject* object;
};
static_assert(sizeof(MSGS_DMgrAddView) == 24 && offsetof(MSGS_DMgrAddView, kind) == 8 &&
              offsetof(MSGS_DMgrAddView, object) == 16);

struct MSGS_DMgrCtlWinPlace {
  IControl* control;
  WINPLACE* placement;  // out
};
static_assert(sizeof(MSGS_DMgrCtlWinPlace) == 16 && offsetof(MSGS_DMgrCtlWinPlace, placement) == 8);

struct MSGS_DMgrMakeDocWindow {
  WINPLACE* placement;  // or null
  IDocFile* document;
};
static_assert(sizeof(MSGS_DMgrMakeDocWindow) == 16 && offsetof(MSGS_DMgrMakeDocWindow, document) == 8);

struct MSGS_DMgrMakeDocView {
  IDocFile* document;
  int32_t width;
  int32_t height;
};
static_assert(sizeof(MSGS_DMgrMakeDocView) == 16 && offsetof(MSGS_DMgrMakeDocView, height) == 12);

struct MSGS_DocFilePrintObj {
  IMObject* object;
  IMObject* owner;
};
static_assert(sizeof(MSGS_DocFilePrintObj) == 16);

struct MSGS_ViewSetKind {
  int32_t kind;     // a standard view 1 to 10, or (100 and up) an object id to show
  uint8_t flag;     // passed on to the processor's standard view
  uint8_t outside;  // the renderer choice
};
static_assert(sizeof(MSGS_ViewSetKind) == 8 && offsetof(MSGS_ViewSetKind, outside) == 5);

// MSG_DMgrFileDlg.
struct MSGS_DMgrFileDlg {
  IMObject* owner;           // gets MSG_DlgFileDone or MSG_DlgFileCancel
  const char16_t* filter;    // a double-zero list; null: built from the document types
  char16_t* path;            // DLG_PATH_MAX units; receives the chosen path
  const char16_t* initPath;  // may be the same buffer
  int32_t type;              // FDLGTYPE
  int32_t* filterIndex;      // in and out
  IDocFile* document;
};
static_assert(sizeof(MSGS_DMgrFileDlg) == 56 && offsetof(MSGS_DMgrFileDlg, type) == 32 &&
              offsetof(MSGS_DMgrFileDlg, filterIndex) == 40 && offsetof(MSGS_DMgrFileDlg, document) == 48);

// Makes the document manager and registers it in slot hDocMgr; the window
// manager does so when it is made.
TARNW_API IMObject* MakeDocMgr();

// The current canvas (slot hCurCanvas), or null.
inline ICanvas* DMgrGetCurCanvas() {
  IMObject* dm = pgp[hDocMgr];
  return dm ? static_cast<ICanvas*>(dm->Msg(MSG_DMgrGetCurCanvas, 0)) : nullptr;
}

// Runs the start-up script at the path (macros allowed): false when it
// could not be processed, and the program should end.
TARNW_API bool ProcessIniFile(const char16_t* path);
