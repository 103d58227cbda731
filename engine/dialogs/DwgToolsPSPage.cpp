// The "Drawing Tools" page of the document property dialog: the drawing
// tools (switches, tracking mode, current grid's fields) on a page, and the
// colour picker that a right click opens on a colour field's row.
#include <new>

#include "dialogs/DocPageImpl.h"
#include "dialogs/DwgToolsImpl.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {
namespace {

constexpr uint32_t kDwgToolsPageTpl = 901;
constexpr uint32_t kDwgToolsPageGridId = 721;

class CVelToolsPSPage final : public CDocPage {
 public:
  CVelToolsPSPage(IDocFile* doc, IPSheetCtl* sheet)
      : CDocPage(doc, sheet, u"Drawing Tools", kDwgToolsPageTpl, true),
        m_tools(m_pDoc, static_cast<IMObject*>(MsgTo(m_pDoc, MSG_GridGetCur))) {}
  ~CVelToolsPSPage() override { DropPicker(); }

 private:
  void OnActivate(bool first) override {
    if (first) m_tools.Wire(this, this, kDwgToolsPageGridId, m_clr4);
  }

  void OnDeactivate() override {
    DropPicker();
    m_tools.GridOf().EndEdit();
  }

  void OnDocClosing() override {
    DropPicker();
    m_tools.ForgetDoc();
  }

  void* OnMsg(MSGDISPATCH) override {
    if (void* r = m_tools.OnMsg(idMsg, mp, this); r != IM_RTN_IGNORED) return r;
    switch (idMsg) {
      case MSG_GrdCellButton:
        return OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
      case MSG_DlgColorPicked:
        return OnColor(MPARMPTR(const MSGS_DlgColorPicked*));
    }
    return IM_RTN_IGNORED;
  }

  // Only a colour field's row opens the picker: any other field would take
  // a colour value it does not hold.
  void* OnCellButton(const MSGS_GrdCellButton* r) {
    if (!r || r->grid != m_tools.GridOf().Ctl() || !m_pDoc) return IM_RTN_NOTHING;
    const MDFIELD* f = FieldAt(m_tools.Fields(), r->row);
    if (!f || f->type != ENTDATA_COLOR || !f->value || (f->flags & MDF_RO)) return IM_RTN_NOTHING;
    DropPicker();
    m_pickRow = r->row;
    COLORSELFN make = ColorSelectMaker();
    m_pPicker = make ? make(m_pDoc, this, *static_cast<uint32_t*>(f->value), &m_pickRow) : nullptr;
    return IM_RTN_NOTHING;
  }

  void* OnColor(const MSGS_DlgColorPicked* a) {
    m_pPicker = nullptr;
    if (!a || a->user != &m_pickRow || !a->color) return IM_RTN_NOTHING;
    const MDFIELD* f = FieldAt(m_tools.Fields(), m_pickRow);
    if (!f || f->type != ENTDATA_COLOR || !f->value) return IM_RTN_NOTHING;
    *static_cast<uint32_t*>(f->value) = *a->color;
    m_tools.GridChanged(f->value);
    return IM_RTN_NOTHING;
  }

  void DropPicker() {
    if (m_pPicker) m_pPicker->Msg(MSG_CtlClientGone, 0);
    m_pPicker = nullptr;
  }

  CDwgTools m_tools;
  IMObject* m_pPicker = nullptr;
  int32_t m_pickRow = 0;
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeVelToolsPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CVelToolsPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}
