#include "services/image/ImageImpl.h"
#include "services/svc/PathImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/Image.h"

namespace {

struct ExtKind {
  const char16_t* ext;
  IMGFILETYPE kind;
};

// Tested in this order.
constexpr ExtKind kExtKinds[] = {
    {u".png", IMGFILETYPE_PNG},   {u".doror", IMGFILETYPE_DOROR}, {u".ico", IMGFILETYPE_ICO},
    {u".bmp", IMGFILETYPE_BMP},   {u".jpg", IMGFILETYPE_JPEG},    {u".jpeg", IMGFILETYPE_JPEG},
    {u".tiff", IMGFILETYPE_TIFF}, {u".tif", IMGFILETYPE_TIFF},
};

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

}  // namespace

IMGFILETYPE GetImageFileType(const char16_t* path) {
  if (!path) return IMGFILETYPE_UNKNOWN;
  const char16_t* ext = svc::FindExt(path);
  if (!*ext) return IMGFILETYPE_UNKNOWN;
  for (const ExtKind& e : kExtKinds)
    if (SameNoCase(ext, e.ext)) return e.kind;
  return IMGFILETYPE_UNKNOWN;
}

IImage* LoadImgFile(const char16_t* path) {
  switch (GetImageFileType(path)) {
    case IMGFILETYPE_BMP:
      return LoadBmpFile(path);
    case IMGFILETYPE_PNG:
      return LoadPngFile(path);
    case IMGFILETYPE_ICO:
      return LoadIcoFile(path, 32, 256);
    case IMGFILETYPE_DOROR:
      return LoadDORorFile(path);
    case IMGFILETYPE_JPEG:
      return LoadJpgFile(path);
    case IMGFILETYPE_TIFF:
      return LoadTiffFile(path);
    case IMGFILETYPE_UNKNOWN:
      break;
  }
  return nullptr;
}

IImage* LoadImgFromMem(const char16_t* name, const void* data, uint32_t size) {
  IImage* img = nullptr;
  switch (GetImageFileType(name)) {
    case IMGFILETYPE_BMP:
      img = LoadBmpMem(data, size);
      break;
    case IMGFILETYPE_PNG:
      img = LoadPngMem(data, size);
      break;
    case IMGFILETYPE_JPEG:
      img = LoadJpgMem(data, size);
      break;
    case IMGFILETYPE_TIFF:
      img = LoadTiffMem(data, size);
      break;
    case IMGFILETYPE_ICO:
      img = LoadIcoMem(data, size, 32, 256);
      return img ? img : LoadIcoMem(data, size, 16, 256);
    case IMGFILETYPE_DOROR:
      return LoadDORorMem(data, size);
    case IMGFILETYPE_UNKNOWN:
      return nullptr;
  }
  ImgZeroTransparent(img);
  return img;
}

bool SaveImgFile(const char16_t* path, IImage* image) {
  switch (GetImageFileType(path)) {
    case IMGFILETYPE_BMP:
      return SaveBmpFile(image, path);
    case IMGFILETYPE_PNG:
      return SavePngFile(image, path);
    case IMGFILETYPE_ICO:
      return SaveIcoFile(image, path);
    case IMGFILETYPE_DOROR:
      return SaveDORorFile(image, path);
    case IMGFILETYPE_JPEG:
      return SaveJpgFile(image, path);
    case IMGFILETYPE_TIFF:
      return SaveTiffFile(image, path);
    case IMGFILETYPE_UNKNOWN:
      break;
  }
  return false;
}

uint32_t SaveImgToMem(IImage* image, IMGFILETYPE kind, void** out) {
  if (!out) return 0;
  *out = nullptr;
  switch (kind) {
    case IMGFILETYPE_BMP:
      return SaveBmpMem(image, out, false);
    case IMGFILETYPE_PNG:
      return SavePngMem(image, out);
    case IMGFILETYPE_ICO:
      return SaveIcoMem(image, out);
    case IMGFILETYPE_DOROR:
      return SaveDORorMem(image, out);
    case IMGFILETYPE_JPEG:
      return SaveJpgMem(image, out);
    case IMGFILETYPE_TIFF:
      return SaveTiffMem(image, out);
    case IMGFILETYPE_UNKNOWN:
      break;
  }
  return 0;
}
