// The drawing document's object cache and named-object index: their
// records read from a file, their records written at a save, and the end of
// loading passed on to them.
#include <string>

#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "file/DrawingWriter.h"

namespace veldb {

namespace {

const char16_t* StoreName(uint32_t type) {
  return type == RECTYPE_OBJCACHE ? u"object cache" : u"named-object index";
}

}  // namespace

const std::vector<std::vector<uint8_t>>& CVelFile::KeptStoreRecords(uint32_t type) const {
  return type == RECTYPE_OBJCACHE ? m_keptCache : m_keptNamed;
}

// The walk hands over a record only when its whole length, as its own
// length word says, lies within the data; the store reads it bounded by that
// word.
void CVelFile::ReadStoreRecord(uint32_t type, const uint8_t* start, uint32_t length) {
  const bool cache = type == RECTYPE_OBJCACHE;
  IMObject* store = cache ? static_cast<IMObject*>(m_objCache) : static_cast<IMObject*>(m_namedIdx);
  if (store) {
    const void* answer = store->Msg(cache ? MSG_OCLoad : MSG_NOILoad, MpPtr(start));
    if (reinterpret_cast<uintptr_t>(answer) != OBJSTORE_DAMAGED) return;
  }
  // Refused (or no store to take it): the record stays as it was read and
  // goes back into the file with the next save.
  (cache ? m_keptCache : m_keptNamed).emplace_back(start, start + length);
  LogLine(u"Damaged record kept as read: the drawing's ", std::u16string(StoreName(type)));
}

bool CVelFile::WriteStoreRecords(DrawingWriter& w) {
  for (const uint32_t type : {uint32_t{RECTYPE_OBJCACHE}, uint32_t{RECTYPE_NAMEDOBJIDX}}) {
    const bool cache = type == RECTYPE_OBJCACHE;
    for (const std::vector<uint8_t>& rec : KeptStoreRecords(type)) w.Out().PutBytes(rec.data(), rec.size());
    IMObject* store = cache ? static_cast<IMObject*>(m_objCache) : static_cast<IMObject*>(m_namedIdx);
    if (!store) continue;
    const uint32_t size = AsU32(store->Msg(cache ? MSG_OCSave : MSG_NOISave, 0));
    if (size == 0) {
      w.Fail("the " + ToUtf8(StoreName(type)) + " could not be stored");
      return false;
    }
    std::vector<uint8_t>& bytes = w.Out().Bytes();
    const size_t at = bytes.size();
    bytes.resize(at + size);
    store->Msg(cache ? MSG_OCCopyOut : MSG_NOICopyOut, MpPtr(bytes.data() + at));
  }
  return true;
}

void* CVelFile::OnStoresLoaded(MPPTR version) {
  for (IMObject* store : {static_cast<IMObject*>(m_objCache), static_cast<IMObject*>(m_namedIdx)})
    if (store) store->Msg(MSG_DocFileLoaded, version);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
