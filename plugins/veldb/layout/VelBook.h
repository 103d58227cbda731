// A book: a box that holds an ordered set of pages in its sub-list and shows
// one at a time in its page area. Its object commands leaf through the
// pages, add pages, jump to a page by title, generate an index page and
// print the current page or all pages. Objects of other classes in its
// sub-list are drawn whatever page is shown.
#pragma once

#include <string>

#include "layout/TitledBox.h"

namespace veldb {

class CVelPage;

class CVelBook : public CVelTitledBox {
 public:
  CVelBook(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassBook>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  // The page at the current position (1-based among the pages), after
  // counting the pages and clamping the current number to the count.
  CVelPage* CurrentPage();
  // Adds a page titled t after the current one (or makes an existing page
  // of that title current); the page is the answer.
  CVelPage* AddPage(std::u16string_view title);
  void MakeIndex();
  uint32_t PageCount() const { return m_pageCount; }
  uint32_t m_pageCount = 0;

  GPOINT2D m_pageOrigin{0.0, 0.0};
  GSIZE2 m_pageSize{2.0, 1.0};
  uint8_t m_printBackground = 0;
  double m_lineSpacing = 1.4;
  uint32_t m_currentPage = 0;
  GFILLREC m_pageFill{};
  // Print state of one print run.
  uint8_t m_printAll = 0;
  uint8_t m_printing = 0;
  CVelPage* m_printPage = nullptr;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  BoxResize& Resizer() override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnDrop(IMObject* o);
  void* OnCommand(const char16_t* text);
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnTagValue(const char16_t* name);
  void* OnNextPrintPage();
  CVelPage* FindTitled(std::u16string_view title);
  template <class F>
  void ForEachPage(F&& f);

  OwnedStr m_scratch;    // the "page_title" field without a current page
  OwnedStr m_tagAnswer;  // the text of the last tag value asked for
};

}  // namespace veldb
