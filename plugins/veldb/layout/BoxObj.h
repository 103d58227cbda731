// The common part of the rectangular page-layout objects (books, pages,
// indexes, calendars, external links): the box with its points, snap and
// resize and the text height's scaling, over what every object with a text
// keeps (CVelLabelObj). A class answers its own messages and ends its Msg
// with CVelBoxObj::Msg.
#pragma once

#include "layout/BoxGeom.h"
#include "layout/LabelObj.h"

namespace veldb {

class CVelBoxObj : public CVelLabelObj {
 public:
  CVelBoxObj(IDocFile* doc, IEntity* parent, double textHeight) : CVelLabelObj(doc, parent, textHeight) {}
  void* Msg(MSGDISPATCH) override;

  VelBox m_box;

 protected:
  // The box ordered, the font settled and the extents box recomputed; the
  // class then recomputes what it derives and calls CDbEntity's handling.
  void BoxChanged(void* field);
  // The common part of a copy into another object of a box class.
  void CopyBoxTo(CVelBoxObj* copy) const;
  // Redraws the object, or repaints every view.
  void Redraw();
  void RepaintAll();
  // The messages that boxes holding other objects (books, pages) answer
  // alike: drops, contents, clicks, edits and the end of a load.
  static bool IsHolderMsg(MSGID idMsg);
  void* OnHolderMsg(MSGID idMsg, MPPTR mp);
  // The short attribute list (MSG_MDMEnumDataEx): the fields reported
  // (MDPARM*, IMetadata*) without the common ones; answers 1.
  template <class Fields>
  void* EnumShortList(const MSGS_MDMEnumData* r, Fields fields) {
    if (r && r->svc) {
      MDPARM p{r->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
      fields(&p, r->svc);
    }
    return RtnBool(true);
  }
  // The short list of a titled box (books, pages): the title under its
  // name, the outline, the size, the text height and the text colour.
  void* EnumTitledShortList(MPPTR mp, const char16_t* titleName, IStr** title, uint8_t* outline) {
    return EnumShortList(MPARMPTR(const MSGS_MDMEnumData*), [&](MDPARM* p, IMetadata* svc) {
      Report(p, svc, titleName, title, ENTDATA_STG);
      Report(p, svc, u"outline", outline, ENTDATA_BOOL);
      Report(p, svc, u"size", &m_box.w, ENTDATA_GSIZE2);
      Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
      Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
    });
  }
  // The resize state shared by all objects of one class.
  virtual BoxResize& Resizer() = 0;
  // Snap flags answered with code of the class (calendars: no text height).
  virtual uint32_t SnapMask() const { return 7; }
};

}  // namespace veldb
