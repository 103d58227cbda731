// The split-pane page: one text document in sections stacked from top to
// bottom, each a code editor over the same buffer, with a divider bar above
// every section but the first.
//
// Invariants:
// - m_sections is never empty once the page is made; the shares add up to
//   1 (within rounding) and each is positive.
// - Section i's editor has pane number i + 1 and its divider id i after
//   every change of the list.
// - Editors and dividers are children of the page: its child list holds
//   their one reference each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarnw/DividerBar.h"
#include "tarnw/PropSheet.h"
#include "tarnw/TextEdit.h"

// The page record given to the sheet: its head, then a null.
struct SPLITPAGEREC {
  PSPAGEHEAD head;
  void* reserved;
};
static_assert(sizeof(SPLITPAGEREC) == 32 && offsetof(SPLITPAGEREC, reserved) == 24);

// The smallest section: its height halved must exceed 21.
constexpr int32_t SPLIT_MIN_SECTION = 44;
constexpr int32_t SPLIT_DIVIDER = 4;

class CSplitterPSPage final : public CControl {
 public:
  CSplitterPSPage(const char16_t* title, IMObject* context, IPSheetCtl* sheet, void* user);
  ~CSplitterPSPage() override;
  bool Complete() const noexcept { return m_pTitle && m_pPath; }
  void* Msg(MSGDISPATCH) override;
  IPSPage* AsPage() { return static_cast<IPSPage*>(Ctl()); }

  struct SECTION {
    IControl* editor;
    IControl* divider;
    double share;
    int32_t minHeight;
    int32_t height;
  };
  const std::vector<SECTION>& Sections() const noexcept { return m_sections; }
  bool AddSection(size_t at, IControl* editor, double share);

 private:
  void* OnResize(RECT* offered);
  void* OnDraw();
  void* OnSetTooltip(const char16_t* text);
  void* OnDividerMoved(const MSGS_CtlDividerDrag* r);
  void* OnTreeSetItemText(const void* r);
  void* OnActivate();
  void* OnSetPath(const char16_t* path);
  void* OnRelay(const char16_t* keyword);
  void* OnSplit(int32_t number);
  void* OnMaximize(int32_t number);
  void* OnShareEvenly();
  void* OnClose(int32_t number);
  void* OnPaneEditor(uint32_t* cursor);
  void Renumber();
  void Relayout();
  void SelectInSheet(const char16_t* text);
  int32_t FreeHeight() const;

  IMObject* m_pSheet;  // the parent
  IMObject* m_pContext;
  std::vector<SECTION> m_sections;
  SPLITPAGEREC m_rec{};
  IStr* m_pTitle = nullptr;
  IStr* m_pPath = nullptr;
  bool m_fFirstActivation = true;
  IStr* m_pTip = nullptr;
};
