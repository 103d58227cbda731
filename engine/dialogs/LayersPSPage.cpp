// The "Layers" page: the layer grid of the document property dialog.
#include <new>

#include "dialogs/DocPageImpl.h"
#include "dialogs/LayerRowsImpl.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {
namespace {

constexpr uint32_t kLayersPageTpl = 903;
constexpr uint32_t kLayersPageGridId = 801;

class CLayersPSPage final : public CDocPage {
 public:
  // The mode leaves out marking the document at every change and reporting each touched layer, but
  // scans for used layers before a purge.
  CLayersPSPage(IDocFile* doc, IPSheetCtl* sheet)
      : CDocPage(doc, sheet, u"Layers", kLayersPageTpl, true), m_rows(this, {false, false, true}) {
    m_rows.SetDoc(m_pDoc);
  }
  ~CLayersPSPage() override { Unsubscribe(m_pDoc, this); }

 private:
  // Subscribes at every activation because OnDeactivate ends the subscription; the controls and
  // rows are set up once.
  void OnActivate(bool first) override {
    SubscribeDoc(m_pDoc, this, {MSG_LayerSetCurId, MSG_LayerChanged});
    if (first) {
      MsgTo(m_pDoc, MSG_LayerScanUsed);
      // The current id has to be known before Build, whose Fill marks its row.
      m_rows.SetCur(AsU32(MsgTo(static_cast<IMObject*>(MsgTo(m_pDoc, MSG_LayerGetCur)), MSG_DbId)));
      for (uint32_t id : {kLyrBtnHideAll, kLyrBtnShowAll, kLyrBtnLockAll, kLyrBtnUnlockAll, kLyrBtnPurge})
        if (IControl* b = Child(this, id)) b->CtlSetNotify(this);
      IControl* grid = Child(this, kLayersPageGridId);
      if (grid) {
        grid->CtlSetNotify(this);
        grid->CtlSetBkColor(m_clr4);
      }
      // A missing grid is passed on too: Build then clears its records and stops.
      m_rows.Build(grid);
    }
  }

  // The records go with the document, so the rows drop their pointers now.
  void OnDocClosing() override { m_rows.ForgetDoc(); }

  void OnDeactivate() override {
    Unsubscribe(m_pDoc, this);
    m_rows.GridOf().EndEdit();
  }

  void* OnMsg(MSGDISPATCH) override {
    // The shared rows get the first look, and what they decline is handled below.
    if (void* rtn = nullptr; m_rows.Route(idMsg, mp, &rtn)) return rtn;
    switch (idMsg) {
      case MSG_SubNotice: {
        const auto* n = MPARMPTR(const MSGS_SubNotice*);
        m_rows.OnNotice(n);
        // A new current layer also marks the sheet's control as changed.
        if (n && n->event == MSG_LayerSetCurId && m_pSheet) AsControl(m_pSheet)->CtlChanged(true);
        return IM_RTN_NOTHING;
      }
    }
    return IM_RTN_IGNORED;
  }

  CLayerRows m_rows;
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeLayersPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CLayersPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}
