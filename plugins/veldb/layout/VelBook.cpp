/*
 * Runs a book as a message-driven object whose pages are children in its sub-list, told apart from
 * other children by their record type. The current page is kept as a 1-based position, not a
 * pointer, so CurrentPage recounts the pages and clamps the position before it is relied on.
 * Commands, drops and index building change the list or the position and then ask for a repaint;
 * OnDraw moves the shown page into the page area. A print run reuses OnDraw, with m_printPage
 * overriding the current page and OnNextPrintPage stepping through the list.
 */
#include "layout/VelBook.h"

#include <string>

#include "entities/VelHelpersImpl.h"
#include "layout/VelPage.h"
#include "tarnc/GMatrix.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/Attributes.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarnw/DocMgr.h"
#include "tarnw/WinMgr.h"

namespace veldb {
namespace {
BoxResize g_bookResize;
constexpr uint32_t kBookOwnSize = 136;  // 133 bytes of fields and 3 counted after the title
constexpr uint32_t kVelBookEventDblClick = 4;

bool IsPage(IMObject* o) { return o && AsU32(o->Msg(MSG_DbOType, 0)) == kClassPage; }
CVelPage* AsPage(IMObject* o) { return IsPage(o) ? dynamic_cast<CVelPage*>(o) : nullptr; }
}  // namespace

CVelBook::CVelBook(IDocFile* doc, IEntity* parent) : CVelTitledBox(doc, parent) {
  // Pages take their fill from the book when drawn, so the page fill starts out as the book's own
  // fill.
  m_pageFill = m_fill;
  Msg(MSG_EntDataChanged, 0);
}

BoxResize& CVelBook::Resizer() { return g_bookResize; }

template <class F>
void CVelBook::ForEachPage(F&& f) {
  // Children that are no pages are passed over by answering true, which keeps the walk going; a
  // false answer from f ends it. Erased pages are already left out by ForEachChild.
  ForEachChild(Ent(), [&](IDbObject* o) {
    CVelPage* p = AsPage(o);
    return p ? f(p) : true;
  });
}

CVelPage* CVelBook::CurrentPage() {
  CVelPage* found = nullptr;
  uint32_t n = 0;
  ForEachPage([&](CVelPage* p) {
    // The walk goes on after a match because it also has to yield the full page count.
    if (++n == m_currentPage) found = p;
    return true;
  });
  m_pageCount = n;
  // With 3 pages and position 5 nothing is found, the position becomes 3 and a second pass finds
  // the last page. The second pass cannot clamp again, so the recursion ends there. Without pages
  // the position becomes 0 and the answer is null.
  if (m_currentPage > n) {
    m_currentPage = n;
    if (n) return CurrentPage();
  }
  return found;
}

CVelPage* CVelBook::FindTitled(std::u16string_view title) {
  CVelPage* found = nullptr;
  uint32_t n = 0;
  ForEachPage([&](CVelPage* p) {
    ++n;
    // The first page with the title wins, compared without regard to case. The position moves only
    // on a match, so a failed search leaves the current page as it was.
    if (!SameTextNoCase(p->m_title.Get(), title)) return true;
    found = p;
    m_currentPage = n;
    return false;
  });
  return found;
}

bool CVelBook::ReadBody(CBDScan& c, uint32_t version) {
  // The fields below must be read in the order WriteBody puts them. A layout word of 0 marks a
  // record without the show-margin flag.
  const uint16_t layout = c.Read16();
  m_textColor = c.Read32();
  for (double* d : {&m_box.origin.x, &m_box.origin.y, &m_box.w, &m_box.h, &m_pageOrigin.x, &m_pageOrigin.y,
                    &m_pageSize.width, &m_pageSize.height, &m_txHeight, &m_lineSpacing, &m_margin.width,
                    &m_margin.height})
    *d = c.ReadDouble();
  m_txFlags = c.Read32();
  m_factory = ReadFlag(c);
  m_outline = ReadFlag(c);
  m_printBackground = ReadFlag(c);
  m_showTitle = ReadFlag(c);
  // When the flag is absent, m_showMargin keeps the value it had before the read.
  if (layout != 0) m_showMargin = ReadFlag(c);
  ReadTitleStyle(c);
  m_currentPage = c.Read32();
  m_pageFill.color = c.Read32();
  m_pageFill.styleId = c.Read32();
  m_pageFill.third = c.Read32();
  // Read failures are not tested field by field; ReadTitle checks the scan once for everything
  // before it.
  return ReadTitle(c, version);
}

// This must agree with what WriteBody puts out: 2 + 4 + 12 * 8 + 4 + 5 flags + 6 of title style +
// 16 makes 133, and the 3 zeros after the title make 136.
int64_t CVelBook::BodySize(uint32_t version) { return kBookOwnSize + TextSize(version, m_title.Get()); }

void CVelBook::WriteBody(RecWriter& w, uint32_t version) {
  // The word is non-zero because the show-margin flag is always written below, and ReadBody
  // decides by it whether to expect the flag.
  w.Put16(1);
  w.Put32(m_textColor);
  for (double v :
       {m_box.origin.x, m_box.origin.y, m_box.w, m_box.h, m_pageOrigin.x, m_pageOrigin.y, m_pageSize.width,
        m_pageSize.height, m_txHeight, m_lineSpacing, m_margin.width, m_margin.height})
    w.PutDouble(v);
  w.Put32(m_txFlags);
  for (uint8_t b : {m_factory, m_outline, m_printBackground, m_showTitle, m_showMargin}) w.Put8(b ? 1 : 0);
  WriteTitleStyle(w);
  w.Put32(m_currentPage);
  w.Put32(m_pageFill.color);
  w.Put32(m_pageFill.styleId);
  w.Put32(m_pageFill.third);
  WriteTitle(w, version);
}

void CVelBook::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelBook*>(copy);
  CopyTitledTo(c);
  c->m_pageOrigin = m_pageOrigin;
  c->m_pageSize = m_pageSize;
  c->m_printBackground = m_printBackground;
  c->m_lineSpacing = m_lineSpacing;
  c->m_currentPage = m_currentPage;
  c->m_pageFill = m_pageFill;
  // The copy works out its title box and cached data from its own fields, so this has to follow
  // the last assignment.
  c->Msg(MSG_EntDataChanged, 0);
}

void* CVelBook::Msg(MSGDISPATCH) {
  // Any id that IsHolderMsg accepts is answered here and does not reach the switch, so a case for
  // it below would not run.
  if (IsHolderMsg(idMsg)) return OnHolderMsg(idMsg, mp);
  switch (idMsg) {
    case MSG_EntDataChanged:
      BoxChanged(MPARMPTR(void*));
      // The title line spans the width between the margins and is one text height tall. A book at
      // (0, 0) that is 2 wide, with margins 0.1 and 0.05 and height 0.12, gets corners (0.1,
      // -0.05) and (1.9, -0.17).
      m_titleBox[0] = {m_box.origin.x + m_margin.width, m_box.origin.y - m_margin.height};
      m_titleBox[1] = {m_box.origin.x + m_box.w - m_margin.width,
                       m_box.origin.y - m_margin.height - m_txHeight};
      // Breaking instead of returning passes the change on to the base class as well.
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_DbDropRcv:
      return OnDrop(MPARMPTR(IMObject*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntGetTagValue:
      return OnTagValue(MPARMPTR(const char16_t*));
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        TransformTitled(tm);
        // The page area lies in the same coordinates as the box and the children, so it has to
        // move with them; otherwise OnDraw would shift the page back to the old place.
        TFormP2(tm, &m_pageOrigin);
        TFormSZ2(tm, &m_pageSize);
        TFormSublistEnts(const_cast<TMATD*>(tm));
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      return OnCommand(MPARMPTR(const char16_t*));
    case MSG_EntEditText:
      StartCmdTxEdit(Ent(), m_title.Obj(), false);
      return IM_RTN_NOTHING;
    case MSG_PrnPrintText:
      return MsgTo(DocObj(), MSG_PrnPrintText, MpPtr(DocObj()));
    case MSG_PrnDlgCancel:
      // With this cleared, the next OnNextPrintPage answers false and the run ends.
      m_printAll = 0;
      MsgTo(DocObj(), MSG_PrnDlgCancel, 0);
      return IM_RTN_NOTHING;
    case MSG_PrnPrintPage:
      Msg(MSG_EntDraw, mp);
      return RtnBool(true);
    case MSG_PrnSetPageNum:
      // While this is set OnDraw leaves out the outline, and fills the background only if
      // m_printBackground asks for it.
      m_printing = 1;
      // Page number 1 begins a run over all pages, so the first page is picked here;
      // OnNextPrintPage picks the later ones.
      if (m_printAll && mp == 1) {
        m_printPage = nullptr;
        ForEachPage([&](CVelPage* p) {
          m_printPage = p;
          return false;
        });
      }
      return IM_RTN_NOTHING;
    case MSG_PrnNextPage:
      return OnNextPrintPage();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 206, u"  origin=%1 size=%2 ", u"pp", &m_box.origin, &m_box.w);
        s->StrAppend(m_title.Get().c_str());
        s->StrAppend(u"\n\n");
      }
      return IM_RTN_NOTHING;
    case MSG_MDMEnumDataEx:
      return EnumTitledShortList(mp, u"book_title", m_title.Field(), &m_outline);
    case MSG_MDMEnumData: {
      // Without a current page the "page_title" field points at this scratch string, which is
      // emptied so that text from an earlier edit does not show up.
      m_scratch.Set(u"");
      CVelPage* page = CurrentPage();
      // The field of the page itself is reported, so a change to "page_title" lands in the page's
      // own title.
      IStr** pageTitle = page ? page->m_title.Field() : m_scratch.Field();
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this, pageTitle](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_box.origin, ENTDATA_GPOINT2D);
        Report(p, svc, u"size", &m_box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"page_origin", &m_pageOrigin, ENTDATA_GPOINT2D);
        Report(p, svc, u"page_size", &m_pageSize, ENTDATA_GSIZE2);
        Report(p, svc, u"page_margin", &m_margin, ENTDATA_GSIZE2);
        Report(p, svc, u"page_fill_props", &m_pageFill, ENTDATA_EFPROPS);
        Report(p, svc, u"outline", &m_outline, ENTDATA_BOOL);
        Report(p, svc, u"show_margin", &m_showMargin, ENTDATA_BOOL);
        Report(p, svc, u"print_background", &m_printBackground, ENTDATA_BOOL);
        Report(p, svc, u"book_title", m_title.Field(), ENTDATA_STG);
        Report(p, svc, u"page_title", pageTitle, ENTDATA_STG);
        Report(p, svc, u"show_title", &m_showTitle, ENTDATA_BOOL);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        Report(p, svc, u"line_spacing", &m_lineSpacing, ENTDATA_DBL);
        ReportTitleStyle(p, svc);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
    }
  }
  return CVelBoxObj::Msg(idMsg, mp);
}

void* CVelBook::OnTagValue(const char16_t* name) {
  if (!name) return CVelBoxObj::Msg(MSG_EntGetTagValue, MpPtr(name));
  switch (FindKeyword(name, {u"page_number", u"book_title", u"page_title"})) {
    case 0:
      // Called for its clamping, so that the number reported belongs to an existing page, or is 0
      // in an empty book.
      CurrentPage();
      m_tagAnswer.Set(std::u16string(u"") + [&] {
        std::u16string s;
        for (char ch : std::to_string(m_currentPage)) s += static_cast<char16_t>(ch);
        return s;
      }());
      // The answer points into m_tagAnswer and is overwritten by the next tag request, so a caller
      // must copy it to keep it.
      return const_cast<char16_t*>(m_tagAnswer.Obj()->StrPtr());
    case 1:
      m_tagAnswer.Set(m_title.Get());
      return const_cast<char16_t*>(m_tagAnswer.Obj()->StrPtr());
    case 2: {
      // During a run over all pages the title must be that of the page being printed, not of the
      // page on screen.
      CVelPage* p = m_printPage ? m_printPage : CurrentPage();
      m_tagAnswer.Set(p ? p->m_title.Get() : u"");
      return const_cast<char16_t*>(m_tagAnswer.Obj()->StrPtr());
    }
  }
  return CVelBoxObj::Msg(MSG_EntGetTagValue, MpPtr(name));
}

CVelPage* CVelBook::AddPage(std::u16string_view title) {
  // An empty title skips the search, so ADDPAGE makes a new page even when untitled pages exist.
  if (!title.empty())
    if (CVelPage* p = FindTitled(title)) return p;
  // Taken before the new page is linked in, because it decides where that page goes.
  CVelPage* current = CurrentPage();
  MSGS_DocFileMakeEntity make{kClassPage, nullptr};
  auto* made = static_cast<IMObject*>(MsgTo(DocObj(), MSG_DocFileMakeEntity, MpPtr(&make)));
  CVelPage* page = AsPage(made);
  if (!page) {
    // An object of another class is of no use here and is released instead of being linked in.
    if (made) made->Release();
    return nullptr;
  }
  page->m_box.origin = m_pageOrigin;
  page->m_box.w = m_pageSize.width;
  page->m_box.h = m_pageSize.height;
  page->m_txHeight = 0.12;
  page->m_title.Set(title);
  // Unlinks the page from any list it was made in before it joins the book's sub-list.
  static_cast<IDbObject*>(page)->DbRemove();
  // If page 2 of 3 is current, the new page becomes number 3 and the old third page number 4.
  // Without a current page it goes to the end.
  if (current)
    static_cast<IDbObject*>(page)->DbInsAfter(current);
  else
    Ent()->DbAppend(page);
  MsgTo(DocObj(), MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(page)));
  page->m_outline = 0;
  page->Msg(MSG_EntDataChanged, 0);
  // The new page's position is its number.
  uint32_t n = 0;
  ForEachPage([&](CVelPage* p) {
    ++n;
    if (p != page) return true;
    m_currentPage = n;
    return false;
  });
  return page;
}

void CVelBook::MakeIndex() {
  MsgSlot(hDbMasterList, MSG_DbMLMarkUndo, 0);
  // Old index pages are erased undoably: their ids stay in the document's
  // index until the erased objects are purged, so an undo finds them again.
  std::vector<CVelPage*> old;
  // The pages are gathered first so that nothing is erased while the sub-list is being walked.
  ForEachPage([&](CVelPage* p) {
    if (p->m_indexPage) old.push_back(p);
    return true;
  });
  for (CVelPage* p : old) {
    p->Ent()->DbSetEdited(false);
    // Erasing comes before AddPage, because a search for "Index" skips erased pages and so does
    // not pick up the old index again.
    p->Ent()->DbErase(true);
  }
  CVelPage* x = AddPage(u"Index");
  if (!x) return;
  // The index is moved in front of the other children, which makes it page 1.
  x->Ent()->DbMoveToFirst();
  x->m_indexPage = 1;
  // The line step is the text height times the spacing: 0.12 * 1.4 gives 0.168, so the first entry
  // starts 0.336 below the top of the page area.
  const double h = m_txHeight, d = m_lineSpacing * h;
  GPOINT2D corner{m_pageOrigin.x, m_pageOrigin.y - 2 * d};
  std::vector<std::u16string> titles;
  ForEachPage([&](CVelPage* p) {
    // Titles are copied as text. An entry therefore keeps the old title after its page is renamed,
    // until the index is made again.
    if (!p->m_indexPage) titles.push_back(p->m_title.Get());
    return true;
  });
  for (const std::u16string& t : titles) {
    MSGS_DocFileMakeEntity make{kClassPText, x};
    auto* e = static_cast<IMObject*>(MsgTo(DocObj(), MSG_DocFileMakeEntity, MpPtr(&make)));
    if (!e) continue;
    GSIZE2 size{m_pageSize.width, d};
    uint8_t no = 0;
    double th = h;
    IStr* text = MakeStr(t.c_str());
    SetByName(e, u"origin", &corner, ENTDATA_GPOINT2D);
    SetByName(e, u"size", &size, ENTDATA_GSIZE2);
    SetByName(e, u"txheight", &th, ENTDATA_DBL);
    SetByName(e, u"hascheckbox", &no, ENTDATA_BOOL);
    SetByName(e, u"outline", &no, ENTDATA_BOOL);
    SetByName(e, u"text", &text, ENTDATA_STG);
    SetByName(e, u"justify", &m_justify, ENTDATA_ENUM);
    if (text) text->Release();
    // The fill record belongs to the entry and is changed in place; an entry that answers null is
    // left as it is.
    if (auto* fill = static_cast<GFILLREC*>(e->Msg(MSG_FSGetFillAttr, 0))) fill->color = 0;
    // A double click sends the book "NAMEDPAGE;Plan" for a page titled Plan, and OnCommand finds
    // that page through FindTitled. Entry and page are tied by the title alone.
    MakeAtrEvent(AsEntity(e), kVelBookEventDblClick, ACTION_OBJCMD, (u"NAMEDPAGE;" + t).c_str(),
                 u"show named page");
    corner.y -= d;
  }
  // m_pageCount may still be the count from before the index was linked in. In a book that was
  // empty the position is set to 0, CurrentPage counts 1 page, and the last line then sets the
  // position to 1.
  m_currentPage = m_pageCount ? 1 : 0;
  CurrentPage();
  if (m_pageCount) m_currentPage = 1;
}

void* CVelBook::OnCommand(const char16_t* text) {
  const ObjCommand c = SplitObjCommand(text);
  // The case numbers below are positions in this list, so a keyword inserted in the middle shifts
  // those after it.
  const int k =
      FindKeyword(c.keyword, {u"RTL;", u"OUTLINE;", u"QEDIT;", u"PRINTBKGND;", u"NEXTPAGE;", u"PRIORPAGE;",
                              u"ADDPAGE;", u"FIRSTPAGE;", u"LASTPAGE;", u"NAMEDPAGE;", u"MAKEINDEX;",
                              u"PRINTALL;", u"PRINTPAGE;", u"SHOWMARGIN;"});
  // Unknown commands are handed on with their full text, not with the split parts.
  if (k < 0) return OnDfltScriptText(text);
  // Brings m_pageCount and the position up to date, since the commands below step and compare with
  // them.
  CurrentPage();
  switch (k) {
    case 0:
      m_txFlags ^= 0x200;
      Msg(MSG_EntDataChanged, 0);
      Redraw();
      break;
    case 1:
      m_outline = !m_outline;
      Msg(MSG_EntDataChanged, 0);
      // An outline that was switched off has to disappear from the screen, so that case repaints
      // everything.
      if (m_outline)
        Redraw();
      else
        RepaintAll();
      break;
    case 2:
      MakeDlgEntQuickEdit(Ent(), DocObj());
      break;
    case 3:
      m_printBackground = !m_printBackground;
      Msg(MSG_EntDataChanged, 0);
      Redraw();
      break;
    case 4:
      // Leafing stops at the last page and, in the next case, at the first; it does not wrap
      // round.
      if (m_currentPage < m_pageCount) ++m_currentPage;
      RepaintAll();
      break;
    case 5:
      if (m_currentPage > 1) --m_currentPage;
      RepaintAll();
      break;
    case 6:
      // Sets an undo mark before the page is added. MakeIndex sets its own, so its case below has
      // none.
      MsgSlot(hDbMasterList, MSG_DbMLMarkUndo, 0);
      AddPage(u"");
      RepaintAll();
      break;
    case 7:
      if (m_pageCount) m_currentPage = 1;
      RepaintAll();
      break;
    case 8:
      if (m_pageCount) m_currentPage = m_pageCount;
      RepaintAll();
      break;
    case 9:
      // The call is made for its effect on m_currentPage; an unknown title leaves the same page
      // showing.
      FindTitled(c.argument);
      RepaintAll();
      break;
    case 10:
      MakeIndex();
      RepaintAll();
      break;
    case 11:
    case 12: {
      // Both commands print the book itself. The flag decides whether OnNextPrintPage goes on
      // after the first page.
      m_printAll = k == 11 ? 1 : 0;
      MSGS_DocFilePrintObj r{this, this};
      MsgTo(DocObj(), MSG_DocFilePrintObj, MpPtr(&r));
      break;
    }
    case 13:
      m_showMargin = !m_showMargin;
      Msg(MSG_EntDataChanged, 0);
      Redraw();
      break;
  }
  return RtnBool(true);
}

void* CVelBook::OnNextPrintPage() {
  m_printing = 0;
  if (!m_printAll) return RtnBool(false);
  CVelPage* next = nullptr;
  // With no page printed yet the first page qualifies at once. Otherwise the walk passes
  // m_printPage and takes the one after it: for pages A, B, C and B printed, A is skipped, B sets
  // seen and C is chosen. After C nothing is left, so the run is switched off and the answer is
  // false.
  bool seen = m_printPage == nullptr;
  ForEachPage([&](CVelPage* p) {
    if (seen) {
      next = p;
      return false;
    }
    seen = p == m_printPage;
    return true;
  });
  m_printPage = next;
  if (!next) m_printAll = 0;
  return RtnBool(next != nullptr);
}

void* CVelBook::OnDrop(IMObject* o) {
  if (!o) return RtnBool(false);
  if (CVelPage* page = AsPage(o)) {
    CVelPage* current = CurrentPage();
    static_cast<IDbObject*>(page)->DbRemove();
    if (!current)
      Ent()->DbAppend(page);
    else if (AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown, 0)))
      static_cast<IDbObject*>(page)->DbInsAfter(current);
    else
      static_cast<IDbObject*>(page)->DbInsBefore(current);
    TakeDoc(page, m_pDoc);
    uint32_t n = 0;
    ForEachPage([&](CVelPage* p) {
      ++n;
      if (p != page) return true;
      m_currentPage = n;
      return false;
    });
    // The book frames its pages itself, so a page's own outline is switched off, as in AddPage.
    page->m_outline = 0;
  } else {
    const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrNoGrid]);
    const VelBox area{m_pageOrigin, m_pageSize.width, m_pageSize.height};
    // An object dropped inside the page area joins the current page and shows only with it.
    // Dropped elsewhere it joins the book and shows whatever page is current.
    if (csr && area.Contains({csr->x, csr->y})) {
      CVelPage* current = CurrentPage();
      // The drop is refused when there is no page to receive the object.
      if (!current) return RtnBool(false);
      current->Ent()->DbAppend(o);
    } else {
      Ent()->DbAppend(o);
    }
    TakeDoc(o, m_pDoc);
  }
  Redraw();
  return RtnBool(true);
}

void* CVelBook::OnHitTest(const MSGS_EntHitTest* r) {
  if (!r || !m_box.Contains({r->pt.x, r->pt.y})) return nullptr;
  auto* exclude = static_cast<IMObject*>(r->reserved);
  IMObject* hit = nullptr;
  uint32_t n = 0;
  ForEachChild(Ent(), [&](IDbObject* o) {
    // The request can name one object to be left out of the test.
    if (o == exclude || !AsBool(o->Msg(MSG_EntIsVisible, 0))) return true;
    if (IsPage(o) && ++n != m_currentPage) return true;
    // Later children are drawn over earlier ones, so the walk goes on and the last hit wins.
    if (auto* h = static_cast<IMObject*>(o->Msg(MSG_EntHitTest, MpPtr(r)))) hit = h;
    return true;
  });
  // A point inside the box that hits no child counts as a hit on the book.
  return hit ? hit : static_cast<IMObject*>(this);
}

void* CVelBook::OnDraw(IGeoProc* gp) {
  GPRECT2 rect{};
  if (!DrawsBody(gp, &rect)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  CVelPage* current = CurrentPage();
  if (!m_printing || m_printBackground) p->Msg(MSG_GPFillRect2, MpPtr(&rect));
  if (m_showTitle) {
    p->Msg(MSG_GPSetTColor, m_textColor);
    DrawTitle(gp, FontEntry(), m_txHeight, m_title.Obj(), m_titleBox, m_justify, m_editing);
  }
  if (m_editing) p->Msg(MSG_GPSetLColor, 0xFF0000FFu);
  // Editing forces the outline on, even for a book that normally shows none.
  if ((m_outline || m_editing) && !m_printing) p->Msg(MSG_GPRect2, MpPtr(&rect));
  CVelPage* shown = m_printPage ? m_printPage : current;
  ForEachChild(Ent(), [&](IDbObject* o) {
    if (CVelPage* page = AsPage(o)) {
      // Each page gets the fill here, before the test for the shown one, so the hidden pages stay
      // in step too.
      page->m_fill = m_pageFill;
      if (page != shown) return true;
      // The shown page is moved so that its origin meets the page origin. A page at (1, 1) with
      // the page origin at (3, 0) shifts by (2, -1). The move changes the page itself, so the next
      // drawing finds no difference.
      const double dx = m_pageOrigin.x - page->m_box.origin.x, dy = m_pageOrigin.y - page->m_box.origin.y;
      if (dx != 0.0 || dy != 0.0) {
        TMATD tm;
        TMIdentity(&tm);
        TMTran(&tm, dx, dy, 0.0);
        page->Msg(MSG_EntTransform, MpPtr(&tm));
      }
      page->Msg(MSG_EntDraw, MpPtr(gp));
    } else if (AsBool(o->Msg(MSG_EntIsVisible, 0))) {
      o->Msg(MSG_EntDraw, MpPtr(gp));
    }
    return true;
  });
  if (m_showMargin) {
    DrawMargin(p);
    GPRECT2 area{m_pageOrigin.x, m_pageOrigin.y, m_pageSize.width, m_pageSize.height};
    p->Msg(MSG_GPRect2, MpPtr(&area));
  }
  // Drawn last so that the handles lie on top of the contents.
  DrawBoxHandles(this, gp, m_box);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
