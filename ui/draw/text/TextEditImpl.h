// The code editor's object.
//
// Invariants:
// - m_pBfr holds TXECELL cells; after every edit made here the cells are
//   renumbered, so each cell's line is the 1-based count of line feeds
//   before it plus one, and a line feed's advance is 0x4000 or 0x10000.
// - m_nFirstLine >= 1. m_nColumnX is -1 whenever no vertical move is in
//   progress.
// - m_nAutoStep != 0 exactly while the autoscroll timer runs and the mouse
//   is captured.
// - m_fModified is set by every change of the cells and cleared only by a
//   save that reached the disk.
#pragma once

#include <cstdint>

#include "tarnc.h"
#include "tarnw/Popups.h"
#include "tarnw/ScrollBar.h"
#include "tarnw/TextEdit.h"

class CTextEdit final : public CControl {
 public:
  CTextEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, ITxBfr* bfr, IStr* name);
  ~CTextEdit() override;
  bool Complete() const noexcept { return m_pBfr && m_pName && m_pScratch && m_pFind && m_pReplace; }
  void* Msg(MSGDISPATCH) override;
  IMLTextCtl* Ml() noexcept { return static_cast<IMLTextCtl*>(Ctl()); }

  // What tests and the split-pane page read.
  ITxBfr* Buffer() const noexcept { return m_pBfr; }
  int32_t FirstLine() const noexcept { return m_nFirstLine; }
  int32_t VisibleRows() const noexcept { return m_nVisibleRows; }
  int32_t LineHeight() const noexcept { return m_nLineHeight; }
  int32_t GutterWidth() const noexcept { return m_nGutter; }
  int32_t TabWidth() const noexcept { return m_nTabWidth; }
  int32_t TextLeft() const noexcept { return m_rcOuter.left + m_nGutter + 4 * m_nTextHeight / 20; }
  int32_t HitOriginX() const noexcept { return m_rcOuter.left + m_nGutter + 4; }
  int32_t PaneNo() const noexcept { return m_nPaneNo; }
  int32_t FindPos() const noexcept { return m_nFindPos; }
  bool Modified() const noexcept { return m_fModified; }
  int32_t PagesPrinted() const noexcept { return m_nPagesPrinted; }
  // The cell index under a point: -1 left of the text, -2 above the rows,
  // -3 below them.
  int32_t HitTest(int32_t x, int32_t y);

 private:
  // TextEdit.cpp: loading, numbering, measuring, painting, hit test.
  void* OnLoadText(IStr* text);
  void* OnDraw();
  void* OnScrollChanged(const MSGS_ScrollChanged* r);
  void* OnGotoIndex(int32_t index);
  void* OnPaneEditor();
  void Measure();
  void Paint();
  void DrawCaret(IMObject* draw, int32_t x, int32_t rowTop);
  void ClipPush(IMObject* draw);
  // From cell `from` on; the cells before it keep their numbers, and the
  // cells from `settled` on are as the last renumbering left them, so the
  // walk ends at the first of them whose number is already right.
  void Renumber(int32_t from = 0, int32_t settled = INT32_MAX);
  // Cells inserted since the last paint are measured alone; any other
  // change after them measures everything.
  void NeedMeasure(int32_t at, int32_t n);
  void CellsRemoved();
  void KeepVisible(int32_t index);
  void Redraw() { Msg(MSG_CtlChanged, MpBool(true)); }
  TXECELL* Cells() const;
  int32_t Count() const;
  int32_t LastLine() const;
  const char16_t* Extension() const;

  // TextEditKeys.cpp: keys, navigation, mouse and autoscroll.
  void* OnKey(uint32_t key);
  bool OnNavKey(uint32_t key);
  void TypeKey(uint32_t key);
  void DeleteSelection();
  void SetColumn();
  int32_t CellAtColumn(int32_t line, int32_t x) const;
  void MoveTo(int32_t p);
  void ExtendTo(int32_t p);
  void* OnMouse(const MOUSEPKT* pkt);
  void SelectWord();
  void StartAutoscroll(const MOUSEPKT* pkt, int32_t step);
  void StopAutoscroll();
  void* OnTimer(uint32_t id);
  void* OnAutoscrollTick();
  bool HasFocus();

  // TextEditCmd.cpp: control keys, menus, script keywords, clipboard,
  // drops, find and replace.
  bool OnControlKey(uint32_t key);
  void OpenMenu();
  void* OnItemSelected(const MSGS_CtlPopupSelDone2* r);
  void* OnScriptCmd(const MSGS_CtlScriptCmd* r);
  void* OnSetDocPath(const char16_t* path);
  void* OnGetPlainText(IStr* out);
  void* OnDrop(const void* drop);
  void* OnDlgFind(const void* r);
  void* OnDlgReplace(const void* r);
  void* OnFileChosen(const void* r);
  void Copy();
  void Paste();
  void InsertText(IStr* text);
  void FindDialog(bool replace);
  void FindNext();
  void ReplaceNext();
  int32_t Search(int32_t* at);
  void SaveAsDialog();

  // TextEditCmdFile.cpp: saving and printing.
  bool Save(bool lineFeeds, const char16_t* path);
  void Print();
  int32_t PaintHeader(IMObject* draw);

  CTRLLOC m_locCopy{};
  IStr* m_pName = nullptr;  // owned
  IMObject* m_pProject = nullptr;
  int32_t m_nPaneNo = 0;
  ITxBfr* m_pBfr = nullptr;  // referenced
  IMObject* m_pFont = nullptr;
  int32_t m_nTextHeight = 20;
  int32_t m_nSpace = 0, m_nTabWidth = 0, m_nGutter = 0;
  int32_t m_nFirstLine = 1;
  int32_t m_nLineHeight = 20;
  int32_t m_nVisibleRows = 0;
  bool m_fCaretShown = true;
  bool m_fExtending = false;
  int32_t m_nMovingEnd = 0;
  int32_t m_nColumnX = -1;
  int32_t m_nColumnLine = 0;
  int32_t m_nAutoStep = 0;
  MOUSEPKT m_autoPkt{};
  IScrollBarCtl* m_pScroll = nullptr;  // child, referenced
  bool m_fPrinting = false;
  IMObject* m_pDrawUse = nullptr;
  int32_t m_nMeasured = 0;
  int32_t m_nDirtyFrom = 0, m_nDirtyTo = 0;  // inserted cells not measured yet
  int32_t m_nLastPrinted = INT32_MAX;
  int32_t m_nPage = 0;
  int32_t m_nHeader = 0;
  int32_t m_nPagesPrinted = 0;
  IStr* m_pScratch = nullptr;
  MOUSEPKT m_menuPkt{};
  bool m_fMenuSuppressed = false;
  int32_t m_nFindPos = -1;
  IStr* m_pFind = nullptr;
  IStr* m_pReplace = nullptr;
  bool m_fReplaceMode = false;
  bool m_fSaveLf = false;
  bool m_fModified = false;
  char16_t m_szSavePath[1024] = {};  // the save dialog's buffer
};

// The code editor's shared state: the process-wide double-click flag.
bool& TextEditDblClick();
