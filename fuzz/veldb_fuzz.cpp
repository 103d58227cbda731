// The drawing database's readers of outside data: the decoder of imploded
// data, and a drawing file read as the loader reads it (header, imploded
// body, both walks over the records, every record's front read by its
// reader), each with the property it must keep.
//
// Seeds: fuzz/seeds/explode holds streams imploded by node-pkware
// (binary and ascii literals, all three dictionary sizes) and hand-made
// damaged ones; fuzz/seeds/drawing holds files of every generation (versions
// 49, 45, 42, 25 and 20, plain and imploded) written with the plug-in's own
// record writers, the imploded ones compressed by node-pkware, and a drawing
// saved by the program with items of every kind in its object cache and
// names in its named-object index (stores49.vmdwg), and one saved by it after
// it read a damaged object-cache record, which it keeps (stores-damaged49.vmdwg).
//
// The records of the object cache and the named-object index go to the
// document's two stores, as the loader hands them over.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "file/DrawingFile.h"
#include "file/EntHeader.h"
#include "file/Explode.h"
#include "file/RecordWalk.h"
#include "file/VelHdr.h"
#include "file/VelUnknown.h"
#include "file/VelUnknownIB.h"
#include "file/VelXPEnt.h"
#if defined(FUZZ_TARGET_drawing)
#include "tarne/ObjIndex.h"
#endif

namespace {

constexpr size_t kCap = size_t{8} << 20;

#if defined(FUZZ_TARGET_explode)
struct Chunked {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

size_t SmallChunks(void* context, const uint8_t** data) {
  auto* in = static_cast<Chunked*>(context);
  const size_t n = in->size - in->pos < 3 ? in->size - in->pos : 3;
  *data = in->data + in->pos;
  in->pos += n;
  return n;
}

struct Collect {
  std::vector<uint8_t> bytes;
};

int32_t CollectOutput(void* context, const uint8_t* data, size_t count) {
  auto* c = static_cast<Collect*>(context);
  if (count > kCap - c->bytes.size()) return 1;
  c->bytes.insert(c->bytes.end(), data, data + count);
  return 0;
}
#endif

#if defined(FUZZ_TARGET_drawing)
// The record a store builds: its size answered, then copied out.
std::vector<uint8_t> SaveStore(IMObject* store, MSGID save, MSGID copyOut) {
  std::vector<uint8_t> out(AsU32(store->Msg(save, 0)));
  if (out.empty()) Fail("a store could not build its record");
  store->Msg(copyOut, MpPtr(out.data()));
  if (out.size() < 12 || (out[0] | out[1] << 8 | out[2] << 16 | uint32_t{out[3]} << 24) != out.size())
    Fail("a store's record does not carry its own length");
  return out;
}

// A record of the object cache or the named-object index: a store takes it
// or refuses it whole; what a store writes, a new store reads without a
// complaint, and the index writes it back byte for byte.
void ReadStoreRecord(const veldb::RecordRef& rec) {
  const bool cache = rec.type == RECTYPE_OBJCACHE;
  const MSGID load = cache ? MSG_OCLoad : MSG_NOILoad;
  const MSGID save = cache ? MSG_OCSave : MSG_NOISave;
  const MSGID copyOut = cache ? MSG_OCCopyOut : MSG_NOICopyOut;
  auto make = [&]() -> IMObject* {
    if (cache) return MakeObjCache(nullptr, RECTYPE_OBJCACHE);
    return MakeNamedObjIdx(nullptr, RECTYPE_NAMEDOBJIDX);
  };
  IMObject* store = make();
  const auto answer = reinterpret_cast<uintptr_t>(store->Msg(load, MpPtr(rec.start)));
  if (answer != 0 && answer != OBJSTORE_DAMAGED) Fail("a store's load answered neither read nor refused");
  const std::vector<uint8_t> once = SaveStore(store, save, copyOut);
  store->Release();
  IMObject* again = make();
  if (again->Msg(load, MpPtr(once.data())) != nullptr) Fail("a store refused its own record");
  const std::vector<uint8_t> twice = SaveStore(again, save, copyOut);
  again->Release();
  if (!cache && twice != once) Fail("the index's record changed on a second round");
}

class Sink : public veldb::IWalkSink {
 public:
  Sink(uint32_t version, bool idsKept) : m_version(version), m_idsKept(idsKept) {}

  void* OnRecord(const veldb::RecordRef& rec, void* /*current*/, uint32_t* length, bool* push) override {
    CBDScan scan(rec.start, rec.length);
    if (m_version >= veldb::kVersionOlder &&
        (rec.type == RECTYPE_OBJCACHE || rec.type == RECTYPE_NAMEDOBJIDX)) {
      ReadStoreRecord(rec);
      return nullptr;
    }
    if (rec.type == veldb::kTypeBlock) {
      if (rec.kind == 0) {
        m_header.ReadRecord(scan, m_version, m_idsKept);
      } else {
        veldb::CVelUnknownIB block;
        if (block.ReadRecord(scan, m_version, false, 0) && m_version >= veldb::kVersionWide) {
          // A block of a current file is written back with its own length.
          std::vector<uint8_t> out;
          veldb::RecWriter w(&out);
          block.WriteRecord(w, m_version, block.ObjectId());
          if (rec.kind != 5 || m_version > 42) {
            if (out.size() != rec.length || std::memcmp(out.data(), rec.start, out.size()) != 0)
              Fail("block keeper changed the record");
          }
        }
      }
    } else if (rec.type == veldb::kTypeXPEnt ||
               (m_version < veldb::kVersionOlder && rec.type == veldb::kTypeOldXPEnt)) {
      veldb::CVelXPEnt xp;
      veldb::EntHeader h;
      xp.ReadRecord(scan, m_version, m_idsKept, m_ids, &h);
    } else {
      veldb::EntHeader h;
      CBDScan front(rec.start, rec.length);
      veldb::ReadEntHeader(front, m_version, (rec.type & 1) != 0, m_idsKept, m_ids, &h);
      veldb::CVelUnknown keeper(rec.type);
      keeper.ReadRecord(scan, m_version, m_idsKept, m_ids, &h);
      std::vector<uint8_t> out;
      veldb::RecWriter w(&out);
      keeper.WriteRecord(w);
      if (out.size() != rec.length || std::memcmp(out.data(), rec.start, out.size()) != 0)
        Fail("unknown record not kept byte for byte");
      if (m_version <= 21) {
        if (const uint32_t fixed = veldb::OldContainerSize(rec.type); fixed != 0 && fixed <= rec.length) {
          *length = fixed;
          *push = true;
        }
      }
    }
    ++m_made;
    return rec.type == veldb::kTypeNoLast ? nullptr : reinterpret_cast<void*>(m_made);
  }

 private:
  uint32_t m_version;
  bool m_idsKept;
  veldb::IRecordIds m_ids;
  veldb::CVelHdr m_header;
  uintptr_t m_made = 0;
};
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
#if defined(FUZZ_TARGET_explode)
  // The buffer form and the streaming form with input in small chunks
  // decode the same bytes to the same status, and neither passes the cap.
  std::vector<uint8_t> whole;
  const veldb::ExplodeResult r = veldb::ExplodeBuffer(data, size, &whole, kCap);
  if (whole.size() > kCap) Fail("output past the cap");
  Chunked in{data, size};
  Collect c;
  const int32_t status = veldb::Explode(SmallChunks, &in, CollectOutput, &c);
  if (status != r.status) Fail("status depends on the input's chunks");
  if (c.bytes != whole) Fail("output depends on the input's chunks");
#elif defined(FUZZ_TARGET_drawing)
  static const bool started = [] {
    GetGPAdr();
    InitGPPtrs();
    return true;
  }();
  (void)started;
  veldb::FileHeader header;
  if (!veldb::ReadFileHeader(data, size, &header)) return 0;
  std::vector<uint8_t> records;
  if (header.compressed) {
    veldb::ExplodeBuffer(data + header.size, size - header.size, &records, kCap);
  } else {
    records.assign(data + header.size, data + size);
  }
  const uint32_t version = header.version;
  Sink sink(version, header.idsKept);
  int root = 0;
  if (version < veldb::kVersionWide)
    veldb::WalkRecords(records.data(), records.size(), version, &root, sink, veldb::WalkPass::kBlocks);
  const veldb::WalkResult w =
      veldb::WalkRecords(records.data(), records.size(), version, &root, sink, veldb::WalkPass::kRest);
  if (w.maxDepth > veldb::kMaxSublistDepth) Fail("sublists deeper than the cap");
  // The writer's last check over the same stream: a removal never grows it,
  // and a second pass finds nothing more to remove.
  std::vector<uint8_t> copy = records;
  std::string message;
  if (veldb::PurgeEmptySublists(&copy, 0, "fuzz", &message)) {
    if (copy.size() > records.size()) Fail("purge grew the stream");
    const size_t once = copy.size();
    if (!veldb::PurgeEmptySublists(&copy, 0, "fuzz", &message) || copy.size() != once)
      Fail("purge is not idempotent");
  }
#endif
  return 0;
}
