// A sheet index: a box that lists the drawing's sheets by name in columns
// and makes a sheet current when its entry is clicked. The sheet "COMMON"
// and a sheet named "Index" are not listed.
#pragma once

#include <string>
#include <vector>

#include "layout/BoxObj.h"

namespace veldb {

class CVelIndex : public CVelBoxObj {
 public:
  CVelIndex(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassIndex>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t) override { return 77; }

  // The layout of the entries in the list area for n sheets: entry height,
  // rows per column, columns and column width.
  struct Layout {
    double entry = 0.0;
    uint32_t rows = 1;
    uint32_t columns = 1;
    double colWidth = 0.0;
  };
  Layout LayoutFor(size_t n) const;
  // The listed sheets of the document, in list order.
  std::vector<IMObject*> ListedSheets();
  // The entry number under a point of the list area; -1 outside.
  int64_t EntryAt(const GPOINT2D& p, const Layout& l) const;

  GSIZE2 m_margin{0.1, 0.1};
  uint8_t m_outline = 1;
  uint32_t m_txFlags = 0;
  uint32_t m_justify = 1;
  uint32_t m_indexType = 0;
  uint8_t m_number = 1;
  GPOINT2D m_list[2]{};
  GPOINT2D m_hit{0.0, 0.0};
  Layout m_layout;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  BoxResize& Resizer() override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnClick();
};

}  // namespace veldb
