// Feeding a script: one character per MSG_ScriptKey to the receiver.
#include "services/resources/ScriptMgrImpl.h"
#include "services/text/SvcTextImpl.h"

namespace {

constexpr char16_t kEnter = 13;
constexpr char16_t kEsc = 27;

// Where a live-input directive's preset text ends: at the stop character,
// or at the end of the text when it is missing.
uint32_t FindStop(const char16_t* text, uint32_t from, uint32_t len, char16_t stop) {
  while (from < len && text[from] != stop) ++from;
  return from;
}

}  // namespace

void CScriptMgr::SetLiveText(const char16_t* text, uint32_t n) {
  if (!text) {
    if (m_liveText) m_liveText->StrClear();
    pgp[pLiveText] = nullptr;
    return;
  }
  if (!m_liveText) m_liveText = MakeStr();
  if (!m_liveText || m_liveText->StrSetN(text, n) == STR_NOMEM) {
    pgp[pLiveText] = nullptr;
    return;
  }
  // The slot holds the text's characters, not an object.
  pgp[pLiveText] = reinterpret_cast<IMObject*>(m_liveText->StrPtr());
}

// "$(LIVE)" and "^D;" pause without a preset text, "$(LIVE=text)" and
// "^Dtext;" with one. The command manager prompts the current command again.
bool CScriptMgr::TakeLiveDirective() {
  Script* s = Current();
  const char16_t* text = s->text->StrPtr();
  const uint32_t len = s->text->StrLen();
  const uint32_t at = s->pos;
  uint32_t start, end, next;
  if (len - at >= 7 && svc::StrNICmp(text + at, u"$(LIVE)", 7) == 0) {
    start = end = at + 7;
    next = end;
  } else if (len - at >= 7 && svc::StrNICmp(text + at, u"$(LIVE=", 7) == 0) {
    start = at + 7;
    end = FindStop(text, start, len, u')');
    next = end < len ? end + 1 : end;
  } else if (len - at >= 2 && text[at] == u'^' && text[at + 1] == u'D') {
    start = at + 2;
    end = FindStop(text, start, len, u';');
    next = end < len ? end + 1 : end;
  } else {
    return false;
  }
  SetLiveText(end > start ? text + start : nullptr, end - start);
  m_waiting = true;
  s->pos = next;
  if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_KeyScriptLive, 0);
  return true;
}

// The whole script is fed in one delivery unless it waits for live input or
// the user breaks it with Esc. A script started by a fed key becomes current
// and is fed by this same run; the enclosing one goes on where it stood.
void* CScriptMgr::OnFeed() {
  m_inQuotes = false;
  m_feeding = true;
  while (Script* s = Current()) {
    m_receiver = Receiver();
    if (m_waiting) break;
    if (!m_skipComment && TakeLiveDirective()) break;
    if (IMObject* win = pgp[hWinMgr]; win && win->Msg(MSG_KeyBreakPending, 0)) {
      EndAll();
      if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_KeyScriptBreak, 0);
      break;
    }

    const char16_t* text = s->text->StrPtr();
    const uint32_t len = s->text->StrLen();
    char16_t ch = s->pos < len ? text[s->pos++] : 0;

    if (m_skipComment) {
      if (ch == u'\n' || ch == 0) m_skipComment = false;
      continue;
    }
    if (ch == 0) {
      EndCurrent();
      continue;
    }
    if (ch == u'\r' || ch == u'\n') continue;
    if (ch == u'"' || ch == u'\'') {
      m_inQuotes = !m_inQuotes;
    } else if (ch == u'\\') {
      if (s->pos >= len) continue;  // nothing to pass on: the end comes next
      ch = text[s->pos++];
    } else if (!m_inQuotes) {
      if (ch == u';') {
        ch = kEnter;
      } else if (!m_raw && (ch == u'/' || ch == u':')) {
        m_skipComment = true;
        continue;
      } else if (!m_raw && ch == u'|') {
        ch = kEsc;
      }
    }

    // The script ends before its last character goes out, so that whatever
    // that character starts sees the enclosing script as current.
    if (s->pos >= len) EndCurrent();
    m_receiver->Msg(MSG_ScriptKey, MpU32(ch));
  }
  m_feeding = false;
  return IM_RTN_NOTHING;
}
