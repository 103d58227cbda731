// The TrueType drawing font: no geometry, but text laid out by a layout font
// of the window framework and drawn on the renderer's target, its world
// height scaled to device pixels.
#include <cmath>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc/GPoint.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Control.h"
#include "tarnw/Font.h"

namespace {

class CGFont3 final : public CGFont {
 public:
  CGFont3(ILList* list, const char16_t* name);
  ~CGFont3() override;
  void* Msg(MSGDISPATCH) override;

 private:
  // Sizes the layout font for the processor and record; answers p, the
  // world units per pixel.
  double Size(IGeoProc* gp, const GTEXT2D& rec);
  bool Fit(IGeoProc* gp, const char16_t* text, SIZE* block);
  void* OnMeasure(const MSGS_GFontMeasure* r);
  void* OnDraw(const MSGS_GFontDraw* r);

  IMObject* m_ui = nullptr;      // the session's interface font
  IMObject* m_layout = nullptr;  // CFont2 of the file name
  IMObject* m_target = nullptr;  // the processor's IDraw in the current call
  double m_pixel = 0;
};

CGFont3::CGFont3(ILList* list, const char16_t* name) : CGFont(list, name) {
  if (IMObject* reg = GPObj<IMObject>(hIntFontMgr))
    m_ui = static_cast<IMObject*>(reg->Msg(IntFontMgrMsg::MSG_FontOpen, 0));
  m_loaded = m_ui != nullptr;
  if (IMObject* mgr = GPObj<IMObject>(hFontMgr2)) {
    MSGS_FontSelect sel{m_name.c_str(), nullptr};
    m_layout = static_cast<IMObject*>(mgr->Msg(FontMgr2Msg::MSG_FontMakeByName, MpPtr(&sel)));
  }
}

CGFont3::~CGFont3() {
  if (m_ui) m_ui->Release();
  if (m_layout) m_layout->Release();
}

void* CGFont3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GFontGetTTF:
      return m_layout;
    case MSG_GFontMeasure2:
      return OnMeasure(MPARMPTR(const MSGS_GFontMeasure*));
    case MSG_GFontDraw2:
      return OnDraw(MPARMPTR(const MSGS_GFontDraw*));
    case MSG_GFontDrawCB: {
      auto* r = MPARMPTR(const MSGS_GFontDrawCB*);
      if (!r) return nullptr;
      MSGS_GFontDraw d{r->gp, r->rec, r->text};
      return OnDraw(&d);
    }
    case Font2Msg::MSG_FontGetDescent:
      return MsgTo(m_layout, idMsg, mp);
    case MSG_GPTextBox:
    case MSG_GPTextLine:
    case Font2Msg::MSG_FontSetSize:
    case Font2Msg::MSG_FontFit:
    case Font2Msg::MSG_FontDrawSel:
      return MsgTo(m_ui, idMsg, mp);
    default:
      MSGFWDBASE(CGFont);
  }
}

double CGFont3::Size(IGeoProc* gp, const GTEXT2D& rec) {
  double p = rec.height * 0.0625;
  gp->Msg(MSG_GPPixelSize, MpPtr(&p));
  if (!(p > 0)) p = rec.height > 0 ? rec.height * 0.0625 : 1.0;
  int32_t angle = static_cast<int32_t>(rec.angle * 10 * 180 / 3.141592654);
  if (angle > 3599 || angle < 0) angle = 0;
  int32_t h = static_cast<int32_t>(std::fmin(rec.height * 1.4 / p, 1e6));
  if (h < 2) h = 2;
  int32_t gap = static_cast<int32_t>(std::fmin((rec.spacing - 1) * rec.height * 1.4 / p, 1e6));
  if (gap < 0) gap = 0;
  MSGS_FontHeightAngle ha{h, gap, angle, 0};
  if (m_layout) m_layout->Msg(Font2Msg::MSG_FontSetHeightAngle, MpPtr(&ha));
  m_target = static_cast<IMObject*>(gp->Msg(MSG_CtlGetDraw, 0));
  m_pixel = p;
  return p;
}

bool CGFont3::Fit(IGeoProc* gp, const char16_t* text, SIZE* block) {
  (void)gp;
  *block = {0, 0};
  if (!m_layout || !text) return false;
  MSGS_FontFitLayout fit{m_target, text, block, nullptr};
  m_layout->Msg(Font2Msg::MSG_FontFit, MpPtr(&fit));
  return true;
}

void* CGFont3::OnMeasure(const MSGS_GFontMeasure* r) {
  if (!r || !r->gp || !r->rec || !r->width) return nullptr;
  const double p = Size(r->gp, *r->rec);
  SIZE block;
  Fit(r->gp, r->text, &block);
  *r->width = block.cx * p;
  return nullptr;
}

void* CGFont3::OnDraw(const MSGS_GFontDraw* r) {
  if (!r || !r->gp || !r->rec || !r->text || !m_layout) return nullptr;
  const GTEXT2D& rec = *r->rec;
  const double p = Size(r->gp, rec);
  SIZE block;
  Fit(r->gp, r->text, &block);
  double e = block.cy * p, f = block.cx * p;
  if (rec.angle != 0) {
    e *= 0.6;
    f -= block.cy * p * 0.3;
  }
  GTEXT2D box = rec;
  box.height = e;
  GPOINT2D corner = gfont::JustOffset(box, f, GJUST_BOTTOM_LEFT);
  Rotate2(rec.angle, &corner.x, &corner.y);
  const GPOINT2D at{rec.origin.x + corner.x, rec.origin.y + corner.y};
  POINT dev{0, 0};
  MSGS_GPWorldToDev2 w2d{&at, &dev};
  r->gp->Msg(MSG_GPWorldToDev2, MpPtr(&w2d));
  m_layout->Msg(Font2Msg::MSG_FontSetOrigin, MpPtr(&dev));
  MSGS_FontText t{m_target, r->text};
  m_layout->Msg(Font2Msg::MSG_FontDrawSel, MpPtr(&t));
  return nullptr;
}

}  // namespace

CGFont* MakeGFont3(ILList* list, const char16_t* name) { return new CGFont3(list, name); }
