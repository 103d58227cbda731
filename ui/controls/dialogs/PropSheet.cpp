// The property sheet control: the page tree, the divider and the current
// page; the template line "PSHEET".
#include <new>

#include "controls/dialogs/PropSheetImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/Window.h"

namespace {

constexpr uint32_t kPropSheetBack = 61;
constexpr uint32_t kTreeBack = 49;
constexpr int32_t kFrame = 1;
constexpr int32_t kDividerSize = 3;
constexpr uint32_t kAllBits = 0xFFFFFFFFu;

}  // namespace

// Tree and divider get ids derived from the sheet's: with id 200 they are 201 and 202. Both notify
// the sheet, so a choice in the tree arrives in Msg as MSG_TreeSelected and leads to OnShowPage.
// Pages come later through MSG_PSAddPage.
CPropSheetCtl::CPropSheetCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, int32_t menuWidth,
                             int32_t mode)
    : CControl(parent, id), m_nMenuWidth(menuWidth), m_nMode(mode) {
  if (loc) m_loc = *loc;
  m_clr4 = kPropSheetBack;
  m_nFrameStyle = kFrame;

  const CTRLLOC treeLoc{CTRLLOC_LEFT, 0, 0, 0, 0, menuWidth};
  m_pTree = MakeTreeList2(Ctl(), id + 1, &treeLoc);
  if (m_pTree) {
    m_pTree->CtlSetBkColor(kTreeBack);
    m_pTree->CtlSetFrameStyle(kFrame);
    m_pTree->CtlSetNotify(this);
    m_pTree->TreeClear();
  }
  const CTRLLOC divLoc{CTRLLOC_LEFT, 0, 0, 0, 0, kDividerSize};
  m_pDivider = MakeDividerBar(Ctl(), id + 2, &divLoc);
  if (m_pDivider) {
    m_pDivider->CtlSetBkColor(m_clr4);
    m_pDivider->CtlSetColor(static_cast<int32_t>(0xFF000000u), 0);
    m_pDivider->CtlSetNotify(this);
  }
}

// Tree and divider are cut off first, so that they send no notice to a sheet being torn down.
CPropSheetCtl::~CPropSheetCtl() {
  if (m_pTree) m_pTree->CtlSetNotify(nullptr);
  if (m_pDivider) m_pDivider->CtlSetNotify(nullptr);
  if (m_pCurrent && m_pCurrent->page) m_pCurrent->page->Msg(MSG_PSDeactivate, 0);
  m_pCurrent = nullptr;
  // Pages in the sub-list (the current one, or all of them before the first
  // rebuild) leave it first: the sheet's reference is the one released here.
  for (PSPAGEHEAD* rec : m_pages) {
    if (!rec || !rec->page) continue;
    rec->page->DbRemove();
    rec->page->Release();
  }
}

void* CPropSheetCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_PSHEET);
    case MSG_CtlDraw:
      return OnDrawSheet();
    case MSG_CtlDividerDrag:
      return OnDividerDrag(MPARMPTR(const MSGS_CtlDividerDrag*));
    case MSG_TreeSelected: {
      const auto* r = MPARMPTR(const MSGS_ItemChoice*);
      // The index comes with the notice, so it is tested first; a bad one answers false and keeps
      // the current page.
      if (!r || r->index < 0 || static_cast<size_t>(r->index) >= m_pages.size()) return RtnBool(false);
      return OnShowPage(m_pages[static_cast<size_t>(r->index)]);
    }
    case MSG_TreeSetItemText:
    case MSG_TreeGetSel:
    case MSG_TreeFindText:
    case MSG_TreeGetItemText:
    case MSG_TreeGetItem:
    case MSG_TreeFindData:
      return ToTree(idMsg, mp);
    case MSG_PSAddPage:
      return OnAddPage(MPARMPTR(PSPAGEHEAD*));
    case MSG_PSRebuild:
      return OnRebuild();
    case MSG_PSShowPage:
      return OnShowPage(MPARMPTR(PSPAGEHEAD*));
    case MSG_PSGetMenuWidth:
      return RtnInt(m_nMenuWidth);
    case MSG_PSSetMenuWidth:
      return OnSetMenuWidth(MPARMINT);
    case MSG_PSRemovePage:
      return OnRemovePage(MPARMPTR(PSPAGEHEAD*));
    case MSG_PSEnumPages:
      return OnEnumPages(MPARMPTR(int32_t*));
    case MSG_PSSetPageTip:
      return OnSetPageTip(MPARMPTR(const MSGS_PSSetPageTip*));
  }
  MSGFWDBASE(CControl);
}

void* CPropSheetCtl::ToTree(MSGID id, MPPTR mp) { return MsgTo(m_pTree, id, mp); }

int32_t CPropSheetCtl::IndexOf(const PSPAGEHEAD* rec) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i] == rec) return static_cast<int32_t>(i);
  return -1;
}

void* CPropSheetCtl::OnDrawSheet() {
  if (!m_fShown || !m_fLocated || !m_pNotify) return IM_RTN_NOTHING;
  // The dialog first draws while its pages are still being made: the rebuild
  // waits for the first draw that has pages to choose from. Showing the
  // first page redraws the parent, and this sheet with it.
  if (m_fRebuildPending && !m_pages.empty() && AsBool(OnRebuild())) return IM_RTN_NOTHING;
  if (m_pTree) m_pTree->CtlDraw();
  if (m_pDivider) m_pDivider->CtlDraw();
  if (m_pCurrent && m_pCurrent->page) m_pCurrent->page->CtlDraw();
  return IM_RTN_NOTHING;
}

// Answers 1 when the drag was taken whole and 0 when it was cut. In a sheet 300 wide with the menu
// at 100, a dx of 70 asks for 170, gets 150 and answers 0; a dx of 30 gives 130 and answers 1.
void* CPropSheetCtl::OnDividerDrag(const MSGS_CtlDividerDrag* r) {
  if (!r) return RtnInt(0);
  const int32_t half = (m_rcOuter.right - m_rcOuter.left) / 2;
  int32_t w = m_nMenuWidth + r->dx;
  int32_t taken = 1;
  if (w < PS_MIN_MENU) {
    w = PS_MIN_MENU;
    taken = 0;
  } else if (w > half) {
    w = half;
    taken = 0;
  }
  m_nMenuWidth = w;
  return RtnInt(taken);
}

void* CPropSheetCtl::OnAddPage(PSPAGEHEAD* rec) {
  // Records without a page are refused, which lets OnShowPage and OnRemovePage use rec->page
  // untested. A record added twice would have its page released twice.
  if (!rec || !rec->page || IndexOf(rec) >= 0) return IM_RTN_NOTHING;
  // No reference is taken here: the caller's passes to the sheet, which releases it in
  // OnRemovePage or the destructor.
  m_pages.push_back(rec);
  if (m_pTree) m_pTree->TreeAdd(rec->title ? rec->title : u"", rec, rec->group ? 1 : 0);
  return IM_RTN_NOTHING;
}

IMObject* CPropSheetCtl::Asker() {
  if (IDbObject* win = DbFindParent(CTLTYPE_WINDOW, kAllBits))
    if (IDbObject* host = win->DbFindChild(DLG_OTYPE, kAllBits)) return AsControl(host)->CtlGetNotify();
  return pgp[hApplication];
}

// Chooses the page to open: by the title the asker gives, else by its start record, else index 0.
// An index outside m_pages, such as -1 for a record not found, leaves no page showing and answers
// false.
void* CPropSheetCtl::OnRebuild() {
  // Cleared first, since showing a page draws the sheet again and OnDrawSheet would otherwise
  // start another rebuild.
  m_fRebuildPending = false;
  int32_t start = 0;
  if (IMObject* asker = Asker()) {
    if (const auto* title = static_cast<const char16_t*>(asker->Msg(MSG_PSGetLastPage, MpU32(m_nId)))) {
      start = m_pTree ? m_pTree->TreeFindText(title) : -1;
    } else if (auto* rec = static_cast<PSPAGEHEAD*>(asker->Msg(MSG_PSGetStartPage, MpU32(m_nId)))) {
      start = IndexOf(rec);
    }
  }
  for (PSPAGEHEAD* rec : m_pages)
    if (rec->page) rec->page->DbRemove();
  m_pCurrent = nullptr;
  m_nCurrent = -1;
  Ctl()->CtlCanDraw(true);
  PSPAGEHEAD* rec = start >= 0 && static_cast<size_t>(start) < m_pages.size()
                        ? m_pages[static_cast<size_t>(start)]
                        : nullptr;
  return OnShowPage(rec);
}

void CPropSheetCtl::HideCurrent() {
  if (!m_pCurrent) return;
  if (IPSPage* page = m_pCurrent->page) {
    page->Msg(MSG_PSDeactivate, 0);
    page->DbRemove();
  }
  m_pCurrent = nullptr;
  m_nCurrent = -1;
}

// The old page goes first, even when rec is null or unknown, so after a false answer no page is
// showing.
void* CPropSheetCtl::OnShowPage(PSPAGEHEAD* rec) {
  HideCurrent();
  // Only pages of this sheet are shown: a record it does not hold has no
  // page the sheet could detach and release later.
  const int32_t index = IndexOf(rec);
  if (!rec || index < 0) return RtnBool(false);
  // Drawing stays off until the page is attached, activated and laid out, so that no half-placed
  // sheet is painted.
  Ctl()->CtlCanDraw(false);
  m_pCurrent = rec;
  IPSPage* page = rec->page;
  DbAppend(page);
  page->Msg(MSG_PSActivate, MpPtr(Ctl()->CtlGetDraw()));
  Ctl()->CtlRelayout();
  m_nCurrent = index;
  if (m_pTree) m_pTree->TreeSetSel(index);
  Ctl()->CtlCanDraw(true);
  if (IControl* parent = CtlParent()) parent->CtlChanged(true);
  // The owner may end the dialog on hearing of the page; nothing of the
  // sheet is read after the last notice.
  const char16_t* title = rec->title;
  IMObject* notify = m_pNotify;
  if (IMObject* asker = Asker()) asker->Msg(MSG_PSPageShown, MpPtr(title));
  if (notify) notify->Msg(MSG_PSNotifyShown, MpPtr(rec));
  return RtnBool(true);
}

// Takes w as given; the limits of OnDividerDrag apply to drags only.
void* CPropSheetCtl::OnSetMenuWidth(int32_t w) {
  m_nMenuWidth = w;
  if (m_pTree) {
    const CTRLLOC loc{CTRLLOC_LEFT, 0, 0, 0, 0, w};
    m_pTree->CtlSetLoc(&loc);
  }
  if (IDbObject* win = DbFindParent(CTLTYPE_WINDOW, kAllBits)) win->Msg(MSG_WinOpen, 0);
  return IM_RTN_NOTHING;
}

// Does nothing while no page is current. Otherwise the record leaves the list and the tree
// together, which keeps their indexes equal.
void* CPropSheetCtl::OnRemovePage(PSPAGEHEAD* rec) {
  const int32_t i = IndexOf(rec);
  if (!m_pCurrent || i < 0) return IM_RTN_NOTHING;
  IPSPage* page = rec->page;
  page->Msg(MSG_PSRemovePage, MpPtr(rec));
  // When another page is removed, the current one is shown again, because its index may have
  // shifted: with 3 current, removing 1 moves it to 2, and OnShowPage renews m_nCurrent and the
  // tree selection.
  PSPAGEHEAD* next = m_pCurrent;
  if (rec == m_pCurrent) {
    // The page before takes over, or the one after when the first goes: removing 2 shows 1, and
    // removing 0 shows 1. If it was the only page, 1 is out of range and none follows. The index
    // counts in the list before the erase.
    const int32_t n = i == 0 ? 1 : i - 1;
    next = static_cast<size_t>(n) < m_pages.size() ? m_pages[static_cast<size_t>(n)] : nullptr;
    // The removed page goes now, so the next one is not shown beside it.
    HideCurrent();
  }
  m_pages.erase(m_pages.begin() + i);
  if (m_pTree) m_pTree->Msg(MSG_TreeRemoveItem, MpU32(static_cast<uint32_t>(i)));
  if (next) {
    OnShowPage(next);
  } else {
    HideCurrent();
    Ctl()->CtlChanged(true);
  }
  // The page has left m_pages by now, so the destructor does not release it as well, even if
  // showing the next page ended the dialog.
  page->DbRemove();
  page->Release();
  return IM_RTN_NOTHING;
}

// Start *index at 0 and call until null: each call answers the record there and advances *index by
// one.
void* CPropSheetCtl::OnEnumPages(int32_t* index) {
  if (!index || *index < 0 || static_cast<size_t>(*index) >= m_pages.size()) return nullptr;
  return m_pages[static_cast<size_t>((*index)++)];
}

void* CPropSheetCtl::OnSetPageTip(const MSGS_PSSetPageTip* r) {
  if (!r || !m_pTree) return IM_RTN_NOTHING;
  const int32_t i = IndexOf(r->page);
  if (i < 0) return IM_RTN_NOTHING;
  MSGS_TreeSetItemTip tip{i, r->text};
  m_pTree->Msg(MSG_TreeSetItemTip, MpPtr(&tip));
  return IM_RTN_NOTHING;
}

IPSheetCtl* MakePropSheetCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, uint32_t menuWidth,
                             uint32_t mode) {
  auto* s = new (std::nothrow)
      CPropSheetCtl(parent, id, loc, static_cast<int32_t>(menuWidth), static_cast<int32_t>(mode));
  return s ? s->Sheet() : nullptr;
}

// Scans with a local cursor and moves the caller's only once the sheet exists, so a failed line
// leaves it at the start.
IControl* MakePropSheetFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0, width = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc) || !svc->SvcScanInt(&p, &width, nullptr) || width < 0) return nullptr;
  // "LEFT" or "TOP"; anything else keeps the tree at the left too.
  const char16_t* const words[] = {u"LEFT", u"TOP"};
  const uint32_t flags = MakeScanFlags(&p, words, 2);
  // A flags value of 2 (only "TOP") gives PSMODE_TOP; 3 (both words) and 0 give PSMODE_LEFT.
  const uint32_t mode = (flags & 2) && !(flags & 1) ? PSMODE_TOP : PSMODE_LEFT;
  IPSheetCtl* s = MakePropSheetCtl(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc,
                                   static_cast<uint32_t>(width), mode);
  if (s) *cursor = p;
  return s;
}
