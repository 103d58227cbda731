// A page: a box with a title line, an optional margin frame and an outline,
// whose sub-list holds the objects placed on it. Pages stand alone on a
// sheet or are the pages of a book, which shows one of them at a time.
#pragma once

#include <string>

#include "layout/TitledBox.h"

namespace veldb {

class CVelPage : public CVelTitledBox {
 public:
  CVelPage(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassPage>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  // The title's string object (m_title) is the book's "page_title" field.
  uint8_t m_indexPage = 0;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  BoxResize& Resizer() override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnDrop(IMObject* o);
  void* OnCommand(const char16_t* text);
  void* OnChanged(void* field);
};

}  // namespace veldb
