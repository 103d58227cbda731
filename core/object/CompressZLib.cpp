// CCompressZLib, the deflating stage, and CompressZLib for one buffer.
#include "object/ZLibFilterImpl.h"

namespace {

class CCompressZLib final : public CZLibFilter {
 public:
  ~CCompressZLib() override { Stop(); }

 private:
  friend class CZLibFilter;
  CCompressZLib() = default;

  void Stop() {
    if (m_bStarted) m_nResult = deflateEnd(&m_zs);
    m_bStarted = 0;
  }

  void* OnRun(MPPTR mp) override {
    // A run that stopped early left its stream behind.
    Stop();
    Restart();
    return CDStream::Msg(MSG_DSRun, mp);
  }

  // Starts the stream on the first write after a run; false, failing, when
  // zlib cannot.
  bool Start() {
    if (!m_bFirstWrite) return true;
    m_nResult =
        deflateInit2(&m_zs, kZLibLevel, Z_DEFLATED, kZLibWindowBits, kZLibMemLevel, Z_DEFAULT_STRATEGY);
    if (m_nResult != Z_OK) {
      Fail(DS_BADDATA);
      return false;
    }
    m_bFirstWrite = 0;
    m_bStarted = 1;
    return true;
  }

  uint32_t OnWrite(const MSGS_DSWrite* r) override {
    m_zs.next_in = const_cast<Bytef*>(r->data);
    m_zs.avail_in = r->len;
    while (ChainStatus() == DS_OK) {
      ResetOutput();
      if (!Start()) return 0;
      m_nResult = deflate(&m_zs, Z_SYNC_FLUSH);
      // No progress to make is not a failure: the block is simply done.
      if (m_nResult != Z_OK && m_nResult != Z_BUF_ERROR) {
        Fail(DS_DEFLATEFAILED);
        return 0;
      }
      if (!PassOutput()) return 0;
      if (m_zs.avail_in == 0 && m_zs.avail_out != 0) return r->len;
    }
    return 0;
  }

  void* OnEnd(MPPTR mp) override {
    // A run without a write still ends as a whole stream, holding nothing, so
    // that the inflating side reads back the empty input it was.
    if (m_bFirstWrite && ChainStatus() == DS_OK) {
      m_zs.avail_in = 0;
      Start();
    }
    while (m_bStarted && ChainStatus() == DS_OK) {
      ResetOutput();
      m_nResult = deflate(&m_zs, Z_FINISH);
      if (m_nResult != Z_OK && m_nResult != Z_STREAM_END) {
        Fail(DS_DEFLATEFAILED);
        break;
      }
      if (!PassOutput() || m_nResult == Z_STREAM_END) break;
    }
    Stop();
    return CDStream::Msg(MSG_DSEnd, mp);
  }
};

}  // namespace

IDStream* MakeCompressZLib() { return CZLibFilter::Make<CCompressZLib>(); }

uint32_t CompressZLib(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen) {
  if ((!src && srcLen) || !dst) return 0;
  z_stream zs{};
  if (deflateInit2(&zs, kZLibLevel, Z_DEFLATED, kZLibWindowBits, kZLibMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    return 0;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = srcLen;
  zs.next_out = dst;
  zs.avail_out = dstLen;
  bool ok = deflate(&zs, Z_SYNC_FLUSH) == Z_OK && deflate(&zs, Z_FINISH) == Z_STREAM_END;
  uint32_t n = static_cast<uint32_t>(zs.total_out);
  // The stream is ended whatever happened, so that a failure leaks nothing.
  deflateEnd(&zs);
  return ok ? n : 0;
}
