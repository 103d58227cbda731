// The frame of the document's drawing pages: a control of the property
// sheet that adds itself to the sheet, builds its children from a framework
// template at once and wires them on its first activation.
#pragma once

#include "dialogs/DlgHelpersImpl.h"

namespace dlgpeer {

// The page record given to the sheet: the head, then a field of the page's own.
struct DOCPAGEREC {
  PSPAGEHEAD head;
  void* own;
};
static_assert(sizeof(DOCPAGEREC) == 32 && offsetof(DOCPAGEREC, own) == 24);

class CDocPage : public CControl {
 public:
  ~CDocPage() override;
  void* Msg(MSGDISPATCH) final;
  IPSPage* AsPage() { return reinterpret_cast<IPSPage*>(static_cast<IMObject*>(this)); }

 protected:
  // sheetColours: the page takes the sheet's background colour as its own.
  CDocPage(IDocFile* doc, IPSheetCtl* sheet, const char16_t* title, uint32_t tpl, bool sheetColours);
  // Called on every activation, first telling whether it is the first.
  virtual void OnActivate(bool first) { (void)first; }
  virtual void OnDeactivate() {}
  // The page's own messages; IM_RTN_IGNORED hands them to the control.
  virtual void* OnMsg(MSGDISPATCH) { return IM_RTN_IGNORED; }
  // The document is being destroyed: whatever the page keeps of it lets go
  // (m_pDoc is null from then on).
  virtual void OnDocClosing() {}

  IMObject* m_pDoc;
  IMObject* m_pSheet;
  DOCPAGEREC m_rec{};
  bool m_fFirst = true;
};

}  // namespace dlgpeer
