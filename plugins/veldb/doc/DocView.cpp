/*
 * Answers questions about a view's canvas, document and shown object, and takes the view apart
 * when it closes. The shown object is held by its id and looked up in the document's index at each
 * request; with id 0, the entity list request gets the drawing's own entities and the object
 * request gets null.
 */
#include "doc/DocView.h"

#include "doc/VelFile.h"

namespace veldb {

CDocView::CDocView(CVelFile* doc, IControl* canvas, IMObject* object)
    : CDbObject(doc->Views(), kDocKind), m_doc(doc), m_canvas(canvas) {
  if (object) m_objectId = static_cast<IDbObject*>(object)->DbId();
  canvas->Msg(MSG_CtlSetDoc, MpPtr(static_cast<IMObject*>(doc)));
  canvas->Msg(MSG_CnvSetView, MpPtr(static_cast<IMObject*>(this)));
}

IMObject* MakeDocView(IMObject* document, IMObject* canvas, IMObject* object) {
  CVelFile* doc = AsVelFile(document);
  if (!doc || !canvas) return nullptr;
  return new CDocView(doc, static_cast<IControl*>(canvas), object);
}

void* CDocView::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ViewGetCanvas:
      return m_canvas;
    case MSG_ViewGetDoc:
      return static_cast<IMObject*>(m_doc);
    case MSG_ViewGetObjId:
      return RtnU32(m_objectId);
    case MSG_ViewGetObj:
      return m_objectId ? m_doc->Index()->IdxGet(m_objectId) : nullptr;
    case MSG_DocFileGetEntList:
      return m_objectId ? m_doc->Index()->IdxGet(m_objectId) : static_cast<IMObject*>(m_doc->Entities());
    case MSG_ViewClose:
      return OnClose();
    case MSG_DocFileSaveViews:
      return RtnBool(true);
  }
  MSGFWDBASE(CDbObject);
}

// The canvas is going: the view leaves the list and the document counts one
// view fewer.
void* CDocView::OnClose() {
  m_canvas = nullptr;
  CVelFile* doc = m_doc;
  IDbObject* self = this;
  // Release may end this object, so from here the document is reached through the local, and the
  // reference taken here keeps it until it has handled the closing message.
  doc->AddRef();
  self->DbRemove();
  Release();
  doc->Msg(MSG_DocFileViewClosed, 0);
  doc->Release();
  return IM_RTN_NOTHING;
}

}  // namespace veldb
