// The document manager. Invariants:
// - m_counted holds the documents opened or created through MSG_DMgrOpenDoc
//   and MSG_DMgrOpenNamed and not yet closed; only their closing counts
//   down, so a document loaded for its data cannot end the program while a
//   counted one is still open. When the last counted one closes outside
//   shut-down the program is asked to end, after every document with
//   unsaved changes had the chance to ask first.
// - m_lastOpened and the cursor slots never hold a document that reported
//   its closing; a closed document is released through the main queue.
// - Every path is expanded into a buffer of SVC_MAX_PATH units, and one that
//   does not fit is refused rather than cut.
#pragma once

#include <string>
#include <vector>

#include "tarnw/DocMgr.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

class CDocMgr final : public IMObject {
 public:
  CDocMgr();
  ~CDocMgr() override;
  void* Msg(MSGDISPATCH) override;

  // The owner of the first registered type with the path's extension.
  IMObject* OwnerOf(const char16_t* path) const;
  // The filter list of a file dialog (a double-zero list of items).
  std::u16string BuildFilters(FDLGTYPE type, const char16_t* initPath) const;
  // The 0-based number of the first filter whose patterns match the path's
  // extension; 0 when none does.
  static int32_t PreselectFilter(const std::u16string& filters, const char16_t* path);
  const std::vector<std::u16string>& History() const { return m_history; }
  int32_t OpenCount() const { return static_cast<int32_t>(m_counted.size()); }
  bool NoWindows() const { return m_noWindows != 0; }
  // Why the last open of a document failed, naming it; empty when it
  // opened.
  const std::u16string& OpenFailure() const { return m_openFailure; }

 private:
  // Documents and types.
  void* OnAddDocType(const MSGS_DMgrAddDocType* r);
  void* OnOpenDoc(const MSGS_DMgrOpenDoc* r);
  void* OnOpenDocCopy(const MSGS_DMgrOpenDoc* r);
  void* OnOpenNamed(const MSGS_DMgrOpenNamed* r);
  void* OnNewNamed(const MSGS_DMgrNewNamed* r);
  void* OnNewDoc(const char16_t* path);
  void* OnLoadDoc(const char16_t* path);
  void* OnFindDoc(const char16_t* path);
  void* OnDocClosed(IDocFile* doc);
  void* OnSetCurDoc(IDocFile* doc);
  void* OnShutdown();
  void* OnCurDocFolder();
  void* OnCountViewed();
  void* OnEraseCsrAll(bool on);
  void* OnToEveryDoc(MSGID id, MPPTR mp);
  void* OnToCurDoc(MSGID id, MPPTR mp);
  // Switching, reverting and closing views.
  void* OnSwitchDoc(const MSGS_DMgrSwitchDoc* r);
  void* OnRevert();
  void* OnCloseDocViews(IDocFile* doc);
  // Automatic save.
  void* OnSetAutoSave();
  void* OnAutoSaveTick();
  // The document set.
  void* OnSaveDocSet(IStr* text);
  void* OnLoadDocSet(IStr* text);
  // File dialogs.
  void* OnStartDlg(FDLGTYPE type, const char16_t* initPath);
  void* OnFileDlg(MSGS_DMgrFileDlg* r);
  void* OnFileDone(const MSGS_DlgFileChosen* r);
  // Windows and placement.
  void* OnAddView(const MSGS_DMgrAddView* r);
  void* OnDefWinPlace(WINPLACE* out);
  void* OnFitWinPlace(WINPLACE* p);
  void* OnCtlWinPlace(const MSGS_DMgrCtlWinPlace* r);
  void* OnMakeDocWindow(const MSGS_DMgrMakeDocWindow* r);
  void* OnMakeDocView(const MSGS_DMgrMakeDocView* r);
  void* OnTileViews(IMObject* view);
  void* OnCanvasOfCtl(IControl* ctl);
  void* OnCanvasOfWin(IControl* ctl);

  // Where a window of the document goes when another takes its place: the
  // window of its first view, else what the document says.
  bool PlaceOfDoc(IDocFile* doc, WINPLACE* out);
  void EndTooltip();
  void MarkUndoLimit();
  void Count(IMObject* doc);
  bool Uncount(IMObject* doc);
  void FillRscDocPath(const char16_t* path);
  IMObject* OwnerOpen(IMObject* owner, const char16_t* path, WINPLACE* placement, uint8_t templateMode);
  std::u16string WhyNoOwner(const char16_t* path) const;
  void TellNotOpened(const std::u16string& why);
  void* OnShowHeldAlerts();
  std::vector<IDocFile*> OpenDocs() const;
  IDocFile* CurDoc() const { return static_cast<IDocFile*>(pgp[hCurDoc]); }

  std::vector<DOCTYPE> m_types;
  int32_t m_openFilter = 1;
  int32_t m_saveFilter = 1;
  std::u16string m_filters;  // the list built for the last dialog
  IDocFile* m_lastOpened = nullptr;
  std::vector<IMObject*> m_counted;
  char16_t m_dialogPath[DLG_PATH_MAX] = {};
  uint8_t m_noWindows = 0;
  uint8_t m_switchDlgOpen = 0;
  uint8_t m_templateMode = 0;
  std::vector<std::u16string> m_history;  // switched-to paths, oldest first
  IMObject* m_canvasWin = nullptr;        // the window of the last MSG_DMgrCanvasOfWin
  std::u16string m_openFailure;
  std::vector<std::u16string> m_heldAlerts;  // told once a window is there
};

namespace docs {

// Expands macros and prefix characters of a path into out (SVC_MAX_PATH
// units); false, with out empty, when there is none or it does not fit.
bool Expand(const char16_t* path, char16_t* out);
// A path in the file system's UTF-8.
std::string Utf8(const std::u16string& text);
// A log line: the text, then the second text when there is one.
void Log(const char16_t* text, const char16_t* text2 = nullptr);
bool FileExists(const char16_t* path);
bool ShuttingDown();

}  // namespace docs
