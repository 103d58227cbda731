// Dialog hosts and the standard dialogs. A host (CDialog2 for "DIALOG2"
// templates, CDialog for "DIALOG") is the control that turns a template into
// a window with controls, routes its controls' notifications to its owner and
// reports its end. A standard dialog is a plain object without a window: it
// builds a host, becomes its owner and answers the host's messages. Nothing
// here runs a modal loop: factories return at once and the outcome comes as
// messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

class IImage;
class IStr;

enum : MSGID {
  MSG_DlgRun = 17153,  // the host
  MSG_DlgEnd = 17154,  // int end value
  MSG_DlgIsModal = 17157,
  MSG_DlgGetPos = 17158,  // int32[2] out
  MSG_DlgPrintRefresh = 17159,
  MSG_DlgGetCtl = 17160,       // answers the host
  MSG_DlgPrintSetDoc = 17161,  // the document
  MSG_DlgSetTitle = 17162,     // const char16_t*
  MSG_DlgSetSubtitle = 17163,  // const char16_t*
  MSG_DlgStatusEnded = 17164,  // to a status dialog's owner, no argument
  // MSGS_DlgEditEntityText*, with a reference the sender added.
  MSG_DlgEditEntityText = 17165,
  MSG_DlgCmdRestore = 17166,
  MSG_DlgRelayout = 17167,
  MSG_DlgStatusLine = 17169,     // const char16_t*
  MSG_DlgSetOwner = 17171,       // IMObject*: answers the previous owner
  MSG_DlgFileChosen = 17253,     // MSGS_DlgFileChosen* (a posted copy)
  MSG_DlgFileCancelled = 17254,  // FDLGTYPE by value
  MSG_DlgGetSheet = 17255,
  MSG_DlgResult = 17263,     // MSGS_DlgResult*
  MSG_DlgSetButton = 17264,  // MSGS_DlgSetButton*
  MSG_DlgFind = 17266,       // MSGS_DlgResult*
  // The colour dialogs.
  MSG_DlgColorDone = 17156,     // to the current command: MSGS_DlgColorDone*
  MSG_DlgSetColorRole = 17252,  // the colour role by value
  MSG_DlgColorPicked = 17272,   // to a colour selection's target: MSGS_DlgColorPicked*
  MSG_DlgReplace = 17267,       // MSGS_DlgReplace*

  MSG_CtlClientGone = 16679,
  MSG_CtlTakesFocus = 16699,

  // The directory controls.
  MSG_DirSetPath = 20737,     // const char16_t*
  MSG_DirGetPath = 20738,     // char16_t* out, DLG_PATH_MAX units
  MSG_DirListFolder = 20746,  // const char16_t*
  MSG_DirGetFolder = 20747,   // answers the folder (owned by the list)
  MSG_DirPicked = 20748,      // MSGS_DirPicked*, to the list's parent
  MSG_DirSetFilter = 20749,   // const char16_t* masks separated by ';'
  MSG_DirOnFile = 20750,      // MSGS_SysOnFile*, the enumeration's callback

  // To the print dialog's owner when "Cancel" is chosen (MSG_PrnPrintText
  // for "Print"), with the document.
  MSG_PrnDlgCancel = 27402,
};

// What a host answers to MSG_DbOType (CTLTYPE_DIALOG).
constexpr uint32_t DLG_OTYPE = 0x3001D;
// A caption (title and subtitle) is joined in this many units, the
// terminator included; the rest is cut.
constexpr uint32_t DLG_CAPTION_MAX = 520;
// Paths of the file dialog and the directory controls, terminator included.
// Longer paths are refused, never cut.
constexpr uint32_t DLG_PATH_MAX = 260;

// Result buttons of the ask, find and replace dialogs.
enum : int32_t {
  DLGBTN_NONE = 0,
  DLGBTN_FIRST = 1,
  DLGBTN_SECOND = 2,
  DLGBTN_ENTER = 3,
  DLGBTN_ENTER2 = 4,  // Enter in the replace dialog's second field
};

// The kind of a file-name dialog.
enum FDLGTYPE : int32_t {
  FDLG_OPEN = 0,
  FDLG_CREATE = 1,
  FDLG_SAVEAS = 2,
  FDLG_RENAME = 3,
  FDLG_SWITCH = 4,
};

struct MSGS_DlgResult {
  int32_t button;
  const char16_t* text;  // valid during the message only; null for none
  void* user;
};
static_assert(sizeof(MSGS_DlgResult) == 24 && offsetof(MSGS_DlgResult, text) == 8 &&
              offsetof(MSGS_DlgResult, user) == 16);

struct MSGS_DlgReplace {
  int32_t button;
  const char16_t* find;
  const char16_t* replacement;
  void* user;
};
static_assert(sizeof(MSGS_DlgReplace) == 32 && offsetof(MSGS_DlgReplace, find) == 8 &&
              offsetof(MSGS_DlgReplace, replacement) == 16 && offsetof(MSGS_DlgReplace, user) == 24);

struct MSGS_DlgEditEntityText {
  IMObject* target;
  IStr* text;
};
static_assert(sizeof(MSGS_DlgEditEntityText) == 16 && offsetof(MSGS_DlgEditEntityText, text) == 8);

struct MSGS_DlgSetButton {
  // 0 the answer field, 1 and 2 the buttons; in the ask dialog 3 a button,
  // hidden until captioned, that ends it unanswered (DLGBTN_NONE)
  int32_t index;
  const char16_t* text;
};
static_assert(sizeof(MSGS_DlgSetButton) == 16 && offsetof(MSGS_DlgSetButton, text) == 8);

struct MSGS_DlgFileChosen {
  int32_t type;        // FDLGTYPE
  char16_t* path;      // the caller's buffer, now holding the chosen path
  IMObject* document;  // current when the dialog was made
};
static_assert(sizeof(MSGS_DlgFileChosen) == 24 && offsetof(MSGS_DlgFileChosen, path) == 8 &&
              offsetof(MSGS_DlgFileChosen, document) == 16);

struct MSGS_DlgColorDone {
  int32_t end;  // the end value
  IMObject* dialog;
};
static_assert(sizeof(MSGS_DlgColorDone) == 16 && offsetof(MSGS_DlgColorDone, dialog) == 8);

struct MSGS_DlgColorPicked {
  const uint32_t* color;  // null: nothing was picked
  uint32_t value;
  void* user;
};
static_assert(sizeof(MSGS_DlgColorPicked) == 24 && offsetof(MSGS_DlgColorPicked, value) == 8 &&
              offsetof(MSGS_DlgColorPicked, user) == 16);

struct MSGS_DirPicked {
  const char16_t* name;
  const char16_t* folder;
  uint32_t readOnly;
};
static_assert(sizeof(MSGS_DirPicked) == 24 && offsetof(MSGS_DirPicked, folder) == 8 &&
              offsetof(MSGS_DirPicked, readOnly) == 16);

// A host; all its behaviour is in Msg.
class IDlgCtl : public IControl {
 public:
  void DlgRun() { Msg(MSG_DlgRun, 0); }
  void DlgEnd(int32_t v) { Msg(MSG_DlgEnd, static_cast<MPPTR>(static_cast<uint32_t>(v))); }
  void DlgSetTitle(const char16_t* s) { Msg(MSG_DlgSetTitle, MpPtr(s)); }
  void DlgSetSubtitle(const char16_t* s) { Msg(MSG_DlgSetSubtitle, MpPtr(s)); }
};

// A standard dialog.
class IDialog : public IMObject {
 public:
  IDlgCtl* DlgGetCtl() { return static_cast<IDlgCtl*>(Msg(MSG_DlgGetCtl, 0)); }
};

// Hosts. The template forms build the template (the position, when given,
// is where the next host opens), make the owner the host's notify target and
// run it; they answer null for a null text or a template that cannot be
// built. The other forms make an empty host that is not run yet. The pointer
// answered is not an added reference: the host's window owns it.
TARNW_API IDlgCtl* MakeDlgCtl(IMObject* owner, const char16_t* text, const POINT* pos);
TARNW_API IDlgCtl* MakeDlgCtl2(IMObject* owner, const char16_t* text, const POINT* pos, bool flag);
TARNW_API IDlgCtl* MakeDlgCtl(IMObject* owner, uint32_t id, uint32_t width, uint32_t height,
                              const char16_t* title, bool modal, const POINT* pos);
TARNW_API IDlgCtl* MakeDlgCtl2(IMObject* owner, uint32_t id, uint32_t width, uint32_t height,
                               const char16_t* title, bool modal, const POINT* pos, bool embedded);
// Where the next "DIALOG2" host opens; null: at the mouse.
TARNW_API void DlgSetNextPos(const POINT* pos);

// The alert, ask, verify and status dialogs.
TARNW_API IDialog* MakeDlgAlert(const char16_t* title, const char16_t* text, IImage* image);
TARNW_API IDialog* MakeDlgAsk(IMObject* owner, void* user, const char16_t* title, const char16_t* question);
TARNW_API IDialog* MakeDlgVerify(const char16_t* title, const char16_t* text, IMObject* target, MSGID msg);
TARNW_API IDialog* MakeDlgStatus(IMObject* owner, const char16_t* title);

// The preferences and about dialogs exist once: asking again answers the
// open one.
TARNW_API IDialog* MakeDlgOptions();
TARNW_API IDialog* MakeDlgAbout();
// The text edit dialog: edits `text` (the caller's, handed to the editor)
// and sends `msg` with it to `target` after each change. Answers the host,
// or null when the dialog cannot be built.
TARNW_API IDlgCtl* MakeDlgTextEdit(IStr* text, IMObject* target, MSGID msg);
TARNW_API IDlgCtl* MakeDlgTextEdit(IStr* text, IMObject* target, MSGID msg, const char16_t* title);

// The file-name dialog. `path` is the caller's buffer of DLG_PATH_MAX units
// (in and out), `filters` the list of {display entry, masks} pairs.
TARNW_API IDialog* MakeDlgFileName(IMObject* owner, const char16_t* filters, char16_t* path,
                                   const char16_t* defPath, FDLGTYPE type, int32_t* filterIndex,
                                   IMObject* document);
// The system's dialogs are the framework's own here: the same dialog opens
// and the answer is false, as nothing is chosen before the call returns.
TARNW_API bool MakeDlgFileNameSys(IMObject* owner, const char16_t* filters, char16_t* path,
                                  const char16_t* defPath, FDLGTYPE type, int32_t* filterIndex,
                                  IMObject* document);
TARNW_API IControl* MakeDirListCtl(IControl* parent, uint32_t id, const CTRLLOC* loc);
TARNW_API IControl* MakeDirPathCtl(IControl* parent, uint32_t id, const CTRLLOC* loc);

// The print dialog: the one open print dialog, re-targeted when it exists.
TARNW_API IDialog* MakeDlgPrint2(IMObject* owner, IMObject* document);

// The colour dialogs: the one colour dialog that edits the current colours
// (made when none is open), a selection that answers its target once with
// MSG_DlgColorPicked, and the one palette colour editor.
TARNW_API IDialog* MakeDlgColor();
TARNW_API IDialog* DlgGetCurColorDlg();
TARNW_API IDialog* MakeDlgColorSelect(IMObject* document, IMObject* target, uint32_t color, void* user);
TARNW_API IDialog* MakeDlgEditPalColor();

// The find and replace dialogs.
TARNW_API IDialog* MakeDlgFind(IMObject* owner, void* user, const char16_t* title);
TARNW_API IDialog* MakeDlgReplace(IMObject* owner, void* user, const char16_t* title);

// The HTML and URL message dialogs: null while no browser service is in
// slot hBrowserSvc.
TARNW_API IDialog* MakeDlgHTMLMsg(const char16_t* title, const char16_t* html);
TARNW_API IDialog* MakeDlgURLMsg(const char16_t* title, const char16_t* url);
// What the browser service's web control (template keyword "WEBCTL") answers.
enum : MSGID {
  MSG_WebNavigate = 34108,  // const char16_t* URL: show the page
  MSG_WebSetHTML = 34109,   // const char16_t* HTML text: show it
};
