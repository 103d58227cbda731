// The direct fill-style renderer: a fill painter made from a raw fill-style
// record rather than a style table. Kinds: 0 an 8 x 8 pattern, 1 hatch line
// sets, 2 an image, 3 a symbol in cells.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "tarnc/Array.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"
#include "tarnc/Image.h"
#include "tarne/GeoProc.h"
#include "tarne/StyleIB.h"
#include "tarnw/Control.h"
#include "tarnw/Draw.h"

namespace {

// A style document, if there is one, has to be set before the record, because setting the record
// copies it and looks up its image or symbol at once. Paint messages then draw from that copy: a
// device rectangle is first turned into world bounds, and one painter is picked by kind. Patterns
// and images go to the device in pixels, while hatch lines are sent to the geometry processor and
// symbols are drawn by the document through it. The painters that change or lend out colours put
// the earlier ones back at the end.
constexpr uint32_t kHeaderBytes = 41;
// The most kind data each kind keeps; longer data is cut to it.
constexpr uint32_t kKindArea[4] = {8, 72, 284, 55};
// What MSG_FSGetKind answers for kinds 0 to 3.
constexpr int32_t kKindCode[4] = {2, 3, 4, 4};
// Four sets of 18 bytes fill the 72 bytes that kind 1 keeps.
constexpr uint32_t kHatchSets = 4, kHatchSetBytes = 18;
constexpr uint32_t kImageNameAt = 24, kSymbolNameAt = 20;
// Bounds on the work one paint may take, whatever spacing, cell size or
// zoom the record and the view give: beyond them the paint is cut short.
constexpr uint32_t kMaxHatchLines = 1u << 16;
// Counted over all hatch sets of one paint, so an early dense set leaves less for the later ones.
constexpr uint32_t kMaxPieces = 1u << 21;
// The line, cell and tile limits are tested before drawing starts, so a hatch set, symbol grid or
// tiling over its limit draws nothing, whereas the piece limit stops a hatch part way.
constexpr uint32_t kMaxCells = 1u << 18;
constexpr uint32_t kMaxTiles = 1u << 18;

// Values of the first kind-data byte of an image record; PaintImage draws nothing for a value not
// listed here.
enum : uint8_t {
  IMG_TILE = 1,
  IMG_EXPAND_FILL = 2,
  IMG_EXPAND_FIT = 3,
  IMG_TOP_LEFT = 4,
  IMG_STRETCH = 6,
};

// Copies the bytes because the floats in a record need not be aligned: those of a hatch set start
// at its byte 2.
float F32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

class CGDirectFStyle final : public IFStyleIB {
 public:
  CGDirectFStyle() {
    m_pDashes = MakeArray(sizeof(float), 16, 4);
    const float one = 1.0f;
    if (m_pDashes) m_pDashes->ArAppend(&one, 1);
  }
  // The image reference is given up here whether the document or the resource packs supplied it.
  // The document and the symbol are only borrowed, so they are not released.
  ~CGDirectFStyle() override {
    if (m_pDashes) m_pDashes->Release();
    if (m_pImage) m_pImage->Release();
  }
  bool Ready() const { return m_pDashes != nullptr; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPSetStyleDoc:
        // A new document does not replace an image or symbol already found; the lookup is made
        // only when a record is set.
        m_pStyleDoc = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_FSSetData:
        return OnSetData(MPARMPTR(const uint8_t*));
      case MSG_FSGetKind:
        // The unloaded kind 0xFF fails the test, which also keeps it from indexing past the table.
        return RtnInt(m_kind < 4 ? kKindCode[m_kind] : 0);
      case MSG_FSPaintArea:
        return OnPaintArea(MPARMPTR(const MSGS_FSPaintArea*));
      case MSG_FSPaintRect:
        return OnPaintRect(MPARMPTR(const MSGS_FSPaintRect*));
      default:
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* OnSetData(const uint8_t* rec);
  void LoadImage(uint16_t param);
  void LoadSymbol(uint16_t param);
  void* OnPaintArea(const MSGS_FSPaintArea* r);
  void* OnPaintRect(const MSGS_FSPaintRect* r);
  bool DeviceRect(IGeoProc* gp, const double* b, RECT* out);
  void PaintPattern(IGeoProc* gp, const double* b);
  void PaintHatch(IGeoProc* gp, const double* b);
  void HatchSet(IGeoProc* gp, const double* b, const uint8_t* set, uint32_t* pieces);
  void PaintImage(IGeoProc* gp, const double* b);
  void PaintSymbol(IGeoProc* gp, const double* b);
  // The 8-bit name at `at` in the kind data, cut at the data's end when no
  // zero byte ends it there.
  std::string DataName(uint32_t at) const {
    // Covers empty data as well, and keeps the subtraction below from wrapping.
    if (at >= m_nData) return {};
    const char* s = reinterpret_cast<const char*>(m_data + at);
    return std::string(s, strnlen(s, m_nData - at));
  }

  IMObject* m_pStyleDoc = nullptr;
  uint8_t m_header[kHeaderBytes] = {};
  uint8_t m_kind = 0xFF;  // none loaded
  uint8_t m_data[284] = {};
  // Bytes of m_data in use; the rest are zero.
  uint32_t m_nData = 0;
  IArray* m_pDashes = nullptr;  // the hatch dash list: {1.0}
  double m_dashPeriod = 1.0;
  IImage* m_pImage = nullptr;
  std::u16string m_imageName;
  IMObject* m_pSymbol = nullptr;  // the document's
  std::string m_symbolName;
};

// The header and as much kind data as the record holds and the kind keeps.
void* CGDirectFStyle::OnSetData(const uint8_t* rec) {
  // A null record leaves the style as it was.
  if (!rec) return IM_RTN_NOTHING;
  std::memcpy(m_header, rec, kHeaderBytes);
  // The record starts with its 32-bit size, then the kind at 4, the offset of the kind data at 5
  // and a 16-bit parameter at 6.
  uint32_t size;
  std::memcpy(&size, rec, sizeof size);
  const uint8_t kind = rec[4], offset = rec[5];
  uint16_t param;
  std::memcpy(&param, rec + 6, sizeof param);
  m_nData = 0;
  // PaintPattern hands over m_data without looking at m_nData, so a short pattern must end in
  // zeros and not in bytes of the previous record.
  std::memset(m_data, 0, sizeof m_data);
  // An offset beyond the size would make the unsigned subtraction below wrap to a huge length.
  if (kind > 3 || offset > size) {
    m_kind = 0xFF;  // nothing to paint from
    return IM_RTN_NOTHING;
  }
  m_kind = kind;
  // With size 100, offset 41 and kind 1, 59 bytes are kept: three whole hatch sets take 54, and
  // PaintHatch stops before the fourth, which would need 72.
  m_nData = std::min(size - offset, kKindArea[kind]);
  std::memcpy(m_data, rec + offset, m_nData);
  if (kind == 1) m_dashPeriod = 1.0;
  if (kind == 2) LoadImage(param);
  if (kind == 3) LoadSymbol(param);
  return IM_RTN_NOTHING;
}

void CGDirectFStyle::LoadImage(uint16_t param) {
  const std::string name8 = DataName(kImageNameAt);
  std::u16string name(name8.begin(), name8.end());
  // Where char is signed, the plain widening above turns byte 0xE9 into 0xFFE9; this pass stores
  // 0x00E9 instead.
  for (size_t k = 0; k < name8.size(); ++k) name[k] = static_cast<unsigned char>(name8[k]);
  // Setting the same name again keeps the loaded image, but a lookup that failed is tried again
  // because m_pImage is then null.
  if (m_pImage && name == m_imageName) return;
  if (m_pImage) m_pImage->Release();
  m_pImage = nullptr;
  m_imageName = name;
  if (m_pStyleDoc) {
    MSGS_FSGetImage q{m_imageName.c_str(), param, 0};
    m_pImage = static_cast<IImage*>(m_pStyleDoc->Msg(MSG_FSGetImage, MpPtr(&q)));
  } else {
    // A named image of the resource packs.
    const std::u16string path = u"#" + m_imageName;
    m_pImage = MakeImage(path.c_str());
  }
}

void CGDirectFStyle::LoadSymbol(uint16_t param) {
  const std::string name = DataName(kSymbolNameAt);
  if (m_pSymbol && name == m_symbolName) return;
  m_symbolName = name;
  // Dropped without a release, since the document owns it. With no document the symbol stays null
  // and PaintSymbol draws nothing.
  m_pSymbol = nullptr;
  if (m_pStyleDoc) {
    MSGS_FSGetSymbol q{m_symbolName.c_str(), param, 0};
    m_pSymbol = static_cast<IMObject*>(m_pStyleDoc->Msg(MSG_FSGetSymbol, MpPtr(&q)));
  }
}

void* CGDirectFStyle::OnPaintArea(const MSGS_FSPaintArea* r) {
  if (!r || !r->gp || !r->bounds) return IM_RTN_NOTHING;
  switch (m_kind) {
    case 0:
      PaintPattern(r->gp, r->bounds);
      break;
    case 1:
      PaintHatch(r->gp, r->bounds);
      break;
    case 2:
      PaintImage(r->gp, r->bounds);
      break;
    case 3:
      PaintSymbol(r->gp, r->bounds);
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

// A device rectangle is painted as the world area its corners cover.
void* CGDirectFStyle::OnPaintRect(const MSGS_FSPaintRect* r) {
  if (!r || !r->gp || !r->rect) return IM_RTN_NOTHING;
  const POINT a{r->rect->left, r->rect->top}, c{r->rect->right, r->rect->bottom};
  GPOINT2D wa{}, wc{};
  MSGS_GPDevToWorld2 qa{&a, &wa}, qc{&c, &wc};
  r->gp->Msg(MSG_GPDevToWorld2, MpPtr(&qa));
  r->gp->Msg(MSG_GPDevToWorld2, MpPtr(&qc));
  // The corners are not sorted: the world's y may run against the device's. The painters take
  // minima and maxima themselves.
  const double bounds[4] = {wa.x, wa.y, wc.x, wc.y};
  MSGS_FSPaintArea area{r->gp, bounds};
  return OnPaintArea(&area);
}

// Converts two opposite corners and orders the result, so left <= right and top <= bottom
// whichever way the view's axes run. False means a corner could not be converted and out is unset.
bool CGDirectFStyle::DeviceRect(IGeoProc* gp, const double* b, RECT* out) {
  const GPOINT2D tl{b[0], b[1]}, br{b[2], b[3]};
  POINT a{}, c{};
  MSGS_GPWorldToDev2 qa{&tl, &a}, qc{&br, &c};
  if (!AsBool(gp->Msg(MSG_GPWorldToDev2, MpPtr(&qa))) || !AsBool(gp->Msg(MSG_GPWorldToDev2, MpPtr(&qc))))
    return false;
  *out = {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return true;
}

void CGDirectFStyle::PaintPattern(IGeoProc* gp, const double* b) {
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  RECT rc;
  if (!dev || !DeviceRect(gp, b, &rc)) return;
  const uint32_t bk = AsU32(gp->Msg(MSG_GPGetBkColor, 0));
  // The device answers with the colour it had, which is put back before the pattern is drawn over
  // the background.
  const uint32_t saved = AsU32(dev->Msg(MSG_DrawSetFillColor, bk));
  dev->Msg(MSG_DrawFillRect, MpPtr(&rc));
  dev->Msg(MSG_DrawSetFillColor, saved);
  MSGS_DrawPatternRect pr{&rc, m_data};
  dev->Msg(MSG_DrawPatternRect, MpPtr(&pr));
}

void CGDirectFStyle::PaintHatch(IGeoProc* gp, const double* b) {
  const uint32_t line = AsU32(gp->Msg(MSG_GPGetLColor, 0));
  // Hatch lines go out as ordinary lines but must show the fill colour, so it stands in for the
  // line colour until all sets are done.
  gp->Msg(MSG_GPSetLColor, AsU32(gp->Msg(MSG_GPGetFColor, 0)));
  uint32_t pieces = 0;
  for (uint32_t k = 0; k < kHatchSets; ++k) {
    // A set that is only partly present is not drawn.
    if ((k + 1) * kHatchSetBytes > m_nData) break;
    HatchSet(gp, b, m_data + k * kHatchSetBytes, &pieces);
  }
  gp->Msg(MSG_GPSetLColor, line);
}

// One set of parallel lines: the area is taken into the set's frame (offset,
// then the view's translation, then the set's angle undone), the lines run
// along x there, cut into the dash list's pieces, and go back through the
// inverse transform.
void CGDirectFStyle::HatchSet(IGeoProc* gp, const double* b, const uint8_t* set, uint32_t* pieces) {
  const double s = F32(set + 2), a = F32(set + 6), ox = F32(set + 10), oy = F32(set + 14);
  // Written as a negation so that a spacing that is not a number is refused along with zero and
  // negative ones.
  if (!(s > 0) || !std::isfinite(a) || !std::isfinite(ox) || !std::isfinite(oy)) return;
  double tx = 0, ty = 0;
  if (auto* v = static_cast<const TMATD*>(gp->Msg(MSG_GPGetViewTM, 0))) {
    tx = v->m[3][0];
    ty = v->m[3][1];
  }
  TMATD m, n;
  TMIdentity(&m);
  TMTran(&m, -ox, -oy, 0);
  TMTran(&m, -tx, -ty, 0);
  TMRotXY(&m, -a);
  GPOINT2D c[4] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
  double lx = 0, gx = 0, ly = 0, gy = 0;
  for (int k = 0; k < 4; ++k) {
    TFormP2(&m, &c[k]);
    lx = k ? std::min(lx, c[k].x) : c[k].x;
    gx = k ? std::max(gx, c[k].x) : c[k].x;
    ly = k ? std::min(ly, c[k].y) : c[k].y;
    gy = k ? std::max(gy, c[k].y) : c[k].y;
  }
  const uint32_t nDash = m_pDashes ? m_pDashes->ArCount() : 0;
  const auto* dash = nDash ? static_cast<const float*>(m_pDashes->ArData()) : nullptr;
  if (nDash) {
    // Starting on whole dash units rather than at the area's edge keeps the pieces of neighbouring
    // areas in step.
    lx = RoundLow(lx, 1.0);
    gx = RoundHigh(gx, 1.0);
  }
  // Lines lie on multiples of the spacing, not at distances from the area's edge. With s = 0.5 and
  // y from 0.2 to 1.3 the range becomes 0 to 1.5, giving lines at 0, 0.5 and 1.
  ly = RoundLow(ly, s);
  gy = RoundHigh(gy, s);
  // Also refuses a count that is not a number, before the loop depends on it.
  if (!((gy - ly) / s < kMaxHatchLines)) return;
  // The steps of m with opposite signs and in reverse order; any change to one matrix needs its
  // counterpart in the other.
  TMIdentity(&n);
  TMRotXY(&n, a);
  TMTran(&n, tx, ty, 0);
  TMTran(&n, ox, oy, 0);
  auto send = [&](double x0, double x1, double y) {
    GLINE2D l{{x0, y}, {x1, y}};
    TFormP2(&n, &l.start);
    TFormP2(&n, &l.end);
    gp->Msg(MSG_GPLine2, MpPtr(&l));
    ++*pieces;
  };
  for (double y = ly; y < gy; y += s) {
    if (!nDash) {
      if (*pieces >= kMaxPieces) return;
      send(lx, gx, y);
      continue;
    }
    double x = lx;
    // The list starts afresh on each line. With the single dash 1.0, a line from 2 to 5 goes out
    // as 2-3, 3-4 and 4-5.
    for (uint32_t k = 0; x < gx; k = (k + 1) % nDash) {
      if (*pieces >= kMaxPieces) return;
      const double v = dash[k];
      if (v > 0) {
        send(x, x + v, y);
        x += v;
      } else if (v < 0) {
        // A negative entry is a gap: subtracting it moves x forward with nothing sent.
        x -= v;
      } else if (k + 1 == nDash && x == lx) {
        return;  // a list without a length never advances
      }
    }
  }
}

void CGDirectFStyle::PaintImage(IGeoProc* gp, const double* b) {
  if (!m_pImage) return;
  const IMGRASTER* img = m_pImage->ImgGetRaster();
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  RECT rc;
  if (!img || img->width <= 0 || img->height <= 0 || !dev || !DeviceRect(gp, b, &rc)) return;
  const int64_t w = img->width, h = img->height;
  // The device rectangle's edges are inclusive: 10 to 19 is 10 pixels.
  const int64_t rw = int64_t{rc.right} - rc.left + 1, rh = int64_t{rc.bottom} - rc.top + 1;
  switch (m_data[0]) {
    case IMG_TILE: {
      // An upper estimate of the tile count: 100 x 100 pixels with a 30 x 30 image gives 4 * 4 =
      // 16.
      if ((rw / w + 1) * (rh / h + 1) > kMaxTiles) return;
      // Tiles are drawn whole from the top left, so the last row and column may reach past the
      // rectangle.
      for (int64_t y = rc.top; y < rc.bottom; y += h) {
        for (int64_t x = rc.left; x < rc.right; x += w) {
          MSGS_DrawImage q{m_pImage, static_cast<int32_t>(x), static_cast<int32_t>(y)};
          dev->Msg(MSG_DrawImage, MpPtr(&q));
        }
      }
      break;
    }
    case IMG_EXPAND_FILL: {
      RECT src{0, 0, img->width - 1, img->height - 1};
      const double g = double(w) / double(rw), e = double(h) / double(rh);
      if (e > g) {
        src.top = static_cast<int32_t>(std::trunc((1 - g) * 0.5 * double(h)));
        src.bottom = img->height - 1 - src.top;
      } else {
        src.left = static_cast<int32_t>(std::trunc((1 - e) * 0.5 * double(w)));
        src.right = img->width - 1 - src.left;
      }
      MSGS_DrawImageRect q{m_pImage, &rc, &src};
      dev->Msg(MSG_DrawImageRect, MpPtr(&q));
      break;
    }
    case IMG_EXPAND_FIT: {
      RECT dst = rc;
      // Keeps the proportions and centres the picture. A 100 x 50 image in 200 x 200 pixels has f
      // = 2 against 4 for the height, so it becomes 100 high and 50 pixels are cut from top and
      // bottom.
      const double f = double(rw) / double(w);
      if (double(rh) / double(h) > f) {
        const int64_t cut = (rh - static_cast<int64_t>(std::trunc(double(h) * f))) / 2;
        dst.top = static_cast<int32_t>(dst.top + cut);
        dst.bottom = static_cast<int32_t>(dst.bottom - cut);
      } else {
        const int64_t cut = (rw - static_cast<int64_t>(std::trunc(double(w) * double(rh) / double(h)))) / 2;
        dst.left = static_cast<int32_t>(dst.left + cut);
        dst.right = static_cast<int32_t>(dst.right - cut);
      }
      MSGS_DrawImageRect q{m_pImage, &dst, nullptr};
      dev->Msg(MSG_DrawImageRect, MpPtr(&q));
      break;
    }
    case IMG_TOP_LEFT: {
      MSGS_DrawImage q{m_pImage, rc.left, rc.top};
      dev->Msg(MSG_DrawImage, MpPtr(&q));
      break;
    }
    case IMG_STRETCH: {
      // Stretched through the owner control's own drawing context.
      IMObject* target = dev;
      // Without a control, or when the control gives no context, the processor's device is used.
      if (auto* ctl = static_cast<IMObject*>(gp->Msg(MSG_GPGetCtl, 0)))
        if (auto* d = static_cast<IMObject*>(ctl->Msg(MSG_CtlGetDraw, 0))) target = d;
      MSGS_DrawImageRect q{m_pImage, &rc, nullptr};
      target->Msg(MSG_DrawImageRect, MpPtr(&q));
      break;
    }
    default:
      break;
  }
}

// The symbol fills a grid of cells turned by the style's angle; each cell
// draws it through the renderer with the stack set to the cell's placement.
void CGDirectFStyle::PaintSymbol(IGeoProc* gp, const double* b) {
  auto* tms = static_cast<ITMStack*>(gp->Msg(MSG_GPGetTMStack, 0));
  // The five floats before the name must all be present.
  if (!m_pSymbol || !m_pStyleDoc || !tms || m_nData < kSymbolNameAt) return;
  const double cw = F32(m_data), ch = F32(m_data + 4), xs = F32(m_data + 8), ys = F32(m_data + 12);
  double angle = F32(m_data + 16);
  // A cell size of zero or not a number would keep the loops below from advancing.
  if (!(cw > 0) || !(ch > 0) || !std::isfinite(angle)) return;
  const uint32_t line = AsU32(gp->Msg(MSG_GPGetLColor, 0)), fill = AsU32(gp->Msg(MSG_GPGetFColor, 0));
  // All four corners are needed, because after turning any of them can be the extreme one.
  double cx[4] = {b[0], b[2], b[2], b[0]}, cy[4] = {b[1], b[1], b[3], b[3]};
  double lx = 0, gx = 0, ly = 0, gy = 0;
  for (int k = 0; k < 4; ++k) {
    Rotate2(-angle, &cx[k], &cy[k]);
    lx = k ? std::min(lx, cx[k]) : cx[k];
    gx = k ? std::max(gx, cx[k]) : cx[k];
    ly = k ? std::min(ly, cy[k]) : cy[k];
    gy = k ? std::max(gy, cy[k]) : cy[k];
  }
  // One cell is added on the high side: for cw = 10 and x from 3 to 27 the range is 0 to 40, four
  // columns.
  const double x0 = RoundLow(lx, cw), x1 = RoundHigh(gx + cw, cw);
  const double y0 = RoundLow(ly, ch), y1 = RoundHigh(gy + ch, ch);
  if (!((x1 - x0) / cw * ((y1 - y0) / ch) < kMaxCells)) return;
  const GPOINT3D scale{xs, ys, 1.0};
  for (double y = y0; y < y1; y += ch) {
    for (double x = x0; x < x1; x += cw) {
      const GPOINT3D at{x, y, 0};
      // Each cell works on its own stack level, reset so that the placement does not build on the
      // caller's transform; the pop below must match it.
      tms->Msg(MSG_TMSPush, 0);
      tms->Msg(MSG_TMSReset, 0);
      tms->Msg(MSG_TMSPreTranslate, MpPtr(&at));
      tms->Msg(MSG_TMSPreRotXY, MpPtr(&angle));
      tms->Msg(MSG_TMSPreScale, MpPtr(&scale));
      gp->Msg(MSG_GPTMChanged, 0);
      // This is a toggle, so the second call after the symbol is what returns the processor to its
      // earlier mode.
      gp->Msg(MSG_GPToggleRaw, 0);
      MSGS_FSDrawSymbol q{gp, m_pSymbol};
      m_pStyleDoc->Msg(MSG_FSDrawSymbol, MpPtr(&q));
      gp->Msg(MSG_GPToggleRaw, 0);
      tms->Msg(MSG_TMSPop, 0);
    }
  }
  // Drawing the symbol may have changed both colours.
  gp->Msg(MSG_GPSetLColor, line);
  gp->Msg(MSG_GPSetFColor, fill);
}

}  // namespace

// Null when memory runs out or the dash list could not be made; otherwise the caller holds the
// reference.
IFStyleIB* MakeCGDirectFStyle() {
  auto* p = new (std::nothrow) CGDirectFStyle;
  if (p && !p->Ready()) {
    p->Release();
    return nullptr;
  }
  return p;
}
