// The command manager (slot hCmdMgr). Invariants:
// - Keys and typed text reach commands only through Msg here, on the
//   user-interface thread: MSG_CtlKey from the keyboard, MSG_ScriptKey from
//   scripts. Clipboard text is typed into the line, never entered.
// - The command line holds what was typed at the current prompt; Enter,
//   Escape, a control-key command and a script start empty it.
// - The two keyword tables map keywords (any case) to starters and do not
//   own them; a keyword registered again gets the new starter.
#pragma once

#include "tarne/Cmd.h"

class CCmdMgr : public IMObject {
 public:
  CCmdMgr();
  ~CCmdMgr() override;
  void* Msg(MSGDISPATCH) override;

  // Made members valid (the tables and the line exist).
  bool Ready() const noexcept { return m_pCmds && m_pTrans && m_pLine; }

 private:
  void* OnRunCmd(const char16_t* keyword);
  void* OnAddCmd(INameTree* table, const MSGS_CmdMgrAddCmd* r);
  void* OnToRoot();
  void* OnRunTransCmd(const char16_t* line);
  void* OnUpdate();
  void* OnFocus();
  void* OnPlacePrompt(const MSGS_CmdMgrPlacePrompt* r);
  void* OnUndoRedo(MSGID id);
  void* OnClearCsrCtx();
  void* OnAutoSaveTick();
  void* OnUrlCommand(const char16_t* url);
  void* ToPrompt(MSGID id, MPPTR mp = 0);

  // Key handling (CmdMgrKeys.cpp).
  void* OnKey(uint32_t key);
  void Enter();
  void Escape();
  bool ControlKey(uint16_t key);
  void PasteTyped();
  void Echo();
  bool TypedLater();
  const char16_t* Line();

  IMObject* m_pRoot = nullptr;      // made here, released when the manager goes
  IMObject* m_pFontMgr = nullptr;   // the same, when it made the drawing font manager
  IMObject* m_pTools = nullptr;     // the tools manager, when it made it
  IMObject* m_pRcvr = nullptr;      // the prompt object, made and released here
  IMObject* m_pMacroMgr = nullptr;  // the same, when it made the macro manager
  INameTree* m_pCmds = nullptr;
  INameTree* m_pTrans = nullptr;
  IStr* m_pLine = nullptr;
  int32_t m_nKeySource = 0;  // 0 none, 1 keyboard, 2 script
  POINT m_ptPrompt{};
  bool m_bPromptSuppressed = false;
  bool m_bSaveDeferred = false;
  bool m_bFocusing = false;
  bool m_bTypedPosted = false;  // an update for keys a script typed waits in the queue
};
