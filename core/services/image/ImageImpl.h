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
