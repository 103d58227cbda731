// Data streams: a chain of stages that moves bytes from a source through any
// number of filters into a sink, and the zlib filters that compress and
// expand what passes through them.
//
// Build a chain from the sink end (each stage is sent DSConnect with the
// stage it receives from), send DSRun to the source, read DSSize of the sink,
// then release every stage. Stages hold each other without references, so
// the caller keeps all of them until the run is over.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IArray;
class IStr;

enum : MSGID {
  MSG_DSConnect = 0x2500,
  MSG_DSSetUpstream = 0x2501,
  MSG_DSRun = 0x2502,
  MSG_DSStatus = 0x2503,
  MSG_DSEnd = 0x2504,
  MSG_DSWrite = 0x2505,
  MSG_DSSize = 0x2506,
};

// Stage status; anything but DS_OK stops the pumping.
enum : int32_t {
  DS_OK = 0,
  DS_READFAILED = 1,     // a source file could not be read, or inflating could not start
  DS_BADDATA = 2,        // deflating could not start, or the compressed data is damaged or cut short
  DS_DEFLATEFAILED = 3,  // compression failed
  DS_FULL = 4,           // a sink can take no more: its memory block is full or memory ran out
  DS_WRITEFAILED = 5,    // a file sink could not write its file
};

struct MSGS_DSWrite {
  const uint8_t* data;
  uint32_t len;
};
static_assert(sizeof(MSGS_DSWrite) == 16 && offsetof(MSGS_DSWrite, len) == 8);

class TARNC_API IDStream : public IMObject {
 public:
  // Makes up this stage's upstream, and this stage the downstream of up.
  void DSConnect(IDStream* up) { Msg(MSG_DSConnect, MpPtr(up)); }
  void DSSetUpstream(IDStream* down) { Msg(MSG_DSSetUpstream, MpPtr(down)); }
  // Sent to the source: pumps all its data down the chain.
  void DSRun() { Msg(MSG_DSRun, 0); }
  // A nonzero status becomes this stage's; answers the status at the end of
  // the chain, which every stage on the way has then taken over.
  int32_t DSStatus(int32_t status) {
    return AsInt(Msg(MSG_DSStatus, static_cast<MPPTR>(static_cast<uint32_t>(status))));
  }
  void DSEnd() { Msg(MSG_DSEnd, 0); }
  // Answers the bytes accepted.
  uint32_t DSWrite(const uint8_t* data, uint32_t len) {
    MSGS_DSWrite r{data, len};
    return AsU32(Msg(MSG_DSWrite, MpPtr(&r)));
  }
  // Sinks: 0 when the status is set; else the string's length in units, the
  // array's count or the bytes written to memory.
  uint32_t DSSize() { return AsU32(Msg(MSG_DSSize, 0)); }
};

// Factories. Each answers a new stage with one reference, or null when no
// memory was left or the arguments are refused.

// Delivers size bytes at data; with owns the source frees the block (from
// malloc) when it is destroyed. Null data with a nonzero size is refused.
TARNC_API IDStream* MakeDSMemSource(void* data, uint32_t size, bool owns);
// Delivers a file's bytes, or with text its text as UTF-16 units including
// the terminator. A file that can't be read leaves the source with status
// DS_READFAILED: a run then stops every stage with it and delivers nothing.
TARNC_API IDStream* MakeDSFileSource(const char16_t* path, bool text);
// Appends the bytes to a byte array (not owned); arrays of wider strides are
// refused.
TARNC_API IDStream* MakeDSArySink(IArray* a);
// Writes into the caller's block of size bytes; more sets DS_FULL.
TARNC_API IDStream* MakeDSMemSink(uint8_t* data, uint32_t size);
// Appends the bytes to s as UTF-16 units (not owned).
TARNC_API IDStream* MakeDSStrSink(IStr* s);
// Collects everything and, when the run ends with no status, replaces the
// file with it: with text as a text file, else as bytes. The path is kept in
// DS_MAXPATH units, terminator included: longer paths are refused.
constexpr uint32_t DS_MAXPATH = 262;
TARNC_API IDStream* MakeDSFileSink(const char16_t* path, bool text);

// zlib filter stages: level 4, window bits 15 (zlib header and Adler-32
// trailer), memory level 8, default strategy; a sync flush per block.
TARNC_API IDStream* MakeCompressZLib();
TARNC_API IDStream* MakeUncompressZLib();

// One buffer in one call. Each answers the bytes written to dst, or 0 when
// the data could not be compressed into dstLen bytes, or is damaged,
// incomplete or does not fit.
TARNC_API uint32_t CompressZLib(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen);
TARNC_API uint32_t UnCompressZLib(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen);
