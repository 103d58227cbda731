// The walk over a drawing file's record stream: records, sublist markers
// and old end records, with the stack of open sublists.
//
// Invariants: a record is handed over only when its whole length lies
// within the data; a length of 0 ends the walk; a length of 1 to 3, a
// record that runs past the end, or bytes left over that cannot hold a
// length make the stream damaged and end the walk. Every sublist level is
// kept (the stack grows) up to kMaxSublistDepth; a deeper level makes the
// stream damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veldb {

inline constexpr uint32_t kMaxSublistDepth = 4096;

struct RecordRef {
  const uint8_t* start = nullptr;
  uint32_t length = 0;
  uint32_t type = 0;
  uint32_t kind = 0;  // the kind byte or word of the frame
};

// What the loader does with each record.
class IWalkSink {
 public:
  virtual ~IWalkSink() = default;
  // Makes the object of a record under the current list. Answers the object
  // that a begin marker right after it opens, or null when no object counts
  // as the last one made. An old container may shorten the record to its
  // fixed part (length) and ask for its level to open at once (push).
  virtual void* OnRecord(const RecordRef& rec, void* current, uint32_t* length, bool* push) = 0;
};

enum class WalkPass {
  kBlocks,  // below version 40, first: table blocks only, markers skipped
  kRest,    // everything else, with the sublists
};

struct WalkResult {
  bool damaged = false;
  std::string reason;
  size_t offset = 0;  // of the damage, from the start of the data
  uint32_t records = 0;
  uint32_t maxDepth = 0;
};

WalkResult WalkRecords(const uint8_t* data, size_t size, uint32_t version, void* root, IWalkSink& sink,
                       WalkPass pass, uint32_t maxDepth = kMaxSublistDepth);

}  // namespace veldb
