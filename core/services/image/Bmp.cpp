#include <algorithm>

#include "services/image/ImageImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Image.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionBitfields = 3;

// 4-bit bitmaps use this table, not their own.
constexpr uint32_t kFixed16[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

struct BmpInfo {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
};

bool ReadInfo(ImgReader& in, BmpInfo* bi) {
  uint16_t planes = 0;
  uint32_t skip = 0;
  return in.U32(&bi->headerSize) && in.I32(&bi->width) && in.I32(&bi->height) && in.U16(&planes) &&
         in.U16(&bi->bitCount) && in.U32(&bi->compression) && in.U32(&skip) && in.U32(&skip) &&
         in.U32(&skip) && in.U32(&bi->coloursUsed);
}

// An RLE8 run gives at most 255 pixels for its 2 bytes, so a picture of
// more than 128 pixels for each byte of its data is mostly undescribed: line
// ends and moves skip the rest, which stays black. Such sparse pictures are
// taken up to a floor of 1,048,576 pixels (4 MiB); above it, the bound keeps
// a file of a few bytes from claiming gigabytes. Real pictures, whose pixels
// are drawn by runs, stay within it.
constexpr uint64_t kRle8PixelsPerByte = 128;
constexpr uint64_t kRle8SparseFloor = uint64_t{1} << 20;

bool Rle8SizeOk(uint64_t pixels, size_t dataBytes) {
  return pixels <= kRle8SparseFloor || pixels <= kRle8PixelsPerByte * dataBytes;
}

// RLE8: pairs of a count and a colour, or escapes; runs outside the image are
// cut. Fails when the data ends before the end-of-picture escape. Without a
// raster it only checks the data and tells how many bytes it takes, so that
// a broken or overblown stream is refused before the picture's memory is
// taken.
bool DecodeRle8(ImgReader in, const uint32_t* table, IMGRASTER* r, size_t* used = nullptr) {
  const size_t start = in.Pos();
  int64_t x = 0, y = 0;
  const int64_t w = r ? r->width : 0, h = r ? r->height : 0;
  auto put = [&](uint32_t colour) {
    if (x >= 0 && x < w && y >= 0 && y < h) r->pixels[y * w + x] = colour;
    ++x;
  };
  for (;;) {
    uint8_t n = 0, c = 0;
    if (!in.U8(&n) || !in.U8(&c)) return false;
    if (n > 0) {
      // Whatever of the run lies right of the image is skipped in one step.
      for (uint32_t i = 0; i < n && x < w; ++i) put(table[c]);
      continue;
    }
    if (c == 0) {
      x = 0;
      ++y;
    } else if (c == 1) {
      if (used) *used = in.Pos() - start;
      return true;
    } else if (c == 2) {
      uint8_t dx = 0, dy = 0;
      if (!in.U8(&dx) || !in.U8(&dy)) return false;
      x += dx;
      y += dy;
    } else {
      const uint8_t* idx = in.Take(c);
      if (!idx || ((c & 1) && !in.Skip(1))) return false;
      for (uint32_t i = 0; i < c && x < w; ++i) put(table[idx[i]]);
    }
  }
}

// Reads the information header at the start of the block and the pixels at
// pixelOffset from it (0: right after the header, its masks and its colour
// table, as in the device-independent form).
IImage* DecodeBmp(const uint8_t* info, uint32_t size, uint32_t pixelOffset) {
  ImgReader in(info, size);
  BmpInfo bi;
  if (!ReadInfo(in, &bi)) return nullptr;
  if (bi.headerSize < kInfoHeaderSize || bi.headerSize > size) return nullptr;
  if (!ImgSizeOk(bi.width, bi.height)) return nullptr;
  const uint32_t bits = bi.bitCount;
  if (bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;

  uint64_t tableStart = bi.headerSize;
  if (bi.compression == kCompressionBitfields && bi.headerSize == kInfoHeaderSize) tableStart += 12;
  uint64_t tableEntries = bi.coloursUsed;
  if (bits <= 8 && tableEntries == 0) tableEntries = uint64_t{1} << bits;
  if (pixelOffset == 0) {
    uint64_t off = tableStart + tableEntries * 4;
    if (off > size) return nullptr;
    pixelOffset = static_cast<uint32_t>(off);
  } else if (pixelOffset < kInfoHeaderSize || pixelOffset > size) {
    return nullptr;
  }

  // The 8-bit colour table: what of it lies between the header and the pixels.
  uint32_t table[256];
  for (uint32_t& t : table) t = 0xFF000000u;
  if (bits == 8) {
    uint64_t room = pixelOffset > tableStart ? (pixelOffset - tableStart) / 4 : 0;
    uint64_t n = std::min<uint64_t>({tableEntries, 256, room});
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* e = info + tableStart + i * 4;
      table[i] = 0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
    }
  }

  const uint32_t w = static_cast<uint32_t>(bi.width), h = static_cast<uint32_t>(bi.height);
  if (!in.Seek(pixelOffset)) return nullptr;
  if (bits == 8 && bi.compression == kCompressionRle8) {
    size_t used = 0;
    if (!DecodeRle8(in, table, nullptr, &used) || !Rle8SizeOk(uint64_t{w} * h, used)) return nullptr;
    IImage* img = MakeImage(w, h);
    if (img) DecodeRle8(in, table, img->ImgGetRaster());
    return img;
  }

  const uint64_t stride = (uint64_t{w} * bits + 31) / 32 * 4;
  const uint8_t* src = in.Take(stride * h);
  if (!src) return nullptr;
  CImage* img = CImage::Create(w, h);
  if (!img) return nullptr;
  uint32_t* dst = img->ImgGetRaster()->pixels;
  if (bits == 32) {
    std::memcpy(dst, src, size_t{w} * h * 4);
    return img;
  }
  for (uint32_t y = 0; y < h; ++y, src += stride) {
    const uint8_t* s = src;
    if (bits == 24) {
      for (uint32_t x = 0; x < w; ++x, s += 3)
        *dst++ = 0xFF000000u | uint32_t{s[2]} << 16 | uint32_t{s[1]} << 8 | s[0];
    } else if (bits == 8) {
      for (uint32_t x = 0; x < w; ++x) *dst++ = table[s[x]];
    } else {
      for (uint32_t x = 0; x < w; ++x) *dst++ = kFixed16[(x & 1) ? s[x >> 1] & 0x0F : s[x >> 1] >> 4];
    }
  }
  return img;
}

}  // namespace

IImage* LoadBmpMem(const void* data, uint32_t size) {
  ImgReader in(data, size);
  const uint8_t* head = in.Take(kFileHeaderSize);
  if (!head || head[0] != 'B' || head[1] != 'M') return nullptr;
  uint32_t pixelOffset = ImgReader::Le32(head + 10);
  if (pixelOffset < kFileHeaderSize + kInfoHeaderSize) return nullptr;
  return DecodeBmp(head + kFileHeaderSize, size - kFileHeaderSize, pixelOffset - kFileHeaderSize);
}

IImage* LoadBmpMem2(const void* info, uint32_t size, uint32_t pixelOffset) {
  if (!info) return nullptr;
  return DecodeBmp(static_cast<const uint8_t*>(info), size, pixelOffset);
}

IImage* LoadBmpFile(const char16_t* path) {
  svc::FileBlock file;
  return file.Read(path) ? LoadBmpMem(file.data(), file.size()) : nullptr;
}

uint32_t SaveBmpMem(IImage* image, void** out, bool noFileHeader) {
  if (!out) return 0;
  *out = nullptr;
  ImgRows rows;
  if (!ImgGetRowsToWrite(image, &rows)) return 0;
  const uint32_t rowBytes = static_cast<uint32_t>(rows.width) * 4;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(rows.height);
  const uint32_t head = noFileHeader ? kInfoHeaderSize : kFileHeaderSize + kInfoHeaderSize;
  const uint32_t total = head + pixelBytes;
  auto* block = static_cast<uint8_t*>(ImgBlockAlloc(total));
  if (!block) return 0;
  std::memset(block, 0, head);
  uint8_t* info = block;
  if (!noFileHeader) {
    block[0] = 'B';
    block[1] = 'M';
    ImgPut32(block + 2, total);
    ImgPut32(block + 10, head);
    info = block + kFileHeaderSize;
  }
  ImgPut32(info, kInfoHeaderSize);
  ImgPut32(info + 4, static_cast<uint32_t>(rows.width));
  ImgPut32(info + 8, static_cast<uint32_t>(rows.height));
  ImgPut16(info + 12, 1);
  ImgPut16(info + 14, 32);
  uint8_t* dst = block + head;
  for (int32_t y = 0; y < rows.height; ++y, dst += rowBytes) std::memcpy(dst, rows.Row(y), rowBytes);
  *out = block;
  return total;
}

bool SaveBmpFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SaveBmpMem(image, &block, false);
  return ImgWriteBlock(path, block, n);
}
