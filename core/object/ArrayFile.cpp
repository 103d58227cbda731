// Arrays loaded from and saved to files.
#include <cstring>

#include "object/ArrayImpl.h"
#include "object/StrImpl.h"
#include "services/svc/SvcFilesImpl.h"

bool CArray::OnLoadFile(const char16_t* path) {
  // Object pointers are never taken from a file.
  if (m_fOwns) return false;
  uint8_t* block;
  uint32_t size;
  if (!svc::ReadFile(path, &block, &size)) return false;
  uint32_t count = size / m_nElemSize;
  // Room for one more element, so that text read this way stays terminated.
  bool ok = Reserve(static_cast<uint64_t>(count) + 1);
  if (ok) {
    OnClear();
    std::memcpy(m_pData, block, size);
    m_nCount = count;
  }
  svc::FreeFileBlock(block);
  return ok;
}

bool CArray::OnSaveFile(const char16_t* path) {
  // File sizes travel as 32 bits: a larger array is refused, never cut.
  uint64_t bytes = uint64_t{m_nElemSize} * m_nCount;
  return bytes <= UINT32_MAX && svc::WriteFile(path, m_pData, static_cast<uint32_t>(bytes));
}

IArray* MakeArrayFromFile(const char16_t* path) {
  IStr* s = MakeStr(path);
  if (!s) return nullptr;
  s->Msg(MSG_StrExpandPath, 0);
  IArray* a = nullptr;
  uint32_t size = svc::FileSize(s->StrPtr());
  if (size) a = MakeArray(size);
  if (a && !a->ArLoadFile(s->StrPtr())) {
    a->Release();
    a = nullptr;
  }
  s->Release();
  return a;
}
