// Images in memory and the image files of the core library.
//
// An image is a rectangle of 32-bit pixels whose bytes are blue, green, red,
// alpha, rows without padding, bottom row first. Every reader produces such an
// image and every writer consumes one through its raster record.
//
// Memory blocks: every encoder answers a new block through its out parameter
// and its byte count as the answer (0 on failure); the receiver frees the block
// with free(). Decoders read the caller's block, never past the size given,
// and never free it. A reader answers null for anything it does not accept,
// and never a partly decoded image.
#pragma once

#include <cstdint>

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

// The largest image the library makes: the byte size must fit the raster
// record's 32-bit field, and a damaged header must not ask for more.
constexpr uint64_t IMG_MAX_PIXELS = uint64_t{1} << 28;

// What one image may take while it is read: its pixels and the reader's own
// buffers together. Every reader also bounds what a picture may claim by the
// coded data it comes from, so that a small file cannot ask for a large
// picture.
constexpr uint64_t IMG_MEMORY_BUDGET = uint64_t{1} << 30;

enum : MSGID {
  MSG_ImgIsImage = 0x700,
  MSG_ImgCopy = 0x701,
  MSG_ImgGetRaster = 0x702,
  MSG_ImgFlatten = 0x715,
  MSG_ImgClear = 0x724,
  MSG_ImgSaveFile = 0x73C,
  MSG_ImgSaveFileA = 0x73D,
  MSG_ImgSaveMem = 0x73E,
  MSG_ImgSaveMemA = 0x73F,
};

// The raster record answered by MSG_ImgGetRaster. The window framework's
// images answer a record that begins with the same fields, pixels to y offset.
struct IMGRASTER {
  uint32_t* pixels;  // first pixel of the bottom row
  uint32_t* end;     // just past the last pixel
  int32_t byteSize;
  int32_t rowBytes;
  int32_t bytesPerPixel;
  int32_t width;
  int32_t height;
  int32_t xOffset;  // kept by the DORor format
  int32_t yOffset;
  uint8_t flag;
  void* reserved;
  int32_t right;   // width - 1
  int32_t bottom;  // height - 1
};
static_assert(sizeof(IMGRASTER) == 64);
static_assert(offsetof(IMGRASTER, byteSize) == 16);
static_assert(offsetof(IMGRASTER, width) == 28);
static_assert(offsetof(IMGRASTER, xOffset) == 36);
static_assert(offsetof(IMGRASTER, flag) == 44);
static_assert(offsetof(IMGRASTER, reserved) == 48);
static_assert(offsetof(IMGRASTER, right) == 56);

struct MSGS_ImgSaveMem {
  const char16_t* name;  // a file name or just its extension, ".png"
  void** out;
};
static_assert(sizeof(MSGS_ImgSaveMem) == 16);
static_assert(offsetof(MSGS_ImgSaveMem, out) == 8);

struct MSGS_ImgSaveMemA {
  const char* name;
  void** out;
};
static_assert(sizeof(MSGS_ImgSaveMemA) == 16);

class TARNC_API IImage : public IMObject {
 public:
  bool ImgIsImage() { return AsBool(Msg(MSG_ImgIsImage, 0)); }
  IImage* ImgCopy() { return static_cast<IImage*>(Msg(MSG_ImgCopy, 0)); }
  IMGRASTER* ImgGetRaster() { return static_cast<IMGRASTER*>(Msg(MSG_ImgGetRaster, 0)); }
  IImage* ImgFlatten(uint32_t colour) { return static_cast<IImage*>(Msg(MSG_ImgFlatten, MpU32(colour))); }
  void ImgClear() { Msg(MSG_ImgClear, 0); }
  bool ImgSaveFile(const char16_t* path) { return AsBool(Msg(MSG_ImgSaveFile, MpPtr(path))); }
  bool ImgSaveFileA(const char* path) { return AsBool(Msg(MSG_ImgSaveFileA, MpPtr(path))); }
  uint32_t ImgSaveMem(const char16_t* name, void** out) {
    MSGS_ImgSaveMem r{name, out};
    return AsU32(Msg(MSG_ImgSaveMem, MpPtr(&r)));
  }
  uint32_t ImgSaveMemA(const char* name, void** out) {
    MSGS_ImgSaveMemA r{name, out};
    return AsU32(Msg(MSG_ImgSaveMemA, MpPtr(&r)));
  }
};

// What every image answers alike, whichever class holds its pixels: the
// image classes of this library and of the window framework hand the
// messages they do not answer themselves to ImgCommonMsg. It answers
// MSG_ObjDType (DATATYPE_IMAGE) and MSG_ImgIsImage (true), and from the
// image's raster record and the image files MSG_ObjSerialize (width, height
// and the pixels, the form MakeImage(IArray*) reads), MSG_ImgSaveFile,
// MSG_ImgSaveFileA, MSG_ImgSaveMem and MSG_ImgSaveMemA (the A forms take
// Latin-1 names); IM_RTN_IGNORED to any other message.
TARNC_API void* ImgCommonMsg(IImage* image, MSGID idMsg, MPPTR mp);

// The pixels of MSG_ImgFlatten: each pixel of src laid over the colour's
// blue, green and red by the pixel's alpha, written to dst, which holds at
// least as many pixels; every alpha in dst becomes the colour's.
TARNC_API void ImgFlattenPixels(const IMGRASTER* src, IMGRASTER* dst, uint32_t colour);

// The core library's image: the raster record and its pixel block.
class TARNC_API CImage : public IImage {
 public:
  ~CImage() override;
  void* Msg(MSGDISPATCH) override;

  // An image whose pixels are not set yet, for makers that set every pixel;
  // null when the size is refused or no memory is left.
  static CImage* Create(uint32_t width, uint32_t height);

 private:
  CImage() = default;

  void* OnCopy();
  void* OnFlatten(uint32_t colour);
  void* OnClear();

  IMGRASTER m_raster{};
};

// Factories: a new image with reference count 1, or null.
TARNC_API IImage* MakeImage(uint32_t width, uint32_t height);  // every pixel 0xFF000000
TARNC_API IImage* MakeImage(IImage* source);                   // a copy of any image's raster
TARNC_API IImage* MakeImage(IArray* data);                     // the serialised form at the array's cursor
TARNC_API IImage* MakeImage(const char16_t* path);             // LoadImgFile
TARNC_API IImage* MakeImage(const char16_t* name, const void* data, uint32_t size);  // LoadImgFromMem

// The kinds of image file, chosen by the extension.
enum IMGFILETYPE : int32_t {
  IMGFILETYPE_UNKNOWN = 0,
  IMGFILETYPE_BMP = 1,
  IMGFILETYPE_PNG = 2,
  IMGFILETYPE_ICO = 3,
  IMGFILETYPE_DOROR = 4,
  IMGFILETYPE_JPEG = 5,
  IMGFILETYPE_TIFF = 6,
};

// Why the last image read on this thread was refused by one of the limits
// above, as a sentence naming the limit ("PNG image refused: ..."); empty
// when the last read was not refused for that. It stays until the next read
// on the thread; on the user-interface thread the same text goes to the log.
TARNC_API const char16_t* ImgLastRefusal();

TARNC_API IMGFILETYPE GetImageFileType(const char16_t* path);
TARNC_API IImage* LoadImgFile(const char16_t* path);
TARNC_API IImage* LoadImgFromMem(const char16_t* name, const void* data, uint32_t size);
TARNC_API bool SaveImgFile(const char16_t* path, IImage* image);
TARNC_API uint32_t SaveImgToMem(IImage* image, IMGFILETYPE kind, void** out);

// BMP. LoadBmpMem2 reads the device-independent form: an information header
// and its pixels at pixelOffset bytes from the header's start (0: right after
// the header and its colour table); size counts from the header's start.
TARNC_API IImage* LoadBmpMem(const void* data, uint32_t size);
TARNC_API IImage* LoadBmpMem2(const void* info, uint32_t size, uint32_t pixelOffset);
TARNC_API IImage* LoadBmpFile(const char16_t* path);
TARNC_API uint32_t SaveBmpMem(IImage* image, void** out, bool noFileHeader);
TARNC_API bool SaveBmpFile(IImage* image, const char16_t* path);

// ICO. The two int parameters (a wanted size and colour count) do not
// influence which entry is read.
TARNC_API IImage* LoadIcoMem(const void* data, uint32_t size, int32_t wantSize, int32_t wantColours);
TARNC_API IImage* LoadIcoFile(const char16_t* path, int32_t wantSize, int32_t wantColours);
TARNC_API uint32_t SaveIcoMem(IImage* image, void** out);
TARNC_API bool SaveIcoFile(IImage* image, const char16_t* path);

// DORor, the system's own lossless format.
TARNC_API IImage* LoadDORorMem(const void* data, uint32_t size);
TARNC_API IImage* LoadDORorFile(const char16_t* path);
TARNC_API uint32_t SaveDORorMem(IImage* image, void** out);
TARNC_API bool SaveDORorFile(IImage* image, const char16_t* path);

// JPEG, PNG and TIFF. Each call keeps its own state, so worker threads may
// decode and encode at the same time.
TARNC_API IImage* LoadJpgMem(const void* data, uint32_t size);
TARNC_API IImage* LoadJpgFile(const char16_t* path);
TARNC_API uint32_t SaveJpgMem(IImage* image, void** out);
TARNC_API bool SaveJpgFile(IImage* image, const char16_t* path);

TARNC_API IImage* LoadPngMem(const void* data, uint32_t size);
TARNC_API IImage* LoadPngFile(const char16_t* path);
TARNC_API uint32_t SavePngMem(IImage* image, void** out);
TARNC_API bool SavePngFile(IImage* image, const char16_t* path);

TARNC_API IImage* LoadTiffMem(const void* data, uint32_t size);
TARNC_API IImage* LoadTiffFile(const char16_t* path);
TARNC_API uint32_t SaveTiffMem(IImage* image, void** out);
TARNC_API bool SaveTiffFile(IImage* image, const char16_t* path);
