// The byte-data scanner: every read checked against the end of its block.
#include "tarnc/ByteScan.h"

#include <bit>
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

bool CBDScan::Need(uint64_t n) {
  if (!m_bFailed && n <= Remaining()) return true;
  m_bFailed = true;
  return false;
}

const uint8_t* CBDScan::Take(size_t n) {
  if (!Need(n)) return nullptr;
  const uint8_t* p = m_pPos;
  m_pPos += n;
  return p;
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

uint8_t CBDScan::Read8() {
  const uint8_t* p = Take(1);
  return p ? *p : 0;
}

uint64_t CBDScan::ReadLE(uint32_t width) {
  const uint8_t* p = Take(width);
  uint64_t v = 0;
  if (p)
    for (uint32_t i = width; i--;) v = v << 8 | p[i];
  return v;
}

uint64_t CBDScan::ReadBE(uint32_t width) {
  const uint8_t* p = Take(width);
  uint64_t v = 0;
  if (p)
    for (uint32_t i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

float CBDScan::ReadFloat() { return std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4))); }

double CBDScan::ReadDouble() { return std::bit_cast<double>(ReadLE(8)); }

float CBDScan::ReadFloatBE() { return std::bit_cast<float>(static_cast<uint32_t>(ReadBE(4))); }

double CBDScan::ReadDoubleBE() { return std::bit_cast<double>(ReadBE(8)); }

IBDScan* MakeBDScan(const uint8_t* data, size_t size) { return new (std::nothrow) CBDScan(data, size); }

IBDScan* MakeBDScan(IArray* array) { return array ? new (std::nothrow) CBDScan(array) : nullptr; }
