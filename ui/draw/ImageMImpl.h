// The back buffer. Invariants: m_raster describes exactly the pixel block
// (null and zero sizes when there is none); a fixed image never changes its
// rectangle; the attached drawing context is not counted and is told before
// the pixels go away and after new ones exist.
#pragma once

#include "tarnw/BkImage.h"

class CImageM final : public IBkImage {
 public:
  ~CImageM() override;
  void* Msg(MSGDISPATCH) override;

  // An image for the record; pixels not made yet.
  static CImageM* Create(const DEVICE* dev);
  // A fixed image of that size (checked); pixels made and zero.
  static CImageM* CreateFixed(uint32_t width, uint32_t height, const DEVICE* dev, const RECT* rc);

  IMGRASTER& Raster() { return m_raster; }
  // Copies the damage gathered while paints were held to the screen.
  void PresentDamage();
  bool AlphaSignificant() const { return m_raster.flag != 0; }

 private:
  CImageM() = default;

  void* OnResize(const RECT* r);
  void* OnPaintRect(const RECT* r, bool ignoreLock);
  void* OnSetDraw(IDraw* d);
  void* OnFlatten(uint32_t colour);
  void* OnClear();
  void* OnSetLayered(bool on);

  void FreePixels();
  // The cut of the raster that src covers and where it lands on the screen;
  // false when nothing of it is on the raster.
  bool MapToScreen(const RECT& src, RECT* cut, int32_t* dx, int32_t* dy) const;
  void ClearAlpha();

  DEVICE m_ownerDev{};
  DEVICE m_dev{};
  uint8_t m_noDC = 1;  // no pixels were made
  IMGRASTER m_raster{};
  IDraw* m_draw = nullptr;
  int32_t m_lock = 0;
  uint8_t m_fixed = 0;
  uint8_t m_layered = 0;
  uint8_t m_dimmed = 0;
  uint8_t m_queued = 0;  // in the paint queue, m_damage set
  RECT m_damage{};       // raster coordinates
};
