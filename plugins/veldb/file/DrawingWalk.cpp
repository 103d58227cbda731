/*
 * Walks a drawing's decoded records with WalkRecords, either for a caller's sink or to find the
 * highest stored id. Streams below kVersionWide are walked twice with one sink, table blocks
 * first; later ones take a single kRest walk, which the id search also uses.
 */
#include "file/DrawingWalk.h"

namespace veldb {

namespace {

// Reads only the id of each record, where its frame keeps it.
class CStoredIdSink final : public IWalkSink {
 public:
  void* OnRecord(const RecordRef& rec, void*, uint32_t*, bool*) override {
    uint32_t at = 0;
    if (rec.type == kTypeBlock) {
      if (rec.kind != 0) at = kBlockIdOffset;
    } else if (rec.type != kTypeObjectCache && rec.type != kTypeNamedIndex && rec.type != kTypeAttribute) {
      at = kEntityIdOffset;
    }
    // An offset of 0 means the record has no id to read. The length check keeps all four bytes
    // inside the record, so an entity needs at least 30. The id is little-endian: 2C 01 00 00
    // gives 300.
    if (at && rec.length >= at + 4) {
      const uint32_t id =
          static_cast<uint32_t>(rec.start[at]) | static_cast<uint32_t>(rec.start[at + 1]) << 8 |
          static_cast<uint32_t>(rec.start[at + 2]) << 16 | static_cast<uint32_t>(rec.start[at + 3]) << 24;
      if (id > highest) highest = id;
    }
    return nullptr;
  }
  // The offsets of the id in the frames of version 40 and up.
  static constexpr uint32_t kBlockIdOffset = 8;
  static constexpr uint32_t kEntityIdOffset = 26;
  static constexpr uint32_t kTypeObjectCache = 130;
  static constexpr uint32_t kTypeNamedIndex = 131;
  uint32_t highest = 0;
};

}  // namespace

uint32_t HighestStoredId(const DrawingData& data) {
  if (data.header.version < kVersionWide) return 0;
  CStoredIdSink sink;
  WalkRecords(data.records.data(), data.records.size(), data.header.version, nullptr, sink, WalkPass::kRest);
  return sink.highest;
}

WalkResult WalkDrawing(const DrawingData& data, void* root, IWalkSink& sink, uint32_t maxDepth) {
  const uint32_t version = data.header.version;
  const uint8_t* p = data.records.data();
  const size_t n = data.records.size();
  WalkResult first;
  if (version < kVersionWide) first = WalkRecords(p, n, version, root, sink, WalkPass::kBlocks, maxDepth);
  WalkResult second = WalkRecords(p, n, version, root, sink, WalkPass::kRest, maxDepth);
  second.records += first.records;
  // When both walks are damaged, the second's reason and offset stand and the first's are dropped.
  if (first.damaged && !second.damaged) {
    second.damaged = true;
    second.reason = first.reason;
    second.offset = first.offset;
  }
  return second;
}

}  // namespace veldb
