// Loading and saving a 4000 x 3000 image in every format, each beside direct
// calls of the same library with the same settings (the peer does only the
// library's work: no pixel order conversion, no image object). Each figure
// also reports the extra resident memory of one run (peak_MB).
//
// The times are taken with a warm heap: freed blocks stay with the process, so
// that first-touch page faults, which cost far more in a virtual machine than
// the work itself, do not drown the comparison. The peak is measured before,
// with the heap as a program has it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "ProcStatus.h"
#include "tarnc.h"

namespace {

constexpr uint32_t kW = 4000, kH = 3000;
// The decoded picture takes 4000 * 3000 * 4 = 48,000,000 bytes, which fits the 32-bit counts of
// zlib and of Encoded.
constexpr size_t kBytes = size_t{kW} * kH * 4;

// A photo-like picture: smooth gradients with a little noise.
IImage* Picture() {
  // The static builds the picture on the first call and keeps it until the process ends. Callers
  // borrow it and must not release it.
  static IImage* img = [] {
    IImage* p = MakeImage(kW, kH);
    uint32_t* px = p->ImgGetRaster()->pixels;
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        // The fixed seed and the wrapping 32-bit arithmetic give the same pixels in every run, so
        // results of different runs can be compared.
        seed = seed * 1664525u + 1013904223u;
        const uint32_t noise = seed >> 29;
        // The noise is the top three bits of the seed, 0 to 7. At x = 3999 red is 254 plus noise,
        // and 254 + 7 = 261 becomes 5 under the mask. Blue gains 60 in every second stripe of 97
        // columns and reaches at most 126 + 60 = 186.
        const uint32_t r = (x * 255 / kW + noise) & 0xFF, g = (y * 255 / kH + noise) & 0xFF,
                       b = ((x + y) * 127 / (kW + kH) + (x / 97 % 2) * 60) & 0xFF;
        // Rows follow each other without padding, kW pixels apart.
        px[size_t{y} * kW + x] = 0xFF000000u | r << 16 | g << 8 | b;
      }
    return p;
  }();
  return img;
}

struct Encoded {
  void* p = nullptr;
  uint32_t n = 0;
};

// Encodes the picture the first time a format is asked for and hands out the same stored bytes
// afterwards. The load benchmarks fetch it before Run, which keeps the encoding out of both the
// peak and the times. The kind is the array index, so it must lie between 0 and 6.
const Encoded& File(IMGFILETYPE kind) {
  static Encoded files[7];
  Encoded& e = files[kind];
  if (!e.p) e.n = SaveImgToMem(Picture(), kind, &e.p);
  return e;
}

// The picture's rows top first in the library's sample order, made once.
const std::vector<uint8_t>& RgbRows(int channels) {
  // Indexed by the channel count. Only 3 and 4 are usable, because each pixel gets at least three
  // bytes.
  static std::vector<uint8_t> rows[5];
  std::vector<uint8_t>& v = rows[channels];
  if (v.empty()) {
    v.resize(size_t{kW} * kH * channels);
    const uint8_t* px = reinterpret_cast<const uint8_t*>(Picture()->ImgGetRaster()->pixels);
    for (uint32_t line = 0; line < kH; ++line)
      for (uint32_t x = 0; x < kW; ++x) {
        const uint8_t* s = px + (size_t{kH - 1 - line} * kW + x) * 4;
        uint8_t* d = v.data() + (size_t{line} * kW + x) * channels;
        // A pixel word 0xAARRGGBB lies in memory as B, G, R, A on a little-endian machine, so
        // bytes 2, 1 and 0 are picked in that order to give R, G, B.
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (channels == 4) d[3] = s[3];
      }
  }
  return v;
}

// Extra resident memory of one run of f: the peak is reset, f runs, and the
// new peak is compared with where it started.
template <class F>
void ReportPeak(benchmark::State& state, F f) {
  // Writing 5 to clear_refs makes Linux lower the recorded peak to the present resident size. The
  // temporary stream is closed at the end of this statement, so the reset reaches the kernel
  // before the next read.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = benchproc::StatusKiB("VmRSS:");
  f();
  const long peak = benchproc::StatusKiB("VmHWM:");
  // A negative reading is reported as -1 instead of a false difference. Otherwise KiB become MB:
  // one extra buffer of 48,000,000 bytes is 46,875 KiB, or about 45.8.
  state.counters["peak_MB"] = before < 0 || peak < 0 ? -1.0 : static_cast<double>(peak - before) / 1024.0;
}

// Allocator settings hold for the whole process, so those WarmHeap left behind for an earlier
// benchmark must be undone before a peak is measured.
void ColdHeap() {
  mallopt(M_MMAP_MAX, 65536);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  // Gives free heap pages back to the system. Pages still resident would raise the starting figure
  // and hide part of what f needs.
  malloc_trim(0);
}

void WarmHeap() {
  // With mapped blocks forbidden, even the 48 MB buffers come from the heap, and up to 1 GiB of
  // free space at its top is kept instead of being returned.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Measures the peak with a cold heap first, then times with a warm one; the order matters because
// warm pages would spoil the peak. f runs twice before the loop, so it must be repeatable and free
// what it allocates.
template <class F>
void Run(benchmark::State& state, F f) {
  ColdHeap();
  ReportPeak(state, f);
  WarmHeap();
  // This untimed call touches the pages which the timed calls then reuse.
  f();
  for (auto _ : state) f();
  // Loads and saves both count decoded bytes, not file bytes, so the rates of all formats share
  // one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// A failed load stops the program, since it would otherwise be timed as a very fast one.
void Release(IImage* img) {
  if (!img) std::abort();
  img->Release();
}
// A size of zero counts as a failed save. The block goes to std::free, so it has to come from
// malloc.
void Free(void* p, uint32_t n) {
  if (!n) std::abort();
  std::free(p);
}

// ---------------------------------------------------------------- BMP

void BM_BmpLoad(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_BMP);
  Run(s, [&] { Release(LoadBmpMem(f.p, f.n)); });
}
void BM_BmpLoad_Memcpy(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_BMP);
  Run(s, [&] {
    void* dst = std::malloc(kBytes);
    // Pixels begin at byte 54, after the 14-byte file header and the 40-byte info header of a BMP.
    // Rows of 32-bit pixels need no padding, so one copy covers them all.
    std::memcpy(dst, static_cast<const uint8_t*>(f.p) + 54, kBytes);
    // Makes the copy count as used; without it the compiler could drop the copy along with the
    // buffer.
    benchmark::DoNotOptimize(dst);
    std::free(dst);
  });
}
void BM_BmpSave(benchmark::State& s) {
  Run(s, [&] {
    void* out = nullptr;
    Free(out, SaveBmpMem(Picture(), &out, false));
  });
}

// ---------------------------------------------------------------- PNG

struct PngIn {
  // The read position pos never passes n, which PngRead relies on when it subtracts the two.
  const uint8_t* p;
  size_t n, pos;
};
void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* in = static_cast<PngIn*>(png_get_io_ptr(png));
  // Comparing with the bytes left avoids a sum that could overflow. png_error does not return: it
  // jumps to the setjmp point of the caller.
  if (n > in->n - in->pos) png_error(png, "eof");
  std::memcpy(out, in->p + in->pos, n);
  in->pos += n;
}
struct PngOut {
  std::vector<uint8_t> v;
};
// Appends at the end only; PNG is written strictly forward, so no position is needed.
void PngWrite(png_structp png, png_bytep d, size_t n) {
  static_cast<PngOut*>(png_get_io_ptr(png))
      ->v.insert(static_cast<PngOut*>(png_get_io_ptr(png))->v.end(), d, d + n);
}
// Memory needs no flushing, but the function must be given: with a null pointer libpng would fall
// back on its own flush, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

void BM_PngLoad(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_PNG);
  Run(s, [&] { Release(LoadPngMem(f.p, f.n)); });
}
void BM_PngLoad_Libpng(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_PNG);
  Run(s, [&] {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors inside libpng land here. Aborting means that no code has to clean up a half-finished
    // read.
    if (setjmp(png_jmpbuf(png))) std::abort();
    PngIn in{static_cast<const uint8_t*>(f.p), f.n, 0};
    png_set_read_fn(png, &in, PngRead);
    png_read_info(png, info);
    // The conversions must be requested after png_read_info and before png_read_update_info. They
    // bring palette, gray and 16-bit files to 8-bit colour and leave 8-bit RGBA as it is.
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    // The row size is asked for only after the update, when it includes the conversions: 4000 * 4
    // = 16,000 bytes for RGBA.
    std::vector<uint8_t> pixels(png_get_rowbytes(png, info) * kH);
    std::vector<png_bytep> rows(kH);
    for (uint32_t y = 0; y < kH; ++y) rows[y] = pixels.data() + y * png_get_rowbytes(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  });
}
void BM_PngSave(benchmark::State& s) {
  Run(s, [&] {
    void* out = nullptr;
    Free(out, SavePngMem(Picture(), &out));
  });
}
void BM_PngSave_Libpng(benchmark::State& s) {
  // The reordered rows are made before Run, so their cost is in neither the peak nor the times.
  const std::vector<uint8_t>& rgba = RgbRows(4);
  Run(s, [&] {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    PngOut out;
    // Reserving the full picture size keeps the vector from growing, and copying itself, while
    // rows are written.
    out.v.reserve(kBytes + 4096);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The fields are red, green, blue, gray and alpha. Gray stays 0 because an RGBA image has no
    // gray channel.
    png_color_8 bits{8, 8, 8, 0, 8};
    png_set_sBIT(png, info, &bits);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kH; ++y)
      png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t{y} * kW * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.v.data());
  });
}

// ---------------------------------------------------------------- JPEG

void BM_JpegLoad(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_JPEG);
  Run(s, [&] { Release(LoadJpgMem(f.p, f.n)); });
}
void BM_JpegLoad_Libjpeg(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_JPEG);
  Run(s, [&] {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler must be in place before the create call, which may already report through
    // it. The standard handler ends the process on a fatal error, so no results are tested below.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(f.p), f.n);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output dimensions are valid only once jpeg_start_decompress has run.
    std::vector<uint8_t> pixels(size_t{cinfo.output_width} * cinfo.output_height * cinfo.output_components);
    // jpeg_read_scanlines advances output_scanline itself; the loop ends through that and also
    // takes the row address from it.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row =
          pixels.data() + size_t{cinfo.output_scanline} * cinfo.output_width * cinfo.output_components;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  });
}
void BM_JpegSave(benchmark::State& s) {
  Run(s, [&] {
    void* out = nullptr;
    Free(out, SaveJpgMem(Picture(), &out));
  });
}
// The peer gets the rows ours hands the library: the picture's own 32-bit
// blue-first rows, bottom row last.
void BM_JpegSave_Libjpeg(benchmark::State& s) {
  const IMGRASTER* r = Picture()->ImgGetRaster();
  Run(s, [&] {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null and 0 makes libjpeg allocate the output buffer and enlarge it as needed.
    // The caller then owns it, hence the std::free at the end.
    unsigned char* out = nullptr;
    unsigned long n = 0;
    jpeg_mem_dest(&cinfo, &out, &n);
    cinfo.image_width = kW;
    cinfo.image_height = kH;
    cinfo.input_components = 4;
    // The library reads blue, green, red and skips the fourth byte, so the pixels go in without a
    // conversion.
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < kH) {
      // JPEG wants the top line first while the raster starts at the bottom, so scanline 0 is
      // taken from row 2999.
      auto* row = reinterpret_cast<JSAMPROW>(r->pixels + size_t{kH - 1 - cinfo.next_scanline} * kW);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
  });
}

// ---------------------------------------------------------------- TIFF

struct TiffBuf {
  // Reads come from p and writes go to v, so one object serves one direction. size is the logical
  // length, and pos may lie beyond it after a seek.
  std::vector<uint8_t> v;
  const uint8_t* p = nullptr;
  uint64_t size = 0, pos = 0;
};
tmsize_t TRead(thandle_t h, void* b, tmsize_t n) {
  auto* t = static_cast<TiffBuf*>(h);
  // A read is cut to what is left, and to 0 at or past the end. With size 100 and pos 90, a
  // request for 20 bytes returns 10.
  uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n), t->size > t->pos ? t->size - t->pos : 0);
  std::memcpy(b, t->p + t->pos, k);
  t->pos += k;
  return static_cast<tmsize_t>(k);
}
tmsize_t TWrite(thandle_t h, void* b, tmsize_t n) {
  auto* t = static_cast<TiffBuf*>(h);
  // Writing past the end grows the vector and fills any gap with zeros. Writing again at an
  // earlier position leaves the length alone, since size only takes the larger value.
  if (t->pos + n > t->v.size()) t->v.resize(t->pos + n);
  std::memcpy(t->v.data() + t->pos, b, static_cast<size_t>(n));
  t->pos += n;
  t->size = std::max<uint64_t>(t->size, t->pos);
  return n;
}
toff_t TSeek(thandle_t h, toff_t off, int whence) {
  auto* t = static_cast<TiffBuf*>(h);
  // Whatever is neither SEEK_CUR nor SEEK_END counts from the start. The offset is unsigned, but a
  // negative one still works because the addition wraps.
  t->pos = (whence == SEEK_CUR ? t->pos : whence == SEEK_END ? t->size : 0) + off;
  return t->pos;
}
// Nothing to close: the buffer belongs to the benchmark and is read after TIFFClose.
int TClose(thandle_t) { return 0; }
toff_t TSize(thandle_t h) { return static_cast<TiffBuf*>(h)->size; }
// Returning 0 says that mapping is not available, so libtiff fetches its data through TRead.
int TMap(thandle_t, void**, toff_t*) { return 0; }
void TUnmap(thandle_t, void*, toff_t) {}

void BM_TiffLoad(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_TIFF);
  Run(s, [&] { Release(LoadTiffMem(f.p, f.n)); });
}
void BM_TiffLoad_Libtiff(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_TIFF);
  Run(s, [&] {
    TiffBuf buf;
    buf.p = static_cast<const uint8_t*>(f.p);
    buf.size = f.n;
    TIFF* tif = TIFFClientOpen("dummy", "r", &buf, TRead, TWrite, TSeek, TClose, TSize, TMap, TUnmap);
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(size_t{w} * h);
    // The last argument makes libtiff stop at the first error rather than return a partly filled
    // raster.
    if (!TIFFReadRGBAImage(tif, w, h, raster.data(), 1)) std::abort();
    TIFFClose(tif);
    benchmark::DoNotOptimize(raster.data());
  });
}
void BM_TiffSave(benchmark::State& s) {
  Run(s, [&] {
    void* out = nullptr;
    Free(out, SaveTiffMem(Picture(), &out));
  });
}
void BM_TiffSave_Libtiff(benchmark::State& s) {
  // Bottom row first, as the adapter writes it.
  const std::vector<uint8_t>& rgba = RgbRows(4);
  // The rows are turned over once, outside Run: row 0 here is row 2999 of the top-first copy.
  std::vector<uint8_t> bottomUp(rgba.size());
  for (uint32_t y = 0; y < kH; ++y)
    std::memcpy(bottomUp.data() + size_t{y} * kW * 4, rgba.data() + size_t{kH - 1 - y} * kW * 4, kW * 4);
  Run(s, [&] {
    TiffBuf buf;
    buf.v.reserve(kBytes + 4096);
    TIFF* tif = TIFFClientOpen("dummy", "w", &buf, TRead, TWrite, TSeek, TClose, TSize, TMap, TUnmap);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    // One strip holds all 3000 rows, so the single write to strip 0 below can carry the whole
    // image.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
    if (TIFFWriteEncodedStrip(tif, 0, bottomUp.data(), static_cast<tmsize_t>(kBytes)) < 0) std::abort();
    // Closing writes the directory into buf, so the output is complete only after this call.
    TIFFClose(tif);
    benchmark::DoNotOptimize(buf.v.data());
  });
}

// ---------------------------------------------------------------- DORor

void BM_DororLoad(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_DOROR);
  Run(s, [&] { Release(LoadDORorMem(f.p, f.n)); });
}
void BM_DororLoad_Zlib(benchmark::State& s) {
  const Encoded& f = File(IMGFILETYPE_DOROR);
  Run(s, [&] {
    std::vector<uint8_t> pixels(kBytes);
    z_stream z{};
    inflateInit(&z);
    // The zlib stream starts after the first 64 bytes of the file, and the input count is reduced
    // to match.
    z.next_in = static_cast<Bytef*>(f.p) + 64;
    z.avail_in = f.n - 64;
    z.next_out = pixels.data();
    z.avail_out = static_cast<uInt>(kBytes);
    // One call suffices because the output buffer has exactly the decoded size. Any result but
    // Z_STREAM_END means a damaged or longer stream.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    inflateEnd(&z);
    benchmark::DoNotOptimize(pixels.data());
  });
}
void BM_DororSave(benchmark::State& s) {
  Run(s, [&] {
    void* out = nullptr;
    Free(out, SaveDORorMem(Picture(), &out));
  });
}
void BM_DororSave_Zlib(benchmark::State& s) {
  const auto* px = reinterpret_cast<const Bytef*>(Picture()->ImgGetRaster()->pixels);
  Run(s, [&] {
    // The bound covers a single finishing call, so some room is added for the block which the sync
    // flush inserts.
    std::vector<uint8_t> out(compressBound(kBytes) + 16);
    z_stream z{};
    deflateInit2(&z, 4, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(px);
    z.avail_in = static_cast<uInt>(kBytes);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The first call compresses all the input and ends it on a byte boundary; the second adds the
    // final block and the checksum.
    deflate(&z, Z_SYNC_FLUSH);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    deflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  });
}

}  // namespace

// Benchmarks run in the order of registration, so each peer follows directly on the call it is
// compared with.
BENCHMARK(BM_BmpLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpLoad_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLoad_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSave_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSave_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLoad_Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffSave_Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DororLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DororLoad_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DororSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DororSave_Zlib)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
