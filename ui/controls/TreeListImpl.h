// The tree lists. Invariants: every item's position equals its index and
// its text index too (texts are kept with the items); the visible count is
// the number of items marked visible by the last visibility pass, which
// runs after every change of the items or of an expanded flag; top stays
// within 0 and the visible count. Tooltips are owned by their items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/ScrollPortImpl.h"
#include "tarnw/TreeList.h"

struct TREEITEM {
  std::u16string text;
  void* value = nullptr;
  IImage* image = nullptr;  // the caller's
  IStr* tip = nullptr;      // owned
  int32_t level = 0;
  int32_t position = 0;
  bool expanded = false;
  bool visible = false;
  bool hasChildren = false;
};

// What both tree lists share: the items, the selection, the visibility,
// the scroll bar and the messages that read and change them.
class CTreeBase : public CControl {
 public:
  CTreeBase(IControl* parent, uint32_t id);
  ~CTreeBase() override;
  ITreeCtl* Tree() noexcept { return static_cast<ITreeCtl*>(Ctl()); }

  // For the tests.
  int32_t Top() const noexcept { return m_top; }
  int32_t VisibleCount() const noexcept { return m_visCount; }
  bool BarShown() const noexcept { return m_bar.Shown(); }
  IScrollBarCtl* Bar() const noexcept { return m_bar.Bar(); }
  const TREEITEM* Item(int32_t i) const noexcept {
    return i >= 0 && static_cast<size_t>(i) < m_items.size() ? &m_items[static_cast<size_t>(i)] : nullptr;
  }
  int32_t Hover() const noexcept { return m_hover; }
  int32_t ItemHeight() const noexcept { return m_itemHeight; }

 protected:
  // The dispatch of the messages both answer; null `handled` when the id is
  // not one of them.
  void* BaseMsg(MSGID id, MPPTR mp, bool* handled);
  // What a list does not answer itself: the messages both answer, then the
  // database and control protocols; anything else answers 0.
  void* RestMsg(MSGDISPATCH);
  int32_t Count() const noexcept { return static_cast<int32_t>(m_items.size()); }
  TREEITEM* ItemAt(int32_t i) noexcept { return const_cast<TREEITEM*>(Item(i)); }
  void Visibility();
  // The pass over one item appended after the last pass.
  void VisibilityOfLast();
  // The index of the visible item under y, or -1.
  int32_t RowAt(int32_t y) const;
  void UpdateBar();
  // Opens or closes the item's children and repaints.
  void ToggleExpanded(TREEITEM* it);
  void RunPendingBar();
  void Choose(int32_t index);
  void Capture(bool on);
  void SetCursor();
  void* OnScrollChanged();
  void ClearItems() noexcept;

  std::vector<TREEITEM> m_items;
  int32_t m_sel = -1;
  int32_t m_top = 0;
  int32_t m_visCount = 0;
  int32_t m_itemHeight = 20;
  int32_t m_hover = -1;
  uint32_t m_back = 118;
  CScrollPort m_bar;
  bool m_fBarPending = false;
  // Where the last visibility pass stopped, so that an appended item costs
  // one step.
  bool m_fVisShowing = true;
  int32_t m_visMark = 0;
};

class CTreeList final : public CTreeBase {
 public:
  CTreeList(IControl* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnPaint();
};

class CTreeList2 final : public CTreeBase {
 public:
  CTreeList2(IControl* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;
  int32_t Hot() const noexcept { return m_hot; }
  int32_t Current() const noexcept { return m_current; }
  bool TreeMode() const noexcept { return m_fTreeMode; }

 private:
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnPaint();
  void* OnTooltip(const CTLHOVER* h);
  void* OnRemove(int32_t index);
  void* OnSetText(const MSGS_TreeSetItemText* r);
  void* OnSetTip(const MSGS_TreeSetItemTip* r);
  void* OnSetSel(int32_t index);
  void ItemClick(int32_t index, int32_t kind);

  int32_t m_current = -1, m_hot = -1;
  bool m_fTreeMode = false;
  bool m_fHasImages = false;
  RECT m_rcOffered{};
};

// Draws the framework's image `id` (the expander and mark images the tree
// lists and the grid's tree rows share) with its corner at (x, y).
void DrawResImage(IMObject* draw, uint32_t id, int32_t x, int32_t y);

IControl* MakeTreeListFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeTreeList2FromTemplate(const char16_t** cursor, IControl** parent);
