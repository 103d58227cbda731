// The drawing surface's present interface on a platform back end: window
// handles are the back end's window ids.
#pragma once

#include "tarnw/Platform.h"
#include "tarnw/Present.h"

class TARNW_API CPlatformPresent final : public IPresent {
 public:
  explicit CPlatformPresent(wplat::IPlatform* platform) : m_platform(platform) {}

  bool PresentRect(uintptr_t window, const IMGRASTER* raster, const RECT* src, int32_t x, int32_t y) override;
  bool PresentLayered(uintptr_t window, const IMGRASTER* raster, uint8_t alpha) override;
  bool ScreenSize(int32_t* width, int32_t* height) override;
  bool CaptureScreen(IMGRASTER* into) override;

 private:
  wplat::IPlatform* m_platform;
};
