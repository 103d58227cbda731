// The command protocol: the command base CCmd, the command kinds, the command
// stack in the global pointer table, the request keywords with their replies
// and the command manager's messages.
//
// A command is a database object in the command list. The current command
// (slot hCurCmd) is the top of the stack; each command's asker links it to
// the command below, down to the root command (slot hRootCmd). A request is
// a command of kind CMDTYPE_REQUEST: when it ends, its asker first gets
// MSG_CmdRestore and then the reply id with the reply value. Everything here
// runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"
#include "tarnw.h"

class IGeoProc;
class IEntity;

// ---------------------------------------------------------------------------
// Command kinds (4 is a second spelling of CMDTYPE_REQUEST)

enum CMDTYPE : int32_t {
  CMDTYPE_ROOT = 0,
  CMDTYPE_NORMAL = 1,
  CMDTYPE_VIEW = 2,
  CMDTYPE_REQUEST4 = 4,
  CMDTYPE_REQUEST = 8,
};

// ---------------------------------------------------------------------------
// The block MSGC_CMD: messages to commands

enum : MSGID {
  MSG_CmdNoReply = 3328,
  MSG_CmdText = 3329,           // const char16_t*: one typed line
  MSG_CmdMouse = 3330,          // MOUSEPKT*
  MSG_CmdRestore = 3331,        // re-prompt
  MSG_CmdAbort = 3332,          // Escape, or a command replacing this one
  MSG_CmdBreak = 3333,          // Enter on an empty line, right button
  MSG_CmdCanRepeat = 3334,      //
  MSG_CmdDrawCsr = 3335,        // MSGS_CmdDrawCsr*
  MSG_CmdKey = 3336,            // character; non-zero when consumed
  MSG_CmdIsRoot = 3337,         //
  MSG_CmdWantsRButton = 3338,   //
  MSG_CmdGetDynEnt = 3339,      //
  MSG_CmdDocClosed = 3341,      // IDocFile*
  MSG_CmdRestoreMouse = 3343,   //
  MSG_CmdPassColor = 3344,      //
  MSG_CmdUpdCursor = 3345,      // cursor number, 0 = default
  MSG_CmdAtRoot = 3346,         // to the command manager
  MSG_CmdUndo = 3348,           //
  MSG_CmdRedo = 3349,           //
  MSG_CmdOrthoOk = 3350,        //
  MSG_CmdSetOrthoOk = 3351,     // bool
  MSG_CmdClearCsrCtx = 3352,    // to the command manager
  MSG_CmdGetType = 3353,        //
  MSG_CmdRunDeferred = 3354,    // to the command manager
  MSG_CmdSetDefColor = 3355,    // MSGS_CmdColor*: a colour request's preset
  MSG_CmdSetDefItem = 3356,     // item id: a layer or style request's preset
  MSG_CmdSetDefSheet = 3357,    // sheet entity: a sheet request's preset
  MSG_CmdHoverTips = 3358,      //
  MSG_CmdGetPickPrompt = 3360,  // the asker's prompt id for picking, or 0
  MSG_CmdSetRepeat = 3359,      // bool, to the root
  // Value replies of the requests.
  MSG_CmdGPoint2 = 3368,           // GPOINT2D*
  MSG_CmdGPoint3 = 3369,           // GPOINT3D*
  MSG_CmdGWin2 = 3370,             // GWIN2*
  MSG_CmdGWin3 = 3371,             // GWIN3*
  MSG_CmdEnt = 3372,               // IMObject* entity
  MSG_CmdSelected = 3373,          // the picked entities are marked selected
  MSG_CmdSelSet = 3374,            // IMObject* selection set
  MSG_CmdInt = 3375,               // int by value
  MSG_CmdDbl = 3376,               // double*
  MSG_CmdDist = 3377,              // double*
  MSG_CmdBrng = 3378,              // double*, radians
  MSG_CmdAWid = 3379,              // double*, degrees as typed
  MSG_CmdColor = 3380,             // colour by value
  MSG_CmdLinkId = 3381,            // LINKID*
  MSG_CmdLayer = 3384,             // layer id by value
  MSG_CmdLStyle = 3385,            // line-style id by value
  MSG_CmdFStyle = 3386,            // fill-style id by value
  MSG_CmdModPt = 3382,             // MSGS_CmdModPt*: a point modifier's point
  MSG_CmdModNone = 3383,           // the point modifier ended without a point
  MSG_CmdSheet = 3389,             // sheet entity
  MSG_CmdDocInvalid = 3398,        // MSGS_CmdDocInvalid*
  MSG_CmdDocInvalidEx = 3399,      // MSGS_CmdDocInvalid*
  MSG_CmdError = 3400,             // const char16_t*
  MSG_CmdEntOpHitTest = 3408,      // MSGS_CmdHitTest*
  MSG_CmdEntTargetHitTest = 3409,  // IEntity* to skip
  MSG_CmdSelActiveObj = 3410,      // IEntity* or null
  MSG_CmdClearActiveObj = 3411,    //
  MSG_CmdRedrawEdit = 3412,        // IEntity*
  MSG_CmdMouseToPt3 = 3413,        // MSGS_CmdMouseToPt3*
  MSG_CmdModifyPt = 3414,          // GPOINT3D* in place, to the active modifier; 1 when changed
  MSG_CmdModDrawCsr = 3415,        // MSGS_CmdModDrawCsr*, to the active modifier
  MSG_CmdGetParent = 3418,         //
  MSG_CmdSetNotify = 3419,         // IMObject*; the previous one
  MSG_CmdGetNotify = 3420,         //
  MSG_CmdNotifyPt = 3421,          // MSGS_CmdNotifyPt*, to a request's notify object
  MSG_CmdDynEditStart = 3422,      // MSGS_CmdDynEditStart*, to a dynamic editor
  MSG_CmdTypedText = 3423,         // const char16_t*: the command line
  MSG_CmdSpaceIsEnter = 3424,      //
};
static_assert((MSG_CmdNoReply & MSGC_MASK) == MSGC_CMD && (MSG_CmdSpaceIsEnter & MSGC_MASK) == MSGC_CMD);

struct MSGS_CmdDynEditStart {
  IMObject* entity;
  GPOINT3D* point;
};
static_assert(sizeof(MSGS_CmdDynEditStart) == 16 && offsetof(MSGS_CmdDynEditStart, point) == 8);

// The first and last value replies: one that a command does not answer aborts it.
constexpr MSGID MSG_CmdFirstValueReply = MSG_CmdGPoint2;
constexpr MSGID MSG_CmdLastValueReply = MSG_CmdLinkId;

// ---------------------------------------------------------------------------
// The block MSGC_CMDMGR: messages to the command manager (slot hCmdMgr)

enum : MSGID {
  MSG_CmdMgrRunCmd = 15360,       // const char16_t* keyword; the starter's answer
  MSG_CmdMgrCurLine = 15361,      // to the root
  MSG_CmdMgrLastLine = 15362,     // to the root
  MSG_CmdMgrAddCmd = 15363,       // MSGS_CmdMgrAddCmd*
  MSG_CmdMgrAddTransCmd = 15364,  // MSGS_CmdMgrAddCmd*
  MSG_CmdMgrToRoot = 15365,       //
  MSG_CmdMgrRunTransCmd = 15366,  // const char16_t* line; 1 when it was one
  MSG_CmdMgrScanExpr = 15368,     // the scanner's record
  MSG_CmdMgrUpdate = 15380,       //
  MSG_CmdMgrPrompt = 15382,       // to the prompt object
  MSG_CmdMgrEcho = 15383,         // to the prompt object: const char16_t* line
  MSG_CmdMgrAlert = 15385,        // MSGS_CmdMgrAlert*
  MSG_CmdMgrNote = 15386,         // MSGS_CmdMgrNote*: a plain message
  MSG_CmdMgrClearNote = 15387,    // to the prompt object: 1 when a message was shown
  MSG_CmdMgrProgress = 15388,     // const int32_t*: the progress value
  MSG_CmdMgrPlacePrompt = 15389,  // MSGS_CmdMgrPlacePrompt*
  MSG_CmdMgrOpenPrompt = 15390,   //
  MSG_CmdMgrTrackPt2 = 15392,     // MSGS_CmdMgrTrackPt*: the cursor's position to show
  MSG_CmdMgrTrackPt3 = 15393,     // MSGS_CmdMgrTrackPt*
  MSG_CmdMgrGetLastPt = 15394,    // GPOINT3D* out
  MSG_CmdMgrSetLastPt = 15395,    // const GPOINT3D*
  MSG_CmdMgrShowPrompt = 15396,   //
  MSG_CmdMgrMovePrompt = 15398,   // MSGS_CmdMgrPlacePrompt*, while a message is shown
  MSG_CmdMgrEndNote = 15399,      // to the prompt object: the message ends, the window closes
  MSG_CmdMgrClearTyped = 15400,   //
  MSG_CmdMgrKeepPrompt = 15401,   // to the prompt object: it stays open
  MSG_CmdMgrGetLine = 15402,      // the command line (owned by the manager)
};
static_assert((MSG_CmdMgrRunCmd & MSGC_MASK) == MSGC_CMDMGR &&
              (MSG_CmdMgrGetLine & MSGC_MASK) == MSGC_CMDMGR);

// The small answers of a starter and of MSG_CmdMgrRunCmd besides a command.
enum : uintptr_t {
  CMDRUN_NOTHING = 0,   // nothing was made (an unknown keyword)
  CMDRUN_DONE = 1,      // the work is already done
  CMDRUN_REFUSED = 2,   // the document refuses the entity type
  CMDRUN_NOSVC = 3,     // a needed service is missing
  CMDRUN_MACRO = 4,     // a macro of that name ran instead
  CMDRUN_LASTCODE = 4,  // answers up to this one are codes, not commands
};

// ---------------------------------------------------------------------------
// Argument records

struct MSGS_CmdDrawCsr {
  IMObject* view;   // IDocView*
  IGeoProc* gdraw;  // the view's renderer
  GPOINT3D* pt;     // the tracked cursor point
};
struct MSGS_CmdDocInvalid {
  IDocFile* doc;
  int32_t classCode;  // 0x60000 plus the record type
  int32_t pad;
  const char16_t* text;  // error text, may be null
};
struct MSGS_CmdMgrAlert {
  const char16_t* text;
  uintptr_t wait;  // non-zero: the alert waits for the user
};
static_assert(sizeof(MSGS_CmdMgrAlert) == 16 && offsetof(MSGS_CmdMgrAlert, wait) == 8);

// The web browser hands a command typed as a link to the command manager.
enum : MSGID { MSG_WebUrlCommand = 34250 };

// MSG_CmdSetColor takes the entities' colour record.
using MSGS_CmdColor = MSGS_EntSetColor;
struct MSGS_CmdHitTest {
  IEntity* skip;     // may be null
  int32_t pickMode;  // handed to the pick processor
  int32_t pad;
};
struct MSGS_CmdMouseToPt3 {
  MOUSEPKT* pkt;
  GPOINT3D* out;
};
using CMDSTARTER = IMObject* (*)();
struct MSGS_CmdMgrAddCmd {
  const char16_t* keyword;
  CMDSTARTER starter;
};
struct MSGS_CmdMgrPlacePrompt {
  IControl* control;  // null: x and y are screen coordinates
  int32_t x, y;
};
static_assert(sizeof(MSGS_CmdDrawCsr) == 24 && offsetof(MSGS_CmdDrawCsr, gdraw) == 8 &&
              offsetof(MSGS_CmdDrawCsr, pt) == 16);
static_assert(sizeof(MSGS_CmdDocInvalid) == 24 && offsetof(MSGS_CmdDocInvalid, classCode) == 8 &&
              offsetof(MSGS_CmdDocInvalid, text) == 16);
static_assert(sizeof(MSGS_CmdColor) == 8 && offsetof(MSGS_CmdColor, role) == 4);
static_assert(sizeof(MSGS_CmdHitTest) == 16 && offsetof(MSGS_CmdHitTest, pickMode) == 8);
static_assert(sizeof(MSGS_CmdMouseToPt3) == 16 && offsetof(MSGS_CmdMouseToPt3, out) == 8);
static_assert(sizeof(MSGS_CmdMgrAddCmd) == 16 && offsetof(MSGS_CmdMgrAddCmd, starter) == 8);
static_assert(sizeof(MSGS_CmdMgrPlacePrompt) == 16 && offsetof(MSGS_CmdMgrPlacePrompt, x) == 8 &&
              offsetof(MSGS_CmdMgrPlacePrompt, y) == 12);

// The window of "$REQWIN3": the minimum corner, then the maximum corner.
struct GWIN3 {
  GPOINT3D p1;
  GPOINT3D p2;
};
static_assert(sizeof(GWIN3) == 48 && offsetof(GWIN3, p2) == 24);

// A point modifier's answer to its point request (MSG_CmdModPt): the point
// requests read only the result point.
struct MSGS_CmdModPt {
  uint32_t entityId;  // DbId of the entity the point came from, or 0
  uint32_t query;     // EGETINFO code; 22, 23, 24 same x, y, z; 34 computed; 0 for %
  GPOINT3D cursor;    // the point the query was made with
  GPOINT3D result;    // the point handed to the point request
};
struct MSGS_CmdModDrawCsr {
  IMObject* view;
  IGeoProc* gdraw;
  GPOINT3D* pt;
  IMObject* sender;  // the point request that asks
};
struct MSGS_CmdNotifyPt {
  MOUSEPKT* pkt;
  GPOINT3D* pt;  // after snapping
};
struct MSGS_CmdMgrTrackPt {
  IMObject* doc;
  const GPOINT3D* pt;
};
static_assert(sizeof(MSGS_CmdModPt) == 56 && offsetof(MSGS_CmdModPt, query) == 4 &&
              offsetof(MSGS_CmdModPt, cursor) == 8 && offsetof(MSGS_CmdModPt, result) == 32);
static_assert(sizeof(MSGS_CmdModDrawCsr) == 32 && offsetof(MSGS_CmdModDrawCsr, sender) == 24);
static_assert(sizeof(MSGS_CmdNotifyPt) == 16 && offsetof(MSGS_CmdNotifyPt, pt) == 8);
static_assert(sizeof(MSGS_CmdMgrTrackPt) == 16 && offsetof(MSGS_CmdMgrTrackPt, pt) == 8);

// The typed-number scanner's record (MSG_CmdMgrScanExpr).
enum : int32_t {
  SCANEXPR_NUMBER = 0,
  SCANEXPR_DIST = 1,
  SCANEXPR_BRNG = 2,
  SCANEXPR_AWID = 3,
  SCANEXPR_INT = 4,  // values written as 32-bit ints; every other mode writes doubles
};
struct MSGS_CmdMgrScanExpr {
  const char16_t** text;
  int32_t mode;
  // Out: 1 when the text is a valid list but a value lies beyond the range
  // of a double (the answer is 0 then, as for any refused text); else 0.
  int32_t overflow;
  void* out;      // count ints or doubles
  int32_t count;  // values the caller takes; 0: none is written
  int32_t pad2;
  char16_t* end;  // receives the character at which the scan ended, or null
};
static_assert(sizeof(MSGS_CmdMgrScanExpr) == 40 && offsetof(MSGS_CmdMgrScanExpr, mode) == 8 &&
              offsetof(MSGS_CmdMgrScanExpr, out) == 16 && offsetof(MSGS_CmdMgrScanExpr, count) == 24 &&
              offsetof(MSGS_CmdMgrScanExpr, end) == 32);

// A message line of the prompt object (MSG_CmdMgrAlert sent to it, shown as
// an error, and MSG_CmdMgrNote, shown plain): the text, then whether the
// typed text is emptied.
struct MSGS_CmdMgrNote {
  const char16_t* text;
  uintptr_t clear;
};
static_assert(sizeof(MSGS_CmdMgrNote) == 16 && offsetof(MSGS_CmdMgrNote, clear) == 8);

// ---------------------------------------------------------------------------
// The command base

class TARNE_API CCmd : public CDbObject {
 public:
  explicit CCmd(CMDTYPE type);
  ~CCmd() override;
  CCmd(const CCmd&) = delete;
  CCmd& operator=(const CCmd&) = delete;

  void* Msg(MSGDISPATCH) override;

  // Commits a built entity: no longer temporary, an object id from the
  // document, redrawn. The caller has put it into the document's lists.
  void NewEntityAdded(IMObject* entity, bool drop);
  // Middle button and wheel: pan and zoom. True when the event was consumed.
  bool MBDynPan(const MOUSEPKT* pkt);
  // A mouse event as a drawing point, through the cursor's view and grid.
  void MouseToPt3(const MOUSEPKT* pkt, GPOINT3D* out);
  // Replaces *inout by its last child under the cursor; unchanged on no hit.
  void DoHitTestSL(IMObject** inout, IEntity* skip);
  // Snaps *inout to an attach point of the entity within 8 pixels, else onto
  // its curve; false when neither applies.
  bool CmdDoAtch(IGeoProc* gp, IEntity* entity, GPOINT3D* inout);
  void MarkAtchPts(IGeoProc* gp, IEntity* entity, const GPOINT3D* pt);
  void MarkLinkPts(IGeoProc* gp, IEntity* entity);

  CMDTYPE CmdType() const noexcept { return m_type; }
  CCmd* Asker() const noexcept { return m_pAsker; }
  IDocFile* CmdDoc() const noexcept { return m_pDoc; }

 protected:
  void* OnCmdDocInvalid(const MSGS_CmdDocInvalid* r);
  void* OnCmdDocInvalidEx(const MSGS_CmdDocInvalid* r);
  void* OnCmdError(const char16_t* text);
  void* OnUpdCursor(int32_t cursor);
  void* OnSetNotify(IMObject* notify);
  void* OnCmdAbort();
  void* OnDocClosed(IDocFile* doc);
  void* OnCtlSetColor(const MSGS_CmdColor* r);
  void* OnCmdSetColor(const MSGS_CmdColor* r);
  void* SelActiveObj(IEntity* entity);
  void* ClearActiveObj();
  void* OnRedrawEdit(IEntity* entity);
  void* OnEntOpHitTest(const MSGS_CmdHitTest* r);
  void* OnEntTargetHitTest(IEntity* skip);
  void* OnRestoreCsr();
  void* OnRestoreMouse();
  void* OnMouseToPt3(const MSGS_CmdMouseToPt3* r);

  CMDTYPE m_type;
  MSGID m_idReplyOverride = 0;
  CCmd* m_pAsker = nullptr;
  IDocFile* m_pDoc = nullptr;
  bool fRepeatable = false;
  MSGID m_idReply = 0;
  MPPTR m_mpReply = 0;
  POINT m_ptDragAnchor{};
  IMObject* m_pNotify = nullptr;
  IDocFile* m_pSavedCmdDoc = nullptr;
  GPOINT3D m_ptSavedLast{};
  bool m_bOrtho = false;
};

// Changing an entity where it is drawn. StartCmdResize resizes the entity
// by its handles (without one the user picks it first); StartCmdTxEdit
// edits the text in place (singleLine: Enter always ends) and answers null
// while another text edit runs. Both answer the command.
TARNE_API IMObject* StartCmdResize(IEntity* entity);
TARNE_API IMObject* StartCmdResize();
TARNE_API IMObject* StartCmdTxEdit(IEntity* entity, IStr* text, bool singleLine);

// The command manager: made once at start-up into slot hCmdMgr, with the
// root command. Answers the manager, or null when it could not be made.
TARNE_API IMObject* MakeCmdMgr();

// Wrappers of the command manager's first messages.
inline IMObject* CmdMgrRunCmd(const char16_t* keyword) {
  IMObject* m = pgp[hCmdMgr];
  return m ? static_cast<IMObject*>(m->Msg(MSG_CmdMgrRunCmd, MpPtr(keyword))) : nullptr;
}
inline void CmdMgrUpdate() {
  if (IMObject* m = pgp[hCmdMgr]) m->Msg(MSG_CmdMgrUpdate, 0);
}
inline void CmdMgrFocus() {
  if (IMObject* m = pgp[hCmdMgr]) m->Msg(MSG_CmdMgrFocus, 0);
}
inline void CmdMgrPrompt(const char16_t* text) {
  if (IMObject* m = pgp[hCmdMgr]) m->Msg(MSG_CmdMgrPrompt, MpPtr(text));
}
