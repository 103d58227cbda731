// The document's own sheet: a container of drawing objects (record type 36)
// with a name and flags, used while no sheet class has registered its maker.
// It reads and writes the sheet record and answers what the document and
// enumerations ask of sheets; the COMMON sheet (flag bit 7) read from a file
// becomes the document's default sheet.
#pragma once

#include <string>

#include "doc/DocFileMsgs.h"
#include "file/EntHeader.h"

namespace veldb {

class CVelFile;

class CDocSheet final : public CDbObject {
 public:
  static constexpr uint32_t kRecType = 36;
  static constexpr uint32_t kFlagCurrent = 0x1;
  static constexpr uint32_t kFlagVisible = 0x2;
  static constexpr uint32_t kFlagLocked = 0x8;
  static constexpr uint32_t kFlagNoPrint = 0x20;
  static constexpr uint32_t kFlagCommon = 0x80;

  CDocSheet(CVelFile* doc, IMObject* parent, const char16_t* name, uint32_t flags);
  void* Msg(MSGDISPATCH) override;

  const std::u16string& Name() const { return m_name; }
  uint32_t Flags() const { return m_flags; }
  void SetName(const char16_t* name) { m_name = name ? name : u""; }
  void SetFlags(uint32_t flags) { m_flags = flags; }

 private:
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  int32_t BodySize(uint32_t version) const;
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);

  CVelFile* m_doc;
  std::u16string m_name;
  uint32_t m_flags;
  EntHeader m_header;
};

// The maker for record type 36 that the reader uses without a sheet class.
IMObject* MakeDocSheet(IMObject* document, IMObject* parent);

}  // namespace veldb
