// A record the document has no class for, kept as an object of the drawing:
// an unknown table block in "IBlocks", an entity of an unknown type or of
// another plug-in, each written back as the keepers of the file format say.
#pragma once

#include <variant>

#include "doc/DocFileMsgs.h"
#include "file/VelUnknown.h"
#include "file/VelUnknownIB.h"
#include "file/VelXPEnt.h"

namespace veldb {

class CVelFile;

class CDocKeeper final : public CDbObject {
 public:
  enum class Kind : uint8_t { kBlock, kEntity, kXPEnt };
  // type: the record type (for entities); entryKind: the table's entry kind
  // of a block nested in its table below version 40.
  CDocKeeper(CVelFile* doc, IMObject* parent, Kind kind, uint32_t type);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* OnBodySize(uint32_t version);
  void* OnFrameSize(uint32_t version);
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);

  CVelFile* m_doc;
  Kind m_kind;
  uint32_t m_type;
  std::variant<CVelUnknownIB, CVelUnknown, CVelXPEnt> m_keep;
  EntHeader m_header;
};

}  // namespace veldb
