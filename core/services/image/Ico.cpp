#include <algorithm>
#include <vector>

#include "services/image/ImageImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Image.h"

namespace {

constexpr uint32_t kDirHeaderSize = 6;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kInfoHeaderSize = 40;

struct IcoEntry {
  uint32_t width = 0;  // a byte of 0 is 256
  uint32_t height = 0;
  uint8_t colourCount = 0;
  uint16_t bitCount = 0;
  uint32_t bytes = 0;
  uint32_t offset = 0;
};

IcoEntry ReadEntry(const uint8_t* e) {
  IcoEntry r;
  r.width = e[0] ? e[0] : 256;
  r.height = e[1] ? e[1] : 256;
  r.colourCount = e[2];
  r.bitCount = static_cast<uint16_t>(e[6] | e[7] << 8);
  r.bytes = ImgReader::Le32(e + 8);
  r.offset = ImgReader::Le32(e + 12);
  return r;
}

uint32_t EffectiveDepth(const IcoEntry& e) {
  if (e.colourCount == 2) return 1;
  if (e.colourCount == 16) return 4;
  if (e.colourCount == 0 && e.bitCount == 0) return 8;
  return e.bitCount;
}

// A 16-pixel image is preferred over other sizes, a deeper one over all.
IcoEntry ChooseEntry(const uint8_t* entries, uint32_t count) {
  IcoEntry taken = ReadEntry(entries);
  for (uint32_t i = 1; i < count; ++i) {
    IcoEntry e = ReadEntry(entries + size_t{i} * kEntrySize);
    if ((taken.width != 16 && e.width == 16) || EffectiveDepth(e) > EffectiveDepth(taken)) taken = e;
  }
  return taken;
}

IImage* DecodeEntry(const uint8_t* data, uint32_t size, const IcoEntry& e) {
  // A block shorter than the directory says was cut short, even where the
  // part missing is a mask that 32-bit images do not use.
  if (uint64_t{e.offset} + e.bytes > size) return nullptr;
  ImgReader in(data, size);
  uint32_t headerSize = 0, compression = 0;
  int32_t skip = 0;
  uint16_t planes = 0, bits = 0;
  if (!in.Seek(e.offset) || !in.U32(&headerSize) || !in.I32(&skip) || !in.I32(&skip) || !in.U16(&planes) ||
      !in.U16(&bits) || !in.U32(&compression) || !in.Skip(kInfoHeaderSize - 20))
    return nullptr;
  if (headerSize != kInfoHeaderSize || planes != 1 || compression != 0) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  const uint32_t w = e.width, h = e.height;

  uint32_t table[256];
  for (uint32_t& t : table) t = 0xFF000000u;
  if (bits <= 8) {
    // A colour count of 0 means the full table of the depth.
    uint32_t n = e.colourCount ? e.colourCount : 1u << bits;
    const uint8_t* t = in.Take(size_t{n} * 4);
    if (!t) return nullptr;
    for (uint32_t i = 0; i < n; ++i, t += 4)
      table[i] = 0xFF000000u | uint32_t{t[2]} << 16 | uint32_t{t[1]} << 8 | t[0];
  }

  const uint64_t stride = (uint64_t{w} * bits + 31) / 32 * 4;
  const uint64_t maskStride = (uint64_t{w} + 31) / 32 * 4;
  const uint8_t* src = in.Take(stride * h);
  const uint8_t* mask = bits == 32 ? nullptr : in.Take(maskStride * h);
  if (!src || (bits != 32 && !mask)) return nullptr;

  CImage* img = CImage::Create(w, h);
  if (!img) return nullptr;
  uint32_t* dst = img->ImgGetRaster()->pixels;
  if (bits == 32) {
    std::memcpy(dst, src, size_t{w} * h * 4);
    return img;
  }
  for (uint32_t y = 0; y < h; ++y, src += stride, mask += maskStride) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t c;
      if (bits == 24) {
        const uint8_t* s = src + size_t{x} * 3;
        c = 0xFF000000u | uint32_t{s[2]} << 16 | uint32_t{s[1]} << 8 | s[0];
      } else if (bits == 8) {
        c = table[src[x]];
      } else if (bits == 4) {
        c = table[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4];
      } else {
        c = table[src[x >> 3] >> (7 - (x & 7)) & 1];
      }
      if (mask[x >> 3] >> (7 - (x & 7)) & 1) c &= 0x00FFFFFFu;
      *dst++ = c;
    }
  }
  return img;
}

// Sort key of a colour: blue, then green, red and alpha.
uint32_t ColourKey(uint32_t c) {
  return (c & 0xFF) << 24 | (c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | c >> 24;
}

}  // namespace

IImage* LoadIcoMem(const void* data, uint32_t size, int32_t, int32_t) {
  ImgReader in(data, size);
  uint16_t reserved = 1, type = 0, count = 0;
  if (!in.U16(&reserved) || !in.U16(&type) || !in.U16(&count)) return nullptr;
  if (reserved != 0 || type != 1 || count == 0) return nullptr;
  const uint8_t* entries = in.Take(size_t{count} * kEntrySize);
  if (!entries) return nullptr;
  return DecodeEntry(static_cast<const uint8_t*>(data), size, ChooseEntry(entries, count));
}

IImage* LoadIcoFile(const char16_t* path, int32_t wantSize, int32_t wantColours) {
  svc::FileBlock file;
  return file.Read(path) ? LoadIcoMem(file.data(), file.size(), wantSize, wantColours) : nullptr;
}

uint32_t SaveIcoMem(IImage* image, void** out) {
  if (!out) return 0;
  *out = nullptr;
  ImgRows rows;
  // The directory holds each side in one byte, 0 standing for 256.
  if (!ImgGetRowsToWrite(image, &rows) || rows.width > 256 || rows.height > 256) return 0;
  const uint32_t w = static_cast<uint32_t>(rows.width), h = static_cast<uint32_t>(rows.height);

  std::vector<uint32_t> colours;
  colours.reserve(size_t{w} * h);
  for (uint32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows.Row(static_cast<int32_t>(y)));
    colours.insert(colours.end(), row, row + w);
  }
  std::sort(colours.begin(), colours.end(),
            [](uint32_t a, uint32_t b) { return ColourKey(a) < ColourKey(b); });
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  const auto n = static_cast<uint32_t>(colours.size());
  // More colours than a table holds are written as 32-bit pixels.
  const uint32_t bits = n <= 2 ? 1 : n <= 16 ? 4 : n <= 256 ? 8 : 32;
  const uint32_t tableCount = bits == 32 ? 0 : n;

  const uint32_t stride = (w * bits + 31) / 32 * 4;
  const uint32_t maskStride = (w + 31) / 32 * 4;
  const uint32_t imageSize = kInfoHeaderSize + tableCount * 4 + (stride + maskStride) * h;
  const uint32_t offset = kDirHeaderSize + kEntrySize;
  const uint32_t total = offset + imageSize;
  auto* block = static_cast<uint8_t*>(ImgBlockAlloc(total));
  if (!block) return 0;
  std::memset(block, 0, total);

  uint8_t* p = block;
  ImgPut16(p + 2, 1);
  ImgPut16(p + 4, 1);
  p += kDirHeaderSize;
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(h);
  p[2] = static_cast<uint8_t>(tableCount);
  ImgPut16(p + 4, 1);
  ImgPut16(p + 6, bits);
  ImgPut32(p + 8, imageSize);
  ImgPut32(p + 12, offset);
  p += kEntrySize;
  ImgPut32(p, kInfoHeaderSize);
  ImgPut32(p + 4, w);
  ImgPut32(p + 8, h * 2);
  ImgPut16(p + 12, 1);
  ImgPut16(p + 14, bits);
  ImgPut32(p + 32, tableCount);
  ImgPut32(p + 36, tableCount);
  p += kInfoHeaderSize;
  for (uint32_t i = 0; i < tableCount; ++i, p += 4) ImgPut32(p, colours[i]);

  uint8_t* mask = p + size_t{stride} * h;
  for (uint32_t y = 0; y < h; ++y, p += stride, mask += maskStride) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows.Row(static_cast<int32_t>(y)));
    if (bits == 32) std::memcpy(p, row, size_t{w} * 4);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = row[x];
      if (bits != 32) {
        auto it = std::lower_bound(colours.begin(), colours.end(), c,
                                   [](uint32_t a, uint32_t b) { return ColourKey(a) < ColourKey(b); });
        const auto index = static_cast<uint32_t>(it - colours.begin());
        const uint32_t bit = x * bits;
        p[bit >> 3] |= static_cast<uint8_t>(index << (8 - bits - (bit & 7)));
      }
      if ((c >> 24) == 0) mask[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  *out = block;
  return total;
}

bool SaveIcoFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SaveIcoMem(image, &block);
  return ImgWriteBlock(path, block, n);
}
