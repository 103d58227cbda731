// The byte-data scanner: every read checked against the end of its block.
#include "tarnc/ByteScan.h"

#include <cstring>
#include <new>

#include "object/ArrayImpl.h"

namespace {

// Where an empty block lies, so that a taken run of 0 bytes is never null.
const uint8_t kEmpty[1] = {};

size_t ArrayBytes(IArray* a) {
  if (CArray* c = CArray::From(a)) return static_cast<size_t>(c->UsedBytes());
  return a->ArByteCount();
}

}  // namespace

CBDScan::CBDScan(const uint8_t* data, size_t size) noexcept
    : m_pBegin(data ? data : kEmpty), m_pEnd(data ? data + size : kEmpty), m_pPos(m_pBegin) {}

CBDScan::CBDScan(IArray* array) noexcept
    : CBDScan(array ? static_cast<const uint8_t*>(array->ArData()) : nullptr, array ? ArrayBytes(array) : 0) {
}

CBDScan CBDScan::Sub(size_t n) noexcept {
  const uint8_t* p = Take(n);
  CBDScan sub(p, p ? n : 0);
  if (!p) sub.m_bFailed = true;
  return sub;
}

// Only scanners made by the factories come from the heap.
void CBDScan::Free() { delete this; }

void CBDScan::SetPos(const uint8_t* p) {
  auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(m_pBegin);
  if (m_bFailed || a < b || a > reinterpret_cast<uintptr_t>(m_pEnd)) {
    m_bFailed = true;
    return;
  }
  m_pPos = p;
}

bool CBDScan::SetOffset(size_t offset) {
  if (m_bFailed || offset > Size()) {
    m_bFailed = true;
    return false;
  }
  m_pPos = m_pBegin + offset;
  return true;
}

bool CBDScan::ReadBytes(void* out, size_t n) {
  const uint8_t* p = Take(n);
  if (p) {
    if (n) std::memcpy(out, p, n);
  } else if (n) {
    std::memset(out, 0, n);
  }
  return p != nullptr;
}

IBDScan* MakeBDScan(const uint8_t* data, size_t size) { return new (std::nothrow) CBDScan(data, size); }

IBDScan* MakeBDScan(IArray* array) { return array ? new (std::nothrow) CBDScan(array) : nullptr; }
