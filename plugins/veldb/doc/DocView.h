// The document's own view: the link between a view window's canvas and the
// document, used while no view class has registered its maker. It joins the
// "Views" list, attaches itself to the canvas, tells the canvas's window the
// document's path as its title, and reports its end to the document when
// the canvas goes.
#pragma once

#include "doc/DocFileMsgs.h"

namespace veldb {

class CVelFile;

class CDocView final : public CDbObject {
 public:
  CDocView(CVelFile* doc, IControl* canvas, IMObject* object);
  void* Msg(MSGDISPATCH) override;

  IControl* Canvas() const { return m_canvas; }

 private:
  void* OnClose();

  CVelFile* m_doc;
  IControl* m_canvas;  // owns this view through its window; null once closed
  uint32_t m_objectId = 0;
};

IMObject* MakeDocView(IMObject* document, IMObject* canvas, IMObject* object);

}  // namespace veldb
