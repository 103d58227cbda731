// Writes the starting corpus of the fuzz targets: a few small images of each
// kind, made by our own writers, into <folder>/<reader>/.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tarnc/Image.h"

namespace {

// Takes over the block and frees it with free() on both paths, so it must come from a malloc-style
// allocation and the caller must not touch it afterwards. A path that cannot be opened loses that
// seed without stopping the run.
void Write(const std::string& path, void* block, uint32_t n) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(block, 1, n, f);
    std::fclose(f);
  }
  std::free(block);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  ::mkdir(root.c_str(), 0755);
  const struct {
    const char* reader;
    IMGFILETYPE kind;
  } kinds[] = {{"bmp", IMGFILETYPE_BMP}, {"ico", IMGFILETYPE_ICO},   {"jpeg", IMGFILETYPE_JPEG},
               {"png", IMGFILETYPE_PNG}, {"tiff", IMGFILETYPE_TIFF}, {"doror", IMGFILETYPE_DOROR}};
  const struct { uint32_t w, h, colours; } sizes[] = {{1, 1, 1}, {5, 3, 2}, {16, 16, 12}, {23, 9, 300}};
  for (const auto& k : kinds) {
    const std::string dir = root + "/" + k.reader;
    ::mkdir(dir.c_str(), 0755);
    for (const auto& s : sizes) {
      IImage* img = MakeImage(s.w, s.h);
      IMGRASTER* r = img->ImgGetRaster();
      // Every fourth pixel starts with a zero top byte, the others with 0xFF. With 2 colours,
      // pixel 0 is 0 and pixel 1 is 0xFF0A0B0C. At 23x9 the multiplier reaches 206, and from 26 on
      // the product carries into the top byte.
      for (uint32_t i = 0; i < s.w * s.h; ++i)
        r->pixels[i] = (i % 4 ? 0xFF000000u : 0u) | (i % s.colours) * 0x0A0B0Cu;
      void* block = nullptr;
      uint32_t n = SaveImgToMem(img, k.kind, &block);
      if (n) Write(dir + "/seed-" + std::to_string(s.w) + "x" + std::to_string(s.h), block, n);
      img->Release();
    }
  }
  return 0;
}
