/*
 * Keeps records that have no class of their own by holding their content in one variant member and
 * handing it back on saving. The kind given at construction picks the alternative, and the read,
 * size and write handlers branch on the alternative held. Reading also settles the object id,
 * which comes from the record or from the document, or is left out. Writing fills the caller's
 * buffer and answers the position behind the last byte.
 */
#include "doc/DocKeeper.h"

#include <cstring>

#include "doc/VelFile.h"

namespace veldb {

namespace {

// Ids and colours of kept records pass through unchanged.
IRecordIds& PlainIds() {
  static IRecordIds ids;
  return ids;
}

}  // namespace

CDocKeeper::CDocKeeper(CVelFile* doc, IMObject* parent, Kind kind, uint32_t type)
    : CDbObject(parent, 0), m_doc(doc), m_kind(kind), m_type(type) {
  // The variant starts out as its first alternative, CVelUnknownIB, so kBlock needs no line here.
  if (kind == Kind::kEntity) m_keep.emplace<CVelUnknown>(type);
  if (kind == Kind::kXPEnt) m_keep.emplace<CVelXPEnt>();
}

void* CDocKeeper::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(m_kind == Kind::kBlock   ? kClassUnknownIB
                    : m_kind == Kind::kXPEnt ? kClassXPEnt
                                             : kClassUnknown);
    case MSG_EntRecType:
      return RtnU32(m_type);
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileBodySize:
      return OnBodySize(static_cast<uint32_t>(mp));
    case MSG_EntFrameSize:
      return OnFrameSize(static_cast<uint32_t>(mp));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
  }
  MSGFWDBASE(CDbObject);
}

// Answers 0 (drop me) only for a record too short to keep.
void* CDocKeeper::OnReadBody(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor || r->size == 0) return RtnBool(false);
  const auto version = static_cast<uint32_t>(r->version);
  CBDScan rec(r->cursor, r->size);
  uint32_t id = 0;
  if (auto* b = std::get_if<CVelUnknownIB>(&m_keep)) {
    if (!b->ReadRecord(rec, version, false, 0)) return RtnBool(false);
    id = b->ObjectId();
  } else if (auto* u = std::get_if<CVelUnknown>(&m_keep)) {
    u->ReadRecord(rec, version, m_doc->IdsKept(), PlainIds(), &m_header);
    // A kept attribute record has no entity id: it takes none from the
    // document and none from its bytes.
    if (u->Headerless()) return RtnBool(true);
    // With ids kept, a record with objectId 77 is registered as 77; otherwise 0 leads to AssignId
    // below.
    id = m_doc->IdsKept() ? m_header.objectId : 0;
  } else if (auto* x = std::get_if<CVelXPEnt>(&m_keep)) {
    if (!x->ReadRecord(rec, version, m_doc->IdsKept(), PlainIds(), &m_header)) return RtnBool(false);
    id = m_doc->IdsKept() ? m_header.objectId : 0;
  }
  // A block whose record gives id 0 stays without one, while an entity that gets here has its id
  // assigned.
  if (id)
    m_doc->RegisterId(this, id);
  else if (m_kind != Kind::kBlock)
    m_doc->AssignId(this);
  return RtnBool(true);
}

void* CDocKeeper::OnBodySize(uint32_t version) {
  int64_t size = -1;
  if (const auto* b = std::get_if<CVelUnknownIB>(&m_keep)) size = b->BodySize(version);
  if (const auto* u = std::get_if<CVelUnknown>(&m_keep)) size = u->BodySize(version);
  if (const auto* x = std::get_if<CVelXPEnt>(&m_keep)) size = x->BodySize(version);
  // A size that does not fit the answer becomes -1: 3000000000 is above INT32_MAX and would
  // otherwise turn negative in the cast.
  return RtnInt(size < 0 || size > INT32_MAX ? -1 : static_cast<int32_t>(size));
}

void* CDocKeeper::OnFrameSize(uint32_t version) {
  if (const auto* b = std::get_if<CVelUnknownIB>(&m_keep)) return RtnU32(b->FrameSize(version));
  if (const auto* u = std::get_if<CVelUnknown>(&m_keep)) return RtnU32(u->FrameSize(version));
  // std::get throws on the wrong alternative; the two tests above leave only CVelXPEnt.
  return RtnU32(std::get<CVelXPEnt>(m_keep).FrameSize(version));
}

void* CDocKeeper::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  if (!r || !r->cursor) return nullptr;
  const auto version = static_cast<uint32_t>(r->version);
  if (const auto* u = std::get_if<CVelUnknown>(&m_keep)) {
    // The kept bytes go out as they are, so neither the version asked for nor the object's present
    // id changes them.
    std::memcpy(r->cursor, u->Record().data(), u->Record().size());
    return r->cursor + u->Record().size();
  }
  std::vector<uint8_t> out;
  RecWriter w(&out);
  if (const auto* b = std::get_if<CVelUnknownIB>(&m_keep)) b->WriteRecord(w, version, DbId());
  if (const auto* x = std::get_if<CVelXPEnt>(&m_keep)) {
    // The copy takes the id the object has now, which may differ from the one read.
    EntHeader h = m_header;
    h.objectId = DbId();
    x->WriteRecord(w, version, h, PlainIds());
  }
  std::memcpy(r->cursor, out.data(), out.size());
  return r->cursor + out.size();
}

}  // namespace veldb
