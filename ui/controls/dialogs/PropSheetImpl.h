// The property sheet. Invariants:
// - m_pages holds every page added, in tree order: the tree entry i carries
//   m_pages[i] as its user value. The sheet holds one reference to each page.
// - At most one page, the current one, is in the sheet's sub-list once the
//   first rebuild ran; the others are detached and kept by the sheet alone.
//   Before it, every page still stands where its constructor put it.
// - The tree is the sheet's first child and the divider its second, so
//   that both dock before the page.
#pragma once

#include <vector>

#include "tarnw/DividerBar.h"
#include "tarnw/PropSheet.h"
#include "tarnw/TreeList.h"

// The narrowest page tree.
constexpr int32_t PS_MIN_MENU = 20;

class CPropSheetCtl final : public CControl {
 public:
  CPropSheetCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, int32_t menuWidth, int32_t mode);
  ~CPropSheetCtl() override;
  void* Msg(MSGDISPATCH) override;

  IPSheetCtl* Sheet() noexcept { return reinterpret_cast<IPSheetCtl*>(Ctl()); }
  ITreeCtl* Tree() noexcept { return m_pTree; }
  IControl* Divider() noexcept { return m_pDivider; }
  int32_t Mode() const noexcept { return m_nMode; }

 private:
  void* OnDrawSheet();
  void* OnDividerDrag(const MSGS_CtlDividerDrag* r);
  void* OnAddPage(PSPAGEHEAD* rec);
  void* OnRebuild();
  void* OnShowPage(PSPAGEHEAD* rec);
  void* OnSetMenuWidth(int32_t w);
  void* OnRemovePage(PSPAGEHEAD* rec);
  void* OnEnumPages(int32_t* index);
  void* OnSetPageTip(const MSGS_PSSetPageTip* r);
  void* ToTree(MSGID id, MPPTR mp);

  int32_t IndexOf(const PSPAGEHEAD* rec) const;
  // The current page leaves: deactivated and detached.
  void HideCurrent();
  // The dialog host's owner, or the application when the sheet is in no
  // dialog.
  IMObject* Asker();

  ITreeCtl* m_pTree = nullptr;
  IControl* m_pDivider = nullptr;
  std::vector<PSPAGEHEAD*> m_pages;
  PSPAGEHEAD* m_pCurrent = nullptr;
  int32_t m_nCurrent = -1;
  int32_t m_nMenuWidth;
  int32_t m_nMode;
  bool m_fRebuildPending = true;
};

IControl* MakePropSheetFromTemplate(const char16_t** cursor, IControl** parent);
