/*
 * A growable array driven by messages, with its object and first data block in one allocation.
 * Appending and growing go through Reserve, which moves the elements to a separate heap block once
 * the first is full. Pointers into the data therefore hold only until the next call that enlarges
 * the capacity.
 */
#include "GeoArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace geo {
namespace {

// A growable array of fixed-size elements answering the array messages the
// geometry library uses. Its first data block follows the object in the
// same allocation, so an array made at its final size costs one allocation.
class CGeoArray final : public IMObject {
 public:
  static CGeoArray* Make(uint32_t elemSize, uint32_t growBy, uint32_t align) {
    if (growBy == 0) growBy = 256;
    if (align == 0) align = 1;
    // Rounds the element size up to the alignment: 12 bytes aligned to 8 take a stride of 16.
    const uint32_t stride = (elemSize + align - 1) / align * align;
    const size_t head = (sizeof(CGeoArray) + 15) / 16 * 16;
    const size_t bytes = static_cast<size_t>(growBy) * stride;
    void* mem = ::operator new(head + bytes, std::nothrow);
    if (!mem) return nullptr;
    return new (mem) CGeoArray(elemSize, growBy, stride, static_cast<char*>(mem) + head);
  }

  // The object was made with its data block behind it.
  static void operator delete(void* p) { ::operator delete(p); }

  ~CGeoArray() override {
    if (m_data != m_inline) std::free(m_data);
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case 0x1:  // the object's data type: array
        return RtnInt(3);
      case kArIsArray:
        return RtnBool(true);
      case kArCount:
        return RtnU32(m_count);
      case kArGrow:
        return OnGrow(MPARMINT);
      case kArData:
        return m_data;
      // The end of the reserved space, not of the elements in use.
      case kArDataEnd:
        return m_data + static_cast<size_t>(m_capacity) * m_stride;
      case kArAt:
        return static_cast<uint32_t>(mp) < m_count ? m_data + static_cast<size_t>(mp) * m_stride : nullptr;
      case kArAppend:
        return OnAppend(MPARMPTR(const ArAppendArgs*));
      case kArElemSize:
        return RtnU32(m_elemSize);
      case kArCapacity:
        return RtnU32(m_capacity);
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  CGeoArray(uint32_t elemSize, uint32_t growBy, uint32_t stride, char* data)
      : m_data(data), m_inline(data), m_capacity(growBy), m_elemSize(elemSize), m_growBy(growBy), m_stride(stride) {}

  bool Reserve(uint64_t n) {
    if (m_capacity >= n) return true;
    // Goes to the next multiple of m_growBy above n, even when n is itself a multiple: with steps
    // of 256, n = 257 gives 512 and n = 512 gives 768.
    const uint64_t cap = static_cast<uint64_t>(m_growBy) * ((n + m_growBy) / m_growBy);
    if (cap > UINT32_MAX || cap * m_stride > SIZE_MAX / 2) return false;
    // The first block is part of the object's allocation and cannot go to realloc, so the first
    // move allocates and copies. On failure the old data and capacity stay valid.
    char* p = static_cast<char*>(m_data == m_inline ? std::malloc(cap * m_stride) : std::realloc(m_data, cap * m_stride));
    if (!p) return false;
    if (m_data == m_inline) std::memcpy(p, m_data, static_cast<size_t>(m_count) * m_stride);
    m_data = p;
    m_capacity = static_cast<uint32_t>(cap);
    return true;
  }

  // A negative n shrinks the count, stopping at 0, and keeps the capacity: 5 elements with n = -2
  // leave 3, with n = -9 none. Added elements are not initialised.
  void* OnGrow(int32_t n) {
    if (n < 0) {
      m_count = static_cast<uint32_t>(-static_cast<int64_t>(n)) > m_count ? 0 : m_count + n;
      return RtnBool(true);
    }
    if (!Reserve(static_cast<uint64_t>(m_count) + n)) return RtnBool(false);
    m_count += n;
    return RtnBool(true);
  }

  void* OnAppend(const ArAppendArgs* a) {
    if (!Reserve(static_cast<uint64_t>(m_count) + a->n)) return nullptr;
    char* dst = m_data + static_cast<size_t>(m_count) * m_stride;
    // Without a source only the room is reserved: the count stays, and the caller gets the address
    // to fill.
    if (!a->src) return dst;
    // A single element is read at its bare size, as its source may lack the padding; several must
    // already be spaced by the stride.
    std::memcpy(dst, a->src, a->n == 1 ? m_elemSize : static_cast<size_t>(a->n) * m_stride);
    m_count += a->n;
    return dst;
  }

  char* m_data;
  char* m_inline;
  uint32_t m_capacity;
  uint32_t m_count = 0;
  uint32_t m_elemSize;
  uint32_t m_growBy;
  uint32_t m_stride;
};

}  // namespace

IArray* MakeGeoArray(uint32_t elemSize, uint32_t growBy, uint32_t align) {
  return reinterpret_cast<IArray*>(static_cast<IMObject*>(CGeoArray::Make(elemSize, growBy, align)));
}

}  // namespace geo
