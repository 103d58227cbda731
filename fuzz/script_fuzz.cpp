// Script text and header text fed whatever the fuzzer makes: the script
// manager plays it into a receiver through the main queue, with variables
// set and expanded from it; the code tools read it as a header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "tarnc.h"

namespace {

void Touch(const char16_t* p) {
  volatile uint32_t sum = 0;
  for (size_t i = 0; p && p[i]; ++i) sum = sum + p[i];
}

// Takes the keys a script types and the lines it hands over.
class Receiver : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_ScriptKey) m_keys = m_keys + static_cast<uint32_t>(mp);
    if (idMsg == MSG_ScriptTypedLine) Touch(MPARMPTR(const char16_t*));
    return nullptr;
  }

 private:
  volatile uint32_t m_keys = 0;
};

void Ready() {
  static bool ready = [] {
    GetGPAdr();
    InitGPPtrs();
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  Ready();
  const std::u16string text = FuzzTextToZero(data, size);
#if defined(FUZZ_TARGET_script)
  static Receiver cmds;
  IMsgQueue* queue = MakeMsgQueue2(MQTYPE_MAIN);
  pgp[hMsgQueue] = queue;
  pgp[hCmdMgr] = &cmds;
  IScriptMgr* mgr = MakeScriptMgr();
  if (mgr) {
    // The text names variables and sets them, then runs as a script; a
    // script that waits for the user is resumed until it ends.
    const size_t half = text.size() / 2;
    const std::u16string name = text.substr(0, half), value = text.substr(half);
    MSGS_ScriptSetVar v{name.c_str(), value.c_str()};
    mgr->Msg(MSG_ScriptSetVar, MpPtr(&v));
    Touch(static_cast<const char16_t*>(mgr->Msg(MSG_ScriptExpandVar, MpPtr(text.c_str()))));
    mgr->Msg(MSG_ScriptRunText, MpPtr(text.c_str()));
    for (int n = 0; n < 64 && AsBool(mgr->Msg(MSG_ScriptIsRunning, 0)); ++n) {
      queue->Msg(MSG_MQDispatch, 0);
      mgr->Msg(MSG_ScriptResume, 0);
    }
    mgr->Msg(MSG_ScriptGoto, MpPtr(value.c_str()));
    mgr->Msg(MSG_ScriptAbortAll, 0);
    queue->Msg(MSG_MQDispatch, 0);
    mgr->Release();
  }
  pgp[hCmdMgr] = nullptr;
  pgp[hMsgQueue] = nullptr;
  if (queue) queue->Release();
#elif defined(FUZZ_TARGET_codetools)
  auto* tools = static_cast<ICodeTools*>(MakeCodeTools());
  if (!tools) return 0;
  MRef<IStr> s(MakeStr(text.c_str())), out(MakeStr()), a(MakeStr()), b(MakeStr()), c(MakeStr());
  const char16_t* cursor = text.c_str();
  int32_t line = 0;
  for (int n = 0; n < 4096 && *cursor; ++n) {
    const char16_t* before = cursor;
    tools->CodeReadLine(&cursor, out.get(), &line, n % 2 == 0);
    if (cursor < text.c_str() || cursor > text.c_str() + text.size()) __builtin_trap();
    if (cursor == before) break;
  }
  cursor = text.c_str();
  for (int n = 0; n < 4096 && *cursor; ++n) {
    const char16_t* before = cursor;
    tools->CodeReadToken(&cursor, out.get());
    if (cursor < text.c_str() || cursor > text.c_str() + text.size()) __builtin_trap();
    if (cursor == before) break;
  }
  for (const char16_t* word : {u"class", u"//", u"MSG"}) {
    cursor = text.c_str();
    tools->CodeMatchWord(&cursor, word);
    cursor = text.c_str();
    tools->CodeMatchToken(&cursor, word);
    cursor = text.c_str();
    tools->CodeFindInLine(&cursor, word);
    cursor = text.c_str();
    tools->CodeFindDoc(&cursor, word);
  }
  cursor = text.c_str();
  MRef<IArray> types(MakeObjArray(0, true)), names(MakeObjArray(0, true));
  tools->CodeParseArgs(&cursor, types.get(), names.get());
  tools->CodeParseDoc(s.get(), a.get(), b.get(), c.get());
  tools->CodeLibOf(s.get());
  MRef<IStr> decl(MakeStr(s.get()));
  tools->CodeMakeMsgs(decl.get());
  Touch(decl->StrPtr());
  MSGS_CodeScanClass rec{nullptr, s.get(), a.get(), b.get(), c.get(), out.get(), 0};
  tools->CodeScanClass(&rec);
  tools->Release();
#else
#error "no target chosen"
#endif
  return 0;
}
