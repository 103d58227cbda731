/*
 * Keeps 32-bit images in memory as one malloc'd block of pixels with no gaps between rows,
 * described by an IMGRASTER record. CImage::Create makes that block; copying, flattening and the
 * factories from a size, an image or an array all go through it and then fill the pixels
 * themselves. CImage::Msg answers the messages that need its own raster and hands the rest to
 * ImgCommonMsg, which serves any IImage through its interface. File formats are left to
 * LoadImgFile, SaveImgFile and their memory counterparts. ImgGetRows checks a raster before its
 * rows are read.
 */
#include "tarnc/Image.h"

#include <new>
#include <string>

#include "services/image/ImageImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Utf.h"

// The image owns its pixels, so a record obtained through ImgGetRaster must not be used after the
// image is gone. An empty image holds null, which free accepts.
CImage::~CImage() { std::free(m_raster.pixels); }

// Null when the size is over the limits or memory runs out. The pixels are left uninitialised, so
// each caller must fill them. A zero side is allowed and gives an image whose pixels and end are
// both null.
CImage* CImage::Create(uint32_t width, uint32_t height) {
  // The product is taken in 64 bits: in 32 bits 65536 x 65536 would wrap to 0 and pass the limit.
  if (width > INT32_MAX || height > INT32_MAX || uint64_t{width} * height > IMG_MAX_PIXELS) return nullptr;
  size_t count = size_t{width} * height;
  uint32_t* pixels = nullptr;
  if (count) {
    pixels = static_cast<uint32_t*>(std::malloc(count * 4));
    if (!pixels) return nullptr;
  }
  auto* img = new (std::nothrow) CImage;
  // Nothing owns the pixels until the raster holds them, so they are freed by hand here.
  if (!img) {
    std::free(pixels);
    return nullptr;
  }
  IMGRASTER& r = img->m_raster;
  r.pixels = pixels;
  r.end = pixels ? pixels + count : nullptr;
  r.byteSize = static_cast<int32_t>(count * 4);
  r.rowBytes = static_cast<int32_t>(width * 4);
  r.bytesPerPixel = 4;
  r.width = static_cast<int32_t>(width);
  r.height = static_cast<int32_t>(height);
  r.flag = 1;
  // The last column and row, inclusive: 640 x 480 gives 639 and 479, and an empty side gives -1.
  r.right = r.width - 1;
  r.bottom = r.height - 1;
  return img;
}

void* CImage::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ObjCopy:
    case MSG_ImgCopy:
      return OnCopy();
    case MSG_ImgGetRaster:
      // The live record, not a copy: what the receiver writes through it changes this image.
      return &m_raster;
    case MSG_ImgFlatten:
      return OnFlatten(static_cast<uint32_t>(mp));
    case MSG_ImgClear:
      return OnClear();
  }
  return ImgCommonMsg(this, idMsg, mp);
}

void* CImage::OnCopy() { return MakeImage(this); }

// Leaves this image as it is and answers a new one of the same size, or null when that cannot be
// made.
void* CImage::OnFlatten(uint32_t colour) {
  CImage* out = Create(static_cast<uint32_t>(m_raster.width), static_cast<uint32_t>(m_raster.height));
  if (!out) return nullptr;
  ImgFlattenPixels(&m_raster, &out->m_raster, colour);
  // Converted to IImage* before it becomes void*, because the receiver casts back to that base,
  // whose address may differ from the CImage's.
  return static_cast<IImage*>(out);
}

void* CImage::OnClear() {
  // Alpha is zeroed too, so the image becomes fully transparent, not opaque black. Without pixels
  // there is no block to hand to memset.
  if (m_raster.pixels) std::memset(m_raster.pixels, 0, static_cast<size_t>(m_raster.byteSize));
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Factories

IImage* MakeImage(uint32_t width, uint32_t height) {
  CImage* img = CImage::Create(width, height);
  if (!img) return nullptr;
  IMGRASTER* r = img->ImgGetRaster();
  // A new image starts opaque black, with alpha 255 in the top byte. For an empty image both
  // pointers are null and the loop does not run.
  for (uint32_t* p = r->pixels; p != r->end; ++p) *p = 0xFF000000u;
  return img;
}

IImage* MakeImage(IImage* source) {
  ImgRows rows;
  if (!ImgGetRows(source, &rows)) return nullptr;
  CImage* img = CImage::Create(static_cast<uint32_t>(rows.width), static_cast<uint32_t>(rows.height));
  if (!img) return nullptr;
  auto* dst = reinterpret_cast<uint8_t*>(img->ImgGetRaster()->pixels);
  size_t rowBytes = static_cast<size_t>(rows.width) * 4;
  // Copied row by row because the source may have padding: rows 3 pixels wide and 16 bytes apart
  // become rows of 12 bytes.
  for (int32_t y = 0; y < rows.height; ++y) std::memcpy(dst + y * rowBytes, rows.Row(y), rowBytes);
  return img;
}

IImage* MakeImage(IArray* data) {
  if (!data) return nullptr;
  // The sizes are checked here first, before any get moves the cursor.
  uint64_t pos = data->ArGetPos();
  uint64_t total = data->ArByteCount();
  // Two 32-bit sizes come first, in the layout that Serialize writes.
  if (pos + 8 > total) return nullptr;
  uint32_t width = 0, height = 0;
  data->ArGetU32(&width);
  data->ArGetU32(&height);
  // Tested before the multiplication by 4 below, which could wrap: 2^31 x 2^31 pixels x 4 is 2^64,
  // which would become 0 and pass as an empty picture.
  if (width > INT32_MAX || height > INT32_MAX || uint64_t{width} * height > IMG_MAX_PIXELS) return nullptr;
  uint64_t n = uint64_t{width} * height * 4;
  // A 2 x 3 image has n = 24, so 32 bytes must remain from pos. A short array is refused before
  // memory is taken for the picture.
  if (pos + 8 + n > total) return nullptr;
  CImage* img = CImage::Create(width, height);
  if (!img) return nullptr;
  if (n) {
    // The two gets have left the cursor at the first pixel. The memcpy does not move it, so it is
    // set past the pixels afterwards, ready for whatever follows in the array.
    std::memcpy(img->ImgGetRaster()->pixels, data->ArPosPtr(), n);
    data->ArSetPos(static_cast<uint32_t>(pos + 8 + n));
  }
  return img;
}

IImage* MakeImage(const char16_t* path) { return LoadImgFile(path); }

IImage* MakeImage(const char16_t* name, const void* data, uint32_t size) {
  return LoadImgFromMem(name, data, size);
}

// ---------------------------------------------------------------------------
// What every image answers alike

namespace {

bool Serialize(IImage* image, IArray* pAr) {
  const IMGRASTER* r = image->ImgGetRaster();
  if (!pAr || !r) return false;
  pAr->ArPutU32(static_cast<uint32_t>(r->width));
  pAr->ArPutU32(static_cast<uint32_t>(r->height));
  // The pixels as one put of their bytes rather than one message a pixel.
  auto n = static_cast<uint32_t>(r->byteSize);
  if (n == 0) return true;
  uint32_t pos = pAr->ArGetPos();
  // ArGrow takes a signed count, hence the bound. The write pointer is asked for only after the
  // growth, so that it belongs to the grown array.
  if (n > INT32_MAX || !pAr->ArGrow(static_cast<int32_t>(n))) return false;
  std::memcpy(pAr->ArPosPtr(), r->pixels, n);
  pAr->ArSetPos(pos + n);
  return true;
}

bool SaveFileA(IImage* image, const char* path) {
  // The widened string is a temporary that lives until the whole expression ends, so its c_str
  // stays valid during the save.
  return path && SaveImgFile(WidenLatin1(path).c_str(), image);
}

uint32_t SaveMem(IImage* image, const MSGS_ImgSaveMem* r) {
  if (!r || !r->out) return 0;
  // A null name is allowed here: GetImageFileType answers unknown for it, and the save then sets
  // *out to null and returns 0. SaveMemA must test its name first, since it widens it.
  return SaveImgToMem(image, GetImageFileType(r->name), r->out);
}

uint32_t SaveMemA(IImage* image, const MSGS_ImgSaveMemA* r) {
  if (!r || !r->out || !r->name) return 0;
  return SaveImgToMem(image, GetImageFileType(WidenLatin1(r->name).c_str()), r->out);
}

}  // namespace

void* ImgCommonMsg(IImage* image, MSGID idMsg, MPPTR mp) {
  if (!image) return IM_RTN_IGNORED;
  switch (idMsg) {
    case MSG_ObjDType:
      return RtnInt(DATATYPE_IMAGE);
    case MSG_ImgIsImage:
      return RtnBool(true);
    case MSG_ObjSerialize:
      return RtnBool(Serialize(image, MPARMPTR(IArray*)));
    case MSG_ImgSaveFile:
      return RtnBool(SaveImgFile(MPARMPTR(const char16_t*), image));
    case MSG_ImgSaveFileA:
      return RtnBool(SaveFileA(image, MPARMPTR(const char*)));
    case MSG_ImgSaveMem:
      return RtnU32(SaveMem(image, MPARMPTR(const MSGS_ImgSaveMem*)));
    case MSG_ImgSaveMemA:
      return RtnU32(SaveMemA(image, MPARMPTR(const MSGS_ImgSaveMemA*)));
  }
  return IM_RTN_IGNORED;
}

// Blends each pixel over the colour by the pixel's own alpha. Both rasters are walked as one run
// of src->byteSize bytes, so dst must be at least as large and have the same row layout.
void ImgFlattenPixels(const IMGRASTER* src, IMGRASTER* dst, uint32_t colour) {
  const auto* s = reinterpret_cast<const uint8_t*>(src->pixels);
  auto* d = reinterpret_cast<uint8_t*>(dst->pixels);
  size_t count = static_cast<size_t>(src->byteSize) / 4;
  // Blue, green, red, in the order the bytes of a pixel lie in memory.
  const uint32_t c[3] = {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF};
  const auto alpha = static_cast<uint8_t>(colour >> 24);
  for (size_t i = 0; i < count; ++i, s += 4, d += 4) {
    uint32_t a = s[3];
    for (int k = 0; k < 3; ++k) {
      // a x pixel + (255 - a) x colour, over 255, rounded.
      uint32_t e = a * s[k] + (255 - a) * c[k] + 128;
      // Divides by 255 with shifts. For a = 128, a pixel byte of 200 and a colour byte of 100, e
      // is 38300 + 128 = 38428; adding 38428 >> 8 = 150 gives 38578, and >> 8 gives 150, as 38300
      // / 255 rounds to.
      d[k] = static_cast<uint8_t>(((e >> 8) + e) >> 8);
    }
    d[3] = alpha;
  }
}

// ---------------------------------------------------------------------------
// Helpers of the readers and writers

bool ImgGetRows(IImage* image, ImgRows* rows) {
  if (!image) return false;
  const IMGRASTER* r = image->ImgGetRaster();
  if (!r || r->width < 0 || r->height < 0 || r->bytesPerPixel != 4) return false;
  if (uint64_t(r->width) * uint64_t(r->height) > IMG_MAX_PIXELS) return false;
  // Pixels and row distance matter only when there is something to read, so an empty image with
  // null pixels passes.
  if (r->width > 0 && r->height > 0 && (!r->pixels || r->rowBytes < r->width * 4)) return false;
  rows->base = reinterpret_cast<const uint8_t*>(r->pixels);
  rows->width = r->width;
  rows->height = r->height;
  rows->stride = static_cast<size_t>(r->rowBytes);
  return true;
}

// Accepts null, because LoadImgFromMem passes on the result of a load without testing it.
void ImgZeroTransparent(IImage* image) {
  IMGRASTER* r = image ? image->ImgGetRaster() : nullptr;
  if (!r || !r->pixels) return;
  uint32_t* px = r->pixels;
  const size_t count = static_cast<size_t>(r->end - r->pixels);
  for (size_t i = 0; i < count; ++i)
    if ((px[i] >> 24) == 0) px[i] = 0;
}

bool ImgWriteBlock(const char16_t* path, void* block, uint32_t n) {
  bool ok = n > 0 && svc::WriteFile(path, block, n);
  // Freed whether or not the write succeeded, so the caller must not touch the block again.
  ImgBlockFree(block);
  return ok;
}
