#include <cstdlib>
#include <vector>

#include "shell/CursorFileImpl.h"
#include "tarnc.h"

namespace shell {

IImage* ReadCursorMem(const uint8_t* data, uint32_t size, int32_t* hotX, int32_t* hotY) {
  CBDScan in(data, size);
  const uint16_t reserved = in.Read16();
  const uint16_t type = in.Read16();
  const uint16_t count = in.Read16();
  if (in.Failed() || reserved != 0 || type != 2 || count == 0) return nullptr;
  // The first entry: width, height, colours, reserved, then the hot spot.
  in.Skip(4);
  const uint16_t hx = in.Read16();
  const uint16_t hy = in.Read16();
  if (in.Failed()) return nullptr;
  // The icon reader takes the same directory with type 1; the image data and
  // the offsets it checks stay as they are.
  std::vector<uint8_t> copy(data, data + size);
  copy[2] = 1;
  IImage* image = LoadIcoMem(copy.data(), size, 0, 0);
  if (!image) return nullptr;
  *hotX = hx;
  *hotY = hy;
  return image;
}

wplat::CursorId LoadCursorFile(const char16_t* path, wplat::IPlatform* host) {
  auto* svc = GPObj<IServices>(hServices);
  if (!svc || !host || !path) return 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!svc->SvcReadFile(path, &data, &size)) return 0;
  int32_t hx = 0, hy = 0;
  IImage* image = ReadCursorMem(data, size, &hx, &hy);
  std::free(data);
  if (!image) return 0;
  wplat::CursorId id = 0;
  if (IMGRASTER* r = image->ImgGetRaster(); r && r->pixels) {
    wplat::Pixels px{reinterpret_cast<const uint8_t*>(r->pixels), r->width, r->height, r->rowBytes};
    id = host->ImageCursor(px, hx, hy);
  }
  image->Release();
  return id;
}

}  // namespace shell
