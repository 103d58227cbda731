#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/svc/PathImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/Image.h"

namespace {

// One row per format: its extensions, and how it is read and written. An
// icon is read the same for every wanted size, so a second try is not made.
struct ImageFormat {
  IMGFILETYPE kind;
  const char16_t* exts[2];
  IImage* (*loadFile)(const char16_t* path);
  IImage* (*loadMem)(const void* data, uint32_t size);
  bool (*saveFile)(IImage* image, const char16_t* path);
  uint32_t (*saveMem)(IImage* image, void** out);
  // Readers of formats without a mask of their own leave colour in fully
  // transparent pixels; a load from memory clears it.
  bool zeroTransparent;
};

IImage* LoadIcoFileAnySize(const char16_t* path) { return LoadIcoFile(path, 32, 256); }
IImage* LoadIcoMemAnySize(const void* data, uint32_t size) { return LoadIcoMem(data, size, 32, 256); }
uint32_t SaveBmpMemWithHeader(IImage* image, void** out) { return SaveBmpMem(image, out, false); }

// Extensions are tested in this order.
constexpr ImageFormat kFormats[] = {
    {IMGFILETYPE_PNG, {u".png"}, LoadPngFile, LoadPngMem, SavePngFile, SavePngMem, true},
    {IMGFILETYPE_DOROR, {u".doror"}, LoadDORorFile, LoadDORorMem, SaveDORorFile, SaveDORorMem, false},
    {IMGFILETYPE_ICO, {u".ico"}, LoadIcoFileAnySize, LoadIcoMemAnySize, SaveIcoFile, SaveIcoMem, false},
    {IMGFILETYPE_BMP, {u".bmp"}, LoadBmpFile, LoadBmpMem, SaveBmpFile, SaveBmpMemWithHeader, true},
    {IMGFILETYPE_JPEG, {u".jpg", u".jpeg"}, LoadJpgFile, LoadJpgMem, SaveJpgFile, SaveJpgMem, true},
    {IMGFILETYPE_TIFF, {u".tiff", u".tif"}, LoadTiffFile, LoadTiffMem, SaveTiffFile, SaveTiffMem, true},
};

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

const ImageFormat* FormatOf(IMGFILETYPE kind) {
  for (const ImageFormat& f : kFormats)
    if (f.kind == kind) return &f;
  return nullptr;
}

const ImageFormat* FormatOf(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* ext = svc::FindExt(path);
  if (!*ext) return nullptr;
  for (const ImageFormat& f : kFormats)
    for (const char16_t* e : f.exts)
      if (e && SameNoCase(ext, e)) return &f;
  return nullptr;
}

}  // namespace

IMGFILETYPE GetImageFileType(const char16_t* path) {
  const ImageFormat* f = FormatOf(path);
  return f ? f->kind : IMGFILETYPE_UNKNOWN;
}

IImage* LoadImgFile(const char16_t* path) {
  ImgClearRefusal();
  const ImageFormat* f = FormatOf(path);
  return f ? f->loadFile(path) : nullptr;
}

IImage* LoadImgFromMem(const char16_t* name, const void* data, uint32_t size) {
  ImgClearRefusal();
  const ImageFormat* f = FormatOf(name);
  if (!f) return nullptr;
  ImgSourceName from(name);
  IImage* img = f->loadMem(data, size);
  if (f->zeroTransparent) ImgZeroTransparent(img);
  return img;
}

bool SaveImgFile(const char16_t* path, IImage* image) {
  const ImageFormat* f = FormatOf(path);
  return f && f->saveFile(image, path);
}

uint32_t SaveImgToMem(IImage* image, IMGFILETYPE kind, void** out) {
  if (!out) return 0;
  *out = nullptr;
  const ImageFormat* f = FormatOf(kind);
  return f ? f->saveMem(image, out) : 0;
}
