// Helpers shared by the image readers and writers of the core library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tarnc/Image.h"

// Encoded blocks come from one heap; the receiver frees them with free().
inline void* ImgBlockAlloc(size_t n) { return std::malloc(n ? n : 1); }
inline void* ImgBlockRealloc(void* p, size_t n) { return std::realloc(p, n ? n : 1); }
inline void ImgBlockFree(void* p) { std::free(p); }

// Whether a reader may make an image of this size: both sides positive and
// the pixel count within the library's limit.
inline bool ImgSizeOk(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= IMG_MAX_PIXELS;
}

// A checked view of any image's rows, for the writers: the raster record of
// the core image or of the window framework's images.
struct ImgRows {
  const uint8_t* base = nullptr;  // bottom row
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;

  // Row y counted from the bottom.
  const uint8_t* Row(int32_t y) const { return base + static_cast<size_t>(y) * stride; }
  bool Empty() const { return width == 0 || height == 0; }
};

// False when the image is null or its raster record is not one of 32-bit
// pixels in rows at least width x 4 bytes apart.
bool ImgGetRows(IImage* image, ImgRows* rows);

// The same, refusing empty images: nothing is written for them.
inline bool ImgGetRowsToWrite(IImage* image, ImgRows* rows) {
  return ImgGetRows(image, rows) && !rows->Empty();
}

// Every pixel whose alpha is 0 becomes 0 entirely.
void ImgZeroTransparent(IImage* image);

// A bounded cursor over a block from outside: every read is checked against
// the end, and the first read past it fails.
class ImgReader {
 public:
  ImgReader(const void* data, size_t size)
      : m_p(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  size_t Size() const { return m_size; }
  size_t Pos() const { return m_pos; }
  size_t Left() const { return m_size - m_pos; }
  const uint8_t* Data() const { return m_p; }

  bool Seek(size_t pos) {
    if (pos > m_size) return false;
    m_pos = pos;
    return true;
  }
  bool Skip(size_t n) { return n <= Left() && Seek(m_pos + n); }
  // n bytes at the cursor, or null when fewer are left.
  const uint8_t* Take(size_t n) {
    if (n > Left()) return nullptr;
    const uint8_t* p = m_p + m_pos;
    m_pos += n;
    return p;
  }
  bool U8(uint8_t* v) {
    const uint8_t* p = Take(1);
    if (p) *v = p[0];
    return p != nullptr;
  }
  bool U16(uint16_t* v) {
    const uint8_t* p = Take(2);
    if (p) *v = static_cast<uint16_t>(p[0] | p[1] << 8);
    return p != nullptr;
  }
  bool U32(uint32_t* v) {
    const uint8_t* p = Take(4);
    if (p) *v = Le32(p);
    return p != nullptr;
  }
  bool I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }

  static uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }

 private:
  const uint8_t* m_p;
  size_t m_size;
  size_t m_pos = 0;
};

// Little-endian stores for the writers.
inline void ImgPut16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ImgPut32(uint8_t* p, uint32_t v) {
  ImgPut16(p, v);
  ImgPut16(p + 2, v >> 16);
}

// The end of every Save<Kind>File: writes the n bytes of an encoder's block
// as the file when n is not 0, frees the block, answers whether it was written.
bool ImgWriteBlock(const char16_t* path, void* block, uint32_t n);
