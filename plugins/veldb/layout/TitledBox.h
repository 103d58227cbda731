// What books and pages share: a box with a title line in its margins, an
// outline and a margin frame, the title's style and the record fields that
// carry them.
#pragma once

#include <string>

#include "layout/BoxObj.h"

namespace veldb {

class CVelTitledBox : public CVelBoxObj {
 public:
  CVelTitledBox(IDocFile* doc, IEntity* parent) : CVelBoxObj(doc, parent, 0.12) {}

  OwnedStr m_title;
  GSIZE2 m_margin{0.1, 0.05};
  uint32_t m_txFlags = 0;
  uint8_t m_outline = 1;
  uint8_t m_showMargin = 1;
  uint8_t m_showTitle = 1;
  uint32_t m_justify = kJustCentre;
  uint32_t m_titleFormat = 1;
  GPOINT2D m_titleBox[2]{};

 protected:
  // The box and the title fields copied into another object of the class.
  void CopyTitledTo(CVelTitledBox* copy) const;
  // The box, its margins and the text height transformed.
  void TransformTitled(const TMATD* tm);
  // The record's title style (justify, title format, font) and its title
  // at the end (and the 3 bytes counted after it); ReadTitle answers false
  // on a failed read, else takes the title and recomputes the object.
  void ReadTitleStyle(CBDScan& c);
  void WriteTitleStyle(RecWriter& w) const;
  bool ReadTitle(CBDScan& c, uint32_t version);
  void WriteTitle(RecWriter& w, uint32_t version) const;
  // The first drawing steps: true when the body is to be drawn now; an
  // erased object is filled, a pick or extents pass outlined, an object
  // outside the view skipped. *rect is the box.
  bool DrawsBody(IGeoProc* gp, GPRECT2* rect);
  // The margin frame in the alternate colour of the object's colour.
  void DrawMargin(IMObject* p);
  // The attribute fields of the title's style: text colour, text flags,
  // font, justify and title format.
  void ReportTitleStyle(MDPARM* p, IMetadata* svc);
};

}  // namespace veldb
