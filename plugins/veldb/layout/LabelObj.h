// The common part of the page-layout objects that carry a text (the box
// classes, graphic shapes, tool palettes): the fill record, the text colour
// (role 3), the read-only ("factory") flag, the text height, the font, the
// extents box and the in-place editing mark, and the messages answered from
// them alike. A class answers its own messages and ends its Msg with its
// base's.
#pragma once

#include "layout/LayoutClasses.h"

namespace veldb {

// The justify values of a title (0 auto, 1 left, 2 right, 3 centre).
enum : uint32_t { kJustAuto = 0, kJustLeft = 1, kJustRight = 2, kJustCentre = 3 };

// Draws a title in its box through the in-place editor while editing,
// else as a text box.
void DrawTitle(IGeoProc* gp, IMObject* font, double height, IStr* text, const GPOINT2D box[2],
               uint32_t justify, bool editing);

class CVelLabelObj : public CVelEntity {
 public:
  // The current attributes reach the fill record, and the text takes the
  // document's text colour.
  CVelLabelObj(IDocFile* doc, IEntity* parent, double textHeight);
  void* Msg(MSGDISPATCH) override;

  GFILLREC m_fill{};
  uint32_t m_textColor = 0;
  uint32_t m_font = 0;
  double m_txHeight;
  uint8_t m_factory = 0;
  uint8_t m_editing = 0;
  VelExtCache m_cache;

 protected:
  // The font entry of the font id (0: the document's current font); an id
  // the document does not know draws with the current font.
  IMObject* FontEntry();
  // A changed font id drops the entry found for the old one.
  void FontChanged(void* field) {
    if (field == &m_font) m_gfont = nullptr;
  }
  // The fields above copied into another object of the same kind.
  void CopyLabelTo(CVelLabelObj* copy) const;

 private:
  IMObject* m_gfont = nullptr;
};

}  // namespace veldb
