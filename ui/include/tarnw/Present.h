// Where back buffers meet the screen. The platform layer installs one present
// interface (X11 or headless); back buffers copy themselves to windows and
// screen captures read the screen through it. Without one, painting does
// nothing and capturing answers null.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tarnc/GTypes.h"
#include "tarnc/Image.h"
#include "tarnw/Export.h"

class IPresent {
 public:
  virtual ~IPresent() = default;
  // Copies the pixels of src (image coordinates, y down, edges included, inside
  // the raster) to the window with src's top-left corner at (x, y) of the
  // window. Alpha is not applied.
  virtual bool PresentRect(uintptr_t window, const IMGRASTER* raster, const RECT* src, int32_t x,
                           int32_t y) = 0;
  // Shows the whole raster as the window's content with per-pixel alpha
  // (premultiplied) times a constant alpha of 0 to 255.
  virtual bool PresentLayered(uintptr_t window, const IMGRASTER* raster, uint8_t alpha) = 0;
  // The size of the whole screen; false without a screen.
  virtual bool ScreenSize(int32_t* width, int32_t* height) = 0;
  // Copies the screen into a raster of exactly the screen's size.
  virtual bool CaptureScreen(IMGRASTER* into) = 0;
};

// The installed interface (not owned), or null.
TARNW_API void SetPresent(IPresent* present);
TARNW_API IPresent* GetPresent();

// An in-memory screen and windows, for tests and the headless back end.
// Window contents are kept top row first.
class TARNW_API CMemPresent final : public IPresent {
 public:
  struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // top row first
    bool layered = false;
    uint8_t alpha = 255;  // the constant alpha of the last layered present
    int32_t presents = 0;
  };

  bool PresentRect(uintptr_t window, const IMGRASTER* raster, const RECT* src, int32_t x, int32_t y) override;
  bool PresentLayered(uintptr_t window, const IMGRASTER* raster, uint8_t alpha) override;
  bool ScreenSize(int32_t* width, int32_t* height) override;
  bool CaptureScreen(IMGRASTER* into) override;

  // The screen; its pixels top row first. A size of 0 means no screen.
  void SetScreen(int32_t width, int32_t height, std::vector<uint32_t> pixels);
  // The window's surface, or null when nothing was presented to it.
  const Surface* Window(uintptr_t window) const;

 private:
  Surface& Grow(uintptr_t window, int32_t width, int32_t height);

  int32_t m_screenW = 0;
  int32_t m_screenH = 0;
  std::vector<uint32_t> m_screen;
  std::map<uintptr_t, Surface> m_windows;
};
