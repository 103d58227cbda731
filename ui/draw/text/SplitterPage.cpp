// The split-pane page: sections, their layout, the divider bars between
// them, and the commands of the editors' section menu.
#include <algorithm>
#include <new>

#include "draw/text/SplitterPageImpl.h"
#include "tarnw/Dialog.h"
#include "tarnw/DividerBar.h"
#include "tarnw/Draw.h"
#include "tarnw/TreeList.h"
#include "tarnw/WinMgr.h"

namespace {

// Turns a list of editors into a stack of panes by giving a section a share of the free height
// instead of a pixel size. Split, maximize, share, close and divider drags change the shares or
// the list and then call Relayout, which runs OnResize to make rectangles from the shares and hand
// them to the editors and bars. Pane numbers in the commands start at 1 while m_sections and the
// divider ids start at 0, and Renumber keeps the two in step. Save and print go to the first
// editor, and tips and titles go on to the sheet.
constexpr int32_t kDividerRows = SPLIT_DIVIDER + 2;

// The bar above a section: the page's background, a black frame, and the
// page as the target that allows or refuses each step of a drag.
IControl* MakeSplitDivider(IControl* page, uint32_t id) {
  static const CTRLLOC kLoc{CTRLLOC_ALL, 0, 0, 0, 0, SPLIT_DIVIDER};
  IControl* c = MakeDividerBar(page, id, &kLoc);
  if (!c) return nullptr;
  c->CtlSetBkColor(page->CtlGetBkColor());
  c->CtlSetColor(static_cast<int32_t>(0xFF000000u), 0);
  c->CtlSetNotify(page);
  return c;
}

}  // namespace

CSplitterPSPage::CSplitterPSPage(const char16_t* title, IMObject* context, IPSheetCtl* sheet, void* user)
    : CControl(sheet, 1), m_pSheet(sheet), m_pContext(context) {
  m_pTitle = MakeStr(title ? title : u"");
  m_pPath = MakeStr(u"");
  m_rec.head.page = AsPage();
  m_rec.head.group = user;
  // The record borrows the characters of m_pTitle, so that string must stay unchanged for as long
  // as the sheet may read the record.
  m_rec.head.title = m_pTitle ? m_pTitle->StrPtr() : u"";
}

CSplitterPSPage::~CSplitterPSPage() {
  // The child list releases the editors and dividers.
  m_sections.clear();
  if (m_pTitle) m_pTitle->Release();
  if (m_pPath) m_pPath->Release();
  if (m_pTip) m_pTip->Release();
}

void* CSplitterPSPage::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_PSPAGE);
    case MSG_CtlResize:
      return OnResize(MPARMPTR(RECT*));
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlSetTooltip:
      return OnSetTooltip(MPARMPTR(const char16_t*));
    case MSG_CtlGetTooltip:
      return m_pTip ? const_cast<char16_t*>(m_pTip->StrPtr()) : nullptr;
    case MSG_CtlDividerDrag:
      return OnDividerMoved(MPARMPTR(const MSGS_CtlDividerDrag*));
    case MSG_TreeSetItemText:
      return OnTreeSetItemText(MPARMPTR(const void*));
    case MSG_PSGetPageRec:
      // Points into this object, so the answer holds only while the page lives.
      return &m_rec.head;
    case MSG_PSActivate:
      return OnActivate();
    case MSG_PSBringToFront:
      if (m_pSheet) m_pSheet->Msg(MSG_PSShowPage, MpPtr(&m_rec.head));
      return IM_RTN_NOTHING;
    case MSG_PSSetPath:
      return OnSetPath(MPARMPTR(const char16_t*));
    case MSG_PSSave:
      return OnRelay(u"SAVE");
    case MSG_PSSaveLnx:
      return OnRelay(u"SAVELNX");
    case MSG_PSSaveAs:
      return OnRelay(u"SAVEAS");
    case MSG_PSPrint:
      return OnRelay(u"PRINT");
    case MSG_PSSplitPane:
      return OnSplit(static_cast<int32_t>(mp));
    case MSG_PSMaximizePane:
      return OnMaximize(static_cast<int32_t>(mp));
    case MSG_PSShareEvenly:
      return OnShareEvenly();
    case MSG_PSClosePane:
      return OnClose(static_cast<int32_t>(mp));
    case MSG_PSPaneEditor:
      return OnPaneEditor(MPARMPTR(uint32_t*));
    case MSG_PSRemovePage:
    case MSG_PSDeactivate:
      return IM_RTN_NOTHING;
  }
  // Ids known to the base control, by range or by class bits, go down to CControl; the rest get
  // the neutral answer.
  if ((idMsg >= 256 && idMsg <= 511) || (idMsg & MSGC_MASK) == MSGC_CTL) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

// Inserts an editor together with a bar above it; a position past the end means the end. The other
// shares stay as they are, so the caller makes room first, as OnSplit does by halving. The bar is
// made before the editor is touched, so after false the editor is still where the caller had it
// and remains the caller's to dispose of.
bool CSplitterPSPage::AddSection(size_t at, IControl* editor, double share) {
  if (!editor) return false;
  // The first section gets a bar too, which OnResize and OnDraw pass over. Closing the first
  // section then needs no special case: the next one's bar simply drops out of use.
  IControl* divider = MakeSplitDivider(Ctl(), static_cast<uint32_t>(at));
  if (!divider) return false;
  editor->CtlSetNotify(this);
  Msg(MSG_DbAppend, MpPtr(editor));
  at = std::min(at, m_sections.size());
  m_sections.insert(m_sections.begin() + static_cast<ptrdiff_t>(at), SECTION{editor, divider, share, 0, 0});
  Renumber();
  return true;
}

// Bar i lies between sections i - 1 and i, which is how OnDividerMoved finds its pair.
void CSplitterPSPage::Renumber() {
  for (size_t i = 0; i < m_sections.size(); ++i) {
    m_sections[i].editor->Msg(MSG_PSSetPaneNo, MpU32(static_cast<uint32_t>(i + 1)));
    m_sections[i].divider->Msg(MSG_DbSetId, MpU32(static_cast<uint32_t>(i)));
  }
}

// What the sections share: the page less what each divider takes in the
// layout, the bar (both edges) and the row after the section above it.
int32_t CSplitterPSPage::FreeHeight() const {
  const auto n = static_cast<int32_t>(m_sections.size());
  // A page 206 high with two sections has 206 - 6 = 200 to share: at half each they run from 0 to
  // 100 and from 106 to 206, with the bar from 101 to 105.
  return (m_rcOuter.bottom - m_rcOuter.top) - kDividerRows * (n - 1);
}

// Places the sections from the top down. MSG_CtlLocate has to come first, because the sums below
// read m_rcOuter. Fractions of a row are dropped, so three even sections in 200 free rows get 66
// each and two rows stay over at the bottom.
void* CSplitterPSPage::OnResize(RECT* offered) {
  if (!m_fShown || !offered) return IM_RTN_NOTHING;
  if (m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  Msg(MSG_CtlLocate, MpPtr(offered));
  const RECT o = m_rcOuter;
  const int32_t free = FreeHeight();
  int32_t y = o.top;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    SECTION& s = m_sections[i];
    if (i > 0) {
      RECT d{o.left, y, o.right, y + SPLIT_DIVIDER};
      s.divider->CtlResize(&d);
      y += SPLIT_DIVIDER + 1;
    }
    // A share made from a height gives that height back, not one less.
    const int32_t bottom = std::min(o.bottom, y + static_cast<int32_t>(free * s.share + 1e-6));
    RECT e{o.left, y, o.right, bottom};
    s.editor->CtlResize(&e);
    y = bottom + 1;
  }
  Renumber();
  m_fLocated = m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

// Applies changed shares within the rectangle the page already has. On a hidden page OnResize
// returns at once, and the new shares wait in m_sections for the next resize while shown.
void CSplitterPSPage::Relayout() {
  RECT r = m_rcInner;
  OnResize(&r);
  if (IControl* parent = CtlParent()) parent->CtlChanged(true);
}

void* CSplitterPSPage::OnDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    if (i > 0) m_sections[i].divider->CtlDraw();
    m_sections[i].editor->CtlDraw();
  }
  return IM_RTN_NOTHING;
}

void CSplitterPSPage::SelectInSheet(const char16_t* text) {
  if (!m_pSheet) return;
  // The sheet's entry takes the copy.
  IStr* copy = MakeStr(text ? text : u"");
  if (!copy) return;
  MSGS_PSSetPageTip r{&m_rec.head, copy};
  m_pSheet->Msg(MSG_PSSetPageTip, MpPtr(&r));
}

void* CSplitterPSPage::OnSetTooltip(const char16_t* text) {
  if (m_pTip) m_pTip->Release();
  m_pTip = MakeStr(text ? text : u"");
  SelectInSheet(text);
  return IM_RTN_NOTHING;
}

// The expanded path becomes the page's tip in the sheet, but m_pTip is left alone, so
// MSG_CtlGetTooltip still answers with the tip set earlier. Complete() has to hold, since m_pPath
// is used unchecked.
void* CSplitterPSPage::OnSetPath(const char16_t* path) {
  m_pPath->StrSet(path ? path : u"");
  m_pPath->StrExpandPath();
  SelectInSheet(m_pPath->StrPtr());
  return IM_RTN_NOTHING;
}

void* CSplitterPSPage::OnTreeSetItemText(const void* arg) {
  const auto* r = static_cast<const MSGS_TreeSetItemText*>(arg);
  if (!r || !m_pSheet) return IM_RTN_NOTHING;
  // The item number that came in is replaced: the sheet looks up this page's entry by the address
  // of its record.
  MSGS_TreeSetItemText t{r->text, AsInt(m_pSheet->Msg(MSG_TreeFindData, MpPtr(&m_rec.head)))};
  return m_pSheet->Msg(MSG_TreeSetItemText, MpPtr(&t));
}

// Points the editors' notifications at the page once more, on the first activation only.
void* CSplitterPSPage::OnActivate() {
  if (!m_fFirstActivation) return IM_RTN_NOTHING;
  m_fFirstActivation = false;
  for (SECTION& s : m_sections) s.editor->CtlSetNotify(this);
  return IM_RTN_NOTHING;
}

// One editor is enough, since the sections show the same document; sending the command to each
// would save or print it several times.
void* CSplitterPSPage::OnRelay(const char16_t* keyword) {
  if (m_sections.empty()) return IM_RTN_NOTHING;
  MSGS_CtlScriptCmd r{keyword, nullptr};
  m_sections.front().editor->Msg(MSG_CtlScriptCmd, MpPtr(&r));
  return IM_RTN_NOTHING;
}

// Answers 0 to refuse a step of the drag and 1 once it is applied. Id 0 is refused because no
// section lies above that bar.
void* CSplitterPSPage::OnDividerMoved(const MSGS_CtlDividerDrag* r) {
  if (!r || r->id < 1 || static_cast<size_t>(r->id) >= m_sections.size()) return RtnInt(0);
  SECTION& up = m_sections[static_cast<size_t>(r->id) - 1];
  SECTION& low = m_sections[static_cast<size_t>(r->id)];
  const RECT u = *up.editor->CtlGetRect(), l = *low.editor->CtlGetRect();
  const int32_t upH = (u.bottom + r->dy) - u.top, lowH = (l.bottom - l.top) - r->dy;
  if (upH < SPLIT_MIN_SECTION || lowH < SPLIT_MIN_SECTION) return RtnInt(0);
  // The pair divides its old sum anew, so the other sections keep their heights. Two sections of
  // 100 rows with half shares, dragged down by 20, become 120 and 80, giving 0.6 and 0.4.
  const double sum = up.share + low.share, total = upH + lowH;
  up.share = upH * sum / total;
  low.share = lowH * sum / total;
  Relayout();
  return RtnInt(1);
}

// Halves a section and puts the new editor right below it: the pane number, counted from 1, is
// also the index of the following place.
void* CSplitterPSPage::OnSplit(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > m_sections.size()) return IM_RTN_NOTHING;
  SECTION& s = m_sections[static_cast<size_t>(number) - 1];
  const RECT r = *s.editor->CtlGetRect();
  // A height of 43 halves to 21 and is refused; 44 halves to 22 and passes.
  if ((r.bottom - r.top) / 2 <= (SPLIT_MIN_SECTION - 1) / 2) {
    MakeDlgAlert(u"Can Not Split Pane", u"The resulting panes would be too small to display text.", nullptr);
    return IM_RTN_NOTHING;
  }
  // Sent to an editor, this message makes another editor over the same buffer; sent to the page,
  // it lists the existing ones.
  auto* added = static_cast<IControl*>(s.editor->Msg(MSG_PSPaneEditor, 0));
  if (!added) return IM_RTN_NOTHING;
  const double half = s.share / 2;
  s.share = half;
  if (!AddSection(static_cast<size_t>(number), added, half)) {
    added->Msg(MSG_DbRemove, 0);
    added->Release();
    // Looked up again by index, not through s, because AddSection may insert into the vector and
    // an insertion can leave such a reference dangling.
    m_sections[static_cast<size_t>(number) - 1].share = half * 2;
    return IM_RTN_NOTHING;
  }
  Relayout();
  return IM_RTN_NOTHING;
}

// Gives the other sections their minimum height and the chosen one what is left. The minimums are
// gathered in a pass of their own, as the remainder needs their full sum.
void* CSplitterPSPage::OnMaximize(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > m_sections.size()) return IM_RTN_NOTHING;
  const auto n = static_cast<int32_t>(m_sections.size());
  int32_t sum = 0;
  for (SECTION& s : m_sections) sum += s.minHeight = AsInt(s.editor->Msg(MSG_PSPaneMinHeight, 0));
  const int32_t free = FreeHeight();
  for (int32_t i = 0; i < n; ++i) {
    SECTION& s = m_sections[static_cast<size_t>(i)];
    s.height = s.minHeight;
    if (i == number - 1) s.height += free - sum;
    // With 200 free rows and two minimums of 30, the chosen section gets 30 + 140 = 170, a share
    // of 0.85, and the other 0.15.
    s.share = free > 0 ? static_cast<double>(s.height) / free : 1.0 / n;
  }
  Relayout();
  return IM_RTN_NOTHING;
}

void* CSplitterPSPage::OnShareEvenly() {
  const auto n = static_cast<int32_t>(m_sections.size());
  if (n == 0) return IM_RTN_NOTHING;
  for (SECTION& s : m_sections) {
    s.height = FreeHeight() / n;
    s.share = 1.0 / n;
  }
  Relayout();
  return IM_RTN_NOTHING;
}

// The last remaining section cannot be closed, which keeps the list from becoming empty here.
void* CSplitterPSPage::OnClose(int32_t number) {
  const size_t n = m_sections.size();
  if (n <= 1 || number < 1 || static_cast<size_t>(number) > n) return IM_RTN_NOTHING;
  const size_t at = static_cast<size_t>(number) - 1;
  // The section below inherits the share; the bottom one, having none below, leaves it to the
  // section above. The shares thus keep their sum.
  const size_t heir = at == n - 1 ? at - 1 : at + 1;
  m_sections[heir].share += m_sections[at].share;
  // Copied out first, since the erase destroys the entry while its controls still have to be
  // removed.
  SECTION gone = m_sections[at];
  m_sections.erase(m_sections.begin() + static_cast<ptrdiff_t>(at));
  // Out of the child list, whose reference they were.
  for (IControl* c : {gone.editor, gone.divider}) {
    c->Msg(MSG_DbRemove, 0);
    c->Release();
  }
  Relayout();
  return IM_RTN_NOTHING;
}

// Lists the editors: start the cursor at 0 and call until the answer is null. With two sections
// the calls answer editor 0, editor 1, then null.
void* CSplitterPSPage::OnPaneEditor(uint32_t* cursor) {
  if (!cursor) return nullptr;
  const uint32_t i = (*cursor)++;
  return i < m_sections.size() ? m_sections[i].editor : nullptr;
}

// The sheet hears of the page last, so a page that fails is released without having been entered
// there. A null firstEditor gives a page without sections.
IPSPage* MakeSplitterPSPage(const char16_t* title, IMObject* context, IPSheetCtl* sheet, void* user,
                            IControl* firstEditor) {
  auto* p = new (std::nothrow) CSplitterPSPage(title, context, sheet, user);
  if (!p) return nullptr;
  if (!p->Complete() || (firstEditor && !p->AddSection(0, firstEditor, 1.0))) {
    p->Release();
    return nullptr;
  }
  if (sheet) reinterpret_cast<IMObject*>(sheet)->Msg(MSG_PSAddPage, MpPtr(p->Msg(MSG_PSGetPageRec, 0)));
  return p->AsPage();
}
