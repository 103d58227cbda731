// CUncompressZLib, the inflating stage, and UnCompressZLib for one buffer.
#include "object/ZLibFilterImpl.h"

namespace {

class CUncompressZLib final : public CZLibFilter {
 public:
  ~CUncompressZLib() override { Stop(); }

 private:
  friend class CZLibFilter;
  CUncompressZLib() = default;

  void Stop() {
    m_nResult = m_bStarted ? inflateEnd(&m_zs) : Z_STREAM_ERROR;
    m_bStarted = 0;
  }

  void* OnRun(MPPTR mp) override {
    // A run that stopped early left its stream behind.
    if (m_bStarted) Stop();
    Restart();
    m_bEnded = 0;
    return CDStream::Msg(MSG_DSRun, mp);
  }

  uint32_t OnWrite(const MSGS_DSWrite* r) override {
    m_zs.next_in = const_cast<Bytef*>(r->data);
    m_zs.avail_in = r->len;
    while (ChainStatus() == DS_OK) {
      if (m_bFirstWrite) {
        m_nResult = inflateInit2(&m_zs, kZLibWindowBits);
        if (m_nResult != Z_OK) {
          Fail(DS_READFAILED);
          return 0;
        }
        m_bFirstWrite = 0;
        m_bStarted = 1;
      }
      // Whatever follows the end of the compressed stream is not ours.
      if (m_bEnded) return r->len;
      ResetOutput();
      m_nResult = inflate(&m_zs, Z_NO_FLUSH);
      if (m_nResult == Z_STREAM_END) {
        m_bEnded = 1;
      } else if (m_nResult != Z_OK && m_nResult != Z_BUF_ERROR) {
        Fail(DS_BADDATA);
        return 0;
      }
      if (!PassOutput()) return 0;
      if (m_bEnded || (m_zs.avail_in == 0 && m_zs.avail_out != 0)) return r->len;
    }
    return 0;
  }

  void* OnEnd(MPPTR mp) override {
    // A stream cut short is damaged data, not a smaller result; a run that
    // got no data at all has no stream either. An earlier failure stays the
    // one reported.
    const bool incomplete = m_bStarted ? !m_bEnded : m_bFirstWrite != 0;
    if (incomplete && ChainStatus() == DS_OK) Fail(DS_BADDATA);
    Stop();
    return CDStream::Msg(MSG_DSEnd, mp);
  }

  uint8_t m_bEnded = 0;  // the end of the compressed stream was reached
};

}  // namespace

IDStream* MakeUncompressZLib() { return CZLibFilter::Make<CUncompressZLib>(); }

uint32_t UnCompressZLib(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen) {
  if ((!src && srcLen) || !dst) return 0;
  z_stream zs{};
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = srcLen;
  if (inflateInit2(&zs, kZLibWindowBits) != Z_OK) return 0;
  zs.next_out = dst;
  zs.avail_out = dstLen;
  bool ok = inflate(&zs, Z_FINISH) == Z_STREAM_END;
  uint32_t n = static_cast<uint32_t>(zs.total_out);
  // The stream is freed whatever happened, so that a failure leaks nothing.
  inflateEnd(&zs);
  return ok ? n : 0;
}
