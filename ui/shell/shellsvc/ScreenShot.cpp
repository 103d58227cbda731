// The screen shot: the part of the screen a window covers, captured through
// the platform layer and saved as "%Documents/screen.png".
#include <algorithm>
#include <vector>

#include "shell/HostImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/Image.h"
#include "tarnc/PlatFolders.h"
#include "tarnw/Window.h"

namespace shellsvc {

// Clips the window's rectangle to the captured screen and copies that part into an image. Each
// check returns before the file is saved.
vplat::Status SaveScreenShot(IMObject* window) {
  int32_t rect[4] = {};  // x, y, width, height
  if (!window || !AsBool(window->Msg(MSG_WinGetScreenRect, MpPtr(rect))))
    return vplat::Status(vplat::Err::kNotFound, "screen shot: no window");
  wplat::IPlatform* host = shell::Host();
  std::vector<uint32_t> screen;
  int32_t sw = 0, sh = 0;
  // The signs of sw and sh are tested before the multiplication, which would turn a negative size
  // into a huge size_t.
  if (!host || !host->CaptureScreen(&screen, &sw, &sh) || sw <= 0 || sh <= 0 ||
      screen.size() < static_cast<size_t>(sw) * static_cast<size_t>(sh))
    return vplat::Status(vplat::Err::kFailed, "screen shot: the screen could not be captured");
  // A window at -50, 20 of 300 by 200 on a 1920 by 1080 screen gives left 0, right 250, top 20 and
  // bottom 220, so 250 by 200 pixels are copied.
  const int32_t left = std::max(rect[0], 0), top = std::max(rect[1], 0);
  const int32_t right = std::min(rect[0] + std::max(rect[2], 0), sw);
  const int32_t bottom = std::min(rect[1] + std::max(rect[3], 0), sh);
  if (right <= left || bottom <= top)
    return vplat::Status(vplat::Err::kFailed, "screen shot: the window is off screen");
  const int32_t w = right - left, h = bottom - top;

  MRef<IImage> image(MakeImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
  IMGRASTER* raster = image ? image->ImgGetRaster() : nullptr;
  // The copy below steps through the raster by w and h, so a raster of another size would be
  // written in the wrong places.
  if (!raster || raster->width != w || raster->height != h)
    return vplat::Status(vplat::Err::kFailed, "screen shot: no memory for the image");
  // The screen comes top row first; images keep the bottom row first.
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* src = screen.data() + static_cast<size_t>(top + y) * sw + left;
    // With h 200, screen row 0 of the part lands in image row 199.
    uint32_t* dst = raster->pixels + static_cast<size_t>(h - 1 - y) * w;
    // The top byte is forced to 0xFF, whatever the capture left there.
    for (int32_t x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
  }

  const std::string folder = NamedFolder(u"%Documents");
  if (folder.empty())
    return vplat::Status(vplat::Err::kNotFound, "screen shot: the documents folder is unknown");
  if (vplat::Status st = vplat::MakeFolder(folder, true, 0755); !st) return st;
  const std::u16string path = Utf16(folder + "/screen.png");
  if (!image->ImgSaveFile(path.c_str()))
    return vplat::Status(vplat::Err::kFailed, "screen shot: " + folder + "/screen.png could not be written");
  return {};
}

}  // namespace shellsvc
