// The command manager: keyword tables, transparent and dialog keywords,
// undo and redo for the current command, the prompt's messages, URL commands
// and deferred automatic saves.
#include <new>
#include <string>

#include "commands/CmdMgrImpl.h"
#include "commands/CmdPickImpl.h"
#include "commands/CmdRcvrImpl.h"
#include "commands/CmdRootImpl.h"
#include "commands/CmdScanExprImpl.h"
#include "commands/CmdSettingsImpl.h"
#include "commands/doc/DocImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/iface/IfaceImpl.h"
#include "commands/macro/MacroImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "commands/view/ViewImpl.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"
#include "tarne/Dialogs.h"
#include "tarnw/Control.h"

using namespace cmdpeer;

namespace {

// Whether a control of an open dialog holds the focus. A command that opens
// its file dialog as it starts then shows its prompt: the prompt must not
// take the focus from the dialog, or what the user types for the dialog
// goes to the command line. The dialog gives the focus back as it closes.
bool FocusInDialog() {
  auto* focus = static_cast<IMObject*>(MsgSlot(hWinMgr, MSG_WMgrGetFocusCtl));
  if (!focus || focus == pgp[hApplication]) return false;
  IControl* win = AsControl(focus)->CtlGetWindow();
  return win && win->DbFindChild(CTLTYPE_DIALOG, 0xFFFFFFFFu);
}

// The dialog keywords, matched on the whole line before the transparent table.
using DLGACTION = void (*)();
struct DlgKeyword {
  const char16_t* keyword;
  DLGACTION action;
};

void OpenDocProps(const char16_t* page) {
  pgp[hCsrDoc] = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetActiveDoc));
  MsgSlot(hCsrDoc, MSG_DocFilePropsDlg, MpPtr(page));
}

constexpr DlgKeyword kDlgKeywords[] = {
    {u"CLRDLG", [] { MakeDlgColor(); }},
    {u"Z3D", [] { MakeDlgZ3D(); }},
    {u"REDRAW", [] { MsgSlot(hDocMgr, MSG_DMgrRedrawAll); }},
    {u"ABOUT", [] { MakeDlgAbout(); }},
    {u"OPTIONS", [] { MakeDlgOptions(); }},
    {u"DWGTOOLS", [] { MakeDlgDwgTools(); }},
    {u"LAYERDLG", [] { MakeDlgLayers(); }},
    {u"DOCPROPS", [] { OpenDocProps(nullptr); }},
    {u"FONTPSHEET", [] { OpenDocProps(u"Fonts"); }},
    {u"ADDVIEW",
     [] {
       MSGS_DMgrAddView r{nullptr, 9, nullptr};
       MsgSlot(hDocMgr, MSG_DMgrAddView, MpPtr(&r));
     }},
    {u"UNDO", [] { MsgSlot(hCurCmd, MSG_CmdUndo); }},
    {u"REDO", [] { MsgSlot(hCurCmd, MSG_CmdRedo); }},
    {u"MAINTOOLBAR", [] { MsgSlot(hToolsMgr, MSG_CmdToolsOpen, MpPtr(u"main")); }},
};

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

CCmdMgr::CCmdMgr() {
  pgp[hCmdMgr] = this;
  pgp[hCurCmd] = nullptr;
  pgp[hRootCmd] = nullptr;
  m_pCmds = MakeNameTree();
  m_pTrans = MakeNameTree();
  m_pLine = MakeStr();
  RegisterAtrFactories();
  // The drawing font manager and the engine's control keywords.
  if (!pgp[hFontMgr]) pgp[hFontMgr] = m_pFontMgr = MakeFontMgr();
  RegisterCanvasTemplate();
  for (const MSGS_MakeRegister& r :
       {MSGS_MakeRegister{GTHUMBNAILS_TEMPLATE_KIND, u"GTHUMBNAILS", MakeGThumbnails},
        MSGS_MakeRegister{GSAMPLE_TEMPLATE_KIND, u"GSAMPLE", MakeCtlGSample},
        MSGS_MakeRegister{EDITBITS_TEMPLATE_KIND, u"EDITBITS", MakeCtlEdBits},
        MSGS_MakeRegister{GTOOLBAR_TEMPLATE_KIND, u"GTOOLBAR", MakeGToolbar}})
    if (IMObject* make = pgp[hMakeMgr]) make->Msg(MSG_MakeRegister, MpPtr(&r));
  RegisterRequests(m_pCmds);
  auto* rcvr = new (std::nothrow) CCmdRcvr();
  if (rcvr) rcvr->SetOwnerRef(&m_pRcvr);
  m_pRcvr = rcvr;
  pgp[hCmdRcvr] = m_pRcvr;
  RegisterEditCommands(m_pCmds);
  RegisterEditTransCommands(m_pTrans);
  // The command wizard's starter opens its dialog and answers that the work is done.
  m_pCmds->NameAdd(u"CMDWIZARD", reinterpret_cast<void*>(+[]() -> IMObject* {
                     return static_cast<IMObject*>(StartCmdWizard());
                   }));
  RegisterSwitchCommands(m_pCmds);
  RegisterIfaceCommands(m_pCmds, m_pTrans);
  RegisterDocCommands(m_pCmds, m_pTrans);
  RegisterViewCommands(m_pCmds, m_pTrans);
  // The root command makes itself current.
  m_pRoot = new (std::nothrow) CCmdCmd();
  pgp[hRootCmd] = m_pRoot;
  pgp[hCmdScanExpr] = new (std::nothrow) CCmdScanExpr();
  if (!pgp[hToolsMgr]) m_pTools = MakeToolsMgr();
  // The macro manager registers the macro language and reads the
  // installation's default macros.
  if (!pgp[hMacroMgr] && (m_pMacroMgr = MakeMacroMgr()) != nullptr) {
    m_pMacroMgr->Msg(MSG_MacroAddCmds, 0);
    m_pMacroMgr->Msg(MSG_MacroLoadDefault, 0);
  }
}

CCmdMgr::~CCmdMgr() {
  if (m_bTypedPosted)
    if (IMObject* q = pgp[hMsgQueue]) {
      MSGS_MQCancel r{this, MSG_CmdMgrUpdate};
      q->Msg(MSG_MQCancel, MpPtr(&r));
    }
  cmdpick::DropPickIndexes();
  if (m_pMacroMgr) m_pMacroMgr->Release();
  if (m_pFontMgr) {
    if (pgp[hFontMgr] == m_pFontMgr) pgp[hFontMgr] = nullptr;
    m_pFontMgr->Release();
  }
  if (m_pRcvr) {
    if (pgp[hCmdRcvr] == m_pRcvr) pgp[hCmdRcvr] = nullptr;
    m_pRcvr->Release();
  }
  if (m_pLine) m_pLine->Release();
  if (m_pCmds) m_pCmds->Release();
  if (m_pTrans) m_pTrans->Release();
  if (IMObject* scan = pgp[hCmdScanExpr]) {
    pgp[hCmdScanExpr] = nullptr;
    scan->Release();
  }
  if (m_pTools) {
    if (pgp[hToolsMgr] == m_pTools) pgp[hToolsMgr] = nullptr;
    m_pTools->Release();
  }
  if (pgp[hCmdMgr] == this) pgp[hCmdMgr] = nullptr;
  if (m_pRoot) {
    if (pgp[hRootCmd] == m_pRoot) pgp[hRootCmd] = nullptr;
    m_pRoot->Release();
  }
}

IMObject* MakeCmdMgr() {
  auto* m = new (std::nothrow) CCmdMgr();
  if (!m) return nullptr;
  if (!m->Ready() || !pgp[hRootCmd]) {
    m->Release();
    return nullptr;
  }
  return m;
}

void* CCmdMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdMgrRunCmd:
      return OnRunCmd(MPARMPTR(const char16_t*));
    case MSG_CmdMgrCurLine:
    case MSG_CmdMgrLastLine:
      return MsgSlot(hRootCmd, idMsg);
    case MSG_CmdMgrAddCmd:
      return OnAddCmd(m_pCmds, MPARMPTR(const MSGS_CmdMgrAddCmd*));
    case MSG_CmdMgrAddTransCmd:
      return OnAddCmd(m_pTrans, MPARMPTR(const MSGS_CmdMgrAddCmd*));
    case MSG_CmdMgrToRoot:
      return OnToRoot();
    case MSG_CmdMgrRunTransCmd:
      return OnRunTransCmd(MPARMPTR(const char16_t*));
    case MSG_CmdMgrScanExpr:
      return MsgSlot(hCmdScanExpr, idMsg, mp);
    case MSG_CmdMgrUpdate:
      return OnUpdate();
    case MSG_CmdMgrFocus:
      return OnFocus();
    case MSG_CmdMgrAlert: {
      const auto* text = MPARMPTR(const char16_t* const*);
      if (text && *text) MakeDlgAlert(nullptr, *text, nullptr);
      return IM_RTN_NOTHING;
    }
    case MSG_CmdMgrPlacePrompt:
      return OnPlacePrompt(MPARMPTR(const MSGS_CmdMgrPlacePrompt*));
    case MSG_CmdMgrOpenPrompt:
      return m_bPromptSuppressed ? IM_RTN_NOTHING : ToPrompt(idMsg, mp);
    case MSG_CmdMgrShowPrompt:
      m_bPromptSuppressed = false;
      return ToPrompt(idMsg, mp);
    case MSG_CmdMgrHidePrompt:
      m_bPromptSuppressed = true;
      return ToPrompt(idMsg, mp);
    case MSG_CmdMgrClearTyped:
      m_pLine->StrClear();
      return ToPrompt(idMsg, mp);
    case MSG_CmdMgrGetLine:
      return const_cast<char16_t*>(Line());
    case MSG_CmdMgrPrompt:
    case MSG_CmdMgrEcho:
    case MSG_CmdMgrNote:
    case MSG_CmdMgrClearNote:
    case MSG_CmdMgrProgress:
    case MSG_CmdMgrHideTip:
    case MSG_CmdMgrTrackPt2:
    case MSG_CmdMgrTrackPt3:
    case MSG_CmdMgrGetLastPt:
    case MSG_CmdMgrSetLastPt:
    case MSG_CmdMgrMovePrompt:
    case MSG_CmdMgrEndNote:
    case MSG_CmdMgrKeepPrompt:
      return ToPrompt(idMsg, mp);
    case MSG_SysShutdown:
      return OnToRoot();
    case MSG_CmdAtRoot:
    case MSG_DlgCmdRestore:
      m_nKeySource = 0;
      // The window closes at the root, but the prompt stays allowed: the
      // next key or command shows it again. Only ECOFF, a dialog or a
      // command that hides it keeps it away.
      ToPrompt(MSG_CmdMgrHidePrompt);
      return Msg(MSG_CmdRunDeferred, 0);
    case MSG_CmdUndo:
    case MSG_CmdRedo:
      return OnUndoRedo(idMsg);
    case MSG_CmdClearCsrCtx:
      return OnClearCsrCtx();
    case MSG_CmdRunDeferred:
      if (m_bSaveDeferred) {
        m_bSaveDeferred = false;
        MsgSlot(hDocMgr, MSG_DMgrAutoSaveNow);
      }
      return IM_RTN_NOTHING;
    case MSG_WMgrRightButtonEnter:
      if (!Line()[0]) return RtnInt(0);
      Msg(MSG_CtlKey, 13);
      return RtnInt(1);
    case MSG_KeyScriptLive:
      return MsgSlot(hCurCmd, MSG_CmdRestore);
    case MSG_KeyScriptBreak:
      return ToPrompt(MSG_CmdMgrShowPrompt);
    case MSG_CtlMouse:
      return MsgSlot(hCurCmd, MSG_CmdMouse, mp);
    case MSG_CtlKey:
      m_nKeySource = 1;
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_ScriptKey:
      m_nKeySource = 2;
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlShow:
      return ToPrompt(MPARMBOOL ? MSGID{MSG_CmdMgrShowPrompt} : MSGID{MSG_CmdMgrHidePrompt}, mp);
    case MSG_CtlHideTooltip:
      return ToPrompt(MSG_CmdMgrHideTip);
    case MSG_ScriptStart:
      m_pLine->StrClear();
      return ToPrompt(idMsg, mp);
    case MSG_DMgrAutoSaveTick:
      return OnAutoSaveTick();
    case MSG_WebUrlCommand:
      return OnUrlCommand(MPARMPTR(const char16_t*));
    default:
      return IM_RTN_IGNORED;
  }
}

void* CCmdMgr::ToPrompt(MSGID id, MPPTR mp) { return MsgSlot(hCmdRcvr, id, mp); }

const char16_t* CCmdMgr::Line() {
  const char16_t* p = m_pLine->StrPtr();
  return p ? p : u"";
}

void* CCmdMgr::OnRunCmd(const char16_t* keyword) {
  if (!keyword || !keyword[0]) return IM_RTN_NOTHING;
  if (AsBool(MsgSlot(hMacroMgr, MSG_MacroRun, MpPtr(keyword)))) return reinterpret_cast<void*>(CMDRUN_MACRO);
  auto starter = reinterpret_cast<CMDSTARTER>(m_pCmds->NameFind(keyword));
  return starter ? starter() : IM_RTN_NOTHING;
}

void* CCmdMgr::OnAddCmd(INameTree* table, const MSGS_CmdMgrAddCmd* r) {
  if (r && r->keyword && r->keyword[0] && r->starter)
    table->NameAdd(r->keyword, reinterpret_cast<void*>(r->starter));
  return IM_RTN_NOTHING;
}

void* CCmdMgr::OnToRoot() {
  // Each abort pops at least the command it reaches; one that stays stops the walk.
  while (IMObject* cur = pgp[hCurCmd]) {
    if (AsBool(cur->Msg(MSG_CmdIsRoot, 0))) break;
    cur->Msg(MSG_CmdAbort, 0);
    if (pgp[hCurCmd] == cur) break;
  }
  return IM_RTN_NOTHING;
}

void* CCmdMgr::OnRunTransCmd(const char16_t* line) {
  if (!line || !line[0]) return RtnInt(0);
  // A macro stands in for any keyword, the transparent ones too.
  if (AsBool(MsgSlot(hMacroMgr, MSG_MacroRun, MpPtr(line)))) return RtnInt(1);
  for (const DlgKeyword& k : kDlgKeywords) {
    if (!SameNoCase(line, k.keyword)) continue;
    MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(true));
    k.action();
    MsgSlot(hCurCmd, MSG_CmdRestore);
    ToPrompt(MSG_CmdMgrHidePrompt);
    return RtnInt(1);
  }
  auto starter = reinterpret_cast<CMDSTARTER>(m_pTrans->NameFind(line));
  if (!starter) return RtnInt(0);
  MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(true));
  starter();
  MsgSlot(hCurCmd, MSG_CmdRestore);
  return RtnInt(1);
}

void* CCmdMgr::OnUpdate() {
  if (m_bTypedPosted) {
    m_bTypedPosted = false;
    Echo();
  }
  ToPrompt(MSG_CtlDraw);
  MsgSlot(hCurCmd, MSG_CmdTypedText, MpPtr(Line()));
  return IM_RTN_NOTHING;
}

// Without an application object the window manager hands an empty focus
// back here: a focus asked for while one is being given does nothing.
void* CCmdMgr::OnFocus() {
  if (m_bPromptSuppressed || m_bFocusing || FocusInDialog()) return IM_RTN_NOTHING;
  m_bFocusing = true;
  MsgSlot(hWinMgr, MSG_WMgrSetFocusCtl, 0);
  m_bFocusing = false;
  return IM_RTN_NOTHING;
}

void* CCmdMgr::OnPlacePrompt(const MSGS_CmdMgrPlacePrompt* r) {
  if (!r) return IM_RTN_NOTHING;
  m_ptPrompt = POINT{r->x, r->y};
  if (m_bPromptSuppressed) return IM_RTN_NOTHING;
  if (r->control) {
    MSGS_WMgrPoint s{r->control, &m_ptPrompt.x};
    MsgSlot(hWinMgr, MSG_WMgrToScreen, MpPtr(&s));
  }
  const bool busy = pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd];
  if (busy || m_nKeySource != 0) {
    ToPrompt(MSG_CmdMgrShowPrompt);
    MSGS_CmdMgrPlacePrompt p{nullptr, m_ptPrompt.x, m_ptPrompt.y};
    ToPrompt(MSG_CmdMgrPlacePrompt, MpPtr(&p));
  } else {
    ToPrompt(MSG_CmdMgrHidePrompt);
  }
  return IM_RTN_NOTHING;
}

void* CCmdMgr::OnUndoRedo(MSGID id) {
  OnToRoot();
  MsgSlot(hDbMasterList, id == MSG_CmdUndo ? MSG_DbMLUndo : MSG_DbMLRedo);
  MsgSlot(hDocMgr, MSG_DMgrRedrawAll);
  MsgSlot(hCurCmd, MSG_CmdRestore);
  return IM_RTN_NOTHING;
}

void* CCmdMgr::OnClearCsrCtx() {
  for (uint32_t s : {hCsrDoc, hCsrView, hCsrSheet, hCsrGDraw, hCsrGrid, hCsrCanvasDoc, hCurToolbar})
    pgp[s] = nullptr;
  return IM_RTN_NOTHING;
}

void* CCmdMgr::OnAutoSaveTick() {
  if (AsInt(MsgSlot(hCurCmd, MSG_CmdGetType)) != 0) {
    m_bSaveDeferred = true;
  } else {
    m_bSaveDeferred = false;
    MsgSlot(hDocMgr, MSG_DMgrAutoSaveNow);
  }
  return RtnInt(1);
}

namespace {

// A page of the program's own: a file under its resource folder, named
// plainly or as a file URL, that does not climb out of it. Pages fetched
// from elsewhere (the cache of downloads included) never run commands.
bool IsOwnPage(const std::u16string& page) {
  auto* svc = GPObj<IServices>(hServices);
  char16_t rsc[SVC_MAX_PATH] = {};
  if (!svc) return false;
  svc->SvcExpandPath(rsc, u"%RscPath");
  rsc[SVC_MAX_PATH - 1] = 0;
  if (!rsc[0] || rsc[0] == u'%') return false;
  std::u16string root(rsc);
  while (!root.empty() && root.back() == u'/') root.pop_back();
  if (root.empty()) return false;
  std::u16string path = page;
  if (path.rfind(u"file://", 0) == 0) path.erase(0, 7);
  if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != u'/')
    return false;
  for (size_t i = root.size(); i < path.size(); ++i) {
    if (path[i] == u'\\') return false;
    if (path[i] == u'/' && path.compare(i, 4, u"/../") == 0) return false;
  }
  return path.size() < 3 || path.compare(path.size() - 3, 3, u"/..") != 0;
}

// The page's name as plain characters of the script feed: every character
// that the feed reads as Enter, Escape, comment, quote, escape or variable
// goes through with a backslash before it.
std::u16string FeedEscaped(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    if (c == u';' || c == u'|' || c == u'/' || c == u':' || c == u'\\' || c == u'"' || c == u'\'' ||
        c == u'$')
      out.push_back(u'\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

// "page?cmd=A%URLB" runs "A" + "page" + "B" as script text, for the
// program's own pages only.
void* CCmdMgr::OnUrlCommand(const char16_t* url) {
  if (!url) return RtnInt(0);
  const std::u16string u(url);
  const size_t at = u.find(u"?cmd=");
  if (at == std::u16string::npos) return RtnInt(0);
  const std::u16string page = u.substr(0, u.find(u'?'));
  if (!IsOwnPage(page)) return RtnInt(0);
  std::u16string text = u.substr(at + 5);
  const size_t var = text.find(u"%URL");
  if (var != std::u16string::npos) text.replace(var, 4, FeedEscaped(page));
  MsgSlot(hScriptMgr, MSG_ScriptRunText, MpPtr(text.c_str()));
  return RtnInt(1);
}
