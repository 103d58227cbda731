/*
 * Registers the command keywords with the command manager and wraps the engine messages that the
 * commands share. The CDraftOps constructor fills the state behind Globals, and PromptText later
 * uses the slot and resource base stored there. Most helpers pack their arguments into a message
 * record, send it to an entity, document or manager, and turn a missing target into null, false or
 * no action. Commands can therefore chain them without testing every pointer first.
 */
#include "DraftOps.h"

#include <string_view>

#include "CmdDims.h"
#include "CmdEdits.h"
#include "tarnc/TMStack.h"
#include "tarne/GetInfo.h"

namespace draftops {

// Built on the first call, so it is ready even when OnLoad runs before other static objects are
// constructed.
DraftOpsState& Globals() {
  static DraftOpsState state;
  return state;
}

// The table in its registration order.
const KeywordRow kKeywords[kKeywordCount] = {
    {u"REPEAT", StartCmdRepeat},      {u"CARY", StartCmdCAry},          {u"CARYM", StartCmdCAryM},
    {u"PARY", StartCmdPAry},          {u"CPARY", StartCmdCPAry},        {u"CPARYM", StartCmdCPAryM},
    {u"PART", StartCmdPart},          {u"SPLIT", ::StartCmdSplit},      {u"BREAK", ::StartCmdBreak},
    {u"TRIM", ::StartCmdTrim},        {u"TRIMTO", ::StartCmdTrimTo},    {u"TRIMINT", ::StartCmdTrimInt},
    {u"TRIML", ::StartCmdTrimLength}, {u"TRIMB", ::StartCmdTrimBounds}, {u"CONNECT", StartCmdConnect},
    {u"DIMRI", StartCmdDimRI},        {u"DIMDI", StartCmdDimDI},        {u"DIMR", StartCmdDimR},
    {u"DIMD", StartCmdDimD},          {u"DIMAB", StartCmdDimAB},        {u"DIMAQ", StartCmdDimAQ},
    {u"DIML", StartCmdDimL},          {u"DIMV", StartCmdDimV},          {u"DIMH", StartCmdDimH},
    {u"DIMP", StartCmdDimP},          {u"DIMB", StartCmdDimB},          {u"DIMO", StartCmdDimO},
};

// The base is built from GPObj(hXPList) before the body's GetGPAdr runs, so that call comes too
// late to serve it; OnLoad makes the same call beforehand.
CDraftOps::CDraftOps(void* hModule) : CDbObject(GPObj(hXPList), kModuleId) {
  GetGPAdr();
  DraftOpsState& g = Globals();
  g.hModule = hModule;
  if (IMObject* xp = GPObj(hXPMgr)) {
    g.slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kModuleId)));
    // The slot fills the upper 16 bits and leaves the lower 16 for prompt numbers: slot 3 gives
    // base 196608, and prompt 5 becomes 196613. Prompt numbers must stay below 65536 or they run
    // into the next slot's range.
    g.rscBase = static_cast<uint32_t>(g.slot) << 16;
  }
  g.plugin = this;
  if (IMObject* mgr = GPObj(hCmdMgr))
    for (const KeywordRow& row : kKeywords) {
      // Rows missing from the initialiser would be zero-filled, so this test also passes over them
      // if kKeywordCount exceeds the rows listed.
      if (!row.starter) continue;
      MSGS_CmdMgrAddCmd r{row.keyword, row.starter};
      mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&r));
    }
}

// The module's unloading must not reach an object the plug-in list has
// released already.
CDraftOps::~CDraftOps() {
  // The comparison keeps one object's end from clearing a pointer to another. OnUnload has already
  // cleared the pointer before it releases the object.
  if (Globals().plugin == this) Globals().plugin = nullptr;
}

void* CDraftOps::Msg(MSGDISPATCH) {
  if (idMsg == MSG_DbOType) return RtnU32(kOType);
  return CDbObject::Msg(idMsg, mp);
}

IDocFile* CurCanvasDoc() {
  IMObject* dm = GPObj(hDocMgr);
  auto* canvas = dm ? static_cast<IMObject*>(dm->Msg(MSG_DMgrGetCurCanvas, 0)) : nullptr;
  return canvas ? static_cast<IDocFile*>(canvas->Msg(MSG_CtlGetDoc, 0)) : nullptr;
}

namespace {

// The texts of the prompts the resource table may lack, by n.
const char16_t* BuiltInPrompt(uint32_t n) {
  struct Row {
    uint32_t n;
    const char16_t* text;
  };
  static constexpr Row kRows[] = {
      {2, u"Entities to copy:"},
      {3, u"Number of columns <%1>:"},
      {4, u"Number of rows <%1>:"},
      {5, u"Base point:"},
      {6, u"Offset point:"},
      {7, u"Copies per ring <%1>:"},
      {8, u"Number of rings <%1>:"},
      {9, u"Centre <%1>:"},
      {11, u"Angle reference point, or the angle step <%1>:"},
      {12, u"Angle point:"},
      {13, u"Ring reference point:"},
      {14, u"Ring offset point, or the ring spacing:"},
      {15, u"Place the part:"},
      {16, u"Insertion point:"},
      {17, u"Part file"},
      {22, u"Pick a circle:"},
      {23, u"Bend point:"},
      {24, u"Leader end:"},
      {25, u"First point (Enter to pick a segment):"},
      {26, u"Second point:"},
      {27, u"Pick a segment:"},
      {28, u"Place the dimension (Shift places the text):"},
      {29, u"Vertex:"},
      {30, u"First leg point:"},
      {31, u"Second leg point:"},
      {32, u"Arc radius point:"},
      {33, u"Pick the first entity:"},
      {34, u"Pick the second entity:"},
      {35, u"Entities to connect:"},
      {36, u"Move from point:"},
      {37, u"Move to point:"},
      {38, u"Reference direction point:"},
      {39, u"Target direction point:"},
      {40, u"Datum point (Enter to finish):"},
      {41, u"Origin point:"},
  };
  // A number without a row, such as 10 or 18, gives null, which ShowPrompt accepts.
  for (const Row& r : kRows)
    if (r.n == n) return r.text;
  return nullptr;
}

}  // namespace

const char16_t* PromptText(uint32_t n) {
  // A negative slot means there is no valid resource base, so only the built-in text is used.
  return Globals().slot >= 0 ? RscTextOr(Globals().rscBase + n, BuiltInPrompt(n)) : BuiltInPrompt(n);
}

void ShowPrompt(const char16_t* text) {
  CmdMgrFocus();
  // Null leaves the prompt text alone, while focus and update still take place.
  if (text) CmdMgrPrompt(text);
  CmdMgrUpdate();
}

// The value travels as an untyped pointer, so type must describe what it really points to; the
// compiler cannot catch a mismatch. The cast only satisfies the service's non-const parameter.
bool SetField(IMObject* e, const char16_t* name, const void* value, int32_t type) {
  auto* svc = GPObj<IMetadata>(hMetadata);
  return e && svc && svc->MDMObjSetData(e, name, const_cast<void*>(value), type);
}

bool GetField(IMObject* e, const char16_t* name, void* out, int32_t type) {
  auto* svc = GPObj<IMetadata>(hMetadata);
  return e && svc && svc->MDMObjGetData(e, name, out, type);
}

// Call this before the first change of a step. Without a master list both undo helpers do nothing.
void MarkUndo() {
  if (IMObject* ml = GPObj(hDbMasterList)) ml->Msg(MSG_DbMLMarkUndo, 0);
}
void RollbackUndo() {
  if (IMObject* ml = GPObj(hDbMasterList)) ml->Msg(MSG_DbMLRollbackUndo, 0);
}

void RedrawEnt(IMObject* doc, IMObject* entity, bool redraw) {
  if (!doc || !entity) return;
  MSGS_DocFileRedrawEnt r{entity, static_cast<uint8_t>(redraw ? 1 : 0)};
  doc->Msg(MSG_DocFileRedrawEnt, MpPtr(&r));
}

void Invalidate(IMObject* doc) {
  if (doc) doc->Msg(MSG_DocFileInvalidate, 0);
}

IMObject* MakeEntity(IMObject* doc, int32_t classCode) {
  if (!doc) return nullptr;
  MSGS_DocFileMakeEntity r{classCode, nullptr};
  return static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
}

bool CanMake(IMObject* doc, int32_t classCode) {
  return doc && AsBool(doc->Msg(MSG_DocFileCanMake, MpU32(static_cast<uint32_t>(classCode))));
}

// The code decides what in and out point to: EGI_T_OF_PT reads a point and writes a double, while
// EGI_PT_AT_DIST reads a double and writes a point. An answer of 0 counts as failure, and out
// should not be used then.
bool Query(IMObject* e, int32_t code, const void* in, void* out) {
  MSGS_EntGetInfo q{code, const_cast<void*>(in), out};
  return e && AsInt(e->Msg(MSG_EntGetInfo, MpPtr(&q))) != 0;
}

bool ParamOf(IMObject* e, const GPOINT3D& p, double* t) { return Query(e, EGI_T_OF_PT, &p, t); }

// Returns a copy, so a saved point does not follow the cursor. Without a cursor pointer it gives
// the origin, which callers cannot tell from a real pick there.
GPOINT3D RawCursor() {
  const auto* raw = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
  return raw ? *raw : GPOINT3D{};
}

void DropEntity(IMObject* e) {
  if (!e) return;
  // The global pointer is cleared first so that it cannot outlive the entity released below.
  if (pgp[hDynEnt] == e) pgp[hDynEnt] = nullptr;
  e->Msg(MSG_DbRemove, 0);
  e->Release();
}

IMObject* DocOf(IMObject* e) { return e ? static_cast<IMObject*>(e->Msg(MSG_EntGetDoc, 0)) : nullptr; }

void EraseCsr(IMObject* doc, bool all) {
  if (doc) doc->Msg(MSG_DocFileEraseCsr, MpBool(all));
}

// Callers erase e themselves, and only after a piece came back; null tells them to leave it.
IMObject* CopyRange(IMObject* e, double t0, double t1) {
  if (!e) return nullptr;
  MSGS_EntCopyRange r{t0, t1};
  return static_cast<IMObject*>(e->Msg(MSG_EntSubPiece, MpPtr(&r)));
}

void SetSelected(IMObject* e, bool on) {
  if (!e) return;
  // The flag is set before the redraw so that the entity is drawn in its new state.
  e->Msg(MSG_DbSetSelected, MpBool(on));
  RedrawEnt(DocOf(e), e, true);
}

// Pushes the matrix, draws, then pops it. Nothing may return between push and pop, or the
// processor would keep this matrix for later drawing.
void DrawUnder(IGeoProc* gp, const TMATD& m, ISelSet* set, IMObject* list) {
  if (!gp) return;
  auto* stack = static_cast<IMObject*>(gp->Msg(MSG_GPGetTMStack, 0));
  if (!stack) return;
  stack->Msg(MSG_TMSPush, 0);
  stack->Msg(MSG_TMSSet, MpPtr(&m));
  // The processor is told after every change to its stack, here and again after the pop.
  gp->Msg(MSG_GPTMChanged, 0);
  // A set takes precedence even when it is empty; the list is used only if set is null.
  if (set) {
    IMObject** items = set->SSItems();
    const uint32_t n = set->SSCount();
    for (uint32_t i = 0; items && i < n; ++i)
      if (items[i]) items[i]->Msg(MSG_EntDraw, MpPtr(gp));
  } else if (list) {
    if (auto* en = static_cast<IDbEnumObj*>(list->Msg(MSG_DbGetEnum, 0))) {
      // Erased objects can still be in the list, so they are skipped here.
      while (IDbObject* o = en->DbEnumNext())
        if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
      en->Release();
    }
  }
  stack->Msg(MSG_TMSPop, 0);
  gp->Msg(MSG_GPTMChanged, 0);
}

}  // namespace draftops
