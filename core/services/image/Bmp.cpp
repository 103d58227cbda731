#include <algorithm>

#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/image/ImageRecordsImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Image.h"

namespace {

// 4-bit bitmaps use this table, not their own.
constexpr uint32_t kFixed16[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// RLE8: pairs of a count and a colour, or escapes; runs outside the image are
// cut. Fails when the data ends before the end-of-picture escape. Without a
// raster it only checks the data and tells how many bytes it takes, so that
// a broken or overblown stream is refused before the picture's memory is
// taken.
bool DecodeRle8(CBDScan in, const uint32_t* table, IMGRASTER* r, size_t* used = nullptr) {
  const size_t start = in.Offset();
  int64_t x = 0, y = 0;
  const int64_t w = r ? r->width : 0, h = r ? r->height : 0;
  auto put = [&](uint32_t colour) {
    if (x >= 0 && x < w && y >= 0 && y < h) r->pixels[y * w + x] = colour;
    ++x;
  };
  for (;;) {
    const uint8_t n = in.Read8(), c = in.Read8();
    if (in.Failed()) return false;
    if (n > 0) {
      // Whatever of the run lies right of the image is skipped in one step.
      for (uint32_t i = 0; i < n && x < w; ++i) put(table[c]);
      continue;
    }
    if (c == 0) {
      x = 0;
      ++y;
    } else if (c == 1) {
      if (used) *used = in.Offset() - start;
      return true;
    } else if (c == 2) {
      const uint8_t dx = in.Read8(), dy = in.Read8();
      if (in.Failed()) return false;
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
  CBDScan in(info, size);
  BMPINFOHEADER bi;
  if (!ImgReadRecord(in, &bi)) return nullptr;
  if (bi.size < kBmpInfoHeaderBytes || bi.size > size) return nullptr;
  if (bi.width <= 0 || bi.height <= 0) return nullptr;
  const uint32_t bits = bi.bitCount;
  if (bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;

  uint64_t tableStart = bi.size;
  if (bi.compression == kBmpBitfields && bi.size == kBmpInfoHeaderBytes) tableStart += 12;
  uint64_t tableEntries = bi.clrUsed;
  if (bits <= 8 && tableEntries == 0) tableEntries = uint64_t{1} << bits;
  if (pixelOffset == 0) {
    uint64_t off = tableStart + tableEntries * 4;
    if (off > size) return nullptr;
    pixelOffset = static_cast<uint32_t>(off);
  } else if (pixelOffset < kBmpInfoHeaderBytes || pixelOffset > size) {
    return nullptr;
  }

  // The 8-bit colour table: what of it lies between the header and the pixels.
  uint32_t table[256];
  for (uint32_t& t : table) t = 0xFF000000u;
  if (bits == 8) {
    uint64_t room = pixelOffset > tableStart ? (pixelOffset - tableStart) / 4 : 0;
    uint64_t n = std::min<uint64_t>({tableEntries, 256, room});
    if (n && (!in.SetOffset(tableStart) || !ImgReadColourTable(in, static_cast<uint32_t>(n), table)))
      return nullptr;
  }

  const uint32_t w = static_cast<uint32_t>(bi.width), h = static_cast<uint32_t>(bi.height);
  if (!in.SetOffset(pixelOffset)) return nullptr;
  if (bits == 8 && bi.compression == kBmpRle8) {
    size_t used = 0;
    if (!DecodeRle8(in, table, nullptr, &used) || !ImgAdmit("BMP", w, h, bits, used, &kImgRle8Rule, 0))
      return nullptr;
    IImage* img = MakeImage(w, h);
    if (img) DecodeRle8(in, table, img->ImgGetRaster());
    return img;
  }

  const uint64_t stride = ImgRowBytes(w, bits);
  if (!in.Need(stride * h)) return nullptr;
  const uint8_t* src = in.Take(static_cast<size_t>(stride * h));
  if (!ImgAdmit("BMP", w, h, bits, 0, nullptr, 0)) return nullptr;
  CImage* img = CImage::Create(w, h);
  if (!img) return nullptr;
  uint32_t* dst = img->ImgGetRaster()->pixels;
  if (bits == 32) {
    std::memcpy(dst, src, size_t{w} * h * 4);
    return img;
  }
  for (uint32_t y = 0; y < h; ++y, src += stride, dst += w)
    ImgDecodeRow(src, w, bits, bits == 4 ? kFixed16 : table, dst);
  return img;
}

}  // namespace

IImage* LoadBmpMem(const void* data, uint32_t size) {
  ImgClearRefusal();
  CBDScan in(static_cast<const uint8_t*>(data), data ? size : 0);
  BMPFILEHEADER head;
  if (!ImgReadRecord(in, &head) || head.type[0] != 'B' || head.type[1] != 'M') return nullptr;
  if (head.offBits < kBmpFileHeaderBytes + kBmpInfoHeaderBytes) return nullptr;
  return DecodeBmp(in.GetPos(), size - kBmpFileHeaderBytes, head.offBits - kBmpFileHeaderBytes);
}

IImage* LoadBmpMem2(const void* info, uint32_t size, uint32_t pixelOffset) {
  ImgClearRefusal();
  if (!info) return nullptr;
  return DecodeBmp(static_cast<const uint8_t*>(info), size, pixelOffset);
}

IImage* LoadBmpFile(const char16_t* path) {
  ImgSourceName from(path);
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
  const uint32_t head = noFileHeader ? kBmpInfoHeaderBytes : kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
  const uint32_t total = head + pixelBytes;
  auto* block = static_cast<uint8_t*>(ImgBlockAlloc(total));
  if (!block) return 0;
  uint8_t* p = block;
  if (!noFileHeader) p = ImgWriteRecord(p, BMPFILEHEADER{{'B', 'M'}, total, 0, 0, head});
  BMPINFOHEADER info{};
  info.size = kBmpInfoHeaderBytes;
  info.width = rows.width;
  info.height = rows.height;
  info.planes = 1;
  info.bitCount = 32;
  p = ImgWriteRecord(p, info);
  for (int32_t y = 0; y < rows.height; ++y, p += rowBytes) std::memcpy(p, rows.Row(y), rowBytes);
  *out = block;
  return total;
}

bool SaveBmpFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SaveBmpMem(image, &block, false);
  return ImgWriteBlock(path, block, n);
}
