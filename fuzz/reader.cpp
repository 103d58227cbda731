// One image reader fed whatever the fuzzer makes; the reader is chosen when
// the target is built.
#include <cstddef>
#include <cstdint>

#include "tarnc/Image.h"

namespace {

void Check(IImage* img) {
  if (!img) return;
  // Touch every pixel, so that a record that lies about its block shows.
  const IMGRASTER* r = img->ImgGetRaster();
  if (r->width <= 0 || r->height <= 0 || r->end - r->pixels != static_cast<ptrdiff_t>(r->width) * r->height)
    __builtin_trap();
  volatile uint32_t sum = 0;
  for (const uint32_t* p = r->pixels; p != r->end; ++p) sum = sum + *p;
  img->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto n = static_cast<uint32_t>(size);
#if defined(FUZZ_READER_bmp)
  Check(LoadBmpMem(data, n));
  Check(LoadBmpMem2(data, n, 0));
#elif defined(FUZZ_READER_ico)
  Check(LoadIcoMem(data, n, 32, 256));
#elif defined(FUZZ_READER_jpeg)
  Check(LoadJpgMem(data, n));
#elif defined(FUZZ_READER_png)
  Check(LoadPngMem(data, n));
#elif defined(FUZZ_READER_tiff)
  Check(LoadTiffMem(data, n));
#elif defined(FUZZ_READER_doror)
  Check(LoadDORorMem(data, n));
#else
#error "no reader chosen"
#endif
  return 0;
}
