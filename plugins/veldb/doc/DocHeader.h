// The drawing header as an object of the document: the table block of kind
// 0 in the "IBlocks" list. It reads and writes the header record and
// answers the document-file ids the document passes on to it: ids, the
// current sheet, drawing colours, the switches and the tracking mode.
#pragma once

#include "doc/DocFileMsgs.h"
#include "file/VelHdr.h"

namespace veldb {

class CVelFile;

class CDocHeader final : public CDbObject {
 public:
  CDocHeader(CVelFile* doc, IMObject* blocks);
  void* Msg(MSGDISPATCH) override;

  CVelHdr& Hdr() { return m_hdr; }

 private:
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);
  void* OnGetCurAttrs(ENTPROPS* out);
  void* OnSetColor(const MSGS_EntSetColor* r);
  void* OnAssignId(IMObject* object);
  void* OnGetCurSheet();
  void* OnSetCurSheet(IMObject* sheet);

  CVelFile* m_doc;
  CVelHdr m_hdr;
};

}  // namespace veldb
