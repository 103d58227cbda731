#include <new>
#include <string>

#include "services/resources/ScriptMgrImpl.h"
#include "services/text/SvcTextImpl.h"

IScriptMgr* MakeScriptMgr() {
  auto* mgr = new (std::nothrow) CScriptMgr;
  if (mgr && !mgr->Msg(MSG_ScriptGetVarTree, 0)) {
    mgr->Release();
    return nullptr;
  }
  return mgr;
}

CScriptMgr::CScriptMgr() {
  m_vars = MakeObjNameTree();
  pgp[hScriptMgr] = this;
}

CScriptMgr::~CScriptMgr() {
  // A feed still waiting in the queue must not reach the manager any more.
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQCancel r{this, MSG_ScriptFeed};
    q->Msg(MSG_MQCancel, MpPtr(&r));
  }
  EndAll();
  if (m_vars) m_vars->Release();
  if (m_liveText) m_liveText->Release();
  if (pgp[hScriptMgr] == this) pgp[hScriptMgr] = nullptr;
}

void* CScriptMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ScriptRunText:
      return OnRunText(MPARMPTR(const char16_t*));
    case MSG_ScriptRunFile:
      return OnRunFile(MPARMPTR(const char16_t*));
    case MSG_ScriptEnter:
      return OnEnter();
    case MSG_ScriptFeed:
      return OnFeed();
    case MSG_ScriptIsRunning:
      return RtnBool(m_depth > 0);
    case MSG_ScriptCmdEnded:
      return IM_RTN_NOTHING;
    case MSG_ScriptKey:
      return OnKey(static_cast<char16_t>(mp));
    case MSG_ScriptSetTarget:
      m_target = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_ScriptResume:
      return OnResume();
    case MSG_ScriptHold:
      m_held = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_ScriptPop:
      return OnPop();
    case MSG_ScriptAbortAll:
      return OnAbortAll();
    case MSG_ScriptSetVar:
      return OnSetVar(MPARMPTR(const MSGS_ScriptSetVar*));
    case MSG_ScriptGetVar:
      return OnGetVar(MPARMPTR(const char16_t*));
    case MSG_ScriptClearVars:
      if (m_vars) m_vars->NameClear();
      return IM_RTN_NOTHING;
    case MSG_ScriptExpandVar:
      return OnExpandVar(MPARMPTR(const char16_t*));
    case MSG_ScriptGetVarTree:
      return m_vars;
    case MSG_ScriptGoto:
      return OnGoto(MPARMPTR(const char16_t*));
    case MSG_ScriptSetRaw:
      m_raw = MPARMBOOL;
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

// ---------------------------------------------------------------------------
// Starting and ending scripts

// The new script becomes current and runs before the one that started it
// goes on.
bool CScriptMgr::Start(IStr* text) {
  if (!text) return false;
  if (m_depth >= SCRIPT_MAX_DEPTH) {
    text->Release();
    return false;
  }
  if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_ScriptStart, 0);
  ++m_depth;
  m_stack[m_depth] = Script{text, 0};
  PostFeed();
  m_typedLen = 0;
  m_typed[0] = 0;
  return true;
}

void CScriptMgr::EndCurrent() {
  if (m_depth <= 0) return;
  Script& s = m_stack[m_depth];
  if (s.text) s.text->Release();
  s = Script{};
  --m_depth;
  m_inQuotes = false;
  // Nothing left to wait for or to skip once the last script is gone.
  if (m_depth == 0) {
    m_waiting = false;
    m_skipComment = false;
    if (pgp[pLiveText]) SetLiveText(nullptr, 0);
  }
}

void CScriptMgr::EndAll() {
  while (m_depth > 0) EndCurrent();
}

// Feeding runs from the main queue so that the user interface stays live;
// without a queue it runs at once, unless a feeding step is already under
// way, which then goes on with the new script itself.
void CScriptMgr::PostFeed() {
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQPost r{this, MSG_ScriptFeed, 0, nullptr};
    if (AsU32(q->Msg(MSG_MQPost, MpPtr(&r))) == MQPOST_OK) return;
  }
  if (!m_feeding) OnFeed();
}

void* CScriptMgr::OnRunText(const char16_t* text) {
  if (!text || !*text) return IM_RTN_NOTHING;
  Start(MakeStr(text));
  return IM_RTN_NOTHING;
}

void* CScriptMgr::OnRunFile(const char16_t* path) {
  if (!path || !*path) return RtnBool(false);
  IStr* text = MakeStrFile(path);
  return RtnBool(Start(text));
}

void* CScriptMgr::OnEnter() {
  if (m_waiting) {
    if (IMObject* r = Receiver()) r->Msg(MSG_ScriptKey, MpU32(13));
    return IM_RTN_NOTHING;
  }
  Start(MakeStr(u";"));
  return IM_RTN_NOTHING;
}

void* CScriptMgr::OnResume() {
  if (m_held) return IM_RTN_NOTHING;
  SetLiveText(nullptr, 0);
  m_waiting = false;
  PostFeed();
  return IM_RTN_NOTHING;
}

void* CScriptMgr::OnPop() {
  EndCurrent();
  return IM_RTN_NOTHING;
}

void* CScriptMgr::OnAbortAll() {
  EndAll();
  return IM_RTN_NOTHING;
}

IMObject* CScriptMgr::Receiver() {
  if (m_target) return m_target;
  if (IMObject* cmds = pgp[hCmdMgr]) return cmds;
  return this;
}

// Keys reach the manager itself only when there is neither a target nor a
// command manager: they build a line for the application object.
void* CScriptMgr::OnKey(char16_t ch) {
  if (ch == 13) {
    m_typed[m_typedLen] = 0;
    if (IMObject* app = pgp[hApplication]) app->Msg(MSG_ScriptTypedLine, MpPtr(m_typed));
    m_typedLen = 0;
    m_typed[0] = 0;
    return IM_RTN_NOTHING;
  }
  if (m_typedLen < static_cast<int32_t>(SCRIPT_TYPED_LINE) - 1) {
    m_typed[m_typedLen++] = ch;
    m_typed[m_typedLen] = 0;
  }
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Variables

void* CScriptMgr::OnSetVar(const MSGS_ScriptSetVar* r) {
  if (!r || !r->name || !*r->name || !m_vars) return RtnBool(false);
  const char16_t* value = r->value ? r->value : u"";
  if (auto* old = static_cast<IStr*>(m_vars->NameFind(r->name))) {
    old->StrSet(value);
    return RtnBool(true);
  }
  IStr* s = MakeStr(value);
  if (!s) return RtnBool(false);
  if (reinterpret_cast<uintptr_t>(m_vars->NameAdd(r->name, s)) == NAME_REFUSED) s->Release();
  return RtnBool(false);
}

void* CScriptMgr::OnGetVar(const char16_t* name) {
  if (!name || !m_vars) return nullptr;
  return m_vars->NameFind(name);
}

// "$(" name ")": the name is what stands between "$(" and the last character.
void* CScriptMgr::OnExpandVar(const char16_t* text) {
  if (!text || text[0] != u'$' || text[1] != u'(') return nullptr;
  if (svc::StrNICmp(text, u"$(LIVE", 6) == 0) return nullptr;
  const uint32_t n = svc::StrLen(text);
  if (n < 4) return nullptr;
  std::u16string name(text + 2, n - 3);
  auto* value = static_cast<IStr*>(OnGetVar(name.c_str()));
  return value ? value->StrPtr() : nullptr;
}

// ---------------------------------------------------------------------------
// Labels

// A label line is ':' and the label (without regard to case) alone on its
// line; the line may end in LF or CR LF, or with the text.
void* CScriptMgr::OnGoto(const char16_t* label) {
  Script* s = Current();
  if (!s || !label || !*label) return RtnBool(false);
  const char16_t* text = s->text->StrPtr();
  const uint32_t len = s->text->StrLen();
  const uint32_t n = svc::StrLen(label);
  for (uint32_t line = 0; line < len;) {
    if (text[line] == u':' && len - line - 1 >= n && svc::StrNICmp(text + line + 1, label, n) == 0) {
      const uint32_t end = line + 1 + n;
      const bool alone = end == len || text[end] == u'\n' ||
                         (text[end] == u'\r' && (end + 1 == len || text[end + 1] == u'\n'));
      if (alone) {
        s->pos = end;
        m_skipComment = false;
        m_inQuotes = false;
        return RtnBool(true);
      }
    }
    while (line < len && text[line] != u'\n') ++line;
    ++line;
  }
  return RtnBool(false);
}
