// CDStreamSink, the last stage of a chain: it collects the bytes into a
// string, a byte array, a memory block or, at the end of a run, a file.
#include <bit>
#include <cstring>
#include <new>

#include "object/DStreamImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Str.h"

// Bytes become UTF-16 units in the order the units lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

enum class Target : uint8_t { Memory, String, Array };

class CDStreamSink final : public CDStream {
 public:
  static constexpr uint32_t kFileGrowBy = 262144;

  static CDStreamSink* Make() { return new (std::nothrow) CDStreamSink; }

  ~CDStreamSink() override {
    if (!m_bOwns) return;
    if (m_pStr) m_pStr->Release();
    if (m_pAry) m_pAry->Release();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DSRun:
        return OnRun();
      case MSG_DSWrite:
        return RtnU32(OnWrite(MPARMPTR(const MSGS_DSWrite*)));
      case MSG_DSEnd:
        return OnEnd();
      case MSG_DSSize:
        return RtnU32(OnSize());
    }
    return CDStream::Msg(idMsg, mp);
  }

  void SetString(IStr* s, bool owns) {
    m_eTarget = Target::String;
    m_pStr = s;
    m_bOwns = owns ? 1 : 0;
  }
  void SetArray(IArray* a, bool owns) {
    m_eTarget = Target::Array;
    m_pAry = a;
    m_bOwns = owns ? 1 : 0;
  }
  void SetMemory(uint8_t* data, uint32_t size) {
    m_eTarget = Target::Memory;
    m_pMem = m_pWrite = data;
    m_nMemSize = size;
  }
  // False when the path does not fit the buffer.
  bool SetPath(const char16_t* path, bool text) {
    uint32_t n = 0;
    while (path[n]) {
      if (++n >= DS_MAXPATH) return false;
    }
    std::memcpy(m_szPath, path, (n + 1) * sizeof(char16_t));
    m_bText = text ? 1 : 0;
    return true;
  }

 private:
  CDStreamSink() = default;

  void* OnRun() {
    switch (m_eTarget) {
      case Target::String:
        m_pStr->StrClear();
        break;
      case Target::Array:
        m_pAry->ArClear();
        break;
      case Target::Memory:
        break;
    }
    m_pWrite = m_pMem;
    m_nWritten = 0;
    m_bHasCarry = 0;
    return IM_RTN_NOTHING;
  }

  uint32_t OnWrite(const MSGS_DSWrite* r) {
    if (m_nStatus != DS_OK) return 0;
    if (r->len == 0) return 0;
    bool ok = false;
    switch (m_eTarget) {
      case Target::String:
        ok = WriteUnits(r->data, r->len);
        break;
      case Target::Array:
        ok = m_pAry->ArAppend(r->data, r->len) != nullptr;
        break;
      case Target::Memory:
        ok = WriteMemory(r->data, r->len);
        break;
    }
    if (!ok) {
      Fail(DS_FULL);
      return 0;
    }
    return r->len;
  }

  // A block may end inside a unit; its first byte waits for the next block.
  bool WriteUnits(const uint8_t* p, uint32_t len) {
    uint32_t old = m_pStr->StrLen();
    uint32_t n = (len + m_bHasCarry) / 2;
    if (n && !m_pStr->StrAddLength(n)) return false;
    char16_t* t = m_pStr->StrPtr() + old;
    if (m_bHasCarry && len) {
      uint8_t unit[2] = {m_nCarry, *p++};
      std::memcpy(t++, unit, 2);
      --len;
      --n;
      m_bHasCarry = 0;
    }
    std::memcpy(t, p, static_cast<size_t>(n) * 2);
    t[n] = 0;
    if (len & 1) {
      m_nCarry = p[len - 1];
      m_bHasCarry = 1;
    }
    return true;
  }

  bool WriteMemory(const uint8_t* p, uint32_t len) {
    if (len > m_nMemSize - m_nWritten) return false;
    std::memcpy(m_pWrite, p, len);
    m_pWrite += len;
    m_nWritten += len;
    return true;
  }

  void* OnEnd() {
    if (m_pDown) m_pDown->DSEnd();
    if (m_nStatus != DS_OK || !m_szPath[0]) return IM_RTN_NOTHING;
    bool ok = m_bText ? svc::WriteTextFile(m_szPath, m_pStr)
                      : svc::WriteFile(m_szPath, m_pAry->ArData(), m_pAry->ArByteCount());
    if (!ok) m_nStatus = DS_WRITEFAILED;
    return IM_RTN_NOTHING;
  }

  uint32_t OnSize() {
    if (m_nStatus != DS_OK) return 0;
    switch (m_eTarget) {
      case Target::String:
        return m_pStr->StrLen();
      case Target::Array:
        return m_pAry->ArCount();
      case Target::Memory:
        return m_nWritten;
    }
    return 0;
  }

  Target m_eTarget = Target::Memory;
  uint8_t m_bOwns = 0;  // file sinks made their string or array
  IStr* m_pStr = nullptr;
  IArray* m_pAry = nullptr;
  uint8_t* m_pMem = nullptr;
  uint32_t m_nMemSize = 0;
  uint8_t* m_pWrite = nullptr;
  uint32_t m_nWritten = 0;
  uint8_t m_bHasCarry = 0;  // a string sink holds the first byte of a unit
  uint8_t m_nCarry = 0;
  uint8_t m_bText = 0;
  char16_t m_szPath[DS_MAXPATH] = {};  // empty for sinks that are not file sinks
};

// The bytes from one element to the next; 0 when it can't be told.
uint32_t ArrayStride(IArray* a) {
  uint32_t cap = a->ArCapacity();
  if (!cap) return 0;
  auto span = static_cast<uint8_t*>(a->ArDataEnd()) - static_cast<uint8_t*>(a->ArData());
  return static_cast<uint32_t>(span / cap);
}

}  // namespace

IDStream* MakeDSArySink(IArray* a) {
  // Appending n bytes as n wider elements would read past the block.
  if (!a || a->ArElemSize() != 1 || ArrayStride(a) != 1) return nullptr;
  CDStreamSink* s = CDStreamSink::Make();
  if (s) s->SetArray(a, false);
  return s;
}

IDStream* MakeDSMemSink(uint8_t* data, uint32_t size) {
  if (!data && size) return nullptr;
  CDStreamSink* s = CDStreamSink::Make();
  if (s) s->SetMemory(data, size);
  return s;
}

IDStream* MakeDSStrSink(IStr* s) {
  if (!s) return nullptr;
  CDStreamSink* k = CDStreamSink::Make();
  if (k) k->SetString(s, false);
  return k;
}

IDStream* MakeDSFileSink(const char16_t* path, bool text) {
  if (!path || !*path) return nullptr;
  MRef<CDStreamSink> s(CDStreamSink::Make());
  if (!s || !s->SetPath(path, text)) return nullptr;
  if (text) {
    IStr* str = MakeStr();
    if (!str) return nullptr;
    s->SetString(str, true);
  } else {
    IArray* a = MakeArray(CDStreamSink::kFileGrowBy);
    if (!a) return nullptr;
    s->SetArray(a, true);
  }
  return s.detach();
}
