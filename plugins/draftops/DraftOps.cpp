#include "DraftOps.h"

#include "CmdDims.h"

namespace draftops {

DraftOpsState& Globals() {
  static DraftOpsState state;
  return state;
}

// The table in its registration order; the commands not built yet hold no
// starter.
const KeywordRow kKeywords[kKeywordCount] = {
    {u"REPEAT", nullptr},    {u"CARY", nullptr},      {u"CARYM", nullptr},     {u"PARY", nullptr},
    {u"CPARY", nullptr},     {u"CPARYM", nullptr},    {u"PART", nullptr},      {u"SPLIT", nullptr},
    {u"BREAK", nullptr},     {u"TRIM", nullptr},      {u"TRIMTO", nullptr},    {u"TRIMINT", nullptr},
    {u"TRIML", nullptr},     {u"TRIMB", nullptr},     {u"CONNECT", nullptr},   {u"DIMRI", nullptr},
    {u"DIMDI", nullptr},     {u"DIMR", nullptr},      {u"DIMD", nullptr},      {u"DIMAB", nullptr},
    {u"DIMAQ", nullptr},     {u"DIML", StartCmdDimL}, {u"DIMV", StartCmdDimV}, {u"DIMH", StartCmdDimH},
    {u"DIMP", StartCmdDimP}, {u"DIMB", StartCmdDimB}, {u"DIMO", StartCmdDimO},
};

CDraftOps::CDraftOps(void* hModule) : CDbObject(GPObj(hXPList), kModuleId) {
  GetGPAdr();
  DraftOpsState& g = Globals();
  g.hModule = hModule;
  if (IMObject* xp = GPObj(hXPMgr)) {
    g.slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kModuleId)));
    g.rscBase = static_cast<uint32_t>(g.slot) << 16;
  }
  g.plugin = this;
  if (IMObject* mgr = GPObj(hCmdMgr))
    for (const KeywordRow& row : kKeywords) {
      if (!row.starter) continue;
      MSGS_CmdMgrAddCmd r{row.keyword, row.starter};
      mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&r));
    }
}

// The module's unloading must not reach an object the plug-in list has
// released already.
CDraftOps::~CDraftOps() {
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
  switch (n) {
    case 22:
      return u"Pick a circle:";
    case 23:
      return u"Bend point:";
    case 24:
      return u"Leader end:";
    case 25:
      return u"First point (Enter to pick a segment):";
    case 26:
      return u"Second point:";
    case 27:
      return u"Pick a segment:";
    case 28:
      return u"Place the dimension (Shift places the text):";
    case 29:
      return u"Vertex:";
    case 30:
      return u"First leg point:";
    case 31:
      return u"Second leg point:";
    case 32:
      return u"Arc radius point:";
    case 33:
      return u"Pick the first entity:";
    case 34:
      return u"Pick the second entity:";
    case 40:
      return u"Datum point (Enter to finish):";
    case 41:
      return u"Origin point:";
    default:
      return nullptr;
  }
}

}  // namespace

const char16_t* PromptText(uint32_t n) {
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  const char16_t* t = rsc && Globals().slot >= 0 ? rsc->RscGetText(Globals().rscBase + n) : nullptr;
  return t && t[0] ? t : BuiltInPrompt(n);
}

void ShowPrompt(const char16_t* text) {
  CmdMgrFocus();
  if (text) CmdMgrPrompt(text);
  CmdMgrUpdate();
}

bool SetField(IMObject* e, const char16_t* name, const void* value, int32_t type) {
  auto* svc = GPObj<IMetadata>(hMetadata);
  return e && svc && svc->MDMObjSetData(e, name, const_cast<void*>(value), type);
}

bool GetField(IMObject* e, const char16_t* name, void* out, int32_t type) {
  auto* svc = GPObj<IMetadata>(hMetadata);
  return e && svc && svc->MDMObjGetData(e, name, out, type);
}

void MarkUndo() {
  if (IMObject* ml = GPObj(hDbMasterList)) ml->Msg(MSG_DbMLMarkUndo, 0);
}
void RollbackUndo() {
  if (IMObject* ml = GPObj(hDbMasterList)) ml->Msg(MSG_DbMLRollbackUndo, 0);
}

void RedrawEnt(IMObject* doc, IMObject* entity, bool redraw) {
  if (!doc || !entity) return;
  MSGS_DocFileRedrawEnt r{entity, redraw ? 1u : 0u};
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

}  // namespace draftops
