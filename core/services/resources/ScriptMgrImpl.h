// The script manager behind IScriptMgr.
#pragma once

#include "tarnc.h"
#include "tarnc/ScriptMgr.h"

class CScriptMgr final : public IScriptMgr {
 public:
  CScriptMgr();
  ~CScriptMgr() override;

  void* Msg(MSGDISPATCH) override;

 private:
  // One running script and its feeding position.
  struct Script {
    IStr* text = nullptr;
    uint32_t pos = 0;
  };
  static constexpr int32_t kStackSize = SCRIPT_MAX_DEPTH + 1;

  bool Start(IStr* text);  // takes the reference; false when refused
  void EndCurrent();
  void EndAll();
  void PostFeed();
  // Pauses at a live-input directive at the feeding position; true when it
  // did.
  bool TakeLiveDirective();
  void SetLiveText(const char16_t* text, uint32_t n);
  IMObject* Receiver();
  Script* Current() { return m_depth > 0 ? &m_stack[m_depth] : nullptr; }

  void* OnRunText(const char16_t* text);
  void* OnRunFile(const char16_t* path);
  void* OnEnter();
  void* OnFeed();
  void* OnKey(char16_t ch);
  void* OnResume();
  void* OnPop();
  void* OnAbortAll();
  void* OnSetVar(const MSGS_ScriptSetVar* r);
  void* OnGetVar(const char16_t* name);
  void* OnExpandVar(const char16_t* text);
  void* OnGoto(const char16_t* label);

  IMObject* m_target = nullptr;    // not held: whoever sets it clears it
  IMObject* m_receiver = nullptr;  // of the current feeding step
  INameTree* m_vars = nullptr;     // names to IStr values, owned by the tree
  Script m_stack[kStackSize];      // entry 0 stays empty
  int32_t m_depth = 0;
  bool m_inQuotes = false;
  bool m_waiting = false;
  bool m_skipComment = false;
  bool m_held = false;
  bool m_raw = false;
  bool m_feeding = false;
  char16_t m_typed[SCRIPT_TYPED_LINE] = {};
  int32_t m_typedLen = 0;
  IStr* m_liveText = nullptr;
};
