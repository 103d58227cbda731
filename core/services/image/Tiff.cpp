// TIFF through libtiff's client interface over memory. Each call has its own
// memory record and its own quiet error handlers, so calls on different
// threads do not meet and the process-wide handlers are left alone.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Image.h"

namespace {

constexpr size_t kGrowStep = 65536;
// What the library keeps besides its strip or tile buffers: its own state,
// the directory and the maps of the RGBA reader for palettes and deep greys.
constexpr uint64_t kTiffLibraryBytes = uint64_t{1} << 20;

struct TiffMem {
  uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t pos = 0;
  uint64_t capacity = 0;  // 0 for a block that is only read
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMem*>(h);
  if (n <= 0 || m->pos >= m->size) return 0;
  uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n), m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return static_cast<tmsize_t>(k);
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TiffMem*>(h);
  if (n < 0 || m->capacity == 0) return -1;
  const uint64_t end = m->pos + static_cast<uint64_t>(n);
  if (end > UINT32_MAX) return -1;
  if (end >= m->capacity) {
    const uint64_t capacity = (end + kGrowStep - 1) / kGrowStep * kGrowStep;
    auto* grown = static_cast<uint8_t*>(ImgBlockRealloc(m->data, capacity));
    if (!grown) return -1;
    m->data = grown;
    m->capacity = capacity;
  }
  // A seek past the end leaves a gap, which is written as zeros.
  if (m->pos > m->size) std::memset(m->data + m->size, 0, m->pos - m->size);
  std::memcpy(m->data + m->pos, buf, static_cast<size_t>(n));
  m->pos = end;
  if (m->pos > m->size) m->size = m->pos;
  return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMem*>(h);
  uint64_t base = 0;
  if (whence == SEEK_CUR) {
    base = m->pos;
  } else if (whence == SEEK_END) {
    base = m->size;
  } else if (whence != SEEK_SET) {
    return m->pos;
  }
  // Offsets arrive unsigned; a backward move is a wrapped one.
  const uint64_t target = base + off;
  if (target > UINT32_MAX) return static_cast<toff_t>(-1);
  m->pos = target;
  return m->pos;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TiffMem*>(h)->size; }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* OpenMem(TiffMem* m, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(IMG_MEMORY_BUDGET));
  TIFF* tif = TIFFClientOpenExt("dummy", mode, m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                                MemUnmap, opts);
  TIFFOpenOptionsFree(opts);
  return tif;
}

// What reading the first picture of an open file asks: its bits a pixel, the
// bytes its strips or tiles hold within the block, which of the rules its
// compression is held to, and the memory the library's RGBA reader takes
// beside the image (one decoded strip or tile, for each plane when the
// samples lie in planes of their own, and the largest coded one read).
struct TiffPlan {
  uint32_t bitsPerPixel = 0;
  uint64_t codedBytes = 0;
  ImgDataRule rule = kImgDeflateRule;
  uint64_t workingBytes = 0;
};

TiffPlan PlanTiff(TIFF* tif, uint64_t blockSize, uint32_t width) {
  TiffPlan plan;
  uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  plan.bitsPerPixel = uint32_t{bits} * samples;
  switch (compression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLEW:
      // Fax coding gives a blank row of any width in a bit or two, so the
      // data can only be held to a bit for each row.
      plan.rule = ImgDataRule{std::max<uint64_t>(width, 1), kImgDeflateRule.floorPixels};
      break;
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:
      plan.rule = kImgJpegRule;
      break;
    default:
      break;
  }
  const bool tiled = TIFFIsTiled(tif) != 0;
  const uint32_t units = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t largest = 0;
  for (uint32_t i = 0; i < units; ++i) {
    const uint64_t offset = TIFFGetStrileOffset(tif, i);
    const uint64_t count = TIFFGetStrileByteCount(tif, i);
    // Only what lies within the block can be read.
    const uint64_t there = offset < blockSize ? std::min(count, blockSize - offset) : 0;
    plan.codedBytes += there;
    largest = std::max(largest, there);
  }
  const uint64_t decoded = static_cast<uint64_t>(tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif));
  const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? std::min<uint64_t>(samples, 4) : 1;
  plan.workingBytes = decoded * planes + largest + kTiffLibraryBytes;
  return plan;
}

}  // namespace

IImage* LoadTiffMem(const void* data, uint32_t size) {
  ImgClearRefusal();
  if (!data || size == 0) return nullptr;
  TiffMem m;
  m.data = static_cast<uint8_t*>(const_cast<void*>(data));
  m.size = size;
  TIFF* tif = OpenMem(&m, "r");
  if (!tif) return nullptr;
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) {
    TIFFClose(tif);
    return nullptr;
  }
  const TiffPlan plan = PlanTiff(tif, size, w);
  if (!ImgAdmit("TIFF", w, h, plan.bitsPerPixel, plan.codedBytes, &plan.rule, plan.workingBytes)) {
    TIFFClose(tif);
    return nullptr;
  }
  CImage* img = CImage::Create(w, h);
  // The library's RGBA values (red in the low byte) are decoded straight into
  // the pixels, bottom row first, and then turned into blue-first order.
  bool ok = img && TIFFReadRGBAImage(tif, w, h, img->ImgGetRaster()->pixels, 1);
  TIFFClose(tif);
  if (!ok) {
    if (img) img->Release();
    return nullptr;
  }
  uint32_t* px = img->ImgGetRaster()->pixels;
  const size_t count = size_t{w} * h;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = px[i];
    px[i] = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
  }
  return img;
}

IImage* LoadTiffFile(const char16_t* path) {
  ImgSourceName from(path);
  svc::FileBlock file;
  return file.Read(path) ? LoadTiffMem(file.data(), file.size()) : nullptr;
}

uint32_t SaveTiffMem(IImage* image, void** out) {
  if (!out) return 0;
  *out = nullptr;
  ImgRows rows;
  if (!ImgGetRowsToWrite(image, &rows)) return 0;
  const auto w = static_cast<uint32_t>(rows.width), h = static_cast<uint32_t>(rows.height);
  TiffMem m;
  m.capacity = uint64_t{w} * h * 4 + 4096;
  m.data = static_cast<uint8_t*>(ImgBlockAlloc(m.capacity));
  if (!m.data) return 0;
  TIFF* tif = OpenMem(&m, "w");
  bool ok = tif && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4) &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  // One strip, fed a row at a time through a row buffer, so the image's own
  // pixels are never touched, even while another thread reads them.
  std::vector<uint8_t> line(size_t{w} * 4);
  for (uint32_t y = 0; ok && y < h; ++y) {
    const uint8_t* s = rows.Row(static_cast<int32_t>(y));
    uint8_t* d = line.data();
    for (uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
    ok = TIFFWriteScanline(tif, line.data(), y, 0) == 1;
  }
  ok = ok && TIFFFlush(tif) == 1;
  if (tif) TIFFClose(tif);
  if (!ok || m.size == 0) {
    ImgBlockFree(m.data);
    return 0;
  }
  if (auto* shrunk = ImgBlockRealloc(m.data, m.size)) m.data = static_cast<uint8_t*>(shrunk);
  *out = m.data;
  return static_cast<uint32_t>(m.size);
}

bool SaveTiffFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SaveTiffMem(image, &block);
  return ImgWriteBlock(path, block, n);
}
