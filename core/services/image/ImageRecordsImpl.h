// The file records of the BMP, icon and DORor formats, each read in one
// place through the byte-data scanner and written in one place. The records
// are little-endian in the files; the structs hold them decoded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ByteScan.h"

// The BMP file header ("BM", the file size, the pixels' offset from the
// file's start): 14 bytes, its 32-bit fields on 16-bit boundaries.
#pragma pack(push, 2)
struct BMPFILEHEADER {
  uint8_t type[2];
  uint32_t size;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t offBits;
};
#pragma pack(pop)
static_assert(sizeof(BMPFILEHEADER) == 14 && offsetof(BMPFILEHEADER, size) == 2 &&
              offsetof(BMPFILEHEADER, reserved1) == 6 && offsetof(BMPFILEHEADER, offBits) == 10);
constexpr uint32_t kBmpFileHeaderBytes = sizeof(BMPFILEHEADER);

// The information header of BMP files, of the device-independent form and
// of each icon image.
struct BMPINFOHEADER {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
static_assert(sizeof(BMPINFOHEADER) == 40 && offsetof(BMPINFOHEADER, width) == 4 &&
              offsetof(BMPINFOHEADER, height) == 8 && offsetof(BMPINFOHEADER, planes) == 12 &&
              offsetof(BMPINFOHEADER, bitCount) == 14 && offsetof(BMPINFOHEADER, compression) == 16 &&
              offsetof(BMPINFOHEADER, sizeImage) == 20 && offsetof(BMPINFOHEADER, clrUsed) == 32 &&
              offsetof(BMPINFOHEADER, clrImportant) == 36);
constexpr uint32_t kBmpInfoHeaderBytes = sizeof(BMPINFOHEADER);
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpBitfields = 3;

// The icon directory and one entry of it per image.
struct ICONDIR {
  uint16_t reserved;
  uint16_t type;  // 1: icon
  uint16_t count;
};
static_assert(sizeof(ICONDIR) == 6 && offsetof(ICONDIR, type) == 2 && offsetof(ICONDIR, count) == 4);

struct ICONDIRENTRY {
  uint8_t width;  // 0 stands for 256
  uint8_t height;
  uint8_t colorCount;
  uint8_t reserved;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t bytesInRes;
  uint32_t imageOffset;
};
static_assert(sizeof(ICONDIRENTRY) == 16 && offsetof(ICONDIRENTRY, colorCount) == 2 &&
              offsetof(ICONDIRENTRY, planes) == 4 && offsetof(ICONDIRENTRY, bitCount) == 6 &&
              offsetof(ICONDIRENTRY, bytesInRes) == 8 && offsetof(ICONDIRENTRY, imageOffset) == 12);

// The DORor header; the zlib stream of the pixels follows it.
struct DORORHEADER {
  uint8_t magic[4];  // "pcfi"
  uint16_t version;  // 256
  uint16_t one;
  uint8_t reserved1[16];
  int32_t width;
  int32_t height;
  int32_t xOffset;
  int32_t yOffset;
  uint32_t packedSize;
  uint8_t reserved2[20];
};
static_assert(sizeof(DORORHEADER) == 64 && offsetof(DORORHEADER, version) == 4 &&
              offsetof(DORORHEADER, width) == 24 && offsetof(DORORHEADER, height) == 28 &&
              offsetof(DORORHEADER, xOffset) == 32 && offsetof(DORORHEADER, yOffset) == 36 &&
              offsetof(DORORHEADER, packedSize) == 40);

// Each reader takes the record at the scanner's cursor; false, with the
// scanner failed, when the block ends inside it.
bool ImgReadRecord(IBDScan& in, BMPFILEHEADER* r);
bool ImgReadRecord(IBDScan& in, BMPINFOHEADER* r);
bool ImgReadRecord(IBDScan& in, ICONDIR* r);
bool ImgReadRecord(IBDScan& in, ICONDIRENTRY* r);
bool ImgReadRecord(IBDScan& in, DORORHEADER* r);

// Each writer stores the record's file form at p and answers the bytes
// after it.
uint8_t* ImgWriteRecord(uint8_t* p, const BMPFILEHEADER& r);
uint8_t* ImgWriteRecord(uint8_t* p, const BMPINFOHEADER& r);
uint8_t* ImgWriteRecord(uint8_t* p, const ICONDIR& r);
uint8_t* ImgWriteRecord(uint8_t* p, const ICONDIRENTRY& r);
uint8_t* ImgWriteRecord(uint8_t* p, const DORORHEADER& r);

// The bytes of a row of width pixels of the depth, padded to 4 bytes.
inline uint64_t ImgRowBytes(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// One row of BMP or icon pixels, 1, 4 or 8 bits through the table, or 24 bits
// direct, made 32-bit opaque pixels. The caller has checked that src holds
// ImgRowBytes(width, bits) bytes; a table has 2 to the bits entries.
void ImgDecodeRow(const uint8_t* src, uint32_t width, uint32_t bits, const uint32_t* table, uint32_t* dst);

// Colour table entries (blue, green, red, unused) as opaque pixels: n of
// them into table from the scanner.
bool ImgReadColourTable(IBDScan& in, uint32_t n, uint32_t* table);
