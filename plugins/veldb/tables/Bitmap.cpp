#include <cstdlib>

#include "tables/FStyle.h"
#include "tarne/GeoProc.h"
#include "tarnw/Draw.h"

namespace veldb {

namespace {
constexpr size_t kPathBuffer = 264;  // UTF-16 units with the terminator
}

bool BitmapFallbackPath(std::u16string_view name, std::u16string* path) {
  if (!name.empty() && name[0] == u'#') name.remove_prefix(1);
  // The name comes from a drawing: only a plain file name may be looked
  // for in the resource folder, never a path out of it.
  if (name.empty() || name.find(u'/') != name.npos || name.find(u'\\') != name.npos ||
      name.find(u"..") != name.npos)
    return false;
  std::u16string p = u"%RscPath/";
  p += name;
  if (p.size() + 1 > kPathBuffer) return false;
  *path = std::move(p);
  return true;
}

CVelFStyle4::~CVelFStyle4() {
  if (m_image) m_image->Release();
  if (m_rec.image) m_rec.image->Release();
  if (m_rec.fileName) m_rec.fileName->Release();
}

void CVelFStyle4::DataChanged() {
  if (m_image) m_image->Release();
  m_image = nullptr;
  // The record's copy of the cached image goes with it.
  if (m_rec.image) m_rec.image->Release();
  m_rec.image = nullptr;
}

int32_t CVelFStyle4::PaintRect(IGeoProc* gp, const RECT* rect) {
  if (!rect) return 1;
  if (!m_image) {
    m_image = MakeImage(fileName.c_str());
    std::u16string fallback;
    if (!m_image && BitmapFallbackPath(fileName, &fallback)) m_image = MakeImage(fallback.c_str());
  }
  if (!m_image) return 0;
  const IMGRASTER* r = m_image->ImgGetRaster();
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  // An image without pixels paints nothing (its tiles would never advance).
  if (!r || r->width <= 0 || r->height <= 0 || !dev) return 0;
  const int32_t w = r->width, h = r->height;
  const int32_t wr = rect->right - rect->left + 1, hr = rect->bottom - rect->top + 1;
  if (wr <= 0 || hr <= 0) return 1;
  auto drawAt = [&](int32_t x, int32_t y) {
    MSGS_DrawImage d{m_image, x, y};
    dev->Msg(MSG_DrawImage, MpPtr(&d));
  };
  auto drawInto = [&](const RECT& dst, const RECT* src) {
    MSGS_DrawImageRect d{m_image, &dst, src};
    dev->Msg(MSG_DrawImageRect, MpPtr(&d));
  };
  switch (fillType) {
    case 0:
      drawInto(*rect, nullptr);
      break;
    case 1:
      for (int64_t y = rect->top; y < rect->bottom; y += h)
        for (int64_t x = rect->left; x < rect->right; x += w)
          drawAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
      break;
    case 2: {
      // A centred part with the rectangle's proportions, cut evenly from
      // the sides of the direction whose ratio is larger.
      RECT src{0, 0, w - 1, h - 1};
      if (double(h) / hr > double(w) / wr) {
        const int32_t keep = static_cast<int32_t>(double(w) * hr / wr);
        const int32_t cut = (h - keep) / 2;
        src.top = cut, src.bottom = h - 1 - cut;
      } else {
        const int32_t keep = static_cast<int32_t>(double(h) * wr / hr);
        const int32_t cut = (w - keep) / 2;
        src.left = cut, src.right = w - 1 - cut;
      }
      drawInto(*rect, &src);
      break;
    }
    case 3: {
      const double rw = double(wr) / w, rh = double(hr) / h;
      RECT dst = *rect;
      if (rh > rw) {
        const int32_t rest = (hr - static_cast<int32_t>(h * rw)) / 2;
        dst.top += rest, dst.bottom -= rest;
      } else {
        const int32_t rest = (wr - static_cast<int32_t>(w * rh)) / 2;
        dst.left += rest, dst.right -= rest;
      }
      drawInto(dst, nullptr);
      break;
    }
    case 4:
      drawAt(rect->left, rect->top);
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace veldb
