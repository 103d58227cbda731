/*
 * Reads one picture out of an icon file and writes a picture as an icon file with a single entry.
 * Loading checks the directory, picks one entry from it and decodes that entry's pixels, using the
 * one-bit mask to clear alpha at depths below 32. Saving collects the distinct colours first,
 * because their number decides the depth, the table and thus the size of the block, which is then
 * filled front to back. The file variants wrap the memory ones.
 */
#include <algorithm>
#include <vector>

#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/image/ImageRecordsImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Image.h"

namespace {

// An entry's sides, 0 standing for 256.
uint32_t Side(uint8_t v) { return v ? v : 256; }

// The colour count outranks the bit count: an entry with 16 colours counts as 4 bits whatever its
// bitCount says. With both at 0 it counts as 8.
uint32_t EffectiveDepth(const ICONDIRENTRY& e) {
  if (e.colorCount == 2) return 1;
  if (e.colorCount == 16) return 4;
  if (e.colorCount == 0 && e.bitCount == 0) return 8;
  return e.bitCount;
}

// A 16-pixel image is preferred over other sizes, a deeper one over all.
bool ChooseEntry(IBDScan& in, uint32_t count, ICONDIRENTRY* taken) {
  // The first entry is taken unconditionally, so the caller must have ruled out a count of 0.
  if (!ImgReadRecord(in, taken)) return false;
  for (uint32_t i = 1; i < count; ++i) {
    ICONDIRENTRY e;
    if (!ImgReadRecord(in, &e)) return false;
    // Each entry is compared with the one held so far, so order matters. From 32x32, 16x16 and
    // 48x48 at 8, 8 and 32 bits, the second replaces the first by size and the third replaces that
    // by depth. Equal entries leave the earlier one in place.
    if ((Side(taken->width) != 16 && Side(e.width) == 16) || EffectiveDepth(e) > EffectiveDepth(*taken))
      *taken = e;
  }
  return true;
}

IImage* DecodeEntry(const uint8_t* data, uint32_t size, const ICONDIRENTRY& e) {
  // A block shorter than the directory says was cut short, even where the
  // part missing is a mask that 32-bit images do not use.
  if (uint64_t{e.imageOffset} + e.bytesInRes > size) return nullptr;
  CBDScan in(data, size);
  BMPINFOHEADER info;
  if (!in.SetOffset(e.imageOffset) || !ImgReadRecord(in, &info)) return nullptr;
  if (info.size != kBmpInfoHeaderBytes || info.planes != 1 || info.compression != 0) return nullptr;
  const uint32_t bits = info.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  // The sides come from the directory entry; the header's own width and height are not consulted.
  const uint32_t w = Side(e.width), h = Side(e.height);

  uint32_t table[256];
  // A table may hold fewer colours than the depth can index, so the rest is preset to opaque black
  // and a pixel pointing there still gets a defined value.
  for (uint32_t& t : table) t = 0xFF000000u;
  // A colour count of 0 means the full table of the depth.
  if (bits <= 8 && !ImgReadColourTable(in, e.colorCount ? e.colorCount : 1u << bits, table)) return nullptr;

  const uint64_t stride = ImgRowBytes(w, bits);
  const uint64_t maskStride = ImgRowBytes(w, 1);
  // The mask rows directly follow the pixel rows, so these two reads must stay in this order.
  const uint8_t* src = in.Take(stride * h);
  const uint8_t* mask = bits == 32 ? nullptr : in.Take(maskStride * h);
  if (!src || (bits != 32 && !mask)) return nullptr;

  CImage* img = CImage::Create(w, h);
  if (!img) return nullptr;
  uint32_t* dst = img->ImgGetRaster()->pixels;
  // 32-bit pixels carry their own alpha and are copied unchanged, without a mask.
  if (bits == 32) {
    std::memcpy(dst, src, size_t{w} * h * 4);
    return img;
  }
  for (uint32_t y = 0; y < h; ++y, src += stride, mask += maskStride, dst += w) {
    ImgDecodeRow(src, w, bits, table, dst);
    // A set mask bit clears the alpha and keeps the colour. The leftmost pixel is the top bit: x =
    // 10 looks at byte 1, shifted right by 5.
    for (uint32_t x = 0; x < w; ++x)
      if (mask[x >> 3] >> (7 - (x & 7)) & 1) dst[x] &= 0x00FFFFFFu;
  }
  return img;
}

// Sort key of a colour: blue, then green, red and alpha.
uint32_t ColourKey(uint32_t c) {
  // The bytes are only rearranged, so different colours never share a key: 0xFF102030 becomes
  // 0x302010FF.
  return (c & 0xFF) << 24 | (c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | c >> 24;
}

}  // namespace

// The two unnamed parameters, the wanted size and colours, have no influence on which entry is
// chosen.
IImage* LoadIcoMem(const void* data, uint32_t size, int32_t, int32_t) {
  // Icons are at most 256 pixels a side and hold their pixels uncoded: no
  // limit can refuse one.
  ImgClearRefusal();
  const auto* bytes = static_cast<const uint8_t*>(data);
  CBDScan in(bytes, bytes ? size : 0);
  ICONDIR dir;
  if (!ImgReadRecord(in, &dir) || dir.reserved != 0 || dir.type != 1 || dir.count == 0) return nullptr;
  ICONDIRENTRY entry;
  if (!in.Need(uint64_t{dir.count} * sizeof(ICONDIRENTRY)) || !ChooseEntry(in, dir.count, &entry))
    return nullptr;
  // Image offsets count from the start of the file, so the whole block is passed and not the scan
  // position.
  return DecodeEntry(bytes, size, entry);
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
  // Sorting brings equal colours together, as std::unique needs, and the binary search for table
  // indices below relies on the same order.
  std::sort(colours.begin(), colours.end(),
            [](uint32_t a, uint32_t b) { return ColourKey(a) < ColourKey(b); });
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  const auto n = static_cast<uint32_t>(colours.size());
  // More colours than a table holds are written as 32-bit pixels.
  const uint32_t bits = n <= 2 ? 1 : n <= 16 ? 4 : n <= 256 ? 8 : 32;
  const uint32_t tableCount = bits == 32 ? 0 : n;

  const auto stride = static_cast<uint32_t>(ImgRowBytes(w, bits));
  const auto maskStride = static_cast<uint32_t>(ImgRowBytes(w, 1));
  const uint32_t imageSize = kBmpInfoHeaderBytes + tableCount * 4 + (stride + maskStride) * h;
  const uint32_t offset = sizeof(ICONDIR) + sizeof(ICONDIRENTRY);
  const uint32_t total = offset + imageSize;
  auto* block = static_cast<uint8_t*>(ImgBlockAlloc(total));
  if (!block) return 0;
  // The loop below only ORs index and mask bits into place, so the block has to start out as
  // zeros.
  std::memset(block, 0, total);

  uint8_t* p = ImgWriteRecord(block, ICONDIR{0, 1, 1});
  // The byte casts turn a side of 256 into 0, and a table of 256 colours into 0 as well, which
  // DecodeEntry reads as the full table of the depth.
  p = ImgWriteRecord(
      p, ICONDIRENTRY{static_cast<uint8_t>(w), static_cast<uint8_t>(h), static_cast<uint8_t>(tableCount), 0,
                      1, static_cast<uint16_t>(bits), imageSize, offset});
  BMPINFOHEADER info{};
  info.size = kBmpInfoHeaderBytes;
  info.width = static_cast<int32_t>(w);
  // The height counts the pixel rows and the mask rows.
  info.height = static_cast<int32_t>(h * 2);
  info.planes = 1;
  info.bitCount = static_cast<uint16_t>(bits);
  info.clrUsed = tableCount;
  info.clrImportant = tableCount;
  p = ImgWriteRecord(p, info);
  for (uint32_t i = 0; i < tableCount; ++i, p += 4) ImgPut32(p, colours[i]);

  // At this point p has passed the colour table and stands at the first pixel row.
  uint8_t* mask = p + size_t{stride} * h;
  for (uint32_t y = 0; y < h; ++y, p += stride, mask += maskStride) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows.Row(static_cast<int32_t>(y)));
    if (bits == 32) std::memcpy(p, row, size_t{w} * 4);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = row[x];
      if (bits != 32) {
        // The search always hits, since the colours were gathered from these same pixels.
        auto it = std::lower_bound(colours.begin(), colours.end(), c,
                                   [](uint32_t a, uint32_t b) { return ColourKey(a) < ColourKey(b); });
        const auto index = static_cast<uint32_t>(it - colours.begin());
        // Pixels fill each byte from the top: at 4 bits, x = 2 starts at bit 8 and is shifted left
        // by 4 in byte 1, while x = 3 takes that byte's low half.
        const uint32_t bit = x * bits;
        p[bit >> 3] |= static_cast<uint8_t>(index << (8 - bits - (bit & 7)));
      }
      // Only an alpha of exactly 0 is masked; partly transparent pixels leave their mask bit
      // clear.
      if ((c >> 24) == 0) mask[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  *out = block;
  return total;
}

bool SaveIcoFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  // If saving fails, ImgWriteBlock receives a null block and a length of 0.
  uint32_t n = SaveIcoMem(image, &block);
  return ImgWriteBlock(path, block, n);
}
