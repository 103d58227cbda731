// JPEG through libjpeg. Every call keeps its source, destination and error
// state in its own record, so calls on different threads do not meet.
#include <csetjmp>
#include <cstdio>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/ByteScan.h"
#include "tarnc/Image.h"

namespace {

constexpr size_t kDestStep = 1048576;

// What the library keeps besides its full-image buffers: its own state,
// tables and the few rows of every component it works on (counted by width).
constexpr uint64_t kLibraryBytes = uint64_t{1} << 20;
constexpr uint64_t kRowBytesPerSample = 64;

// The bytes of the entropy-coded scans: what follows each start-of-scan
// header up to the next marker other than a restart. Other segments
// (application data, comments, tables), whatever their size, code no pixels.
uint64_t ScanBytes(const uint8_t* data, size_t size) {
  CBDScan in(data, size);
  uint64_t total = 0;
  if (in.Read16BE() != 0xFFD8) return 0;
  while (in.Remaining() >= 2) {
    if (in.Read8() != 0xFF) continue;  // stray bytes between segments
    uint8_t marker = in.Read8();
    while (marker == 0xFF && !in.AtEnd()) marker = in.Read8();  // fill bytes
    if (marker == 0xD9) break;
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    const uint16_t length = in.Read16BE();
    if (in.Failed() || length < 2 || !in.Skip(length - 2u)) break;
    if (marker != 0xDA) continue;
    const uint8_t* start = in.GetPos();
    const uint8_t* end = in.End();
    const uint8_t* p = start;
    while (p < end) {
      p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
      if (!p || p + 1 >= end) {
        p = end;
        break;
      }
      // A stuffed zero and the restarts belong to the scan.
      if (p[1] != 0x00 && (p[1] < 0xD0 || p[1] > 0xD7)) break;
      p += 2;
    }
    total += static_cast<uint64_t>(p - start);
    in.SetPos(p);
  }
  return total;
}

// The memory of the library beside the image: whole-image coefficient
// buffers (two bytes a coefficient, 64 a block) when the picture comes in
// several scans, and its rows.
uint64_t WorkingBytes(const jpeg_decompress_struct& cinfo) {
  uint64_t bytes = kLibraryBytes + uint64_t{cinfo.image_width} * kRowBytesPerSample *
                                       static_cast<uint64_t>(cinfo.num_components);
  if (cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components) {
    for (int i = 0; i < cinfo.num_components; ++i) {
      const jpeg_component_info& c = cinfo.comp_info[i];
      // Rows and columns are rounded up to whole units of the sampling.
      const uint64_t blocks = (uint64_t{c.height_in_blocks} + static_cast<uint64_t>(c.v_samp_factor)) *
                              (uint64_t{c.width_in_blocks} + static_cast<uint64_t>(c.h_samp_factor));
      bytes += blocks * 64 * sizeof(JCOEF);
    }
  }
  return bytes;
}

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// The library's messages are not shown; an error ends the call.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void OutputMessage(j_common_ptr) {}

// A warning means the data was damaged and the library made up what was
// missing (zeros after a premature marker, a scan out of order): the call
// fails rather than returning an invented picture. Stray bytes before a
// marker, common in cameras' files, lose nothing and pass.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA) ErrorExit(cinfo);
}

void InitErrors(JpegError* err, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.output_message = OutputMessage;
  err->pub.emit_message = EmitMessage;
}

// Source: the whole block at once. Running dry means the stream was cut
// short, which fails the call instead of padding the picture.
void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EOF);
  return FALSE;
}
void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if (static_cast<unsigned long>(count) > src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}
void TermSource(j_decompress_ptr) {}

// Destination: a block that grows by one step whenever the library fills it.
struct JpegDest {
  jpeg_destination_mgr pub;
  uint8_t* block = nullptr;
  size_t capacity = 0;
};

void InitDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDest*>(cinfo->dest);
  d->block = static_cast<uint8_t*>(ImgBlockAlloc(kDestStep));
  if (!d->block) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  d->capacity = kDestStep;
  d->pub.next_output_byte = d->block;
  d->pub.free_in_buffer = kDestStep;
}
boolean EmptyDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDest*>(cinfo->dest);
  auto* grown = static_cast<uint8_t*>(ImgBlockRealloc(d->block, d->capacity + kDestStep));
  if (!grown) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  d->block = grown;
  d->pub.next_output_byte = grown + d->capacity;
  d->pub.free_in_buffer = kDestStep;
  d->capacity += kDestStep;
  return TRUE;
}
void TermDest(j_compress_ptr) {}

struct JpegDecode {
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_source_mgr src;
};

struct JpegEncode {
  jpeg_compress_struct cinfo;
  JpegError err;
  JpegDest dest;
};

}  // namespace

IImage* LoadJpgMem(const void* data, uint32_t size) {
  ImgClearRefusal();
  if (!data || size == 0) return nullptr;
  JpegDecode d{};
  CImage* volatile img = nullptr;
  InitErrors(&d.err, reinterpret_cast<j_common_ptr>(&d.cinfo));
  if (setjmp(d.err.jump)) {
    jpeg_destroy_decompress(&d.cinfo);
    if (img) img->Release();
    return nullptr;
  }
  jpeg_create_decompress(&d.cinfo);
  d.src.init_source = InitSource;
  d.src.fill_input_buffer = FillInput;
  d.src.skip_input_data = SkipInput;
  d.src.resync_to_restart = jpeg_resync_to_restart;
  d.src.term_source = TermSource;
  d.src.next_input_byte = static_cast<const JOCTET*>(data);
  d.src.bytes_in_buffer = size;
  d.cinfo.src = &d.src;

  jpeg_read_header(&d.cinfo, TRUE);
  const uint64_t working = WorkingBytes(d.cinfo);
  if (!ImgAdmit("JPEG", d.cinfo.image_width, d.cinfo.image_height,
                8 * static_cast<uint32_t>(d.cinfo.num_components),
                ScanBytes(static_cast<const uint8_t*>(data), size), &kImgJpegRule, working))
    ERREXIT(&d.cinfo, JERR_IMAGE_TOO_BIG);
  // The library's whole-image buffers may take what the image leaves of the
  // budget: a picture that would need more fails instead of taking it.
  d.cinfo.mem->max_memory_to_use =
      static_cast<long>(IMG_MEMORY_BUDGET - uint64_t{d.cinfo.image_width} * d.cinfo.image_height * 4);
  // Grey and colour pictures come out as the library's blue-first samples
  // with opaque alpha, the same values as its default output in another
  // order, straight into the image's rows. Four-component pictures keep the
  // default output, whose fourth sample becomes alpha.
  const bool direct = d.cinfo.out_color_space == JCS_RGB || d.cinfo.out_color_space == JCS_GRAYSCALE;
  if (direct) d.cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&d.cinfo);
  const int comps = d.cinfo.output_components;
  if (comps != 1 && comps != 3 && comps != 4) ERREXIT(&d.cinfo, JERR_BAD_J_COLORSPACE);
  const uint32_t w = d.cinfo.output_width, h = d.cinfo.output_height;
  img = CImage::Create(w, h);
  if (!img) ERREXIT(&d.cinfo, JERR_OUT_OF_MEMORY);
  uint32_t* pixels = img->ImgGetRaster()->pixels;
  JSAMPARRAY line = direct ? nullptr
                           : (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo),
                                                          JPOOL_IMAGE, w * static_cast<JDIMENSION>(comps), 1);
  while (d.cinfo.output_scanline < h) {
    uint32_t* dst = pixels + size_t{h - 1 - d.cinfo.output_scanline} * w;
    JSAMPROW row = direct ? reinterpret_cast<JSAMPROW>(dst) : line[0];
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) ERREXIT(&d.cinfo, JERR_INPUT_EOF);
    if (direct) continue;
    const JSAMPLE* s = row;
    if (comps == 1) {
      for (uint32_t x = 0; x < w; ++x) dst[x] = 0xFF000000u | uint32_t{s[x]} * 0x010101u;
    } else if (comps == 3) {
      for (uint32_t x = 0; x < w; ++x, s += 3)
        dst[x] = 0xFF000000u | uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
    } else {
      for (uint32_t x = 0; x < w; ++x, s += 4)
        dst[x] = uint32_t{s[3]} << 24 | uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
    }
  }
  jpeg_finish_decompress(&d.cinfo);
  jpeg_destroy_decompress(&d.cinfo);
  return img;
}

IImage* LoadJpgFile(const char16_t* path) {
  ImgSourceName from(path);
  svc::FileBlock file;
  return file.Read(path) ? LoadJpgMem(file.data(), file.size()) : nullptr;
}

uint32_t SaveJpgMem(IImage* image, void** out) {
  if (!out) return 0;
  *out = nullptr;
  ImgRows rows;
  if (!ImgGetRowsToWrite(image, &rows)) return 0;
  // JPEG holds at most 65535 pixels a side.
  if (rows.width > JPEG_MAX_DIMENSION || rows.height > JPEG_MAX_DIMENSION) return 0;
  JpegEncode e{};
  InitErrors(&e.err, reinterpret_cast<j_common_ptr>(&e.cinfo));
  if (setjmp(e.err.jump)) {
    jpeg_destroy_compress(&e.cinfo);
    ImgBlockFree(e.dest.block);
    return 0;
  }
  jpeg_create_compress(&e.cinfo);
  e.dest.pub.init_destination = InitDest;
  e.dest.pub.empty_output_buffer = EmptyDest;
  e.dest.pub.term_destination = TermDest;
  e.cinfo.dest = &e.dest.pub;
  e.cinfo.image_width = static_cast<JDIMENSION>(rows.width);
  e.cinfo.image_height = static_cast<JDIMENSION>(rows.height);
  // The image's rows go in as they stand, blue first with alpha ignored: the
  // library converts them exactly as it converts red-first rows.
  e.cinfo.input_components = 4;
  e.cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&e.cinfo);
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(rows.Row(rows.height - 1 - static_cast<int32_t>(e.cinfo.next_scanline)));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  const size_t written = e.dest.capacity - e.dest.pub.free_in_buffer;
  jpeg_destroy_compress(&e.cinfo);
  if (written > UINT32_MAX) {
    ImgBlockFree(e.dest.block);
    return 0;
  }
  void* shrunk = ImgBlockRealloc(e.dest.block, written);
  *out = shrunk ? shrunk : e.dest.block;
  return static_cast<uint32_t>(written);
}

bool SaveJpgFile(IImage* image, const char16_t* path) {
  void* block = nullptr;
  uint32_t n = SaveJpgMem(image, &block);
  return ImgWriteBlock(path, block, n);
}
