// A page: a box with a title line, an optional margin frame and an outline,
// whose sub-list holds the objects placed on it. Pages stand alone on a
// sheet or are the pages of a book, which shows one of them at a time.
#pragma once

#include <string>

#include "layout/BoxObj.h"

namespace veldb {

class CVelPage : public CVelBoxObj {
 public:
  CVelPage(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kCodePage>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  // The title; its string object is the book's "page_title" field.
  OwnedStr m_title;

  GSIZE2 m_margin{0.1, 0.05};
  uint32_t m_txFlags = 0;
  uint8_t m_outline = 1;
  uint8_t m_showMargin = 1;
  uint8_t m_showTitle = 1;
  uint8_t m_indexPage = 0;
  uint32_t m_justify = 3;
  uint32_t m_titleFormat = 1;
  GPOINT2D m_titleBox[2]{};

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  BoxResize& Resizer() override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnDrop(IMObject* o);
  void* OnCommand(const char16_t* text);
  void* OnChanged(void* field);
};

// Draws a title in its box through the in-place editor while editing,
// else as a text box (the justify value: 0 auto, 1 left, 2 right, 3 centre).
void DrawTitle(IGeoProc* gp, IMObject* font, double height, IStr* text, const GPOINT2D box[2],
               uint32_t justify, bool editing);

}  // namespace veldb
