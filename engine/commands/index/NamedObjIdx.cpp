// The named-object index: names given to objects of a document, each
// pointing at an object id, saved as one record.
#include <new>
#include <string>
#include <vector>

#include "commands/index/StoreImpl.h"
#include "tarne/ObjIndex.h"

using namespace objstore;

namespace {

// Record length (4 bytes), record type (2), a zero (2) and the entry count (4); the entries follow
// at byte 12.
constexpr uint32_t kHeader = 12;
constexpr uint32_t kDbOType = 0x5000d;

struct Entry {
  std::u16string name;
  uint32_t id;
};

// Names are unique without regard to case, but several names may point at the same id. Saving
// takes two steps: MSG_NOISave packs the record and answers its size, then MSG_NOICopyOut copies
// it into the caller's buffer and frees it.
class CNamedObjIdx final : public INamedObjIdx {
 public:
  CNamedObjIdx(IMObject* doc, uint32_t recType) : m_pDoc(doc), m_recType(static_cast<uint16_t>(recType)) {
    m_entries.reserve(64);
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(kDbOType);
      case MSG_NOILoad:
        return OnLoad(MPARMPTR(const uint8_t*));
      case MSG_NOISave:
        return OnSave();
      case MSG_NOICopyOut:
        m_packed.CopyOut(MPARMPTR(uint8_t*));
        return IM_RTN_NOTHING;
      case MSG_NOIAdd:
        return OnAdd(MPARMPTR(const MSGS_NOIAdd*));
      case MSG_NOIFindObj: {
        const Entry* e = Find(MPARMPTR(const char16_t*));
        // The index stores ids, not objects, so the object is looked up in the document at each
        // call.
        return e && m_pDoc ? m_pDoc->Msg(MSG_IdxGet, MpU32(e->id)) : nullptr;
      }
      case MSG_NOIFindId: {
        const Entry* e = Find(MPARMPTR(const char16_t*));
        return RtnU32(e ? e->id : 0);
      }
      case MSG_NOIRemoveId:
        // Takes away every name that points at the id, not just the first.
        std::erase_if(m_entries, [id = static_cast<uint32_t>(mp)](const Entry& e) { return e.id == id; });
        m_pLastFound = nullptr;
        return IM_RTN_NOTHING;
    }
    return IM_RTN_NOTHING;
  }

 private:
  const Entry* Find(const char16_t* name) {
    for (const Entry& e : m_entries)
      if (SameName(e.name.c_str(), name)) return m_pLastFound = &e;
    return nullptr;
  }

  // Entries are read into a separate list that replaces the old one only after the whole record
  // was read, so a damaged record leaves the index as it was.
  void* OnLoad(const uint8_t* record) {
    CBDScan scan = OpenRecord(record, m_recType, kHeader);
    const uint32_t count = scan.Read32();
    // Each entry takes at least its id and a terminator.
    std::vector<Entry> read;
    // The product is formed in 64 bits so that a huge count cannot wrap to a small one, and it is
    // checked before memory is reserved for the entries.
    if (scan.Need(uint64_t{count} * 6)) {
      read.reserve(count);
      for (uint32_t i = 0; i < count && !scan.Failed(); ++i) {
        const uint32_t id = scan.Read32();
        std::u16string name = ReadName(scan);
        read.push_back(Entry{std::move(name), id});
      }
    }
    if (scan.Failed()) {
      LogDamaged(u"The named-object index of the drawing is damaged and was left out.");
      return reinterpret_cast<void*>(OBJSTORE_DAMAGED);
    }
    m_entries = std::move(read);
    m_pLastFound = nullptr;
    return IM_RTN_NOTHING;
  }

  void* OnSave() {
    // While a packed record waits to be copied out, its size is answered again without packing;
    // entries changed in between are not in it.
    if (m_packed.Held()) return RtnU32(m_packed.Size());
    RecordBlock b;
    if (!b.Start(kHeader)) return RtnU32(0);
    for (const Entry& e : m_entries) {
      // The id takes 4 bytes and the name two per character plus a terminator: "Ab" needs 4 + 6 =
      // 10. When the space is refused the block has failed, the patch below does nothing and the
      // answer is 0.
      if (!b.Need(NameBytes(e.name.c_str()) + 4)) break;
      b.Put32(e.id);
      b.PutName(e.name.c_str());
    }
    b.Patch32(8, static_cast<uint32_t>(m_entries.size()));
    return RtnU32(m_packed.Keep(b, m_recType));
  }

  void* OnAdd(const MSGS_NOIAdd* r) {
    if (!r || !r->name) return IM_RTN_NOTHING;
    // A name already known, in whatever case, is pointed at the new id, which keeps names unique.
    for (Entry& e : m_entries)
      if (SameName(e.name.c_str(), r->name)) {
        e.id = r->id;
        return RtnU32(r->id);
      }
    m_entries.push_back(Entry{r->name, r->id});
    m_pLastFound = nullptr;
    return RtnU32(static_cast<uint32_t>(m_entries.size() - 1));
  }

  IMObject* m_pDoc;
  std::vector<Entry> m_entries;
  const Entry* m_pLastFound = nullptr;
  PackedRecord m_packed;
  uint16_t m_recType;
};

}  // namespace

// Returns null when there is no memory for the object.
INamedObjIdx* MakeNamedObjIdx(IMObject* doc, uint32_t recType) {
  return new (std::nothrow) CNamedObjIdx(doc, recType);
}
