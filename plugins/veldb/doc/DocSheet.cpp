/*
 * Holds a sheet as a list of objects with flags, a name and an entity header, and answers messages
 * about it from those members. Reading fills them from a record, settles the sheet's id and may
 * make it the default sheet. Writing builds the record in a local buffer and copies it to the
 * caller's cursor. Which sheet is current is known to the document, so that flag is worked out
 * anew on each save.
 */
#include "doc/DocSheet.h"

#include <cstring>

#include "doc/VelFile.h"

namespace veldb {

namespace {

IRecordIds& PlainIds() {
  static IRecordIds ids;
  return ids;
}

}  // namespace

CDocSheet::CDocSheet(CVelFile* doc, IMObject* parent, const char16_t* name, uint32_t flags)
    : CDbObject(parent, 0), m_doc(doc), m_name(name ? name : u""), m_flags(flags) {
  IDbObject* self = this;
  self->DbNeedSL();
}

IMObject* MakeDocSheet(IMObject* document, IMObject* parent) {
  // A document that is not a CVelFile gets no sheet, and the caller receives null.
  CVelFile* doc = AsVelFile(document);
  return doc ? new CDocSheet(doc, parent, u"", CDocSheet::kFlagVisible) : nullptr;
}

void* CDocSheet::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassSheet);
    case MSG_EntRecType:
      return RtnU32(kRecType);
    case MSG_EntGetDoc:
      return static_cast<IMObject*>(m_doc);
    case MSG_EntGetId:
      return RtnU32(m_nId);
    case MSG_DbAskIsSheet:
      return RtnBool(true);
    case MSG_DbAskSheetVis:
      return RtnBool((m_flags & kFlagVisible) != 0);
    case MSG_DbAskSheetPrint:
      // The flag is a ban, so the test is inverted: flags 0x22 mean visible but not printed.
      return RtnBool((m_flags & kFlagNoPrint) == 0);
    case MSG_DbAskSheetLocked:
      return RtnBool((m_flags & kFlagLocked) != 0);
    case MSG_EntSheetIsCommon:
      return RtnBool((m_flags & kFlagCommon) != 0);
    case MSG_EntSheetGetName:
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileBodySize:
      return RtnInt(BodySize(static_cast<uint32_t>(mp)));
    case MSG_EntFrameSize:
      return RtnU32(EntityFrameSize(static_cast<uint32_t>(mp), false));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_EntDraw:
      // A visible sheet is drawn as its objects, in list order.
      if (m_flags & kFlagVisible) {
        IDbObject* self = this;
        // The next object is taken only after the draw, so drawing must not unlink the object from
        // the list.
        for (IDbObject* o = self->DbFirstSL(); o && o != self->DbSLEnd(); o = o->DbNextMain())
          if (AsBool(o->Msg(MSG_EntIsVisible, 0))) o->Msg(MSG_EntDraw, mp);
      }
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CDbObject);
}

void* CDocSheet::OnReadBody(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor || r->size == 0) return RtnBool(false);
  const auto version = static_cast<uint32_t>(r->version);
  CBDScan rec(r->cursor, r->size);
  if (!ReadEntHeader(rec, version, false, m_doc->IdsKept(), PlainIds(), &m_header)) return RtnBool(false);
  // Flags and name go into locals first, so a record that breaks off here leaves the sheet's own
  // flags and name as they were.
  const uint32_t flags = rec.Read32();
  std::u16string name;
  if (rec.Failed() || !ReadRecStr(rec, version, &name)) return RtnBool(false);
  m_flags = flags;
  m_name = std::move(name);
  if (m_header.objectId && m_doc->IdsKept())
    m_doc->RegisterId(this, m_header.objectId);
  else
    m_doc->AssignId(this);
  if (m_flags & kFlagCommon) m_doc->SetDefaultSheet(this);
  return RtnBool(true);
}

int32_t CDocSheet::BodySize(uint32_t version) const {
  // The answer -1 says that the sheet cannot be stored in this version; otherwise the body is the
  // 4-byte flags word and the name.
  if (version < kVersionWide && (m_flags & 0x10)) return -1;  // overlays need the current generation
  return static_cast<int32_t>(4 + RecStrSize(version, m_name));
}

void* CDocSheet::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  if (!r || !r->cursor) return nullptr;
  const auto version = static_cast<uint32_t>(r->version);
  auto* cur = static_cast<IMObject*>(m_doc->Msg(MSG_DocFileGetCurSheet, 0));
  // Only the written copy changes: 0x82 goes out as 0x83 for the current sheet, and 0x03 as 0x02
  // for another.
  const uint32_t flags = cur == this ? (m_flags | kFlagCurrent) : (m_flags & ~kFlagCurrent);
  std::vector<uint8_t> out;
  RecWriter w(&out);
  EntHeader h = m_header;
  h.type = kRecType;
  h.objectId = m_nId;
  // The length covers frame and body together. It counts on BodySize not being -1, so the version
  // must be one the sheet can be stored in.
  const uint32_t length = EntityFrameSize(version, false) + static_cast<uint32_t>(BodySize(version));
  WriteEntHeader(w, version, false, h, PlainIds(), length);
  w.Put32(flags);
  WriteRecStr(w, version, m_name);
  std::memcpy(r->cursor, out.data(), out.size());
  return r->cursor + out.size();
}

}  // namespace veldb
