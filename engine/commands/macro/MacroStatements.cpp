// The statements of the macro language: ten that read a value into a named
// script variable, two that list and clear the variables, the jumps to
// labels, the prompt window switches and two accepted for old scripts.
#include <new>

#include "commands/macro/MacroImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/GeoProc.h"

using namespace macro;

namespace {

// Each keyword in kStatementKeywords maps to a function that either does its work at once and
// returns CMDRUN_DONE or creates a command object. Those objects start a "$REQ..." request and
// receive its answer later as a message to Msg, so a statement's progress lives in members between
// messages. CCmdGetVars asks for a name, then a value, and hands both to the script manager;
// CCmdMacros asks for an optional number, then a label. The two classes share the macro manager's
// error flag, which input statements write and the kIfErr jump reads. RegisterMacroStatements must
// run before the keywords are known.
void SetErr(bool on) { MsgSlot(hMacroMgr, MSG_MacroSetErr, MpBool(on)); }

void SetVar(const char16_t* name, const char16_t* value) {
  MSGS_ScriptSetVar r{name, value};
  MsgSlot(hScriptMgr, MSG_ScriptSetVar, MpPtr(&r));
}

// The kinds of the input statements, with their value request and prompt.
enum StatementKind : int32_t {
  // A stage of CCmdGetVars, not a statement, so it has no row in kStatements; the real kinds start
  // at 2 and can share one state variable with it.
  kAskName = 1,
  kText = 2,
  kLine = 3,
  kPoint = 4,
  kValue = 5,
  kDist = 6,
  kBrng = 7,
  kAWid = 8,
  kSelSet = 9,
  kEntity = 10,
  kInt = 11,
};
struct Statement {
  const char16_t* keyword;
  StatementKind kind;
  const char16_t* request;
  uint32_t prompt;
  const char16_t* text;
};
constexpr Statement kStatements[] = {
    {u"GW", kText, u"$REQTEXT", 526, u"Text:"},
    {u"GL", kLine, u"$REQTEXTLINE", 532, u"Text line:"},
    {u"GP", kPoint, u"$REQPT2", 534, u"Pick Entity:"},
    {u"GDIST", kDist, u"$REQDIST", 529, u"Distance:"},
    {u"GV", kValue, u"$REQDBL", 528, u"Value:"},
    {u"GN", kInt, u"$REQINT", 528, u"Value:"},
    {u"GBRNG", kBrng, u"$REQBRNG", 530, u"Bearing:"},
    {u"GAWID", kAWid, u"$REQAWID", 531, u"Angle:"},
    {u"GSSET", kSelSet, u"$REQPICKSS", 533, u"Pick entities:"},
    {u"GE", kEntity, u"$REQPICK1", 534, u"Pick Entity:"},
};
// Returns null for a kind without a row. CCmdGetVars uses the result unchecked, so a new kind
// needs its row here before a keyword starts it.
const Statement* StatementOf(StatementKind kind) {
  for (const Statement& s : kStatements)
    if (s.kind == kind) return &s;
  return nullptr;
}

// Runs in two stages: m_state is kAskName until the first text arrives, then equals m_kind until a
// value, a break or an abort ends the command. Every ending goes through Release, after which no
// member may be touched.
class CCmdGetVars final : public CCmd {
 public:
  explicit CCmdGetVars(StatementKind kind) : CCmd(CMDTYPE_NORMAL), m_kind(kind) {
    // Clears the flag left by an earlier statement, so that a following IFERR tells only about
    // this one.
    SetErr(false);
    fRepeatable = true;
    m_pName = MakeStr();
    m_pValue = MakeStr();
    CmdMgrRunCmd(u"$REQTEXT");
  }
  ~CCmdGetVars() override {
    if (m_pName) m_pName->Release();
    if (m_pValue) m_pValue->Release();
    // Sent from the destructor, so the script manager hears of the end whichever way the command
    // finished.
    MsgSlot(hScriptMgr, MSG_ScriptCmdEnded);
  }

  void* Msg(MSGDISPATCH) override {
    // Database object messages go straight to CDbObject::Msg, bypassing both the switch and
    // CCmd::Msg.
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(m_state == kAskName ? RscTextOr(525, u"Variable Name:")
                                      : RscTextOr(StatementOf(m_kind)->prompt, StatementOf(m_kind)->text));
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnText(MPARMPTR(const char16_t*));
      case MSG_CmdGPoint2:
        // The value messages share a pattern: a null pointer appends nothing, yet Store still
        // runs, so the variable is set to an empty string and the error flag stays clear.
        if (const auto* p = MPARMPTR(const GPOINT2D*)) m_pValue->StrAppendPoint2(p);
        return Store();
      case MSG_CmdDist:
        if (const auto* d = MPARMPTR(const double*)) m_pValue->StrAppendNum(d);
        return Store();
      case MSG_CmdDbl:
        if (const auto* d = MPARMPTR(const double*)) m_pValue->StrAppendDouble(d);
        return Store();
      case MSG_CmdInt:
        m_pValue->StrAppendInt(static_cast<int32_t>(mp));
        return Store();
      case MSG_CmdBrng:
        if (const auto* d = MPARMPTR(const double*)) m_pValue->StrAppendAngle(d);
        return Store();
      case MSG_CmdAWid:
        if (const auto* d = MPARMPTR(const double*)) {
          m_pValue->StrAppendNum(d);
          // The degree sign becomes part of the stored text, after the plain number.
          m_pValue->StrAppendChar(u'\u00B0');
        }
        return Store();
      case MSG_CmdEnt:
        return OnEntity(MPARMPTR(IMObject*));
      case MSG_CmdSelSet:
        return OnSelSet(MPARMPTR(ISelSet*));
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_CmdAbort:
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->gdraw && r->pt) {
          // Works on a copy, because the projection message is given a pointer to the point and
          // the sender's own must stay as it was.
          GPOINT3D p = *r->pt;
          r->gdraw->Msg(MSG_GPToXYPlane, MpPtr(&p));
          r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(&p));
        }
        return IM_RTN_NOTHING;
      default:
        return CCmd::Msg(idMsg, mp);
    }
  }

 private:
  void* OnText(const char16_t* text) {
    if (m_state == kAskName) {
      m_pName->StrSet(text ? text : u"");
      // The stage changes before the value request starts, so a text answer to that request is
      // taken as the value and not as a second name.
      m_state = m_kind;
      CmdMgrRunCmd(StatementOf(m_kind)->request);
      return IM_RTN_NOTHING;
    }
    if (m_state == kText || m_state == kLine) {
      SetVar(m_pName->StrPtr(), text ? text : u"");
      Release();
      return IM_RTN_NOTHING;
    }
    // Text arriving while a number, point or selection is awaited ends the statement without
    // storing anything.
    Msg(MSG_CmdAbort, 0);
    return IM_RTN_NOTHING;
  }

  void* Store() {
    // The name and value pointers belong to strings the destructor releases, so SetVar has to come
    // before Release.
    const char16_t* v = m_pValue->StrPtr();
    SetVar(m_pName->StrPtr(), v ? v : u"");
    Release();
    return IM_RTN_NOTHING;
  }

  // Enter without a value: nothing is stored; only the two text statements
  // leave the error flag alone.
  void* OnBreak() {
    if (m_state != kAskName && m_kind != kText && m_kind != kLine) SetErr(true);
    Release();
    return IM_RTN_NOTHING;
  }

  // Stores where the cursor was, not which entity was picked: the raw cursor position is cut to x
  // and y. A null entity counts as a break and so sets the error flag.
  void* OnEntity(IMObject* entity) {
    if (!entity) return OnBreak();
    if (const auto* raw = static_cast<const GPOINT3D*>(static_cast<void*>(pgp[ppt3CsrRaw]))) {
      const GPOINT2D p{raw->x, raw->y};
      m_pValue->StrAppendPoint2(&p);
    }
    return Store();
  }

  void* OnSelSet(ISelSet* set) {
    // Builds one text from the ids: objects 12 and 15 give "#12;#15;". A null or empty set stores
    // an empty string, which is not an error.
    m_pValue->StrClear();
    if (set) {
      IMObject** items = set->SSItems();
      const uint32_t n = AsU32(set->Msg(MSG_SSCount, 0));
      for (uint32_t i = 0; items && i < n; ++i) {
        auto* o = static_cast<IDbObject*>(items[i]);
        if (!o) continue;
        m_pValue->StrAppendChar(u'#');
        m_pValue->StrAppendInt(static_cast<int32_t>(o->DbId()));
        m_pValue->StrAppendChar(u';');
        // The picked objects are deselected as they are listed; the document is invalidated once
        // after the loop, not per object.
        o->Msg(MSG_DbSetSelected, MpBool(false));
      }
      if (auto* doc = static_cast<IMObject*>(set->Msg(MSG_SSDoc, 0))) doc->Msg(MSG_DocFileInvalidate, 0);
    }
    return Store();
  }

  StatementKind m_kind;
  int32_t m_state = kAskName;
  IStr* m_pName = nullptr;
  IStr* m_pValue = nullptr;
};

// The jumps: "GOTO", "IFP", "IFN", "IFZ" and "IFERR".
enum JumpKind : int32_t { kGoto = 0, kIfP = 1, kIfN = 2, kIfZ = 3, kIfErr = 4 };

// The condition is tested only when the label text arrives. IFP, IFN and IFZ first take a number,
// whose message starts the label request; GOTO and IFERR ask for the label directly.
class CCmdMacros final : public CCmd {
 public:
  explicit CCmdMacros(JumpKind kind) : CCmd(CMDTYPE_NORMAL), m_kind(kind) {
    CmdMgrRunCmd(kind == kGoto || kind == kIfErr ? u"$REQTEXT" : u"$REQDBL");
  }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        if (m_kind == kGoto) ReqPrompt(RscTextOr(542, u"Label: "));
        return IM_RTN_NOTHING;
      case MSG_CmdDbl:
        // A null pointer leaves m_value at 0, which satisfies only IFZ.
        if (const auto* d = MPARMPTR(const double*)) m_value = *d;
        CmdMgrRunCmd(u"$REQTEXT");
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        // The label pointer is passed on untouched. When the condition fails the label has still
        // been consumed, so it is not left over as input for the next command.
        if (Jumps()) MsgSlot(hScriptMgr, MSG_ScriptGoto, mp);
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdBreak:
        MsgSlot(hWinMgr, MSG_WMgrEndTooltip);
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return IM_RTN_NOTHING;
      default:
        return CCmd::Msg(idMsg, mp);
    }
  }

 private:
  bool Jumps() const {
    switch (m_kind) {
      case kGoto:
        return true;
      case kIfP:
        return m_value > 0;
      case kIfN:
        return m_value < 0;
      case kIfZ:
        // An exact comparison: 0.0001 does not count as zero, and IFP takes it as positive.
        return m_value == 0;
      case kIfErr:
        return AsBool(MsgSlot(hMacroMgr, MSG_MacroGetErr));
    }
    return false;
  }

  JumpKind m_kind;
  double m_value = 0;
};

// "LISTVARS": every variable as "name = value", in name order, into a
// report that opens as a document.
IMObject* ListVars() {
  auto* svc = GPObj<IServices>(hServices);
  IStr* text = MakeStr();
  // Either part may be missing, so the string is released here if it alone was made.
  if (!svc || !text) {
    if (text) text->Release();
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  if (auto* vars = static_cast<INameTree*>(MsgSlot(hScriptMgr, MSG_ScriptGetVarTree))) {
    // Two variables A and B holding 5 and nothing give "A = 5", then "B = " on its own line; a
    // variable without a value still gets its line.
    for (uint32_t i = 0, n = vars->NameCount(); i < n; ++i) {
      text->StrAppend(vars->NameAt(i));
      text->StrAppend(u" = ");
      if (auto* v = static_cast<IStr*>(vars->NameValueAt(i)); v && v->StrPtr()) text->StrAppend(v->StrPtr());
      text->StrAppendChar(u'\n');
    }
  }
  text->StrAppendChar(u'\n');
  char16_t path[SVC_MAX_PATH] = {};
  svc->SvcExpandPath(path, u"%Documents/listvars.txt");
  path[SVC_MAX_PATH - 1] = 0;
  // A path that is empty or still begins with '%' was not expanded, so no file is written. The
  // report is opened only if the write succeeded.
  if (path[0] && path[0] != u'%' && svc->SvcWriteTextFile(path, text)) {
    MSGS_DMgrOpenDoc r{path, nullptr, 1};
    MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&r));
  }
  text->Release();
  return reinterpret_cast<IMObject*>(CMDRUN_DONE);
}

// The kind is a template argument because the keyword table holds plain functions without
// parameters. When memory runs out the result is null, not an exception.
template <StatementKind K>
IMObject* StartGetVars() {
  return new (std::nothrow) CCmdGetVars(K);
}
template <JumpKind K>
IMObject* StartJump() {
  return new (std::nothrow) CCmdMacros(K);
}
// CMDRUN_DONE is a marker cast to a pointer, not an object: it must not be dereferenced or
// released.
IMObject* StatementDone() { return reinterpret_cast<IMObject*>(CMDRUN_DONE); }

constexpr MSGS_CmdMgrAddCmd kStatementKeywords[] = {
    {u"LISTVARS", ListVars},
    {u"CLEARVARS",
     [] {
       MsgSlot(hScriptMgr, MSG_ScriptClearVars);
       return StatementDone();
     }},
    {u"GW", StartGetVars<kText>},
    {u"GL", StartGetVars<kLine>},
    {u"GP", StartGetVars<kPoint>},
    {u"GDIST", StartGetVars<kDist>},
    {u"GV", StartGetVars<kValue>},
    {u"GN", StartGetVars<kInt>},
    {u"GBRNG", StartGetVars<kBrng>},
    {u"GAWID", StartGetVars<kAWid>},
    {u"GSSET", StartGetVars<kSelSet>},
    {u"GE", StartGetVars<kEntity>},
    {u"IFERR", StartJump<kIfErr>},
    {u"GOTO", StartJump<kGoto>},
    {u"IFP", StartJump<kIfP>},
    {u"IFN", StartJump<kIfN>},
    {u"IFZ", StartJump<kIfZ>},
    {u"ECOFF",
     [] {
       MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
       return StatementDone();
     }},
    {u"ECON",
     [] {
       MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
       return StatementDone();
     }},
    {u"RDOFF", StatementDone},
    {u"RDON", StatementDone},
};

}  // namespace

void RegisterMacroStatements() {
  // The entries have static storage, so the addresses handed over stay valid for the whole run of
  // the program.
  for (const MSGS_CmdMgrAddCmd& k : kStatementKeywords) MsgSlot(hCmdMgr, MSG_CmdMgrAddCmd, MpPtr(&k));
}
