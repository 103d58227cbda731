// The combo box. Invariants: the edit field is a child and lives as long as
// the box; the drop-down container holds the list as its child and is
// always a child of a live control: of the drop-down window while open, and
// of a hidden holder without parent (owned by the box) while closed. It is
// moved back into the holder before the window closes, so the window never
// releases it and it never keeps the closed window as parent. When the
// window goes without the box closing it (its owner closed it), it takes
// the container along; the list says so (MSG_TreeListGone) and the box
// forgets the container, the list and the window.
#pragma once

#include <cstdint>

#include "tarnw/ComboCtl.h"
#include "tarnw/Edit.h"
#include "tarnw/Window.h"

struct MSGS_BtnNotify;

class CComboCtl final : public CControl {
 public:
  CComboCtl(IControl* parent, uint32_t id, uint32_t dropHeight);
  ~CComboCtl() override;
  void* Msg(MSGDISPATCH) override;
  ITreeCtl* Combo() noexcept { return static_cast<ITreeCtl*>(Ctl()); }
  bool Complete() const noexcept { return m_pEdit && m_pPark && m_pBox && m_pList; }

  // For the tests.
  IEditCtl* EditField() const noexcept { return m_pEdit; }
  ITreeCtl* DropList() const noexcept { return m_pList; }
  IControl* DropBox() const noexcept { return m_pBox; }
  IWindow* DropWindow() const noexcept { return m_pWin; }
  bool IsOpen() const noexcept { return m_fOpen; }
  int32_t DropHeight() const noexcept { return m_dropHeight; }

 private:
  void* OnComboResize(const RECT* offered);
  void* OnComboDraw();
  void* OnComboShow(bool show);
  void* OnComboKey(uint32_t key);
  void* OnClear();
  void* OnAddItem(MPPTR mp);
  void* OnSetSel(int32_t index);
  void* OnSelected(const MSGS_ItemChoice* r);
  void* OnListGone();
  void* OnCommit(const MSGS_EditText* r);
  void* OnButton(const MSGS_BtnNotify* r);
  void Open();
  // Takes the open drop-down down: container hidden and detached, tooltip
  // ended, window closed.
  void Shut();
  void Close();
  void SetEditText(const char16_t* text);
  void Paint() { Msg(MSG_CtlChanged, MpBool(true)); }

  IEditCtl* m_pEdit = nullptr;  // a child, owned through the child list
  IControl* m_pPark = nullptr;  // owned: holds the container while closed
  IControl* m_pBox = nullptr;   // the holder's or the window's child
  ITreeCtl* m_pList = nullptr;  // the box's child
  IWindow* m_pWin = nullptr;    // while open; the window releases itself on close
  int32_t m_dropHeight = 0;
  int32_t m_added = 0;  // items added since the last clear
  bool m_fOpen = false;
};

IControl* MakeComboCtlFromTemplate(const char16_t** cursor, IControl** parent);
