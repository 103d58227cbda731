// The object cache: numbered data items of a document (texts, images, byte
// arrays) with two names and two values each, saved as one record. Entry n
// is slot n - 1 for the document's whole life; a slot is never removed.
// Entries nobody claims after a load stay usable but are left out of the
// next saved record.
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "commands/index/StoreImpl.h"
#include "tarne/ObjIndex.h"
#include "tarnw/DocFile.h"

using namespace objstore;

namespace {

// Record length (4 bytes), type (2), a zero (2), the number of slots (4) and the number of stored
// entries (4). The last two differ when some slots are not written.
constexpr uint32_t kCacheHeader = 16;
constexpr uint32_t kCacheDbOType = 0x5000c;
// A bit in CacheEntry::flags: OnLoaded sets it, MSG_OCMarkUsed clears it and OnSave skips entries
// that still carry it.
constexpr uint32_t kUnclaimed = 1;
// The smallest stored entry: slot, two terminators, A, B and the kind.
constexpr uint32_t kMinEntry = 20;

// Holds one reference to the payload and to each name and releases them when destroyed. It can be
// moved but not copied, since a second holder would release the same objects again.
struct CacheEntry {
  IMObject* payload = nullptr;  // owned
  IStr* name = nullptr;         // owned
  IStr* name2 = nullptr;        // owned
  uint32_t a = 0, b = 0, flags = 0;

  CacheEntry() = default;
  CacheEntry(const CacheEntry&) = delete;
  CacheEntry& operator=(const CacheEntry&) = delete;
  // The member initializers run first, so the Clear inside the assignment finds null pointers.
  CacheEntry(CacheEntry&& o) noexcept { *this = std::move(o); }
  CacheEntry& operator=(CacheEntry&& o) noexcept {
    if (this != &o) {
      Clear();
      // The source is left with null pointers, so its destructor releases nothing.
      payload = std::exchange(o.payload, nullptr);
      name = std::exchange(o.name, nullptr);
      name2 = std::exchange(o.name2, nullptr);
      a = o.a;
      b = o.b;
      flags = o.flags;
    }
    return *this;
  }
  ~CacheEntry() { Clear(); }
  void Clear() {
    for (IMObject* o : {payload, static_cast<IMObject*>(name), static_cast<IMObject*>(name2)})
      if (o) o->Release();
    payload = nullptr;
    name = name2 = nullptr;
  }
};

const char16_t* Text(IStr* s) { return s ? s->StrPtr() : nullptr; }

// The old string is released before the new one is made, so text must not point into the string
// being replaced. Null text is stored as an empty string.
void SetStr(IStr*& s, const char16_t* text) {
  if (s) s->Release();
  s = MakeStr(text ? text : u"");
}

// Numbers given to callers count from 1, and 0 means not found. Entries are only appended, or
// replaced as a whole by a load, so a number keeps its meaning between loads.
class CObjCache final : public IObjCache {
 public:
  CObjCache(IDocFile* doc, uint32_t recType) : m_pDoc(doc), m_recType(static_cast<uint16_t>(recType)) {
    m_entries.reserve(64);
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(kCacheDbOType);
      case MSG_OCLoad:
        return OnLoad(MPARMPTR(const uint8_t*));
      case MSG_OCSave:
        return OnSave();
      case MSG_OCCopyOut:
        m_packed.CopyOut(MPARMPTR(uint8_t*));
        return IM_RTN_NOTHING;
      case MSG_OCAdd:
        return OnAdd(MPARMPTR(const MSGS_OCAdd*));
      case MSG_OCFind:
        return RtnU32(Find(MPARMPTR(const char16_t*)));
      case MSG_OCGetData: {
        CacheEntry* e = At(static_cast<uint32_t>(mp));
        // The payload is handed out without giving up ownership; the entry still holds and
        // releases it.
        return e ? e->payload : nullptr;
      }
      case MSG_OCSetData:
        return OnSetData(MPARMPTR(const MSGS_OCSetData*));
      case MSG_OCGetName: {
        // This message passes a pointer to the number, while MSG_OCGet2ndName and MSG_OCGetData
        // pass the number itself.
        const auto* n = MPARMPTR(const uint32_t*);
        CacheEntry* e = n ? At(*n) : nullptr;
        return e ? const_cast<char16_t*>(Text(e->name)) : nullptr;
      }
      case MSG_OCSetName:
      case MSG_OCSet2ndName:
        if (const auto* r = MPARMPTR(const MSGS_OCSetName*); r && At(r->number))
          SetStr(idMsg == MSG_OCSetName ? At(r->number)->name : At(r->number)->name2, r->text);
        return IM_RTN_NOTHING;
      case MSG_OCGet2ndName: {
        CacheEntry* e = At(static_cast<uint32_t>(mp));
        return e ? const_cast<char16_t*>(Text(e->name2)) : nullptr;
      }
      case MSG_OCMarkUsed:
        if (const auto* n = MPARMPTR(const uint32_t*); n && At(*n)) At(*n)->flags &= ~kUnclaimed;
        return IM_RTN_NOTHING;
      case MSG_DocFileLoaded:
        return OnLoaded();
    }
    return IM_RTN_NOTHING;
  }

 private:
  // Number 1 is the first element; 0 and numbers past the end give null. The pointer holds only
  // until the list grows.
  CacheEntry* At(uint32_t number) {
    return number >= 1 && number <= m_entries.size() ? &m_entries[number - 1] : nullptr;
  }

  uint32_t Find(const char16_t* name) {
    if (!name) return 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (SameName(Text(m_entries[i].name), name)) return static_cast<uint32_t>(i + 1);
    return 0;
  }

  void* OnAdd(const MSGS_OCAdd* r) {
    if (!r) return IM_RTN_NOTHING;
    // Only the first name decides whether the item is known. A known item gives back its old
    // number, and its second name and values stay as they are.
    if (uint32_t n = Find(r->name)) {
      // The cache owns what it is given: a payload it does not take goes.
      if (r->payload && r->payload != m_entries[n - 1].payload) r->payload->Release();
      return RtnU32(n);
    }
    CacheEntry e;
    // The entry takes over the caller's reference to the payload, so the caller must not release
    // it afterwards.
    e.payload = r->payload;
    SetStr(e.name, r->name);
    SetStr(e.name2, r->name2);
    e.a = r->a;
    e.b = r->b;
    m_entries.push_back(std::move(e));
    return RtnU32(static_cast<uint32_t>(m_entries.size()));
  }

  void* OnSetData(const MSGS_OCSetData* r) {
    CacheEntry* e = r ? At(r->number) : nullptr;
    if (!e) return IM_RTN_NOTHING;
    // Setting the payload already held must not release it, or the entry would keep a dead
    // pointer. A null payload empties the entry.
    if (e->payload != r->payload) {
      if (e->payload) e->payload->Release();
      e->payload = r->payload;
    }
    if (r->a != OC_KEEP) e->a = static_cast<uint32_t>(r->a);
    if (r->b != OC_KEEP) e->b = static_cast<uint32_t>(r->b);
    if (!e->name) SetStr(e->name, nullptr);
    if (!e->name2) SetStr(e->name2, nullptr);
    return IM_RTN_NOTHING;
  }

  void* OnLoaded() {
    // With nothing stored there is nothing to claim: a drawing without
    // cached objects is not walked again.
    if (m_entries.empty()) return IM_RTN_NOTHING;
    // The marks must be set before the message goes round: a claim made during it clears the bit,
    // and marking afterwards would wipe out the claims.
    for (CacheEntry& e : m_entries) e.flags |= kUnclaimed;
    if (auto* doc = reinterpret_cast<IMObject*>(m_pDoc)) {
      MSGS_DbSendMsg s{MSG_OCCollect, nullptr};
      doc->Msg(MSG_DbSendAll, MpPtr(&s));
    }
    return IM_RTN_NOTHING;
  }

  // ---- the record

  static bool ReadPayload(IBDScan& scan, uint32_t kind, IMObject** out) {
    *out = nullptr;
    switch (kind) {
      case DATATYPE_STRING: {
        const std::u16string text = ReadName(scan);
        if (!scan.Failed()) *out = MakeStr(text.c_str());
        return !scan.Failed();
      }
      case DATATYPE_IMAGE: {
        // This word is skipped; PutPayload writes a zero there.
        scan.Read32();
        const uint32_t n = scan.Read32();
        const uint8_t* png = scan.Take(n);
        if (scan.Failed()) return false;
        // An image that does not decode leaves its entry without a payload.
        *out = LoadPngMem(png, n);
        return true;
      }
      case DATATYPE_ARRAY: {
        IArray* a = MakeArray(0u);
        if (!a) return false;
        // No length is stored ahead of an array: it reads itself from the scan and has to leave
        // the scan just behind its own bytes for the next entry.
        if (!a->ArLoadPackedScan(&scan)) {
          a->Release();
          return false;
        }
        *out = a;
        return true;
      }
    }
    // Other kinds have no bytes after the kind, so the entry is accepted without a payload.
    return true;
  }

  void* OnLoad(const uint8_t* record) {
    CBDScan scan = OpenRecord(record, m_recType, kCacheHeader);
    uint32_t slots = scan.Read32();
    const uint32_t count = scan.Read32();
    // A record that names fewer than two slots gets as many as it has entries.
    if (slots < 2) slots = count;
    // A slot costs memory whether or not the record fills it: no more slots
    // than the record has bytes.
    if (slots > scan.Size()) slots = static_cast<uint32_t>(scan.Size());
    std::vector<CacheEntry> read;
    if (!scan.Failed() && scan.Need(uint64_t{count} * kMinEntry)) {
      // Slots without a stored entry stay empty but keep their place. With five slots and entries
      // stored for slots 0 and 3, the items are numbers 1 and 4 again.
      read.resize(slots);
      for (uint32_t i = 0; i < count && !scan.Failed(); ++i) {
        CacheEntry e;
        const uint32_t slot = scan.Read32();
        const std::u16string name = ReadName(scan);
        const std::u16string name2 = ReadName(scan);
        e.a = scan.Read32();
        e.b = scan.Read32();
        const uint32_t kind = scan.Read32();
        if (scan.Failed() || !ReadPayload(scan, kind, &e.payload)) {
          // One unreadable entry fails the whole record, since the start of the next one can no
          // longer be known. The cache then keeps what it held before.
          scan.Fail();
          break;
        }
        SetStr(e.name, name.c_str());
        SetStr(e.name2, name2.c_str());
        // An entry for a slot out of range has been read to its end and is dropped, so the next
        // one still starts at the right place. A repeated slot replaces the earlier entry, whose
        // objects are released by the move.
        if (slot < slots) read[slot] = std::move(e);
      }
    }
    if (scan.Failed()) {
      LogDamaged(u"The object cache of the drawing is damaged and was left out.");
      return reinterpret_cast<void*>(OBJSTORE_DAMAGED);
    }
    // The move releases the payloads and names held before, so pointers handed out earlier are no
    // longer backed by the cache.
    m_entries = std::move(read);
    m_slotCount = static_cast<uint32_t>(m_entries.size());
    return IM_RTN_NOTHING;
  }

  // The payload's bytes after its kind; false when it cannot be written.
  static bool PutPayload(RecordBlock& b, IMObject* p) {
    switch (p ? p->ObjDType() : DATATYPE_OTHER) {
      case DATATYPE_STRING:
        b.Put32(DATATYPE_STRING);
        b.PutName(static_cast<IStr*>(p)->StrPtr());
        return true;
      case DATATYPE_IMAGE: {
        void* png = nullptr;
        const uint32_t n = SavePngMem(static_cast<IImage*>(p), &png);
        if (!n) return false;
        b.Put32(DATATYPE_IMAGE);
        b.Put32(0);
        b.Put32(n);
        b.PutBytes(png, n);
        // SavePngMem hands over a buffer from the C heap, which is freed here once its bytes are
        // in the block.
        std::free(png);
        return true;
      }
      case DATATYPE_ARRAY: {
        auto* a = static_cast<IArray*>(p);
        const uint32_t n = a->ArPackedSize();
        b.Put32(DATATYPE_ARRAY);
        if (!b.Need(n)) return false;
        // The array writes straight into the block and moves end along. Writing more or less than
        // the size it announced counts as a failure, because the block is advanced by exactly that
        // size.
        uint8_t* at = b.Cursor();
        uint8_t* end = at;
        if (!a->ArSavePacked(&end) || end != at + n) return false;
        b.Advance(n);
        return true;
      }
      // A missing payload, or one of another type, is stored as its kind alone and comes back from
      // a load as an entry without a payload.
      default:
        b.Put32(static_cast<uint32_t>(DATATYPE_OTHER));
        return true;
    }
  }

  void* OnSave() {
    if (m_packed.Held()) return RtnU32(m_packed.Size());
    RecordBlock b;
    if (!b.Start(kCacheHeader)) return RtnU32(0);
    uint32_t written = 0;
    for (size_t i = 0; i < m_entries.size() && !b.Failed(); ++i) {
      CacheEntry& e = m_entries[i];
      // An entry whose b is 0 is not written; its slot still counts in the slot total.
      if (e.b == 0) continue;
      e.flags &= kUnclaimed;
      if (e.flags & kUnclaimed) continue;
      // The 16 bytes are the slot, a, b and the kind. The payload asks for its own space.
      if (!b.Need(NameBytes(Text(e.name)) + NameBytes(Text(e.name2)) + 16)) break;
      // The slot is stored with the entry, so leaving out others does not shift it. Of three
      // entries with the second unclaimed, slots 0 and 2 are written with a slot total of 3, and
      // the third is number 3 again after a load.
      b.Put32(static_cast<uint32_t>(i));
      b.PutName(Text(e.name));
      b.PutName(Text(e.name2));
      b.Put32(e.a);
      b.Put32(e.b);
      // An entry cut short would make the rest of the record unreadable, so the whole save fails
      // and answers 0.
      if (!PutPayload(b, e.payload)) b.Fail();
      ++written;
    }
    m_slotCount = static_cast<uint32_t>(m_entries.size());
    b.Patch32(8, m_slotCount);
    b.Patch32(12, written);
    return RtnU32(m_packed.Keep(b, m_recType));
  }

  IDocFile* m_pDoc;
  std::vector<CacheEntry> m_entries;
  uint32_t m_slotCount = 0;
  PackedRecord m_packed;
  uint16_t m_recType;
};

}  // namespace

// Returns null when there is no memory for the object.
IObjCache* MakeObjCache(IDocFile* doc, uint32_t recType) {
  return new (std::nothrow) CObjCache(doc, recType);
}
