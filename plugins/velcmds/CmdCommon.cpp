// What every drawing command shares: its prompts, the document's acceptance
// check, the undo step, entities made by class code and set by name, and the
// rubber-band redraws.
#include "VelCmds.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

namespace {

// Gives the drawing commands their texts and wraps the messages they send to documents, entities
// and the command manager. A command that shapes one entity at a time starts with BeginDynEnt,
// which asks the document, marks the undo step and makes the entity, in that order. The entity
// then waits in pgp[hDynEnt], where the command changes it through the setters and shows it with
// RedrawEnt. Commands that put several entities in one undo step call the same parts separately.
struct TextRow {
  int32_t n;
  const char16_t* text;
};
// Our wording of the plug-in's texts, used when its resource script has none.
constexpr TextRow kTexts[] = {
    {1, u"First point:"},
    {2, u"Next point:"},
    {3, u"Centre point:"},
    {4, u"Point on the circle:"},
    {5, u"Diameter:"},
    {6, u"Radius:"},
    {7, u"First point on the circle:"},
    {8, u"Second point on the circle:"},
    {9, u"Third point on the circle:"},
    {10, u"Start point:"},
    {11, u"End point:"},
    {12, u"End of the major axis:"},
    {13, u"Point that fixes the minor axis:"},
    {14, u"Point to place:"},
    {15, u"Point that gives the direction of the normal:"},
    {17, u"First corner:"},
    {18, u"Opposite corner:"},
    {19, u"Number of sides <%1>:"},
    {20, u"Vertex of the polygon:"},
    {21, u"First point of the arc:"},
    {22, u"Second point of the arc:"},
    {23, u"End point of the arc:"},
    {24, u"Point on the arc:"},
    {25, u"Tilt angle:"},
    {26, u"Direction of the major axis:"},
    {27, u"Major radius:"},
    {28, u"Minor radius:"},
    {47, u"Text (a space ends it, MTEXT takes spaces):"},
    {48, u"Type the text (Shift+Enter ends):"},
    {52, u"Width:"},
    {53, u"Height:"},
    {63, u"First corner of the page area:"},
    {64, u"Opposite corner of the page area:"},
    {65, u"Tag name:"},
    {71, u"Width of the double line <%1>:"},
    {72, u"Middle of a side of the polygon:"},
    {87, u"Place the text:"},
};

}  // namespace

const char16_t* OwnText(int32_t n) {
  for (const TextRow& r : kTexts)
    if (r.n == n) return r.text;
  // The table has gaps, such as 16 and 29 to 46; numbers not found there are passed on to
  // EditOwnText.
  return EditOwnText(n);
}

const char16_t* CmdText(int32_t n) {
  const char16_t* own = OwnText(n);
  // Resource numbers are offsets from the base: with base 1000, text 17 is looked up as 1017, and
  // our own wording is the fallback. A base of 0 skips the lookup.
  const uint32_t base = VelCmdsGlobals().rscBase;
  return base ? RscTextOr(base + static_cast<uint32_t>(n), own) : own;
}

void ShowPromptText(const char16_t* text) {
  CmdMgrFocus();
  // A null text leaves the prompt unset, but the focus and update calls still run; ShowPrompt uses
  // this for numbers of 0 or less.
  if (text) CmdMgrPrompt(text);
  CmdMgrUpdate();
}

void ShowPrompt(int32_t n) { ShowPromptText(n > 0 ? CmdText(n) : nullptr); }

bool DocRefuses(CCmd* cmd, uint32_t classCode) {
  // The question concerns the document in hCsrDoc, whereas MakeTempEntity creates in the one in
  // hCmdDoc.
  MSGS_CmdDocInvalid r{static_cast<IDocFile*>(pgp[hCsrDoc]), static_cast<int32_t>(classCode), 0,
                       RscTextOr(2001, u"Unable to create entity in this type of document")};
  return AsInt(cmd->Msg(MSG_CmdDocInvalid, MpPtr(&r))) != 0;
}

void MarkUndo() { MsgSlot(hDbMasterList, MSG_DbMLMarkUndo); }
void RollbackUndo() { MsgSlot(hDbMasterList, MSG_DbMLRollbackUndo); }

IMObject* MakeTempEntity(uint32_t classCode) {
  MSGS_DocFileMakeEntity r{static_cast<int32_t>(classCode), nullptr};
  auto* e = static_cast<IMObject*>(MsgSlot(hCmdDoc, MSG_DocFileMakeEntity, MpPtr(&r)));
  // Marked temporary before any caller gets it; callers must still check for null.
  if (e) e->Msg(MSG_DbSetTemp, MpBool(true));
  return e;
}

// Reports the error and returns the refusal code, so a command can return this call's result
// directly as its own answer.
void* RefuseNoEntity(CCmd* cmd) {
  cmd->Msg(MSG_CmdError, MpPtr(RscTextOr(2001, u"Unable to create entity in this type of document")));
  return RtnInt(CMDRUN_REFUSED);
}

IMObject* BeginDynEnt(CCmd* cmd, uint32_t classCode, void** answer) {
  *answer = IM_RTN_NOTHING;
  // A null result has two meanings, told apart by the answer: IM_RTN_NOTHING if the document
  // refused, the code from RefuseNoEntity if no entity could be made.
  if (DocRefuses(cmd, classCode)) return nullptr;
  MarkUndo();
  IMObject* e = MakeTempEntity(classCode);
  if (!e) {
    *answer = RefuseNoEntity(cmd);
    return nullptr;
  }
  pgp[hDynEnt] = e;
  return e;
}

bool SetPt2(IMObject* e, const char16_t* name, const GPOINT2D& p) {
  // The address handed on is that of a local copy, not of the caller's const point. A null entity
  // gives false.
  GPOINT2D v = p;
  return e && MDMObjSetData(e, name, &v, ENTDATA_GPOINT2D);
}
bool SetPt3(IMObject* e, const char16_t* name, const GPOINT3D& p) {
  GPOINT3D v = p;
  return e && MDMObjSetData(e, name, &v, ENTDATA_GPOINT3D);
}
// The type must describe a double, because the address of v is what gets passed.
bool SetDouble(IMObject* e, const char16_t* name, double v, int32_t type) {
  return e && MDMObjSetData(e, name, &v, type);
}

void SendValue(IMObject* e, MSGID id, int32_t index, double v) {
  MSGS_EntSetValue r{index, v};
  MsgTo(e, id, MpPtr(&r));
}
void SendPt2(IMObject* e, int32_t index, const GPOINT2D& p) {
  MSGS_EntSetPt2 r{index, p};
  MsgTo(e, MSG_EntSetPt2, MpPtr(&r));
}
void SendPt3(IMObject* e, int32_t index, const GPOINT3D& p) {
  MSGS_EntSetPt3 r{index, p};
  MsgTo(e, MSG_EntSetPt3, MpPtr(&r));
}
void SendQRot(IMObject* e, const QROT& q) {
  // The record holds the address of q, so q has to stay alive during the call.
  MSGS_EntSetQRot r{0, &q};
  MsgTo(e, MSG_EntSetQRot, MpPtr(&r));
}

// When several entities are redrawn together, only the last passes present as true, as the double
// line does for its four lines while following the mouse.
void RedrawEnt(IMObject* to, IMObject* entity, bool present) {
  MSGS_DocFileRedrawEnt r{entity, static_cast<uint8_t>(present ? 1 : 0)};
  MsgTo(to, MSG_DocFileRedrawEnt, MpPtr(&r));
}

void RunRequest(const char16_t* keyword) { CmdMgrRunCmd(keyword); }

void SetOrthoOk() { MsgSlot(hCurCmd, MSG_CmdSetOrthoOk, MpBool(true)); }

}  // namespace velcmds
