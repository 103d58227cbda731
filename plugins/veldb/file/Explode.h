// The decoder of imploded data (the PKWARE Data Compression Library's
// implode format), which compressed drawing files carry after their header.
//
// Explode pulls compressed bytes from an input function and hands the
// decoded bytes to an output function in chunks of at most 4,096 bytes (the
// size of the format's largest window). One decode keeps all its state on
// the stack, so decodes may run side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veldb {

// Answers of Explode.
enum ExplodeStatus : int32_t {
  kExplodeDone = 0,          // the end code was reached
  kExplodeRefused = 1,       // the output function refused a chunk
  kExplodeShort = 2,         // the input ran out before the end code
  kExplodeBadMode = -1,      // the first header byte is not 0 or 1
  kExplodeBadDict = -2,      // the second header byte is not 4, 5 or 6
  kExplodeBadDistance = -3,  // a copy reaches back before the start of the output
  kExplodeBadCode = -4,      // bits that match no code of a table
};

// Answers a pointer to more compressed bytes and their count; 0 when there
// are no more.
using ExplodeInput = size_t (*)(void* context, const uint8_t** data);
// Takes count decoded bytes; 0 to go on, nonzero to stop.
using ExplodeOutput = int32_t (*)(void* context, const uint8_t* data, size_t count);

int32_t Explode(ExplodeInput input, void* inContext, ExplodeOutput output, void* outContext);

// The decoded size past which ExplodeBuffer stops, unless told otherwise.
inline constexpr size_t kExplodeDefaultCap = size_t{1} << 30;

struct ExplodeResult {
  int32_t status = kExplodeDone;
  bool capped = false;       // the output reached the cap (status kExplodeRefused)
  bool outOfMemory = false;  // the output could not grow (status kExplodeRefused)
};

// Decodes size bytes at data into out (emptied first). The output starts
// small and grows geometrically; a stream that decodes to more than cap
// bytes stops there with kExplodeRefused. out holds everything decoded up
// to the stop, whatever the status.
ExplodeResult ExplodeBuffer(const uint8_t* data, size_t size, std::vector<uint8_t>* out,
                            size_t cap = kExplodeDefaultCap);

// A short text for a status, for messages.
const char* ExplodeStatusText(int32_t status);

}  // namespace veldb
