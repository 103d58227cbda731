// What the engine's dialogs ask of the document and its tables, and the
// helpers they share: the framework's templates and texts, a host's
// children, grid cells and the alerts of the command manager.
//
// The table messages are the document's protocol (the document routes each
// block to its table); they are kept here, in a namespace, so that they do
// not meet the tables' own spelling of the same ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnc.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarne/StyleIB.h"
#include "tarnw.h"

namespace dlgpeer {

enum : MSGID {
  MSG_EntGetNameStr = 2928,

  // Sheets: the queries answer a bool; the settings take one.
  MSG_EntSheetIsCommon = 2936,
  MSG_EntSheetIsOverlay = 2937,
  MSG_EntSheetIsPrintable = 2938,
  MSG_EntSheetIsHidden = 2939,
  MSG_EntSheetIsLocked = 2940,
  MSG_EntSheetIsProtected = 2941,
  MSG_EntSheetGetName = 2942,  // the sheet's name text
  MSG_EntSheetSetOverlay = 2946,
  MSG_EntSheetSetPrintable = 2947,
  MSG_EntSheetSetHidden = 2948,
  MSG_EntSheetSetLocked = 2949,
  MSG_EntSheetSetName = 2951,  // text

  // Layer block.
  MSG_LayerAdd = 13568,     // MSGS_LayerAdd*: the new layer's record
  MSG_LayerDelete = 13569,  // to a layer: 1 when it deleted itself
  MSG_LayerEnum = 13574,    // receiver: one MSG_LayerVisit per layer
  MSG_LayerVisit = 13575,   // LAYERREC*
  MSG_LayerGetCur = 13576,  // the current layer object
  MSG_LayerGetCurId = 13577,
  MSG_LayerSetCurId = 13578,  // id
  MSG_LayerGetData = 13579,   // to a layer: its LAYERREC*
  MSG_LayerScanUsed = 13580,
  MSG_LayerFindByName = 13584,  // text: the id or 0
  MSG_LayerChanged = 13588,     // id
  MSG_LayerSelectDlg = 13590,   // MSGS_SelectDlg*
  MSG_LayerPicked = 13591,      // MSGS_Picked*

  // Line styles, fill styles and fonts, beyond those of tarne/StyleIB.h.
  MSG_LSEnumItem = 13827,
  MSG_LSPicked = 13847,
  MSG_FSEnumItem = 14083,
  MSG_FSPicked = 14107,
  MSG_FontTblEnum = 14338,
  MSG_FontTblGetCurId = 14341,
  MSG_FontTblSetCurId = 14342,
  MSG_FontTblEnumItem = 14339,
  MSG_FontTblFindByName = 14348,
  MSG_FontTblSelectDlg = 14351,
  MSG_FontTblPicked = 14352,

  // Grids.
  MSG_GridAdd = 13312,     // MSGS_GridAdd*: the new grid entry
  MSG_GridDelete = 13313,  // to a grid entry
  MSG_GridEnum = 13314,
  MSG_GridEnumItem = 13315,
  MSG_GridGetCurId = 13317,
  MSG_GridSetCurId = 13318,
  MSG_GridGetKind = 13319,
  MSG_GridSetName = 13323,  // to a grid entry: text

  // The document.
  MSG_DocFileGetMenuSet = 26459,
  MSG_DocFileGetArrowDefs = 26473,
  MSG_DocFileGetSymDefList = 26390,
  MSG_DocFileEnumSheets = 26539,
  MSG_DocFileEnumSheetItem = 26540,
  MSG_DocFileGetCurSheet = 26541,
  MSG_DocFileSetCurSheet = 26542,  // sheet or null
  MSG_DocFileNewSheet = 26543,     // MSGS_DocFileNewSheet*: the new sheet
  MSG_DocFileSheetPicked = 26546,
  MSG_DocFileFindSheet = 26544,

  // The drawing header's flags and tracking mode, the current grid.
  MSG_DocFileGetToolMode = 26501,
  MSG_DocFileSetToolMode = 26502,
  // The header's switches, a question and a setter (with a bool) each:
  // grid shown (bit 0), snap (1), ortho lock (3), attach (4), depth (6),
  // the sheets are pages (7). Bit 2 sits between snap and ortho lock, so
  // the ids do not follow the bits.
  MSG_DocFileIsGridShown = 26508,
  MSG_DocFileIsSnapOn = 26509,
  MSG_DocFileIsOrthoOn = 26511,
  MSG_DocFileIsAttachOn = 26512,
  MSG_DocFileIsDepthOn = 26513,
  MSG_DocFileIsSheetSolo = 26514,
  MSG_DocFileSetGridShown = 26518,
  MSG_DocFileSetSnapOn = 26519,
  MSG_DocFileSetOrthoOn = 26521,
  MSG_DocFileSetAttachOn = 26522,
  MSG_DocFileSetDepthOn = 26523,
  MSG_DocFileSetSheetSolo = 26524,
  MSG_GridGetCur = 13316,

  // Document views.
  MSG_ViewGetState = 26627,  // GVIEW*
  MSG_ViewSetDispOpt1 = 26632,
  MSG_ViewSetRenderer = 26633,
  MSG_ViewSetDispOpt2 = 26635,
  MSG_ViewSetState = 26644,   // GVIEW*
  MSG_ViewSetPreset = 26645,  // MSGS_ViewSetPreset*

  // Events of hSubscribe.
  MSG_EvtDocClosing = 6401,
  MSG_EvtObjReplaced = 6402,
  MSG_EvtObjErased = 6403,
  MSG_EvtCmdEnded = 6404,
};

struct MSGS_ViewSetPreset {
  int32_t preset;   // 1 to 10
  uint8_t flag;     // passed on to the processor's standard view
  uint8_t outside;  // the renderer choice
  uint8_t pad[2];
};
static_assert(sizeof(MSGS_ViewSetPreset) == 8 && offsetof(MSGS_ViewSetPreset, outside) == 5);

struct MSGS_DocFileNewSheet {
  const char16_t* name;
  int32_t flags;
};
static_assert(sizeof(MSGS_DocFileNewSheet) == 16 && offsetof(MSGS_DocFileNewSheet, flags) == 8);

struct MSGS_LayerAdd {
  const char16_t* name;
  int32_t unused;
  int32_t position;
};
static_assert(sizeof(MSGS_LayerAdd) == 16 && offsetof(MSGS_LayerAdd, position) == 12);

struct MSGS_GridAdd {
  int32_t kind;
  int32_t pad;
  const char16_t* name;
  int32_t unused;
  int32_t position;
};
static_assert(sizeof(MSGS_GridAdd) == 24 && offsetof(MSGS_GridAdd, position) == 20);

// A table's select-dialog request: answers the picker it opened.
struct MSGS_SelectDlg {
  IControl* grid;
  int32_t x, y;
  uint32_t id;
  uint32_t pad;
  IMObject* caller;
  void* cookie;
};
static_assert(sizeof(MSGS_SelectDlg) == 40 && offsetof(MSGS_SelectDlg, caller) == 24);

struct MSGS_EvtObjReplaced {
  IMObject* list;
  uint32_t id;
};
static_assert(sizeof(MSGS_EvtObjReplaced) == 16 && offsetof(MSGS_EvtObjReplaced, id) == 8);

// The command manager's alert: the text first.
struct MSGS_CmdMgrAlert {
  const char16_t* text;
  uintptr_t wait;
};
static_assert(sizeof(MSGS_CmdMgrAlert) == 16);

inline void* ToObj(IMObject* o, MSGID id, MPPTR mp = 0) { return o ? o->Msg(id, mp) : nullptr; }
inline void* ToSlot(uint32_t slot, MSGID id, MPPTR mp = 0) { return ToObj(pgp[slot], id, mp); }

// A text or template of the framework's table; empty when it is missing.
std::u16string RscText(uint32_t item);
// The text with "%1" replaced by arg.
std::u16string Format1(const std::u16string& format, const char16_t* arg);
// Builds the framework template into a host owned by owner and runs it;
// null when the template is missing or cannot be built.
IDlgCtl* BuildDlg(IMObject* owner, uint32_t tpl);
IDlgCtl* BuildDlgText(IMObject* owner, const char16_t* text);
IControl* Child(IMObject* parent, uint32_t id);
// The text of resource string item, through the command manager's alert.
void Alert(uint32_t item);
// Subscribes to each event of the list on hSubscribe.
void SubscribeSys(IMObject* who, std::initializer_list<uint32_t> events);
void SubscribeDoc(IMObject* doc, IMObject* who, std::initializer_list<uint32_t> events);
void Unsubscribe(IMObject* list, IMObject* who);
// The row menu of a grid's cell button: menu number `menu` of the
// document's menu set, at the button, its choice answered to `answer`.
void PopupRowMenu(IControl* grid, IMObject* answer, const MSGS_GrdCellButton* at, IMObject* doc,
                  uint32_t menu);
// The document's path name, or an empty text.
const char16_t* DocPath(IMObject* doc);
// The name an object of the document's index answers, or null.
const char16_t* NameOfId(IMObject* doc, uint32_t id);
const char16_t* NameOf(IMObject* obj);

// A number in decimal, or in hexadecimal after "0x"; a text without digits
// reads as 0, and a larger number as 0xFFFFFFFF.
uint32_t ParseUInt(const std::u16string& text);

// Opens a selection popup (MakePopupSelR); tests put a recorder in its place.
using POPUPFN = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                              const char16_t* texts, void* data1, void* data2);
POPUPFN& PopupMaker();
// A popup at the mouse position.
IControl* OpenPopupAtMouse(uint32_t id, IMObject* answer, IControl* ref, const char16_t* texts, void* data1,
                           void* data2);

// Opens the colour selection (MakeDlgColorSelect); tests put a recorder in
// its place.
using COLORSELFN = IDialog* (*)(IMObject* doc, IMObject* target, uint32_t colour, void* user);
COLORSELFN& ColorSelectMaker();

// Grid helpers over the message protocol.
class Grid {
 public:
  explicit Grid(IControl* g = nullptr) : m_g(g) {}
  IControl* Ctl() const { return m_g; }
  explicit operator bool() const { return m_g != nullptr; }
  void Span(MSGID id, int32_t a, int32_t b) {
    MSGS_GrdSpan r{a, b};
    ToObj(m_g, id, MpPtr(&r));
  }
  void Set(MSGID id, int32_t row, int32_t col, uint32_t v = 1) {
    MSGS_GrdInt r{row, col, v};
    ToObj(m_g, id, MpPtr(&r));
  }
  void Text(int32_t row, int32_t col, const char16_t* t) {
    MSGS_GrdText r{row, col, t ? t : u""};
    ToObj(m_g, MSG_GrdSetCellText, MpPtr(&r));
  }
  const char16_t* Get(int32_t row, int32_t col) {
    MSGS_GrdCell r{row, col};
    const auto* t = static_cast<const char16_t*>(ToObj(m_g, MSG_GrdGetCellText, MpPtr(&r)));
    return t ? t : u"";
  }
  // Columns of these widths and a title row of read-only header cells.
  void Titles(std::initializer_list<std::pair<const char16_t*, int32_t>> cols);
  int32_t Append() {
    MSGS_GrdSpan r{-1, 1};
    return AsInt(ToObj(m_g, MSG_GrdInsRows, MpPtr(&r)));
  }
  void Header(int32_t row, int32_t col) {
    Set(MSG_GrdSetCellReadOnly, row, col);
    Set(MSG_GrdSetCellHeader, row, col);
  }
  void Redraw() {
    if (m_g) m_g->CtlChanged(true);
  }
  void EndEdit() { ToObj(m_g, MSG_GrdEndEdit); }

 private:
  IControl* m_g;
};

}  // namespace dlgpeer
