// The file records of the BMP, icon and DORor formats, and the row decoding
// that BMP and icon images share.
#include <cstring>

#include "services/image/ImageImpl.h"
#include "services/image/ImageRecordsImpl.h"

// The fields are read in file order without testing each one; Failed is asked once at the end.
// After false the record may hold meaningless values and must not be used.
bool ImgReadRecord(IBDScan& in, BMPFILEHEADER* r) {
  r->type[0] = in.Read8();
  r->type[1] = in.Read8();
  r->size = in.Read32();
  r->reserved1 = in.Read16();
  r->reserved2 = in.Read16();
  r->offBits = in.Read32();
  return !in.Failed();
}

bool ImgReadRecord(IBDScan& in, BMPINFOHEADER* r) {
  r->size = in.Read32();
  // Read as unsigned and cast, so that negative values survive: FF FF FF FF becomes -1.
  r->width = static_cast<int32_t>(in.Read32());
  r->height = static_cast<int32_t>(in.Read32());
  r->planes = in.Read16();
  r->bitCount = in.Read16();
  r->compression = in.Read32();
  r->sizeImage = in.Read32();
  r->xPelsPerMeter = static_cast<int32_t>(in.Read32());
  r->yPelsPerMeter = static_cast<int32_t>(in.Read32());
  r->clrUsed = in.Read32();
  r->clrImportant = in.Read32();
  return !in.Failed();
}

bool ImgReadRecord(IBDScan& in, ICONDIR* r) {
  r->reserved = in.Read16();
  r->type = in.Read16();
  r->count = in.Read16();
  return !in.Failed();
}

bool ImgReadRecord(IBDScan& in, ICONDIRENTRY* r) {
  // The side bytes are kept as stored; turning a 0 into 256 is left to the caller.
  r->width = in.Read8();
  r->height = in.Read8();
  r->colorCount = in.Read8();
  r->reserved = in.Read8();
  r->planes = in.Read16();
  r->bitCount = in.Read16();
  r->bytesInRes = in.Read32();
  r->imageOffset = in.Read32();
  return !in.Failed();
}

bool ImgReadRecord(IBDScan& in, DORORHEADER* r) {
  in.ReadBytes(r->magic, sizeof r->magic);
  r->version = in.Read16();
  r->one = in.Read16();
  // Reserved bytes are read as well, so that the cursor ends exactly at the pixel stream after the
  // 64-byte header.
  in.ReadBytes(r->reserved1, sizeof r->reserved1);
  r->width = static_cast<int32_t>(in.Read32());
  r->height = static_cast<int32_t>(in.Read32());
  r->xOffset = static_cast<int32_t>(in.Read32());
  r->yOffset = static_cast<int32_t>(in.Read32());
  r->packedSize = in.Read32();
  in.ReadBytes(r->reserved2, sizeof r->reserved2);
  return !in.Failed();
}

// Stores byte by byte at fixed offsets, so p needs no alignment, though size falls at 2. The
// caller provides the 14 bytes, and the returned pointer lets the next record follow directly.
uint8_t* ImgWriteRecord(uint8_t* p, const BMPFILEHEADER& r) {
  p[0] = r.type[0];
  p[1] = r.type[1];
  ImgPut32(p + 2, r.size);
  ImgPut16(p + 6, r.reserved1);
  ImgPut16(p + 8, r.reserved2);
  ImgPut32(p + 10, r.offBits);
  return p + kBmpFileHeaderBytes;
}

uint8_t* ImgWriteRecord(uint8_t* p, const BMPINFOHEADER& r) {
  ImgPut32(p, r.size);
  ImgPut32(p + 4, static_cast<uint32_t>(r.width));
  ImgPut32(p + 8, static_cast<uint32_t>(r.height));
  ImgPut16(p + 12, r.planes);
  ImgPut16(p + 14, r.bitCount);
  ImgPut32(p + 16, r.compression);
  ImgPut32(p + 20, r.sizeImage);
  ImgPut32(p + 24, static_cast<uint32_t>(r.xPelsPerMeter));
  ImgPut32(p + 28, static_cast<uint32_t>(r.yPelsPerMeter));
  ImgPut32(p + 32, r.clrUsed);
  ImgPut32(p + 36, r.clrImportant);
  return p + kBmpInfoHeaderBytes;
}

// sizeof can serve as the file size here because the header asserts that the struct has no
// padding.
uint8_t* ImgWriteRecord(uint8_t* p, const ICONDIR& r) {
  ImgPut16(p, r.reserved);
  ImgPut16(p + 2, r.type);
  ImgPut16(p + 4, r.count);
  return p + sizeof(ICONDIR);
}

uint8_t* ImgWriteRecord(uint8_t* p, const ICONDIRENTRY& r) {
  p[0] = r.width;
  p[1] = r.height;
  p[2] = r.colorCount;
  p[3] = r.reserved;
  ImgPut16(p + 4, r.planes);
  ImgPut16(p + 6, r.bitCount);
  ImgPut32(p + 8, r.bytesInRes);
  ImgPut32(p + 12, r.imageOffset);
  return p + sizeof(ICONDIRENTRY);
}

// The reserved arrays are written as they stand in r, so the caller must set them too, or stray
// bytes would reach the file.
uint8_t* ImgWriteRecord(uint8_t* p, const DORORHEADER& r) {
  std::memset(p, 0, sizeof(DORORHEADER));
  std::memcpy(p, r.magic, sizeof r.magic);
  ImgPut16(p + 4, r.version);
  ImgPut16(p + 6, r.one);
  std::memcpy(p + 8, r.reserved1, sizeof r.reserved1);
  ImgPut32(p + 24, static_cast<uint32_t>(r.width));
  ImgPut32(p + 28, static_cast<uint32_t>(r.height));
  ImgPut32(p + 32, static_cast<uint32_t>(r.xOffset));
  ImgPut32(p + 36, static_cast<uint32_t>(r.yOffset));
  ImgPut32(p + 40, r.packedSize);
  std::memcpy(p + 44, r.reserved2, sizeof r.reserved2);
  return p + sizeof(DORORHEADER);
}

// dst must have room for width pixels. A depth other than 24, 8, 4 or 1 writes nothing, so the
// caller must have ruled it out.
void ImgDecodeRow(const uint8_t* src, uint32_t width, uint32_t bits, const uint32_t* table, uint32_t* dst) {
  switch (bits) {
    case 24:
      // The file holds blue, green, red: bytes 10 20 30 (hex) become FF302010.
      for (uint32_t x = 0; x < width; ++x, src += 3)
        dst[x] = 0xFF000000u | uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
      break;
    case 8:
      // The index is not checked, so the table needs all 256 entries even when the file supplies
      // fewer.
      for (uint32_t x = 0; x < width; ++x) dst[x] = table[src[x]];
      break;
    case 4:
      // The left pixel of each pair is in the high half: byte A5 gives entry 10, then entry 5.
      for (uint32_t x = 0; x < width; ++x) dst[x] = table[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4];
      break;
    case 1:
      // The leftmost pixel is the top bit: x = 10 reads byte 1 and shifts it right by 5.
      for (uint32_t x = 0; x < width; ++x) dst[x] = table[src[x >> 3] >> (7 - (x & 7)) & 1];
      break;
  }
}

bool ImgReadColourTable(IBDScan& in, uint32_t n, uint32_t* table) {
  // All entries are taken at once, so a block that is too short fails before the table is touched.
  // The caller must make sure the table has room for n entries.
  const uint8_t* t = in.Take(size_t{n} * 4);
  if (!t) return false;
  // The fourth byte of an entry is ignored and alpha is set to 255, so a 0 there does not make the
  // colour transparent.
  for (uint32_t i = 0; i < n; ++i, t += 4)
    table[i] = 0xFF000000u | uint32_t{t[2]} << 16 | uint32_t{t[1]} << 8 | t[0];
  return true;
}
