// The commands that take a file name: "SCRIPT" runs a script file,
// "LOADMAC" reads a macro file, "OPENM" opens a document, and "SWITCH",
// "SWITCHPRIOR" and "RETURN" put another document in the working one's
// place. A modified document is not switched out before the user has said
// whether to save it.
#include <sys/stat.h>

#include <new>
#include <string>

#include "commands/doc/DocImpl.h"
#include "commands/macro/MacroImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"

using namespace macro;

IDialog* (*macro::MakeAsk)(IMObject*, void*, const char16_t*, const char16_t*) = MakeDlgAsk;

namespace {

enum SwitchKind : int32_t { kSwitch = 0, kScript = 1, kReturn = 2, kPrior = 3, kOpen = 4, kLoadMac = 5 };

// Buttons of the save question.
enum : int32_t { kDiscard = 1, kSave = 2 };

void Alert(const char16_t* title, const char16_t* text) { MakeDlgAlert(title, text, nullptr); }

std::u16string PathOf(IMObject* doc) {
  const auto* p = static_cast<const char16_t*>(MsgTo(doc, MSG_DocFileGetPath));
  return p ? p : u"";
}

bool FileExists(const std::u16string& path) {
  auto* svc = GPObj<IServices>(hServices);
  if (!svc || path.empty()) return false;
  char utf8[SVC_MAX_PATH * 3] = {};
  svc->SvcToUtf8Buf(path.c_str(), utf8, sizeof(utf8));
  struct stat st {};
  return ::stat(utf8, &st) == 0 && S_ISREG(st.st_mode);
}

// The ".prior" name of a path: ".prior" before the extension, or the path
// itself when its name already ends so.
std::u16string PriorName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) dot = path.size();
  const std::u16string stem = path.substr(0, dot);
  auto lower = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
  };
  if (stem.size() >= 6 && lower(stem.substr(stem.size() - 6)) == u".prior") return path;
  return stem + u".prior" + path.substr(dot);
}

// What tells a file's new write from its old one.
struct FileStamp {
  bool exists = false;
  int64_t sec = 0, nsec = 0, size = 0;
  uint64_t inode = 0;
  bool operator!=(const FileStamp& o) const {
    return exists != o.exists || sec != o.sec || nsec != o.nsec || size != o.size || inode != o.inode;
  }
};
FileStamp StampOf(const std::u16string& path) {
  auto* svc = GPObj<IServices>(hServices);
  FileStamp f;
  if (!svc || path.empty()) return f;
  char utf8[SVC_MAX_PATH * 3] = {};
  svc->SvcToUtf8Buf(path.c_str(), utf8, sizeof(utf8));
  struct stat st {};
  if (::stat(utf8, &st) != 0) return f;
  f = FileStamp{true, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ino};
  return f;
}

// The home-document path is recorded by the next "SWITCH" after a start or
// a "RETURN".
bool g_homePath = true;

class CCmdSwitch final : public CCmd {
 public:
  explicit CCmdSwitch(SwitchKind kind) : CCmd(CMDTYPE_NORMAL), m_kind(kind) {
    fRepeatable = false;
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    if (kind == kReturn || kind == kPrior) {
      MsgSlot(hCmdMgr, MSG_CmdClearCsrCtx);
      m_bDone = true;  // unless it waits for the save question
      if (kind == kReturn)
        Return();
      else
        SwitchPrior();
      return;
    }
    if (kind == kSwitch && g_homePath) {
      g_homePath = false;
      if (IMObject* cur = pgp[hCurDoc]) SetHomePath(PathOf(cur));
    }
    CmdMgrRunCmd(u"$REQTEXT");
  }

  // A question still open closes; its answer reaches nobody.
  ~CCmdSwitch() override {
    if (m_pAskRelay) {
      m_pAskRelay->Detach();
      m_pAsk->Msg(MSG_CtlReqDlgEnd, 0);
    }
  }

  // Done at once: the starter releases the command and answers 1.
  bool Done() const { return m_bDone; }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      // While the save question is open its buttons answer, not the
      // command line: a name typed then would ask a second time and leave
      // the first question pointing at this command.
      case MSG_CmdText:
        return m_pAsk ? IM_RTN_NOTHING : OnName(MPARMPTR(const char16_t*));
      case MSG_CmdRestore:
        if (!m_pAsk)
          ReqPrompt(m_kind == kScript ? RscTextOr(458, u"Script name [dialog]:")
                                      : RscTextOr(456, u"File name [dialog]:"));
        return IM_RTN_NOTHING;
      case MSG_CmdBreak:
        return m_pAsk ? IM_RTN_NOTHING : OnBreak();
      case MSG_DlgFileChosen:
        if (const auto* r = MPARMPTR(const MSGS_DlgFileChosen*); r && r->path) return OnName(r->path);
        Release();
        return IM_RTN_NOTHING;
      case MSG_DlgFileCancelled:
        Release();
        return IM_RTN_NOTHING;
      case MSG_DlgResult:
        return OnSaveAnswer(MPARMPTR(const MSGS_DlgResult*));
      case MSG_CmdDrawCsr:
        return IM_RTN_NOTHING;
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  // The document to switch out, told to keep its ".prior" backup; answers
  // whether that document had unsaved changes (it made the backup).
  IDocFile* FindOld(bool* modified) {
    IMObject* doc = pgp[hCsrDoc];
    if (!doc) doc = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurDoc));
    if (!doc) doc = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetLastOpened));
    m_pOld = static_cast<IDocFile*>(doc);
    if (!m_pOld) {
      const char16_t* text = RscTextOr(457, u"SWITCH cannot find old document to switch out.");
      MsgSlot(hCmdMgr, MSG_CmdMgrAlert, MpPtr(&text));
      return nullptr;
    }
    // The backup is written only for a modified document: a document that
    // does not say whether it wrote one is judged by its ".prior" file.
    const std::u16string prior = PriorName(PathOf(m_pOld));
    const FileStamp before = StampOf(prior);
    const bool copied = AsBool(m_pOld->Msg(MSG_DocFileSavePrior, 0));
    if (modified) *modified = copied || (prior != PathOf(m_pOld) && StampOf(prior) != before);
    return m_pOld;
  }

  void* OnName(const char16_t* name) {
    // A name typed in quotes (a script's way to keep '/' and ':') is the
    // name between them.
    std::u16string n = name ? name : u"";
    if (n.size() >= 2 && (n[0] == u'"' || n[0] == u'\'') && n.back() == n[0]) n = n.substr(1, n.size() - 2);
    if (m_kind == kLoadMac) {
      if (!AsBool(MsgSlot(hMacroMgr, MSG_MacroLoadFile, MpPtr(n.c_str()))))
        Alert(u"Macro Definitions Not Found", n.c_str());
      Release();
      return IM_RTN_NOTHING;
    }
    m_name = n;
    if (m_kind == kScript) {
      // Tested as given: a name written with a path macro is not found.
      if (FileExists(n))
        MsgSlot(hScriptMgr, MSG_ScriptRunFile, MpPtr(n.c_str()));
      else
        Alert(u"Script Not Found", n.c_str());
      Release();
      return IM_RTN_NOTHING;
    }
    MsgSlot(hCmdMgr, MSG_CmdClearCsrCtx);
    if (m_kind == kOpen) {
      MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
      MSGS_DMgrOpenDoc o{m_name.c_str(), nullptr, 1};
      MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&o));
      Release();
      return IM_RTN_NOTHING;
    }
    bool modified = false;
    if (!FindOld(&modified)) {
      Release();
      return IM_RTN_NOTHING;
    }
    if (modified && Ask()) return IM_RTN_NOTHING;
    if (!modified) SwitchTo(m_name);
    Release();
    return IM_RTN_NOTHING;
  }

  // The resource manager's home-document path (its item 1, a path buffer).
  static void SetHomePath(const std::u16string& path) {
    auto* rsc = GPObj<IRscMgr>(hRscMgr);
    char16_t* home = rsc ? rsc->RscGetText(1) : nullptr;
    if (!home) return;
    const size_t n = path.size() < SVC_MAX_PATH - 1 ? path.size() : SVC_MAX_PATH - 1;
    path.copy(home, n);
    home[n] = 0;
  }

  // Asks whether to save the modified document before it goes; false when
  // the question could not be asked (then nothing is switched).
  bool Ask() {
    const std::u16string text =
        u"Do you want to save changes to:\n\n" + PathOf(m_pOld) + u"\n\nbefore switching?";
    auto* relay = new (std::nothrow) doccmd::CReplyRelay(this, nullptr);
    m_pAsk = relay ? MakeAsk(relay, nullptr, u"The document has unsaved changes...", text.c_str()) : nullptr;
    if (!m_pAsk) {
      if (relay) relay->Release();
      Alert(u"The document has unsaved changes...", u"Save the document before switching to another one.");
      return false;
    }
    MSGS_DlgSetButton b0{0, nullptr}, b1{kDiscard, u"Discard Changes"}, b2{kSave, u"Save"};
    m_pAsk->Msg(MSG_DlgSetButton, MpPtr(&b0));
    m_pAsk->Msg(MSG_DlgSetButton, MpPtr(&b1));
    m_pAsk->Msg(MSG_DlgSetButton, MpPtr(&b2));
    m_pAsk->Msg(MSG_DlgRelayout, 0);
    m_pAskRelay = relay;
    m_bDone = false;
    return true;
  }

  void* OnSaveAnswer(const MSGS_DlgResult* r) {
    m_pAsk = nullptr;
    m_pAskRelay = nullptr;
    const int32_t button = r ? r->button : 0;
    if (button == kSave) MsgTo(m_pOld, MSG_DocFileSave);
    if (button == kSave || button == kDiscard) {
      if (m_kind == kPrior)
        SwitchToPrior();
      else
        SwitchTo(m_name);
    }
    Release();
    return IM_RTN_NOTHING;
  }

  void SwitchTo(const std::u16string& path) {
    MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
    MSGS_DMgrSwitchDoc s{m_pOld, path.empty() ? nullptr : path.c_str()};
    MsgSlot(hDocMgr, MSG_DMgrSwitchDoc, MpPtr(&s));
  }

  void SwitchPrior() {
    bool modified = false;
    if (!FindOld(&modified)) return;
    if (modified && Ask()) return;
    if (!modified) SwitchToPrior();
  }

  void SwitchToPrior() {
    const std::u16string target = PriorName(PathOf(m_pOld));
    if (FileExists(target)) SwitchTo(target);
  }

  void Return() {
    if (!FindOld(nullptr)) return;
    g_homePath = true;
    MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
    if (IMObject* tip = pgp[hTooltip]) {
      pgp[hTooltip] = nullptr;
      tip->Release();
    }
    SwitchTo(u"");
  }

  // Enter on an empty line: the file dialog, at the working document.
  void* OnBreak() {
    MsgSlot(hWinMgr, MSG_WMgrEndTooltip);
    if (!FindOld(nullptr)) {
      Release();
      return IM_RTN_NOTHING;
    }
    std::u16string start = PathOf(m_pOld);
    if (m_kind == kScript || m_kind == kLoadMac) {
      const size_t slash = start.find_last_of(u'/');
      const size_t dot = start.find_last_of(u'.');
      if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) start.resize(dot);
      start += m_kind == kScript ? u".scr" : u".mac";
    }
    const size_t n = start.size() < DLG_PATH_MAX - 1 ? start.size() : DLG_PATH_MAX - 1;
    start.copy(m_path, n);
    m_path[n] = 0;
    MSGS_DMgrFileDlg d{this, nullptr, m_path, m_path, FDLGTYPE_OPEN, &m_filter, m_pOld};
    if (!MsgSlot(hDocMgr, MSG_DMgrFileDlg, MpPtr(&d))) Release();
    return IM_RTN_NOTHING;
  }

  SwitchKind m_kind;
  std::u16string m_name;
  IDocFile* m_pOld = nullptr;
  IMObject* m_pAsk = nullptr;
  doccmd::CReplyRelay* m_pAskRelay = nullptr;  // while the question is open
  char16_t m_path[DLG_PATH_MAX] = {};
  int32_t m_filter = 0;
  bool m_bDone = false;
};

template <SwitchKind K>
IMObject* Start() {
  auto* c = new (std::nothrow) CCmdSwitch(K);
  if (c && c->Done()) {
    c->Release();
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  return c;
}

constexpr MSGS_CmdMgrAddCmd kKeywords[] = {
    {u"OPENM", Start<kOpen>},    {u"SWITCH", Start<kSwitch>}, {u"SWITCHPRIOR", Start<kPrior>},
    {u"RETURN", Start<kReturn>}, {u"SCRIPT", Start<kScript>}, {u"LOADMAC", Start<kLoadMac>},
};

}  // namespace

void RegisterSwitchCommands(INameTree* table) {
  for (const MSGS_CmdMgrAddCmd& k : kKeywords) table->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
}
