// The "UI Style Settings" page: the list of known styles, whose choice
// becomes the current style at once, above the UI-style manager's fields in
// a Tag/Value grid. The page is built on its first activation only; a later
// one leaves the list and the grid as they are.
#include <new>

#include "shell/tagvalue/TagValuePageImpl.h"
#include "tarnw/Button.h"
#include "tarnw/TreeList.h"
#include "tarnw/UIStyleMgr.h"

namespace {

constexpr uint32_t kUIStylePSPagePageTemplate = 909;
constexpr uint32_t kStyleList = 610;
// Two further controls of the template whose notices come to the page.
constexpr uint32_t kNotifying[] = {kStyleList, 620, 630};

class CUIStylePSPage : public CTagValuePage {
 public:
  CUIStylePSPage(IDocFile* document, IPSheetCtl* sheet)
      : CTagValuePage(sheet, pgp[hUIStyleMgr], u"UI Style Settings", kUIStylePSPagePageTemplate),
        m_document(document) {}

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_PSActivate:
        return OnActivate(mp);
      case MSG_TreeSelected:
        return OnStyleChosen(MPARMPTR(const MSGS_ItemChoice*));
      case MSG_BtnNotify:
        Ctl()->CtlChanged(true);
        return IM_RTN_NOTHING;
      default:
        return CTagValuePage::Msg(idMsg, mp);
    }
  }

 protected:
  IMObject* DataOwner() override { return pgp[hUIStyleMgr]; }

 private:
  void* OnActivate(MPPTR context) {
    m_context = reinterpret_cast<IMObject*>(context);
    CTagValuePage::Msg(MSG_PSActivate, context);
    if (!m_notBuilt) return IM_RTN_NOTHING;
    m_notBuilt = 0;
    for (uint32_t id : kNotifying)
      if (IMObject* c = DbFindChildId(id)) c->Msg(MSG_CtlSetNotify, MpPtr(static_cast<IMObject*>(this)));
    IMObject* list = DbFindChildId(kStyleList);
    if (IMObject* styles = pgp[hUIStyleMgr]; styles && list) styles->Msg(MSG_UIStyleFillList, MpPtr(list));
    return IM_RTN_NOTHING;
  }

  void* OnStyleChosen(const MSGS_ItemChoice* r) {
    if (!r || r->id != static_cast<int32_t>(kStyleList)) return IM_RTN_NOTHING;
    IMObject* list = r->control ? static_cast<IMObject*>(r->control) : DbFindChildId(kStyleList);
    if (!list) return IM_RTN_NOTHING;
    const auto* name = static_cast<const char16_t*>(
        list->Msg(MSG_TreeGetItemText, static_cast<MPPTR>(static_cast<uint32_t>(r->index))));
    IMObject* styles = pgp[hUIStyleMgr];
    if (name && styles) styles->Msg(MSG_UIStyleSelect, MpPtr(name));
    return IM_RTN_NOTHING;
  }

  [[maybe_unused]] IDocFile* m_document;  // kept, not used
  IMObject* m_context = nullptr;          // the sheet's drawing context at the last activation
  uint8_t m_notBuilt = 1;
};

}  // namespace

IPSPage* MakeUIStylePSPage(IDocFile* document, IPSheetCtl* sheet) {
  auto* page = new (std::nothrow) CUIStylePSPage(document, sheet);
  return page ? page->AsPage() : nullptr;
}
