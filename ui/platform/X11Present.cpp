// Presenting back buffers: XShm where the server shares our memory, else
// XPutImage; and reading the screen back.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/X11PlatformImpl.h"

namespace wplat {

namespace {

// Our pixels' bytes are blue, green, red, alpha: the same as a 32-bit
// little-endian image with the usual masks, so rows copy as they are.
bool SameLayout(const XImage* img) {
  // The test is on bits per pixel, not depth: a 24-bit visual stored in 32-bit pixels also passes,
  // its top byte being padding.
  return img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xFF0000 &&
         img->green_mask == 0xFF00 && img->blue_mask == 0xFF;
}

// Fits an 8-bit value to the width of the mask and moves it into place. For the mask 0xF800 (5
// bits, shift 11), 255 becomes 31 and then 0xF800.
unsigned long Scale(uint32_t value8, unsigned long mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value8) << (bits - 8) : value8 >> (8 - bits);
  return (v << shift) & mask;
}

// The way back from Scale. Narrow channels are stretched so that full stays full: with 5 bits, 31
// gives 255 and 16 gives 131.
uint32_t Unscale(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long v = (pixel & mask) >> shift;
  return static_cast<uint32_t>(bits >= 8 ? v >> (bits - 8) : (v * 255) / ((1UL << bits) - 1));
}

}  // namespace

void X11Platform::FreeImage(Image& img) {
  if (!img.image) return;
  if (img.isShm) {
    // The server may still be copying from the segment, so it is allowed to finish before the
    // memory goes.
    if (img.pending) XSync(m_dpy, False);
    XShmDetach(m_dpy, &img.shm);
    // Makes sure the server has let go of the segment before we unmap our side.
    XSync(m_dpy, False);
    shmdt(img.shm.shmaddr);
    // XDestroyImage must not free this memory, which came from shmat and not from malloc.
    img.image->data = nullptr;
  }
  XDestroyImage(img.image);
  // An emptied record makes a second call return at once.
  img = Image{};
}

// Keeps one image per window, as large as its client area, and makes a new one only when the size
// or the transport changes. A new image has no pixels drawn into it yet.
bool X11Platform::EnsureImage(XWin& w, int32_t width, int32_t height) {
  // Comparing with m_useShm lets a switch through UseShm take effect at the next present.
  if (w.img.image && w.img.image->width == width && w.img.image->height == height && w.img.isShm == m_useShm)
    return true;
  FreeImage(w.img);
  Visual* visual = w.argb ? m_argbVisual : m_visual;
  const unsigned depth = w.argb ? 32 : static_cast<unsigned>(m_depth);
  if (m_useShm) {
    XImage* img = XShmCreateImage(m_dpy, visual, depth, ZPixmap, nullptr, &w.img.shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (img) {
      const size_t bytes = static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(img->height);
      w.img.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* addr = w.img.shm.shmid >= 0 ? shmat(w.img.shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      bool attached = false;
      if (addr != reinterpret_cast<void*>(-1)) {
        w.img.shm.shmaddr = img->data = static_cast<char*>(addr);
        w.img.shm.readOnly = False;
        X11ErrorTrap trap(m_dpy);
        // XShmAttach only sends the request; the trap's sync shows whether the server took it.
        // That sync also makes the server attach before the segment is marked for removal below.
        attached = XShmAttach(m_dpy, &w.img.shm) && !trap.Failed();
      }
      // Marked for removal now: it goes when both sides detach, even after a crash.
      if (w.img.shm.shmid >= 0) shmctl(w.img.shm.shmid, IPC_RMID, nullptr);
      if (attached) {
        w.img.image = img;
        w.img.isShm = true;
        return true;
      }
      // Undoes our half of the attempt. w.img.image was never set, so the window still counts as
      // having no image.
      if (addr != reinterpret_cast<void*>(-1)) shmdt(addr);
      img->data = nullptr;
      XDestroyImage(img);
    }
    // The server cannot share memory with us (a remote display): XPutImage from now on.
    m_shmAvailable = m_useShm = false;
  }
  XImage* img = XCreateImage(m_dpy, visual, depth, ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 32, 0);
  if (!img) return false;
  // Taken from malloc because XDestroyImage releases it with free.
  img->data =
      static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(height)));
  if (!img->data) {
    XDestroyImage(img);
    return false;
  }
  w.img.image = img;
  w.img.isShm = false;
  return true;
}

// Copies the part of px that falls inside the client area into the window's image, then sends just
// that rectangle. x and y give the place of the picture's top left corner and may be negative.
bool X11Platform::Present(WinId win, const Pixels& px, int32_t x, int32_t y) {
  XWin* w = Find(win);
  if (!w || !ValidPixels(px)) return false;
  const int32_t cw = w->desc.rect.Width(), ch = w->desc.rect.Height();
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + px.width, cw), y1 = std::min(y + px.height, ch);
  // Nothing to show counts as success; it also keeps an empty client area away from EnsureImage.
  if (x1 <= x0 || y1 <= y0) return true;
  if (!EnsureImage(*w, cw, ch)) return false;
  Image& img = w->img;
  // The server may still read the segment from the last present.
  if (img.isShm && img.pending) {
    XSync(m_dpy, False);
    img.pending = false;
  }
  XImage* xi = img.image;
  const bool same = SameLayout(xi);
  for (int32_t cy = y0; cy < y1; ++cy) {
    const uint8_t* src = px.bits + static_cast<size_t>(px.height - 1 - (cy - y)) * px.rowBytes +
                         4 * static_cast<size_t>(x0 - x);
    if (same) {
      std::memcpy(xi->data + static_cast<size_t>(cy) * xi->bytes_per_line + 4 * static_cast<size_t>(x0), src,
                  4 * static_cast<size_t>(x1 - x0));
      continue;
    }
    for (int32_t cx = x0; cx < x1; ++cx, src += 4) {
      // The slow path for other pixel formats: bytes 2, 1 and 0 are red, green and blue, and alpha
      // is dropped.
      const unsigned long pixel =
          Scale(src[2], xi->red_mask) | Scale(src[1], xi->green_mask) | Scale(src[0], xi->blue_mask);
      XPutPixel(xi, cx, cy, pixel);
    }
  }
  // The context must have the window's depth, or the server rejects the request.
  GC gc = w->argb ? m_argbGc : m_gc;
  const unsigned uw = static_cast<unsigned>(x1 - x0), uh = static_cast<unsigned>(y1 - y0);
  if (img.isShm) {
    // False asks for no completion event, so pending is set, and the next writer syncs before
    // touching the segment.
    XShmPutImage(m_dpy, w->xid, gc, xi, x0, y0, x0, y0, uw, uh, False);
    img.pending = true;
  } else {
    XPutImage(m_dpy, w->xid, gc, xi, x0, y0, x0, y0, uw, uh);
  }
  XFlush(m_dpy);
  return true;
}

// Reads the whole root window into 0xAARRGGBB values, top row first. On failure it returns false
// before any of the outputs is written.
bool X11Platform::CaptureScreen(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
  const int32_t w = DisplayWidth(m_dpy, m_screen), h = DisplayHeight(m_dpy, m_screen);
  X11ErrorTrap trap(m_dpy);
  XImage* img =
      XGetImage(m_dpy, m_root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!img || trap.Failed()) {
    if (img) XDestroyImage(img);
    return false;
  }
  pixels->resize(static_cast<size_t>(w) * h);
  const bool same = SameLayout(img);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* out = pixels->data() + static_cast<size_t>(y) * w;
    if (same) {
      std::memcpy(out, img->data + static_cast<size_t>(y) * img->bytes_per_line, 4 * static_cast<size_t>(w));
      // The fourth byte of a screen pixel carries no dependable alpha, so every pixel is made
      // opaque.
      for (int32_t x = 0; x < w; ++x) out[x] |= 0xFF000000u;
      continue;
    }
    for (int32_t x = 0; x < w; ++x) {
      // For other formats each channel is taken out by its mask and brought back to 8 bits.
      const unsigned long p = XGetPixel(img, x, y);
      out[x] = 0xFF000000u | (Unscale(p, img->red_mask) << 16) | (Unscale(p, img->green_mask) << 8) |
               Unscale(p, img->blue_mask);
    }
  }
  XDestroyImage(img);
  *width = w;
  *height = h;
  return true;
}

}  // namespace wplat
