// PNG through libpng, with the read and write state of each call in a record
// handed to the library.
#include <png.h>

#include <algorithm>

#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/ByteScan.h"
#include "tarnc/Image.h"

namespace {

constexpr size_t kSignatureSize = 8;
// What the library keeps besides its rows: its own state, the inflate
// window and the small chunks it reads (palette, transparency).
constexpr uint64_t kPngLibraryBytes = uint64_t{1} << 20;

// Chunks whose contents the library would keep in memory, sized by the file
// (texts, compressed texts, colour profiles, suggested palettes, Exif and
// calibrations): none of them is used here, so they are skipped unread.
constexpr png_byte kSkippedChunks[] = {
    'i', 'C', 'C', 'P', 0, 'i', 'T', 'X', 't', 0, 't', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
    's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0, 'p', 'C', 'A', 'L', 0, 's', 'C', 'A', 'L', 0,
};

// The picture as its chunks give it: the header's fields and the bytes of the
// first run of IDAT chunks, which is all the image is decoded from (other
// chunks, whatever their size, code no pixels). Only the chunks' lengths and
// types are walked; the library checks the rest.
struct PngLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
  uint64_t idatBytes = 0;
};

bool ScanPng(const uint8_t* data, size_t size, PngLayout* out) {
  CBDScan in(data, size);
  if (!in.SetOffset(kSignatureSize)) return false;
  bool inIdat = false;
  for (bool first = true; in.Remaining() >= 8; first = false) {
    const uint32_t length = in.Read32BE();
    const uint8_t* type = in.Take(4);
    if (length > 0x7FFFFFFFu) return false;
    // A chunk cut short counts with what of it is there.
    CBDScan body = in.Sub(std::min<size_t>(length, in.Remaining()));
    in.Skip(std::min<uint32_t>(4, static_cast<uint32_t>(in.Remaining())));  // its checksum
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      out->width = body.Read32BE();
      out->height = body.Read32BE();
      const uint32_t depth = body.Read8(), colourType = body.Read8();
      if (body.Failed()) return false;
      const uint32_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
      out->bitsPerPixel = depth * channels;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      inIdat = true;
      out->idatBytes += body.Size();
    } else if (inIdat || std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
  }
  return out->width != 0;
}

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

struct PngSink {
  uint8_t* block;
  size_t capacity;
  size_t used;
};

// The library's messages are not shown; an error ends the call.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

void WriteData(png_structp png, png_bytep data, size_t n) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (n > sink->capacity - sink->used) {
    size_t capacity = sink->used + 4 * n;
    auto* grown = static_cast<uint8_t*>(ImgBlockRealloc(sink->block, capacity));
    if (!grown) png_error(png, "no memory");
    sink->block = grown;
    sink->capacity = capacity;
  }
  std::memcpy(sink->block + sink->used, data, n);
  sink->used += n;
}

void FlushData(png_structp png) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (auto* shrunk = static_cast<uint8_t*>(ImgBlockRealloc(sink->block, sink->used))) {
    sink->block = shrunk;
    sink->capacity = sink->used;
  }
}

}  // namespace

IImage* LoadPngMem(const void* data, uint32_t size) {
  ImgClearRefusal();
  if (!data || size < kSignatureSize || png_sig_cmp(static_cast<png_const_bytep>(data), 0, kSignatureSize))
    return nullptr;
  PngLayout layout;
  if (!ScanPng(static_cast<const uint8_t*>(data), size, &layout)) return nullptr;
  PngSource src{static_cast<const uint8_t*>(data), size, kSignatureSize};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  CImage* volatile img = nullptr;
  png_bytep* volatile rowPtrs = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rowPtrs);
    if (img) img->Release();
    return nullptr;
  }
  png_set_read_fn(png, &src, ReadData);
  png_set_sig_bytes(png, kSignatureSize);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 5);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
  // Beside the image: a pointer for each row, and the library's two rows of
  // up to 8 bytes a pixel with their filter byte.
  const uint64_t working = uint64_t{h} * sizeof(png_bytep) + 2 * (uint64_t{w} * 8 + 64) + kPngLibraryBytes;
  if (!ImgAdmit("PNG", w, h, layout.bitsPerPixel, layout.idatBytes, &kImgDeflateRule, working))
    png_error(png, "refused");

  // 8-bit blue, green, red, alpha whatever the file holds.
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  double gamma = 0;
  if (png_get_gAMA(png, info, &gamma)) png_set_gamma(png, 2.2, gamma);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_channels(png, info) != 4 || png_get_rowbytes(png, info) != size_t{w} * 4)
    png_error(png, "layout");

  img = CImage::Create(w, h);
  rowPtrs = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!img || !rowPtrs) png_error(png, "no memory");
  // The file's first row is the picture's top, the image's last row.
  auto* pixels = reinterpret_cast<png_bytep>(img->ImgGetRaster()->pixels);
  for (png_uint_32 y = 0; y < h; ++y) rowPtrs[y] = pixels + size_t{h - 1 - y} * w * 4;
  png_read_image(png, rowPtrs);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rowPtrs);
  return img;
}

IImage* LoadPngFile(const char16_t* path) {
  ImgSourceName from(path);
  svc::FileBlock file;
  return file.Read(path) ? LoadPngMem(file.data(), file.size()) : nullptr;
}

uint32_t SavePngMem(IImage* image, void** out) {
  if (!out) return 0;
  *out = nullptr;
  ImgRows rows;
  if (!ImgGetRowsToWrite(image, &rows)) return 0;
  const auto w = static_cast<png_uint_32>(rows.width), h = static_cast<png_uint_32>(rows.height);
  PngSink sink{nullptr, size_t{w} * h * 4 + 4096, 0};
  sink.block = static_cast<uint8_t*>(ImgBlockAlloc(sink.capacity));
  png_structp png =
      sink.block ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning) : nullptr;
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    ImgBlockFree(sink.block);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ImgBlockFree(sink.block);
    return 0;
  }
  png_set_write_fn(png, &sink, WriteData, FlushData);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color_8 bits{};
  bits.red = bits.green = bits.blue = bits.alpha = 8;
  png_set_sBIT(png, info, &bits);
  png_write_info(png, info);
  png_set_bgr(png);
  // Top row first: the image's last row. The library copies each row before
  // its transforms, so the image's pixels are handed over as they stand.
  for (png_uint_32 y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.Row(static_cast<int32_t>(h - 1 - y))));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (sink.used > UINT32_MAX) {
    ImgBlockFree(sink.block);
    return 0;
  }
  if (auto* shrunk = ImgBlockRealloc(sink.block, sink.used)) sink.block = static_cast<uint8_t*>(shrunk);
  *out = sink.block;
  return static_cast<uint32_t>(sink.used);
}

bool SavePngFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SavePngMem(image, &block);
  return ImgWriteBlock(path, block, n);
}
