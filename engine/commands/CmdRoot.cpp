// The root command: typed lines, the root keywords, repeating the last line,
// and the mouse while no command runs.
#include <new>

#include "commands/CmdRootImpl.h"
#include "commands/CmdSettingsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"

using namespace cmdpeer;

namespace {

// Ids of the document manager and window manager by the numbers they answer.
enum : MSGID {
  MSG_CmdDocLine = 3347,
  MSG_WMgrGetHoverWin = 15055,
};

// The root keywords in their order; their index selects the action.
constexpr const char16_t* kRootKeywords[] = {
    u"CLOSEW",     u"EXIT",       u"QUIT",       u"NEW",       u"OPEN",     u"CLOSE",
    u"PRINT",      u"SAVE",       u"SAVEAS",     u"RESTORE",   u"ADDVIEW",  u"UNDO",
    u"REDO",       u"REDOA",      u"FLIP",       u"SWITCHDOC", u"CLOSEWIN", u"DOCPROPS",
    u"FONTPSHEET", u"DTSHORTCUT", u"EDPALCOLOR", u"CLOSETBAR",
};
// The table's index is the only link between a keyword, its case in RunRootKeyword and its row in
// kRows. A keyword put in the middle shifts all three, and this check catches only a changed
// count.
static_assert(sizeof(kRootKeywords) / sizeof(kRootKeywords[0]) == 22);

// Only a to z are folded ('a', 97, becomes 'A', 65), so the result does not depend on a locale.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Only the line's side is folded, so the table must stay in upper case. Both strings have to end
// together: "saveas" fails against SAVE because the line still has "as" left, and then matches
// SAVEAS. A trailing blank gives -1.
int FindRootKeyword(const char16_t* line) {
  for (int k = 0; k < 22; ++k) {
    const char16_t* a = line;
    const char16_t* b = kRootKeywords[k];
    while (*a && *b && Upper(*a) == *b) ++a, ++b;
    if (!*a && !*b) return k;
  }
  return -1;
}

// The target must hold kLineUnits units: at most 259 are copied and the terminator is always
// written. A null source gives an empty line.
void CopyCut(char16_t* to, const char16_t* from) {
  int n = 0;
  for (; from && from[n] && n < CCmdCmd::kLineUnits - 1; ++n) to[n] = from[n];
  to[n] = 0;
}

}  // namespace

CCmdCmd::CCmdCmd() : CCmd(CMDTYPE_ROOT) { CmdMgrFocus(); }

void* CCmdCmd::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdMouse:
      return OnMouseRoot(MPARMPTR(const MOUSEPKT*));
    case MSG_CmdRestore:
      return OnRestoreRoot();
    case MSG_CmdAbort:
      return MsgSlot(hCurCmd, MSG_CmdRestore);  // the root never ends
    case MSG_CmdBreak:
      return OnBreakRoot();
    case MSG_CmdIsRoot:
    case MSG_CmdWantsRButton:
    case MSG_CmdHoverTips:
    case MSG_CmdSpaceIsEnter:
      return RtnInt(1);
    case MSG_CmdUndo:
    case MSG_CmdRedo:
      // The history step comes before the redraw so that the views show its result; the current
      // command then prompts again.
      MsgSlot(hDbMasterList, idMsg == MSG_CmdUndo ? MSG_DbMLUndo : MSG_DbMLRedo);
      MsgSlot(hDocMgr, MSG_DMgrRedrawAll);
      return MsgSlot(hCurCmd, MSG_CmdRestore);
    case MSG_CmdSetRepeat:
      m_bRepeat = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_CmdMgrCurLine:
      // The caller gets the object's own buffer, whose content changes with the next line, so a
      // text that must last has to be copied.
      return m_cur;
    case MSG_CmdMgrLastLine:
      return m_last;
    default:
      if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
      return CCmd::Msg(idMsg, mp);
  }
}

// While repeating is on, empty text leaves m_cur alone, so the line run before runs again. With
// repeating off, the empty text is copied and ProcessLine goes down its empty-line path.
void* CCmdCmd::OnText(const char16_t* text) {
  if (!(m_bRepeat && (!text || !text[0]))) CopyCut(m_cur, text);
  return RtnInt(ProcessLine());
}

// A break repeats from m_last, which ProcessLine fills at the start of each line. With repeating
// off no line is run.
void* CCmdCmd::OnBreakRoot() {
  if (!m_bRepeat) return MsgSlot(hCmdMgr, MSG_CtlHideTooltip);
  CopyCut(m_cur, m_last);
  return RtnInt(ProcessLine());
}

// Puts the last line into the prompt: after "OPEN" the fallback text becomes "Command [OPEN]: ".
// Both loops stop at 263 units, which leaves room for the terminator in the 264.
void* CCmdCmd::OnRestoreRoot() {
  CmdMgrFocus();
  char16_t prompt[264] = {};
  const char16_t* form = RscTextOr(400, u"Command [%1]: ");
  // "%1" takes the last line; the result is cut to the buffer.
  int n = 0;
  for (const char16_t* f = form; *f && n < 263; ++f) {
    if (f[0] == u'%' && f[1] == u'1') {
      for (const char16_t* l = m_last; *l && n < 263; ++l) prompt[n++] = *l;
      // Steps over the "%"; the loop's own increment then steps over the "1".
      ++f;
    } else {
      prompt[n++] = *f;
    }
  }
  prompt[n] = 0;
  CmdMgrPrompt(prompt);
  CmdMgrUpdate();
  return IM_RTN_NOTHING;
}

// Joins the message and the line into one text of at most 519 units, cutting what is left over.
// The line may be null when the message stands alone.
void CCmdCmd::Alert(uint32_t textId, const char16_t* fallback, const char16_t* line) {
  char16_t text[2 * kLineUnits] = {};
  int n = 0;
  for (const char16_t* t = RscTextOr(textId, fallback); *t && n < 2 * kLineUnits - 1; ++t) text[n++] = *t;
  for (const char16_t* t = line; t && *t && n < 2 * kLineUnits - 1; ++t) text[n++] = *t;
  MakeDlgAlert(RscTextOr(2000, u"Unable to complete command:"), text, nullptr);
}

// Each stage runs only if the one before did not take the line. The result is 1 when something
// took it, and 0 for an empty line, a failure or a way out of the program.
int32_t CCmdCmd::ProcessLine() {
  // Kept before anything runs, so the prompt can show the line even when it fails and m_cur is
  // cleared.
  CopyCut(m_last, m_cur);
  // Read before the line acts, since a command may change what lies under the mouse; CLOSEW falls
  // back on it.
  m_pHoverWin = static_cast<IMObject*>(MsgSlot(hWinMgr, MSG_WMgrGetHoverWin));
  // A line starting with "$" leaves the current document as it is. For other lines the document
  // under the cursor fills the slot if it is still empty.
  if (m_cur[0] != u'$') {
    MsgSlot(hDocMgr, MSG_DMgrSetCurDoc, 0);
    if (!pgp[hCurDoc]) pgp[hCurDoc] = pgp[hCsrCanvasDoc];
  }
  MsgSlot(hWinMgr, MSG_WMgrEndTooltip);
  // A nonzero answer skips every lookup below and is judged by the same codes as the command
  // table's answer.
  auto s = reinterpret_cast<uintptr_t>(MsgSlot(hCurDoc, MSG_CmdDocLine, MpPtr(m_cur)));
  if (!s) {
    if (!m_cur[0]) {
      MsgSlot(hCurCmd, MSG_CmdRestore);
      return 0;
    }
    // A line that starts with Escape leaves the program the way EXIT does,
    // with the backups and the document set written first.
    if (m_cur[0] == 27) {
      Exit();
      return 0;
    }
    // Tried before the root keywords, so a transparent command hides a root keyword of the same
    // name. Repeating stays as it was.
    if (AsInt(MsgSlot(hCmdMgr, MSG_CmdMgrRunTransCmd, MpPtr(m_cur)))) {
      MsgSlot(hCurCmd, MSG_CmdRestore);
      return 1;
    }
    const int k = FindRootKeyword(m_cur);
    if (k >= 0) return RunRootKeyword(k);
    s = reinterpret_cast<uintptr_t>(MsgSlot(hCmdMgr, MSG_CmdMgrRunCmd, MpPtr(m_cur)));
  }
  if (s == CMDRUN_NOTHING) {
    // Repeating is switched off so that Enter does not run the unknown line again. The text is
    // copied first because m_cur is emptied before the alert shows it.
    m_bRepeat = false;
    char16_t line[kLineUnits];
    CopyCut(line, m_cur);
    m_cur[0] = 0;
    Alert(401, u"Unknown command: ", line);
    MsgSlot(hScriptMgr, MSG_ScriptAbortAll);
    return 0;
  }
  // Only values above the last code are command objects. The smaller ones are plain numbers in a
  // pointer's place and must not be sent a message.
  if (s > CMDRUN_LASTCODE) m_bRepeat = AsBool(reinterpret_cast<IMObject*>(s)->Msg(MSG_CmdCanRepeat, 0));
  if (s == CMDRUN_REFUSED) {
    Alert(402, u"Command not valid for current document: ", nullptr);
    return 0;
  }
  if (s == CMDRUN_NOSVC) {
    Alert(506, u"Command unsupported ", nullptr);
    return 0;
  }
  // Goes to whatever command is current now, so a command that has just started shows its own
  // prompt instead of the root's.
  MsgSlot(hCurCmd, MSG_CmdRestore);
  return 1;
}

// The quit message goes last, after the documents and the document set are written. QUIT sends it
// directly and skips both steps.
void CCmdCmd::Exit() {
  if (IMObject* docs = pgp[hDocumentList]) {
    // The enumerator is released here after the loop; the documents it hands out are not.
    if (auto* en = static_cast<IDbEnumObj*>(docs->Msg(MSG_DbGetEnum, 0))) {
      while (IDbObject* d = en->DbEnumNext()) d->Msg(MSG_DocFileSavePrior, 0);
      en->Release();
    }
  }
  MsgSlot(hIniMgr, MSG_IniSaveDocSet);
  MsgSlot(hSystemM, MSG_SysQuit);
}

// The index must come from FindRootKeyword, 0 to 21, because it is used on kRows unchecked. The
// first three keywords, which close or leave, return 0 and the others 1.
int32_t CCmdCmd::RunRootKeyword(int k) {
  // Repeat: 1 true, 0 false, -1 unchanged. Re-prompt afterwards or not.
  struct Row {
    int8_t repeat;
    uint8_t reprompt;
  };
  // CLOSE, index 5, has {0, 1}: Enter will not close a second document, and the prompt returns.
  // UNDO, index 11, has {1, 1}, so Enter undoes one step more.
  static constexpr Row kRows[22] = {{0, 0}, {-1, 0}, {-1, 0}, {1, 0}, {1, 0},  {0, 1}, {1, 0}, {1, 1},
                                    {1, 0}, {1, 1},  {1, 1},  {1, 1}, {1, 1},  {1, 1}, {1, 1}, {1, 1},
                                    {0, 1}, {1, 1},  {1, 1},  {0, 1}, {-1, 0}, {0, 1}};
  switch (k) {
    case 0: {
      IMObject* w = pgp[hActiveWin] ? pgp[hActiveWin] : m_pHoverWin;
      if (w) w->Msg(MSG_WinClose, 0);
      break;
    }
    case 1:
      Exit();
      break;
    case 2:
      MsgSlot(hSystemM, MSG_SysQuit);
      break;
    case 3:
      MsgSlot(hCmdMgr, MSG_CmdMgrToRoot);
      MsgSlot(hDocMgr, MSG_DMgrNewDlg);
      break;
    case 4:
      MsgSlot(hCmdMgr, MSG_CmdMgrToRoot);
      MsgSlot(hDocMgr, MSG_DMgrOpenDlg);
      break;
    case 5:
      MsgSlot(hDocMgr, MSG_DMgrCloseDocViews, 0);
      break;
    case 6:
      MsgSlot(hCmdMgr, MSG_CmdMgrToRoot);
      MsgSlot(hDocMgr, MSG_DMgrPrint);
      break;
    case 7:
      MsgSlot(hDocMgr, MSG_DMgrSave);
      break;
    case 8:
      // Without a current document the running commands are left alone and no dialog opens.
      if (IMObject* doc = pgp[hCurDoc]) {
        MsgSlot(hCmdMgr, MSG_CmdMgrToRoot);
        MsgSlot(hDocMgr, MSG_DMgrSaveAsDlg, MpPtr(doc->Msg(MSG_DocFileGetPath, 0)));
      }
      break;
    case 9:
      MsgSlot(hDocMgr, MSG_DMgrRevert);
      break;
    case 10: {
      MSGS_DMgrAddView r{nullptr, 1, nullptr};
      MsgSlot(hDocMgr, MSG_DMgrAddView, MpPtr(&r));
      break;
    }
    case 11:
    case 12:
    case 13:
    case 14: {
      // The order must follow the keywords from index 11: FLIP is 14 and takes entry 3.
      static constexpr MSGID kHistory[] = {MSG_DbMLUndo, MSG_DbMLRedo, MSG_DbMLRedoAll, MSG_DbMLFlip};
      MsgSlot(hDbMasterList, kHistory[k - 11]);
      MsgSlot(hDocMgr, MSG_DMgrRedrawAll);
      break;
    }
    case 15:
      MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
      MsgSlot(hDocMgr, MSG_DMgrSwitchDlg);
      break;
    case 16:
      if (auto* main = static_cast<IMObject*>(MsgSlot(hWinMgr, MSG_WMgrGetMainWindow)))
        main->Msg(MSG_WinClose, 0);
      break;
    case 17:
    case 18:
      // The slot is set to the active document first, because the next message is sent through
      // that slot.
      pgp[hCsrDoc] = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetActiveDoc));
      MsgSlot(hCsrDoc, MSG_DocFilePropsDlg, MpPtr(k == 18 ? u"Fonts" : nullptr));
      break;
    case 19:
      MsgSlot(hCsrDoc, MSG_DocFileDesktopShortcut);
      break;
    case 20:
      MakeDlgEditPalColor();
      break;
    case 21:
      if (auto* gd = pgp[hCsrGDraw]) {
        IMObject* obj = static_cast<IMObject*>(gd->Msg(MSG_ViewGetObj, 0));
        auto* ctl = static_cast<IMObject*>(gd->Msg(MSG_GPGetCtl, 0));
        // The control answer can also be the all-ones value, which is not an object and must be
        // ruled out before a message is sent to it.
        if (obj && ctl && ctl != reinterpret_cast<IMObject*>(UINTPTR_MAX)) {
          if (auto* win = static_cast<IMObject*>(ctl->Msg(MSG_CtlGetWindow, 0))) win->Msg(MSG_WinClose, 0);
          MsgSlot(hToolsMgr, MSG_CmdToolsClosed, MpPtr(obj));
        }
      }
      break;
  }
  // Set after the action, so a row of 0 or 1 overrides what the action did to the flag, while -1
  // keeps it.
  if (kRows[k].repeat >= 0) m_bRepeat = kRows[k].repeat != 0;
  if (kRows[k].reprompt) MsgSlot(hCurCmd, MSG_CmdRestore);
  return k <= 2 ? 0 : 1;
}

void* CCmdCmd::OnMouseRoot(const MOUSEPKT* p) {
  if (!p) return IM_RTN_NOTHING;
  const SESSSETTINGS* s = Settings();
  const bool actions = s && s->objActions;
  if (actions) MsgSlot(hWinMgr, MSG_WMgrSetCursor, 17);
  // Handled ahead of the pan test and without asking for object actions, so the right button works
  // with that setting off.
  if (p->kind == MOUSE_RDOWN) {
    RightButton(p);
    return IM_RTN_NOTHING;
  }
  if (p->kind == MOUSE_LEAVE || MBDynPan(p)) return IM_RTN_NOTHING;
  if (p->kind == MOUSE_LDOWN && actions) {
    MSGS_CmdHitTest h{nullptr, 1, 0};
    pgp[hCsrEnt] = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
    if (IMObject* e = pgp[hCsrEnt]) {
      const bool mod =
          AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown)) || AsBool(MsgSlot(hWinMgr, MSG_WMgrIsCtrlDown));
      // With Shift or Ctrl held the entity is not offered the click at all; it is made active, as
      // it is when it declines the click.
      if (!mod && AsBool(e->Msg(MSG_EntLeftClick, MpPtr(p)))) {
        pgp[hActiveObj] = e;
      } else {
        // The drag command comes with drag and drop; the entity becomes active.
        Msg(MSG_CmdSelActiveObj, MpPtr(e));
      }
    }
  } else if (p->kind == MOUSE_MOVE) {
    if (pgp[hCurDoc] != pgp[hCsrDoc]) MsgSlot(hDocMgr, MSG_DMgrSetCurDoc, MpPtr(pgp[hEditDoc]));
  } else if (p->kind == MOUSE_LDBLCLK && actions) {
    if (IMObject* a = pgp[hActiveObj]) {
      MSGS_DbFindEvent f{1, nullptr};
      // The entity's own double-click runs only when no event is found for it.
      if (!a->Msg(MSG_DbFindEvent, MpPtr(&f))) a->Msg(MSG_EntDblClick, MpPtr(p));
    }
  }
  return IM_RTN_NOTHING;
}

// Ends at the first taker: with Shift the entity hit, then the active object if it has an event
// for the click, and last the context menu.
void CCmdCmd::RightButton(const MOUSEPKT* p) {
  const bool docActions = AsBool(MsgSlot(hCsrDoc, MSG_DocFileHasObjectMenus));
  MSGS_CmdHitTest h{nullptr, 1, 0};
  if (docActions && AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown))) {
    pgp[hCsrEnt] = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
    if (IMObject* e = pgp[hCsrEnt]) {
      Msg(MSG_CmdSelActiveObj, MpPtr(e));
      if (e->Msg(MSG_EntDfltRightClick, MpPtr(p))) return;
    }
  }
  pgp[151] = pgp[hCurCanvas];
  pgp[152] = static_cast<IMObject*>(MsgSlot(hCurCanvas, MSG_CnvGetView));
  // The selection is emptied first, so a click that hits nothing does not act on the object chosen
  // before.
  Msg(MSG_CmdSelActiveObj, 0);
  if (docActions) {
    pgp[hCsrEnt] = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
    Msg(MSG_CmdSelActiveObj, MpPtr(pgp[hCsrEnt]));
    if (IMObject* a = pgp[hActiveObj]) {
      MSGS_DbFindEvent f{2, nullptr};
      if (a->Msg(MSG_DbFindEvent, MpPtr(&f)) && a->Msg(MSG_EntDfltRightClick, MpPtr(p))) return;
    }
  }
  // The window manager opens the view's default menu at the packet's point:
  // the view is the control the packet came to, the menu the document's.
  MSGS_WMgrContextMenu menu{p->target ? p->target : AsControl(pgp[hCurCanvas]), p->x, p->y, 0, 0};
  MsgSlot(hWinMgr, MSG_WMgrContextMenu, MpPtr(&menu));
}
