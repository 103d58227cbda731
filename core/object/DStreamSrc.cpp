// CDStreamSrc, the stage that feeds a chain from a memory block or a file.
#include <new>

#include "object/DStreamImpl.h"
#include "object/StrAllocImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Str.h"

namespace {

class CDStreamSrc final : public CDStream {
 public:
  static CDStreamSrc* Make() { return new (std::nothrow) CDStreamSrc; }

  ~CDStreamSrc() override {
    if (m_pText) m_pText->Release();
    if (m_bOwns) StrMemFree(m_pData);
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DSRun:
        return OnRun();
      case MSG_DSSize:
        return IM_RTN_NOTHING;
    }
    return CDStream::Msg(idMsg, mp);
  }

  void SetData(void* data, uint32_t size, bool owns) {
    m_pData = static_cast<uint8_t*>(data);
    m_nSize = size;
    m_bOwns = owns ? 1 : 0;
  }

  // The text is delivered from the string's own buffer, terminator included.
  bool SetText(IStr* s) {
    m_pText = s;
    uint32_t n = s->StrLen();
    if (n >= 0x7FFFFFFFu) return false;
    m_pData = reinterpret_cast<uint8_t*>(s->StrPtr());
    m_nSize = (n + 1) * 2;
    return true;
  }

  void SetReadFailed() {
    m_bReadFailed = 1;
    m_nStatus = DS_READFAILED;
  }

 private:
  CDStreamSrc() = default;

  void* OnRun() {
    m_nStatus = m_bReadFailed ? DS_READFAILED : DS_OK;
    m_pRead = m_pData;
    m_nRemaining = m_nSize;
    if (m_pDown) m_pDown->DSRun();
    // A file that could not be read stops the whole chain, so that a file
    // sink does not replace its file with nothing.
    if (m_bReadFailed) {
      Fail(DS_READFAILED);
      return IM_RTN_NOTHING;
    }
    if (!PassDown(m_pRead, m_nRemaining)) return IM_RTN_NOTHING;
    m_pRead += m_nRemaining;
    m_nRemaining = 0;
    if (m_pDown) m_pDown->DSEnd();
    return IM_RTN_NOTHING;
  }

  IStr* m_pText = nullptr;  // the text of a text-file source, owned
  uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
  uint8_t m_bOwns = 0;  // the data block is freed with the source
  uint8_t m_bReadFailed = 0;
  const uint8_t* m_pRead = nullptr;
  uint32_t m_nRemaining = 0;
};

}  // namespace

IDStream* MakeDSMemSource(void* data, uint32_t size, bool owns) {
  if (!data && size) return nullptr;
  CDStreamSrc* s = CDStreamSrc::Make();
  if (s) s->SetData(data, size, owns);
  return s;
}

IDStream* MakeDSFileSource(const char16_t* path, bool text) {
  MRef<CDStreamSrc> s(CDStreamSrc::Make());
  if (!s) return nullptr;
  if (text) {
    IStr* t = svc::ReadTextFile(path);
    if (!t && svc::IsEmptyFile(path)) t = MakeStr();
    if (!t || !s->SetText(t)) s->SetReadFailed();
  } else {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    if (svc::ReadFile(path, &block, &size))
      s->SetData(block, size, true);
    else if (!svc::IsEmptyFile(path))
      s->SetReadFailed();
  }
  return s.detach();
}
