// The command manager's key handler: keys go to the focus control, the
// current command, then the command line. Enter hands the line to the current
// command; Ctrl+V types the clipboard's text into the line.
#include "commands/CmdMgrImpl.h"
#include "commands/CmdSettingsImpl.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/MsgSend.h"
#include "tarnc/ScriptMgr.h"

using namespace cmdpeer;

namespace {

enum : uint16_t { kBackspace = 8, kEnter = 13, kPaste = 22, kEscape = 27, kSpace = 32 };

// Keys that go into the line as they are: characters and Backspace, which
// the line applies. Control characters, Delete and the function and cursor
// keys (0xF000 to 0xF1FF) are commands, never text.
bool CmdLineTypable(uint16_t k) {
  return k == kBackspace || (k >= kSpace && k != 0x7F && (k < 0xF000 || k > 0xF1FF));
}

// Keys typed on an empty line that enter a keyword.
struct CtlKeyRow {
  uint16_t key;
  const char16_t* keyword;
};
constexpr CtlKeyRow kCtlKeys[] = {
    {15, u"OPEN"}, {19, u"SAVE"}, {1, u"SAVEAS"}, {16, u"PRINT"}, {25, u"REDO"}, {26, u"UNDO"},
};

}  // namespace

void* CCmdMgr::OnKey(uint32_t key) {
  const auto k = static_cast<uint16_t>(key);
  auto* focus = static_cast<IMObject*>(MsgSlot(hWinMgr, MSG_WMgrGetFocusCtl));
  if (focus && focus != pgp[hApplication]) return focus->Msg(MSG_CtlKey, key);
  if (AsBool(MsgSlot(hCurCmd, MSG_CmdKey, key))) return IM_RTN_NOTHING;
  if (m_ptPrompt.x == 0 && m_ptPrompt.y == 0) {
    int32_t pos[2] = {0, 0};
    MsgSlot(hWinMgr, MSG_WMgrGetCursorPos, MpPtr(pos));
    m_ptPrompt = POINT{pos[0], pos[1]};
  }
  if (!m_bPromptSuppressed) {
    ToPrompt(MSG_CmdMgrShowPrompt);
    MSGS_CmdMgrPlacePrompt p{nullptr, m_ptPrompt.x, m_ptPrompt.y};
    ToPrompt(MSG_CmdMgrPlacePrompt, MpPtr(&p));
  }
  switch (k) {
    case kEnter:
      Enter();
      break;
    case kPaste:
      PasteTyped();
      break;
    case kEscape:
      Escape();
      break;
    case kSpace:
      if (AsBool(MsgSlot(hCurCmd, MSG_CmdSpaceIsEnter))) {
        Enter();
      } else {
        m_pLine->StrTypeChar(k);
        if (TypedLater()) return IM_RTN_NOTHING;
        Echo();
      }
      break;
    default:
      if (!Line()[0] && ControlKey(k)) return IM_RTN_NOTHING;
      // A control or function key that neither the menus nor the map took
      // is not text: the line never holds it.
      if (!CmdLineTypable(k)) return IM_RTN_NOTHING;
      m_pLine->StrTypeChar(k);
      if (TypedLater()) return IM_RTN_NOTHING;
      Echo();
      break;
  }
  Msg(MSG_CmdMgrUpdate, 0);
  return IM_RTN_NOTHING;
}

void CCmdMgr::Enter() {
  if (Line()[0]) {
    ToPrompt(MSG_CmdMgrClearTyped);
    // The command may type or run more lines while it handles this one.
    IStr* line = MakeStr(Line());
    m_pLine->StrClear();
    if (line) {
      MsgSlot(hCurCmd, MSG_CmdText, MpPtr(line->StrPtr() ? line->StrPtr() : u""));
      line->Release();
    }
  } else {
    MsgSlot(hCurCmd, MSG_CmdBreak);
    ToPrompt(MSG_CmdMgrEcho, MpPtr(Line()));
  }
  m_nKeySource = 0;
}

void CCmdMgr::Escape() {
  m_nKeySource = 0;
  ToPrompt(MSG_CmdMgrClearTyped);
  m_pLine->StrClear();
  MsgSlot(hCurCmd, MSG_CmdAbort);
}

// The clipboard's text is typed, never entered: a line break shows as ';',
// the root's separator of commands, and other control characters are left
// out, so that only the user's Enter runs what was pasted.
void CCmdMgr::PasteTyped() {
  auto* text = static_cast<IStr*>(MsgSlot(hWinMgr, MSG_WMgrPasteText));
  if (!text) return;
  const char16_t* p = text->StrPtr();
  for (; p && *p; ++p) {
    char16_t c = *p;
    if (c == u'\r' && p[1] == u'\n') continue;  // one break for CR LF
    if (c == u'\r' || c == u'\n') c = u';';
    if (c == u'\t') c = u' ';
    if (c < 32 || c == 127) continue;
    const char16_t one[2] = {c, 0};
    m_pLine->StrAppend(one);
  }
  text->Release();
  Echo();
}

void CCmdMgr::Echo() { ToPrompt(MSG_CmdMgrEcho, MpPtr(Line())); }

// A script types all its keys in one run of the queue: the prompt and the
// current command hear of the line once that run is over, as it then
// stands, where telling them at each key made a long line cost its length
// at every key. False when the keys are the user's, or nothing can wait.
bool CCmdMgr::TypedLater() {
  if (!AsBool(MsgSlot(hScriptMgr, MSG_ScriptIsRunning))) return false;
  if (m_bTypedPosted) return true;
  IMObject* q = pgp[hMsgQueue];
  if (!q) return false;
  MSGS_MQPost r{this, MSG_CmdMgrUpdate, 0, nullptr};
  if (AsU32(q->Msg(MSG_MQPost, MpPtr(&r))) != MQPOST_OK) return false;
  m_bTypedPosted = true;
  return true;
}

bool CCmdMgr::ControlKey(uint16_t key) {
  if (CmdLineTypable(key)) return false;
  const CtlKeyRow* row = nullptr;
  for (const CtlKeyRow& r : kCtlKeys)
    if (r.key == key) row = &r;
  // Every accelerator a menu shows runs its command, also those of keys
  // outside the map (Ctrl+N, Ctrl+E, the function keys). Without a
  // document, the keys are those of the bar the empty main window shows.
  {
    IMObject* doc = pgp[hCsrDoc];
    const int32_t bar = doc ? AsInt(doc->Msg(MSG_DocFileMenuKind, 0)) : MENU_BAR_NO_DOCUMENT;
    if (bar != 0) {
      MSGS_MenuFindCmd f{bar, key};
      if (AsBool(MsgSlot(hMenuMgr, MSG_MenuFindCmd, MpPtr(&f)))) return true;
      // A menu shows Ctrl+letter as "^E" or as "CTRL+E": the second kind
      // holds the letter, with Ctrl down.
      f.key = static_cast<uint16_t>(u'A' + key - 1);
      if (key >= 1 && key <= 26 && AsBool(MsgSlot(hMenuMgr, MSG_MenuFindCmd, MpPtr(&f)))) return true;
    }
  }
  if (!row) return false;
  m_pLine->StrAppend(row->keyword);
  ToPrompt(MSG_CmdMgrClearTyped);
  IStr* line = MakeStr(Line());
  m_pLine->StrClear();
  if (line) {
    MsgSlot(hCurCmd, MSG_CmdText, MpPtr(line->StrPtr() ? line->StrPtr() : u""));
    line->Release();
  }
  m_nKeySource = 0;
  Msg(MSG_CmdMgrUpdate, 0);
  return true;
}
