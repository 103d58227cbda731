// CZLibFilter, what the deflating and the inflating stage share: the zlib
// stream, the output buffer that every block is pumped through, the
// bookkeeping of when the stream was started, and the dispatch of the stream
// messages to the stage's run, write and end.
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <new>

#include "object/DStreamImpl.h"

// How the system drives zlib: the zlib format (header and Adler-32 trailer)
// over deflate with a 32 KB window.
constexpr int kZLibLevel = 4;
constexpr int kZLibWindowBits = 15;
constexpr int kZLibMemLevel = 8;

class CZLibFilter : public CDStream {
 public:
  // The size of the output buffer: a limit on how much one zlib call may
  // produce before it is handed on, not on the data.
  static constexpr uInt kOutSize = 0x80000;

  ~CZLibFilter() override { std::free(m_pOut); }

  // A new stage with its output buffer, or null when memory was short.
  template <class Stage>
  static IDStream* Make() {
    Stage* f = new (std::nothrow) Stage;
    if (f && !static_cast<CZLibFilter*>(f)->Init()) {
      delete f;
      return nullptr;
    }
    return f;
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DSRun:
        return OnRun(mp);
      case MSG_DSWrite:
        return RtnU32(OnWrite(MPARMPTR(const MSGS_DSWrite*)));
      case MSG_DSEnd:
        return OnEnd(mp);
      case MSG_DSSize:
        return IM_RTN_NOTHING;
    }
    return CDStream::Msg(idMsg, mp);
  }

 protected:
  CZLibFilter() = default;

  // The stage's own part of each message; run and end hand the message on
  // to CDStream::Msg when done.
  virtual void* OnRun(MPPTR mp) = 0;
  virtual uint32_t OnWrite(const MSGS_DSWrite* r) = 0;
  virtual void* OnEnd(MPPTR mp) = 0;
  // False when the output buffer could not be had.
  bool Init() { return (m_pOut = static_cast<Bytef*>(std::malloc(kOutSize))) != nullptr; }

  // The next write starts a new stream, with the default allocators.
  void Restart() {
    m_nStatus = DS_OK;
    m_bFirstWrite = 1;
    m_zs = z_stream{};
  }
  // Points zlib's output at the whole buffer.
  void ResetOutput() {
    m_zs.next_out = m_pOut;
    m_zs.avail_out = kOutSize;
  }
  // Hands on what the last zlib call produced.
  bool PassOutput() { return PassDown(m_pOut, kOutSize - m_zs.avail_out); }

  Bytef* m_pOut = nullptr;
  z_stream m_zs{};
  int m_nResult = Z_OK;       // the last zlib result
  uint8_t m_bFirstWrite = 0;  // the stream starts on the next write
  uint8_t m_bStarted = 0;     // the stream holds zlib state to end
};
