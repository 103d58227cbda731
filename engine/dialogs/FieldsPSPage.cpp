// The drawing pages built from property descriptions: "Arrowhead Style"
// (the document's arrowhead record, which the page describes itself) and
// "View Data" (the view under the cursor when the page was made).
#include <new>

#include "dialogs/DocPageImpl.h"
#include "dialogs/FieldRowsImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"

namespace dlgpeer {
namespace {

constexpr uint32_t kAStyTpl = 902, kViewTpl = 904;
constexpr uint32_t kFieldsGridId = 600;

// Lists an object's field descriptions as rows of tag and value. A derived class calls Describe
// from its constructor, the first OnActivate writes the rows, and OnMsg takes the grid's and the
// popup's messages and calls Edited when a field helper returns true.
class CFieldsPage : public CDocPage {
 public:
  // m_pWork may be null from here on; OnActivate then leaves the grid unfilled.
  CFieldsPage(IDocFile* doc, IPSheetCtl* sheet, const char16_t* title, uint32_t tpl)
      : CDocPage(doc, sheet, title, tpl, false), m_pWork(MakeStr()) {}
  ~CFieldsPage() override {
    if (m_pFields) m_pFields->Release();
    if (m_pWork) m_pWork->Release();
  }

 protected:
  // Called from the body of a derived constructor, not from this class's own: by then a virtual
  // call reaches the derived Report, which a page that describes itself needs. Without the
  // metadata service or an object m_pFields stays null. A second call would overwrite the array
  // without releasing it.
  void Describe(IMObject* obj) {
    if (auto* md = GPObj<IMetadata>(hMetadata); md && obj)
      m_pFields = md->MDMGetFields(obj, true, false, false, false);
  }
  // Told after each edit.
  virtual void Edited() {}
  // A page that describes itself reports its fields here; true when it did.
  virtual bool Report(const MSGS_MDMEnumData*) { return false; }

 private:
  void OnActivate(bool first) override {
    // The rows outlast a change of page, so a later activation has nothing to do.
    if (!first) return;
    m_grid = Grid(Child(this, kFieldsGridId));
    if (!m_grid || !m_pWork) return;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Ctl()->CtlSetBkColor(kGridColour);
    m_grid.Ctl()->CtlSetColor(kGridColour, 0);
    m_grid.Titles({{u"Tag", 120}, {u"Value", 300}});
    FieldFillRows(m_grid, m_pFields, m_pWork, m_pDoc);
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_MDMEnumData:
        return Report(MPARMPTR(const MSGS_MDMEnumData*)) ? IM_RTN_NOTHING : IM_RTN_IGNORED;
      case MSG_MDMHasProps:
        return RtnInt(1);  // the page's children are controls, not attributes
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    // The message names its grid, and a notice from another one is dropped before its row number
    // is used.
    if (!r || !m_grid || r->grid != m_grid.Ctl()) return IM_RTN_NOTHING;
    if (FieldCellEdit(m_grid, m_pFields, m_pWork, m_pDoc, this, r->row, false)) Edited();
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (FieldPopupChosen(m_grid, m_pFields, m_pWork, r)) Edited();
    return IM_RTN_NOTHING;
  }

  IArray* m_pFields = nullptr;
  IStr* m_pWork;
  Grid m_grid;
};

// The document's arrowhead record: length and height, then the head's kind
// and thickness.
struct ARROWDEFS {
  // The record is read in place through a cast pointer, so the layout is fixed: two floats fill
  // bytes 0 to 7, astyle is byte 8, thick is byte 9, and two spare bytes bring the size to 12.
  float length;
  float height;
  uint8_t astyle;
  uint8_t thick;
  uint8_t spare[2];
};
static_assert(sizeof(ARROWDEFS) == 12 && offsetof(ARROWDEFS, astyle) == 8 && offsetof(ARROWDEFS, thick) == 9);

class CAStyPSPage final : public CFieldsPage {
 public:
  CAStyPSPage(IDocFile* doc, IPSheetCtl* sheet) : CFieldsPage(doc, sheet, u"Arrowhead Style", kAStyTpl) {
    Describe(this);
  }

 private:
  // Answers true even with no record or service, so the message counts as handled and the field
  // list is just empty.
  bool Report(const MSGS_MDMEnumData* e) override {
    auto* rec = static_cast<ARROWDEFS*>(MsgTo(m_pDoc, MSG_DocFileGetArrowDefs));
    if (!e || !e->svc || !rec) return true;
    // Each row carries the address of a member in the document's own record, not of a copy. The
    // type code has to match the member's width: FLOAT for the two floats, UCHAR for the two
    // single bytes.
    MDPARM rows[] = {{e->ctx, u"length", &rec->length, ENTDATA_FLOAT, nullptr, nullptr, nullptr, 0},
                     {e->ctx, u"height", &rec->height, ENTDATA_FLOAT, nullptr, nullptr, nullptr, 0},
                     {e->ctx, u"astyle", &rec->astyle, ENTDATA_UCHAR, nullptr, nullptr, nullptr, 0},
                     {e->ctx, u"thick", &rec->thick, ENTDATA_UCHAR, nullptr, nullptr, nullptr, 0}};
    for (MDPARM& p : rows) e->svc->MDMReportField(&p);
    return true;
  }
  // The record is asked for again at each edit instead of being kept, and without one nothing is
  // sent.
  void Edited() override {
    if (void* rec = MsgTo(m_pDoc, MSG_DocFileGetArrowDefs)) MsgTo(m_pDoc, MSG_EntDataChanged, MpPtr(rec));
  }
};

class CViewPSPage final : public CFieldsPage {
 public:
  // The view is used during construction alone: the page keeps the field array and no pointer to
  // the view itself.
  CViewPSPage(IDocFile* doc, IPSheetCtl* sheet, IMObject* view)
      : CFieldsPage(doc, sheet, u"View Data", kViewTpl) {
    Describe(view);
  }
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeAStyPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CAStyPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}

IPSPage* MakeViewPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  IMObject* view = pgp[hCsrView];
  // With no view under the cursor there is nothing to describe, so no page is made.
  if (!view) return nullptr;
  auto* p = new (std::nothrow) dlgpeer::CViewPSPage(doc, sheet, view);
  return p ? p->AsPage() : nullptr;
}
