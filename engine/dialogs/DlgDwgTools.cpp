// The drawing tools: the current document's alignment switches (grid,
// snap, ortho lock, attach, depth), its tracking mode, and the settings of
// its current grid. The dialog ends with its document.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "dialogs/FieldRowsImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Metadata.h"
#include "tarnc/Str.h"
#include "tarnw/DocMgr.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kTpl = 113;
constexpr uint32_t kTxtTitle = 452;
constexpr uint32_t kGridId = 721;
constexpr uint32_t kGridColour = 61;
constexpr int32_t kFirstMode = 711, kLastMode = 715;

// A check box and the header flag bit it shows.
struct Switch {
  int32_t id;
  uint32_t bit;
};
constexpr Switch kSwitches[] = {{702, 0}, {703, 1}, {705, 3}, {704, 4}, {706, 6}};

class CDlgDwgTools final : public CEngDlg {
 public:
  CDlgDwgTools(IMObject* doc, IMObject* grid) : m_pDoc(doc), m_pGrid(grid), m_pWork(MakeStr()) {
    if (auto* md = GPObj<IMetadata>(hMetadata); md && grid)
      m_pFields = md->MDMGetFields(grid, true, false, false, false);
  }
  ~CDlgDwgTools() override {
    if (m_pFields) m_pFields->Release();
    if (m_pWork) m_pWork->Release();
  }

 private:
  void* OnRun(IDlgCtl* host) override {
    SubscribeSys(this, {MSG_EvtDocClosing});
    const std::u16string title = Format1(RscText(kTxtTitle), DocPath(m_pDoc));
    host->DlgSetTitle(title.c_str());
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
      m_flags[i] = AsBool(ToObj(m_pDoc, MSG_DocFileIsGridShown + kSwitches[i].bit)) ? 1 : 0;
      Bind(kSwitches[i].id, &m_flags[i]);
    }
    m_mode = AsInt(ToObj(m_pDoc, MSG_DocFileGetToolMode));
    for (int32_t id = kFirstMode; id <= kLastMode; ++id) Bind(id, &m_mode);
    m_grid = Grid(Child(kGridId));
    if (IControl* g = m_grid.Ctl(); g && m_pWork) {
      g->CtlSetNotify(this);
      g->CtlSetBkColor(kGridColour);
      g->CtlSetColor(kGridColour, 0);
      m_grid.Titles({{u"Tag", 100}, {u"Current Grid Settings", 200}});
      FieldFillRows(m_grid, m_pFields, m_pWork, m_pDoc);
    }
    return IM_RTN_NOTHING;
  }

  void Bind(int32_t id, int32_t* var) {
    if (IControl* b = Child(static_cast<uint32_t>(id))) {
      b->Msg(MSG_BtnBindCheck, MpPtr(var));
      b->CtlSetNotify(this);
    }
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_GrdCellNotify:
        if (const auto* r = MPARMPTR(const MSGS_GrdCellNotify*); r && r->grid == m_grid.Ctl()) {
          ToObj(m_pDoc, MSG_DocFileSetChanged);
          if (FieldCellEdit(m_grid, m_pFields, m_pWork, m_pDoc, this, r->row, true)) GridChanged();
        }
        return IM_RTN_NOTHING;
      case MSG_CtlPopupSelDone:
        if (FieldPopupChosen(m_grid, m_pFields, m_pWork, MPARMPTR(const MSGS_CtlPopupSelDone*)))
          GridChanged();
        return IM_RTN_NOTHING;
      case MSG_EvtDocClosing:
        if (MPARMPTR(IMObject*) == m_pDoc && m_pHost) m_pHost->DlgEnd(0);
        return IM_RTN_NOTHING;
      case MSG_CtlDraw:
        if (m_pHost) m_pHost->CtlChanged(true);
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnButton(const MSGS_BtnNotify* b) {
    if (!b) return IM_RTN_NOTHING;
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
      if (b->id != kSwitches[i].id) continue;
      ToObj(m_pDoc, MSG_DocFileSetChanged);
      ToObj(m_pDoc, MSG_DocFileSetGridShown + kSwitches[i].bit, MpBool(m_flags[i] != 0));
      if (kSwitches[i].bit == 0) ToObj(m_pDoc, MSG_DocFileInvalidate);
      return IM_RTN_NOTHING;
    }
    if (b->id >= kFirstMode && b->id <= kLastMode) {
      ToObj(m_pDoc, MSG_DocFileSetChanged);
      ToObj(m_pDoc, MSG_DocFileSetToolMode, MpU32(static_cast<uint32_t>(m_mode)));
    }
    return IM_RTN_NOTHING;
  }

  // The grid object hears of the change; the values are shown again.
  void GridChanged() {
    ToObj(m_pDoc, MSG_DocFileSetChanged);
    ToObj(m_pGrid, MSG_EntDataChanged);
    const int32_t n = m_pFields ? static_cast<int32_t>(m_pFields->ArCount()) : 0;
    for (int32_t r = 1; r <= n; ++r)
      if (const MDFIELD* f = FieldAt(m_pFields, r)) m_grid.Text(r, 1, FieldText(m_pWork, *f, m_pDoc).c_str());
    m_grid.Redraw();
    ToObj(m_pDoc, MSG_DocFileInvalidate);
  }

  void* OnEnd(MPPTR) override {
    m_grid.EndEdit();
    Unsubscribe(pgp[hSubscribe], this);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pDoc;
  IMObject* m_pGrid;
  IArray* m_pFields = nullptr;
  IStr* m_pWork;
  Grid m_grid;
  int32_t m_flags[std::size(kSwitches)]{};
  int32_t m_mode = 0;
};

}  // namespace

IDialog* MakeDlgDwgTools() {
  auto* doc = static_cast<IMObject*>(ToSlot(hDocMgr, MSG_DMgrGetCurDoc));
  if (!doc) return nullptr;
  return MakeEngDlg<CDlgDwgTools>(kTpl, doc, static_cast<IMObject*>(ToObj(doc, MSG_GridGetCur)));
}
