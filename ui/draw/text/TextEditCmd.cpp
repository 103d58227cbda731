// The code editor's commands on the document and the selection: control
// keys, context menus, script keywords, clipboard, drops, find and replace.
#include <algorithm>
#include <climits>

#include "draw/text/TextEditImpl.h"
#include "tarnw/Clipboard.h"
#include "tarnw/Dialog.h"
#include "tarnw/TreeList.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace {

// Turns user requests into operations on the cell buffer and its selection. Keys, menu choices and
// script words arrive through separate handlers, but end in the same few routines for copying,
// pasting, printing, saving and searching. Text from the clipboard or a drop is first reduced to
// single line feeds and then enters through one insertion routine, which also keeps the line
// numbers and the modified flag right. The find and replace dialogs deliver their words to a
// handler that resets the shared search position; later find-next commands continue from it in the
// mode the last dialog set.
enum : uint32_t { kMenuDocument = 100, kMenuSelection = 101 };

// One menu row: the label and the second string sent along with it. A row's place in its table
// fixes the number that OnItemSelected switches on, so moving an entry means moving its case too.
struct EDITMENUITEM {
  const char16_t* text;
  const char16_t* second;
};

// List 100 in the order of its item numbers; items 7 on exist only in a
// section of a split-pane page.
constexpr EDITMENUITEM kDocumentItems[] = {
    {u"Print", u"Print"},
    {u"Find", u"Find"},
    {u"Find Next", u"Find Next"},
    {u"Replace", u"Replace"},
    {u"Save", u"Save"},
    {u"SaveLnx", u"Save for Linux"},
    {u"Restore", u"Restore bookmark"},
    {u"Split", u"Split into two sections"},
    {u"Maximize", u"Make this section as large as possible"},
    {u"Share Evenly", u"Make all sections the same isze"},
    {u"Close Section", u"Close this section"},
};
// The number of leading entries shown when the editor is not in a pane; the pane commands must
// therefore stay behind them.
constexpr int32_t kDocumentItemsAlone = 6;

constexpr EDITMENUITEM kSelectionItems[] = {
    {u"Cut", u"Cut"},   {u"Copy", u"Copy"},           {u"Print", u"Print"},
    {u"Find", u"Find"}, {u"Find Next", u"Find Next"}, {u"Replace", u"Replace"},
};

// The values count the words of kScriptKeywords from 1, so both lists must keep the same order:
// SAVEAS is the fourth word and kSaveAs is 4.
enum ScriptCmd : uint32_t { kTextEditCmdPrint = 1, kSave, kSaveLnx, kSaveAs, kFind, kFindNext, kReplace };
constexpr char16_t kScriptKeywords[] = u"PRINT\0SAVE\0SAVELNX\0SAVEAS\0FIND\0FINDNEXT\0REPLACE\0";

constexpr char16_t kSaveFilters[] =
    u"0+All files\0*.*\0"
    u"0+Code files\0*.cpp;*.c;*.h\0"
    u"0+Text files\0*.txt\0";

}  // namespace

// Returns true when the key was consumed and false when it is no command here. Most commands leave
// the switch by break and so pass through Renumber, which restores the line numbers after a cut,
// paste or undo; printing and Escape return early because they change no cells.
bool CTextEdit::OnControlKey(uint32_t key) {
  // Control letters arrive as their place in the alphabet: Ctrl+C is 3, Ctrl+S is 19, Ctrl+Z is
  // 26.
  switch (key) {
    case 1: {  // Ctrl+A
      TXSEL* sel = m_pBfr->TxGetSel();
      sel->start = 0;
      sel->end = Count();
      break;
    }
    case 3:
      Copy();
      break;
    case 6:
      FindDialog(false);
      break;
    case 14:
    case KEY_F1 + 2:  // F3
      FindNext();
      break;
    case 16:
      Print();
      return true;
    case 18:
      FindDialog(true);
      break;
    case 19:
      Save(false, m_pName->StrPtr());
      break;
    case 22:
      Paste();
      break;
    case 24:
      Copy();
      DeleteSelection();
      break;
    case 25:
    case 26:
      if (key == 25)
        m_pBfr->TxRedo();
      else
        m_pBfr->TxUndo();
      // Undo and redo can change cells anywhere, so no earlier measurement is kept.
      m_nMeasured = 0;
      m_fModified = true;
      break;
    case KEY_ESC:
      return true;
    default:
      return false;
  }
  Renumber();
  return true;
}

// The selection decides which list opens, and the list's id travels back in the answer, so
// OnItemSelected reads the row against the menu that was really shown.
void CTextEdit::OpenMenu() {
  const TXSEL* sel = m_pBfr->TxGetSel();
  const bool selected = sel->start < sel->end;
  IControl* pop = MakePopupSelR2(selected ? kMenuSelection : kMenuDocument, this, m_menuPkt.window,
                                 m_menuPkt.x, m_menuPkt.y);
  if (!pop) return;
  const auto add = [pop](const char16_t* text, const char16_t* second) {
    MSGS_CtlSelAddItem item{text, second, nullptr, nullptr};
    pop->Msg(MSG_CtlSelAddItem, MpPtr(&item));
  };
  if (selected) {
    add(u"Selected text:    ", u"");
    for (const EDITMENUITEM& m : kSelectionItems) add(m.text, m.second);
  } else {
    // The title goes in before the entries, which makes the entry at index i answer as row i + 1:
    // Find has index 1 and arrives as row 2.
    add(m_nPaneNo ? u"Pane options:    " : u"Document:    ", u"");
    const int32_t n = m_nPaneNo ? static_cast<int32_t>(std::size(kDocumentItems)) : kDocumentItemsAlone;
    for (int32_t i = 0; i < n; ++i) add(kDocumentItems[i].text, kDocumentItems[i].second);
  }
  pop->CtlShow(true);
}

void* CTextEdit::OnItemSelected(const MSGS_CtlPopupSelDone2* r) {
  // Rows below 1 carry no command; the title is among them.
  if (!r || r->row < 1) return IM_RTN_NOTHING;
  if (r->id == kMenuSelection) {
    switch (r->row) {
      case 1:
        Copy();
        DeleteSelection();
        Renumber();
        Redraw();
        break;
      case 2:
        Copy();
        Renumber();
        Redraw();
        break;
      case 3:
        Print();
        break;
      case 4:
        FindDialog(false);
        break;
      case 5:
        FindNext();
        break;
      case 6:
        FindDialog(true);
        break;
    }
    return IM_RTN_NOTHING;
  }
  if (r->id != kMenuDocument) return IM_RTN_NOTHING;
  const MPPTR pane = MpU32(static_cast<uint32_t>(m_nPaneNo));
  // Pane number 0 means the editor stands alone. The page stays null then, and the pane commands
  // below do nothing.
  IMObject* page = m_nPaneNo ? m_pParent : nullptr;
  switch (r->row) {
    case 1:
      Print();
      break;
    case 2:
      FindDialog(false);
      break;
    case 3:
      FindNext();
      break;
    case 4:
      FindDialog(true);
      break;
    case 5:
      Save(false, m_pName->StrPtr());
      break;
    case 6:
      Save(true, m_pName->StrPtr());
      break;
    case 8:
      if (page) page->Msg(MSG_PSSplitPane, pane);
      break;
    case 9:
      if (page) page->Msg(MSG_PSMaximizePane, pane);
      break;
    case 10:
      if (page) page->Msg(MSG_PSShareEvenly, 0);
      break;
    case 11:
      if (page) page->Msg(MSG_PSClosePane, pane);
      break;
  }
  return IM_RTN_NOTHING;
}

// Lets a script run the same commands by name. A missing or empty keyword, or one that matches no
// case, has no effect.
void* CTextEdit::OnScriptCmd(const MSGS_CtlScriptCmd* r) {
  auto* svc = GPObj<IServices>(hServices);
  if (!r || !r->keyword || !*r->keyword || !svc) return IM_RTN_NOTHING;
  switch (svc->SvcMultiStrFind(kScriptKeywords, r->keyword)) {
    case kTextEditCmdPrint:
      Print();
      break;
    case kSave:
      Save(false, m_pName->StrPtr());
      break;
    case kSaveLnx:
      Save(true, m_pName->StrPtr());
      break;
    case kSaveAs:
      SaveAsDialog();
      break;
    case kFind:
    case kFindNext:
      FindDialog(false);
      break;
    case kReplace:
      FindDialog(true);
      break;
  }
  return IM_RTN_NOTHING;
}

// Offers the current name as the starting path, cut to fit DLG_PATH_MAX with its closing zero. The
// choice comes back through OnFileChosen, which does the saving.
void CTextEdit::SaveAsDialog() {
  const char16_t* name = m_pName->StrPtr();
  size_t n = 0;
  for (; name[n] && n + 1 < DLG_PATH_MAX; ++n) m_szSavePath[n] = name[n];
  m_szSavePath[n] = 0;
  int32_t filter = 0;
  MakeDlgFileNameSys(this, kSaveFilters, m_szSavePath, name, FDLG_SAVEAS, &filter, nullptr);
}

void* CTextEdit::OnFileChosen(const void* arg) {
  const auto* r = static_cast<const MSGS_DlgFileChosen*>(arg);
  if (!r || r->type != FDLG_SAVEAS || !r->path || !*r->path) return IM_RTN_NOTHING;
  // The document takes the new name only after the write succeeded; a failed save leaves the old
  // name in place.
  if (!Save(false, r->path)) return IM_RTN_NOTHING;
  // Without a target the editor itself keeps the new name, so that the
  // next Save goes to the same file.
  IMObject* target = m_pNotify ? m_pNotify : this;
  target->Msg(MSG_CtlSetDocPath, MpPtr(r->path));
  return IM_RTN_NOTHING;
}

void* CTextEdit::OnSetDocPath(const char16_t* path) {
  if (!path) return IM_RTN_NOTHING;
  m_pName->StrSet(path);
  // The stored name is the expanded path, while the tooltip below gets the path as it was passed
  // in.
  m_pName->StrExpandPath();
  if (m_pNotify) {
    m_pNotify->Msg(MSG_CtlSetTooltip, MpPtr(path));
    auto* svc = GPObj<IServices>(hServices);
    const char16_t* file = svc ? svc->SvcFindFileName(m_pName->StrPtr()) : nullptr;
    MSGS_TreeSetItemText t{file ? file : m_pName->StrPtr(), 0};
    m_pNotify->Msg(MSG_TreeSetItemText, MpPtr(&t));
  }
  // Colouring depends on the file's extension, so it has to follow the change of name.
  m_pBfr->ColorSyntax(Extension());
  return IM_RTN_NOTHING;
}

// Rebuilds the text from the cells' characters, without colours or line numbers. The line ends
// follow m_fSaveLf, which Save sets just for the length of a project save; at other times the
// result has CRLF.
void* CTextEdit::OnGetPlainText(IStr* out) {
  if (!out) return RtnInt(0);
  const TXECELL* c = Cells();
  const int32_t n = Count();
  std::u16string text(static_cast<size_t>(n), u'\0');
  for (int32_t i = 0; i < n; ++i) text[static_cast<size_t>(i)] = static_cast<char16_t>(c[i].unit);
  MSGS_StrSetN set{text.c_str(), static_cast<uint32_t>(n)};
  out->Msg(MSG_StrSetN, MpPtr(&set));
  out->StrSetLineEnds(m_fSaveLf ? STR_LINEENDS_LF : STR_LINEENDS_CRLF2);
  return RtnInt(1);
}

void CTextEdit::Copy() {
  const TXSEL* sel = m_pBfr->TxGetSel();
  IMObject* wm = pgp[hWinMgr];
  // An empty selection leaves the clipboard as it was.
  if (!wm || sel->start >= sel->end) return;
  const TXECELL* c = Cells();
  // Both ends are held inside the text. With 5 cells and a selection from 8 to 12, from is 8 and
  // to is 5; the reserve below then gets 0 instead of a negative length turned into a huge one.
  const int32_t from = std::max(sel->start, 0), to = std::min(sel->end, Count());
  std::u16string text;
  text.reserve(static_cast<size_t>(std::max(to - from, 0)));
  for (int32_t i = from; i < to; ++i) text.push_back(static_cast<char16_t>(c[i].unit));
  MRef<IStr> s(MakeStr());
  if (!s) return;
  MSGS_StrSetN set{text.c_str(), static_cast<uint32_t>(text.size())};
  s->Msg(MSG_StrSetN, MpPtr(&set));
  s->StrSetLineEnds(STR_LINEENDS_CRLF2);
  wm->Msg(MSG_WMgrCopyText, MpPtr(s.get()));
}

void CTextEdit::Paste() {
  DeleteSelection();
  IMObject* wm = pgp[hWinMgr];
  if (!wm) return;
  MRef<IStr> s(static_cast<IStr*>(wm->Msg(MSG_WMgrPasteText, 0)));
  if (!s) return;
  // The buffer keeps one line feed per line break, so carriage returns must go before InsertText
  // counts the characters, each of which becomes a cell.
  s->StrSetLineEnds(STR_LINEENDS_LF);
  InsertText(s.get());
}

// Inserts at the caret and leaves the caret behind the new text. Expects line breaks already
// reduced to line feeds, and does nothing for null or empty text.
void CTextEdit::InsertText(IStr* text) {
  const uint32_t n = text ? text->StrLen() : 0;
  const int32_t count = Count();
  // The new cell count must still fit an int32_t; comparing against the remaining room avoids
  // overflowing the sum itself.
  if (n == 0 || n > static_cast<uint32_t>(INT32_MAX - count)) return;
  const int32_t at = std::clamp(m_pBfr->TxGetCaret(), 0, count);
  m_pBfr->TxOpenGap(static_cast<uint32_t>(at), static_cast<int32_t>(n));
  // A gap that memory could not hold leaves the text as it was.
  if (Count() != count + static_cast<int32_t>(n)) return;
  TXECELL* c = Cells() + at;
  const char16_t* t = text->StrPtr();
  for (uint32_t i = 0; i < n; ++i) c[i] = {static_cast<uint16_t>(t[i]), 0, TX_COLOR_TEXT, 0, 0};
  m_pBfr->TxCommitGap();
  m_pBfr->TxSetCaret(at + static_cast<int32_t>(n));
  NeedMeasure(at, static_cast<int32_t>(n));
  m_fModified = true;
  // Only the new cells need a full walk. Behind them the numbering stops at the first cell that is
  // already right, so inserting a word without a line feed stays cheap in a long text.
  Renumber(at, at + static_cast<int32_t>(n));
  Redraw();
}

// Asks for Unicode text first and falls back to plain text. Unlike Paste it does not delete the
// selection, and the text goes in at the caret.
void* CTextEdit::OnDrop(const void* arg) {
  const auto* drop = static_cast<const MSGS_WinDrop*>(arg);
  IMObject* wm = pgp[hWinMgr];
  if (!drop || !wm) return RtnInt(1);
  MSGS_WMgrDropGet get{drop->data, CLIPIDX_UNICODETEXT};
  auto* s = static_cast<IStr*>(wm->Msg(MSG_WMgrDropGetText, MpPtr(&get)));
  if (!s) {
    get.index = CLIPIDX_TEXT;
    s = static_cast<IStr*>(wm->Msg(MSG_WMgrDropGetText, MpPtr(&get)));
  }
  if (!s) return RtnInt(1);
  MRef<IStr> text(s);
  text->StrSetLineEnds(STR_LINEENDS_LF);
  InsertText(text.get());
  return RtnInt(1);
}

void CTextEdit::FindDialog(bool replace) {
  IDialog* d = replace ? MakeDlgReplace(this, nullptr, u"Replace") : MakeDlgFind(this, nullptr, u"Find");
  if (!d) return;
  // The fields start with the words of the previous search.
  MSGS_DlgSetButton b{0, m_pFind->StrPtr()};
  d->Msg(MSG_DlgSetButton, MpPtr(&b));
  if (replace) {
    MSGS_DlgSetButton r{4, m_pReplace->StrPtr()};
    d->Msg(MSG_DlgSetButton, MpPtr(&r));
  }
  TextEditDblClick() = true;
}

void* CTextEdit::OnDlgFind(const void* arg) {
  const auto* r = static_cast<const MSGS_DlgResult*>(arg);
  // A dialog closed without a choice searches nothing.
  if (!r || r->button == DLGBTN_NONE || !r->text || !*r->text) return IM_RTN_NOTHING;
  m_pFind->StrSet(r->text);
  // A new search begins at the top of the text, not at the caret.
  m_nFindPos = 0;
  m_fReplaceMode = false;
  FindNext();
  return IM_RTN_NOTHING;
}

void* CTextEdit::OnDlgReplace(const void* arg) {
  const auto* r = static_cast<const MSGS_DlgReplace*>(arg);
  if (!r || r->button == DLGBTN_NONE || !r->find || !*r->find) return IM_RTN_NOTHING;
  m_pFind->StrSet(r->find);
  m_pReplace->StrSet(r->replacement ? r->replacement : u"");
  m_nFindPos = 0;
  // From here on FindNext passes to ReplaceNext, so F3 replaces the next match until a find dialog
  // clears the mode.
  m_fReplaceMode = true;
  ReplaceNext();
  return IM_RTN_NOTHING;
}

// Looks for m_pFind from m_nFindPos on and returns nonzero with the match's index in *at. The
// whole text is copied for each call, so edits between two searches are always seen.
int32_t CTextEdit::Search(int32_t* at) {
  // The cells hold single line feeds, so text positions are cell indexes.
  const TXECELL* c = Cells();
  const int32_t n = Count();
  std::u16string text(static_cast<size_t>(n), u'\0');
  for (int32_t i = 0; i < n; ++i) text[static_cast<size_t>(i)] = static_cast<char16_t>(c[i].unit);
  MRef<IStr> s(MakeStr());
  if (!s) return 0;
  MSGS_StrSetN set{text.c_str(), static_cast<uint32_t>(n)};
  s->Msg(MSG_StrSetN, MpPtr(&set));
  *at = s->StrFind(m_pFind->StrPtr(), static_cast<uint32_t>(m_nFindPos));
  return *at >= 0;
}

void CTextEdit::FindNext() {
  if (m_nFindPos < 0) return;
  if (m_fReplaceMode) {
    ReplaceNext();
    return;
  }
  TXSEL* sel = m_pBfr->TxGetSel();
  int32_t a = -1;
  if (!Search(&a)) {
    // A position of -1 marks the search as finished: further find-next commands return at once
    // until a dialog sets it back to 0.
    m_nFindPos = -1;
    sel->anchor = sel->start = sel->end;
  } else {
    m_nFirstLine = std::max(Cells()[a].line - 1, 1);
    const int32_t e = a + static_cast<int32_t>(m_pFind->StrLen());
    *sel = {a, a, e};
    // The next search starts behind this match. A three-letter word found at 10 selects 10 to 13
    // and continues from 13, so matches never overlap.
    m_nFindPos = e;
  }
  Redraw();
}

// Replaces one match per call by selecting it, deleting the selection and inserting the
// replacement at the caret. An empty replacement just deletes the match.
void CTextEdit::ReplaceNext() {
  if (m_nFindPos < 0) return;
  TXSEL* sel = m_pBfr->TxGetSel();
  int32_t a = -1;
  if (!Search(&a)) {
    m_nFindPos = -1;
    sel->anchor = sel->start = sel->end;
    Redraw();
    return;
  }
  m_nFirstLine = std::max(Cells()[a].line - 1, 1);
  *sel = {a, a, a + static_cast<int32_t>(m_pFind->StrLen())};
  DeleteSelection();
  const int32_t len = static_cast<int32_t>(m_pReplace->StrLen());
  if (len > 0) InsertText(m_pReplace);
  *m_pBfr->TxGetSel() = {a, a, a + len};
  // Continuing behind the replacement keeps it from being searched again; otherwise replacing "a"
  // with "aa" would find its own result each time.
  m_nFindPos = a + len;
  Renumber();
  Redraw();
}
