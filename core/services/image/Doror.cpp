#include <zlib.h>

#include "object/ZLibFilterImpl.h"
#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/image/ImageRecordsImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Image.h"

namespace {

constexpr uint32_t kHeaderSize = sizeof(DORORHEADER);
constexpr uint8_t kMagic[4] = {'p', 'c', 'f', 'i'};
// Deflate never expands more than about 1032 to 1, so a header asking for
// more pixels (of 4 bytes) than its compressed bytes can give is refused
// before allocating, whatever the picture's size.
constexpr ImgDataRule kInflateRule{1032 / 4, 0};
// The inflate state beside the image.
constexpr uint64_t kInflateBytes = uint64_t{64} << 10;

// One zlib stream over the whole pixel block: a sync flush, then the finish,
// as the compressing stream filter does it.
uint32_t Deflate(const uint8_t* src, size_t n, uint8_t* dst, size_t room) {
  z_stream z{};
  if (deflateInit2(&z, kZLibLevel, Z_DEFLATED, kZLibWindowBits, kZLibMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    return 0;
  z.next_out = dst;
  z.avail_out = static_cast<uInt>(room);
  z.next_in = const_cast<Bytef*>(src);
  z.avail_in = static_cast<uInt>(n);
  int rc = deflate(&z, Z_SYNC_FLUSH);
  if (rc == Z_OK && z.avail_in == 0) rc = deflate(&z, Z_FINISH);
  uint32_t written = rc == Z_STREAM_END ? static_cast<uint32_t>(z.total_out) : 0;
  deflateEnd(&z);
  return written;
}

// The pixel block must come out whole and exactly; input after the end of
// the stream is ignored.
bool Inflate(const uint8_t* src, size_t n, uint8_t* dst, size_t size) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(src);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = dst;
  z.avail_out = static_cast<uInt>(size);
  int rc = inflate(&z, Z_FINISH);
  bool ok = rc == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return ok;
}

}  // namespace

IImage* LoadDORorMem(const void* data, uint32_t size) {
  ImgClearRefusal();
  CBDScan in(static_cast<const uint8_t*>(data), data ? size : 0);
  DORORHEADER head;
  if (!ImgReadRecord(in, &head) || std::memcmp(head.magic, kMagic, 4) != 0) return nullptr;
  const int32_t width = head.width, height = head.height;
  const uint32_t packed = head.packedSize;
  if (width <= 0 || height <= 0) return nullptr;
  const uint8_t* src = in.Take(packed);
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
  if (!src || !ImgAdmit("DORor", uint64_t(width), uint64_t(height), 32, packed, &kInflateRule, kInflateBytes))
    return nullptr;
  CImage* img = CImage::Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (!img) return nullptr;
  IMGRASTER* r = img->ImgGetRaster();
  if (!Inflate(src, packed, reinterpret_cast<uint8_t*>(r->pixels), bytes)) {
    img->Release();
    return nullptr;
  }
  r->xOffset = head.xOffset;
  r->yOffset = head.yOffset;
  return img;
}

IImage* LoadDORorFile(const char16_t* path) {
  ImgSourceName from(path);
  svc::FileBlock file;
  return file.Read(path) ? LoadDORorMem(file.data(), file.size()) : nullptr;
}

uint32_t SaveDORorMem(IImage* image, void** out) {
  if (!out) return 0;
  *out = nullptr;
  ImgRows rows;
  if (!ImgGetRowsToWrite(image, &rows)) return 0;
  const size_t bytes = size_t(rows.width) * size_t(rows.height) * 4;
  // Pixels held in rows further apart than width x 4 are packed first.
  const uint8_t* src = rows.base;
  uint8_t* packedRows = nullptr;
  if (rows.stride != size_t(rows.width) * 4) {
    packedRows = static_cast<uint8_t*>(ImgBlockAlloc(bytes));
    if (!packedRows) return 0;
    for (int32_t y = 0; y < rows.height; ++y)
      std::memcpy(packedRows + size_t(y) * rows.width * 4, rows.Row(y), size_t(rows.width) * 4);
    src = packedRows;
  }
  // Room for incompressible pixels, the sync-flush marker and the final block.
  const size_t room = compressBound(static_cast<uLong>(bytes)) + 16;
  auto* block = static_cast<uint8_t*>(ImgBlockAlloc(kHeaderSize + room));
  uint32_t packed = block ? Deflate(src, bytes, block + kHeaderSize, room) : 0;
  ImgBlockFree(packedRows);
  if (packed == 0 || packed > UINT32_MAX - kHeaderSize) {
    ImgBlockFree(block);
    return 0;
  }
  const IMGRASTER* r = image->ImgGetRaster();
  DORORHEADER head{};
  std::memcpy(head.magic, kMagic, 4);
  head.version = 256;
  head.one = 1;
  head.width = rows.width;
  head.height = rows.height;
  head.xOffset = r->xOffset;
  head.yOffset = r->yOffset;
  head.packedSize = packed;
  ImgWriteRecord(block, head);
  const uint32_t total = kHeaderSize + packed;
  // The block was sized for the worst case; give back what was not used.
  void* shrunk = ImgBlockRealloc(block, total);
  *out = shrunk ? shrunk : block;
  return total;
}

bool SaveDORorFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SaveDORorMem(image, &block);
  return ImgWriteBlock(path, block, n);
}
