// CControl: placement by the location rule, layout of the subtree, showing,
// drawing, refreshing and hit testing.
#include <cmath>
#include <cstring>

#include "tarnw/Control.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace {

// Edge values come from templates: a value outside the int range, or not a
// number, must not turn into an undefined conversion.
int32_t Trunc(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Integer sums of rectangle edges wrap rather than overflow.
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A non-negative edge from the near side of r, a negative one from the far side.
int32_t FromEdge(float v, int32_t nearSide, int32_t farSide) {
  const int32_t n = Trunc(v);
  return n >= 0 ? Add(nearSide, n) : Add(farSide, n);
}

constexpr uint32_t kTypeMask = 0xFFFFFFFFu;

}  // namespace

void* CControl::OnSetLoc(void* arg) {
  if (const auto* loc = static_cast<const CTRLLOC*>(arg)) m_loc = *loc;
  m_fLocated = false;
  return IM_RTN_NOTHING;
}

void* CControl::OnLocate(void* arg) {
  auto* off = static_cast<RECT*>(arg);
  if (!off) return IM_RTN_NOTHING;
  const RECT entry = *off;

  float l = m_loc.left, t = m_loc.top, r = m_loc.right, b = m_loc.bottom;
  int32_t size = m_loc.size;
  if (size == 0) {
    size = 20;
    if (IMObject* draw = static_cast<IMObject*>(OnGetDraw())) {
      if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
      size = Add(AsInt(draw->Msg(MSG_DrawGetTextHeight, 0)), 9);
    }
  }
  const auto fsize = static_cast<float>(size);
  if (l == -1.0f) l = r - fsize;
  if (r == -1.0f) r = l + fsize;
  if (t == -1.0f) t = b - fsize;
  if (b == -1.0f) b = t + fsize;

  RECT& o = m_rcOuter;
  switch (m_loc.mode) {
    case CTRLLOC_ALL:
      o = entry;
      break;
    case CTRLLOC_LEFT:
      o = {off->left, off->top, Add(off->left, size), off->bottom};
      off->left = Add(o.right, 1);
      break;
    case CTRLLOC_TOP:
      o = {off->left, off->top, off->right, Add(off->top, size)};
      off->top = Add(o.bottom, 1);
      break;
    case CTRLLOC_RIGHT:
      o = {Sub(off->right, size), off->top, off->right, off->bottom};
      off->right = Sub(o.left, 1);
      break;
    case CTRLLOC_BOTTOM:
      o = {off->left, Sub(off->bottom, size), off->right, off->bottom};
      off->bottom = Sub(o.top, 1);
      break;
    case CTRLLOC_CENTERED: {
      const int32_t w = Trunc(r), h = Trunc(b);
      o.left = Add(off->left, Sub(Sub(off->right, off->left), w) / 2);
      o.right = Add(o.left, w);
      if (o.left < 0) {
        o.left = off->left;
        o.right = off->right;
      }
      o.top = Add(off->top, Sub(Sub(off->bottom, off->top), h) / 2);
      o.bottom = Add(o.top, h);
      if (o.top < 0) {
        o.top = off->top;
        o.bottom = off->bottom;
      }
      break;
    }
    case CTRLLOC_PARENT:
    case 18: {
      RECT p{};
      if (m_pParent) {
        if (auto* pr = static_cast<RECT*>(m_pParent->Msg(MSG_CtlGetFrameRect, 0))) p = *pr;
      }
      if (m_loc.mode == CTRLLOC_PARENT) {
        o = {FromEdge(l, p.left, p.right), FromEdge(t, p.top, p.bottom), FromEdge(r, p.left, p.right),
             FromEdge(b, p.top, p.bottom)};
      } else {
        o = {FromEdge(l, 0, p.right), FromEdge(t, 0, p.bottom), FromEdge(r, 0, p.right),
             FromEdge(b, 0, p.bottom)};
      }
      break;
    }
    case CTRLLOC_SCALED: {
      const auto w = static_cast<float>(Sub(off->right, off->left));
      const auto h = static_cast<float>(Sub(off->bottom, off->top));
      const auto x0 = static_cast<float>(off->left), y0 = static_cast<float>(off->top);
      o = {Trunc(x0 + w * l / 10000.0f), Trunc(y0 + h * t / 10000.0f), Trunc(x0 + w * r / 10000.0f),
           Trunc(y0 + h * b / 10000.0f)};
      break;
    }
    case CTRLLOC_ARECT:
      o = {FromEdge(l, entry.left, entry.right), FromEdge(t, entry.top, entry.bottom),
           FromEdge(r, entry.left, entry.right), FromEdge(b, entry.top, entry.bottom)};
      break;
    default:
      break;  // other modes leave the rectangle where it was
  }

  if (m_fStyled) {
    if (IMObject* styles = pgp[hUIStyleMgr]) {
      RECT offered = entry;
      MSGS_UIStyleAdjustRect rec{Ctl(), &m_rcOuter, &offered};
      styles->Msg(MSG_UIStyleAdjustRect, MpPtr(&rec));
    }
  }
  m_fLocated = true;
  m_rcFrame = m_rcInner = m_rcOuter;
  return IM_RTN_NOTHING;
}

void* CControl::OnResize(void* arg) {
  if (!m_fShown) return IM_RTN_NOTHING;
  if (m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  Msg(MSG_CtlLocate, MpPtr(arg));
  // Each child gets this control's inner rectangle itself: a docked child
  // shrinks it for the siblings after it.
  SendToChildren(MSG_CtlResize, MpPtr(&m_rcInner));
  m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

void* CControl::OnShow(void* arg) {
  const bool show = arg != nullptr;
  if (show == m_fShown) return IM_RTN_NOTHING;
  m_fShown = show;
  SendToChildren(MSG_CtlShow, MpBool(show));
  if (show) Msg(MSG_CtlDraw, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(OnGetDraw());
  if (!draw) return IM_RTN_NOTHING;
  auto* image = static_cast<IMObject*>(draw->Msg(MSG_DrawGetImage, 0));
  if (image) image->Msg(MSG_ImgLockPaint, 0);
  DbSendImmediate(MSG_CtlDraw, nullptr);
  if (image) image->Msg(MSG_ImgUnlockPaint, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnRefresh() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  if (auto* win = static_cast<IMObject*>(OnCtlWindow())) win->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnCtlUpdate() {
  if (AsU32(Msg(MSG_DbOType, 0)) == CTLTYPE_WINDOW) return IM_RTN_NOTHING;
  if (IDbObject* win = DbFindParent(CTLTYPE_WINDOW, kTypeMask)) win->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnIsDrawable() {
  auto* win = static_cast<IMObject*>(OnCtlWindow());
  // A window that does not answer for itself is drawable.
  if (!win || win == this) return RtnBool(true);
  return RtnBool(win->Msg(MSG_CtlIsDrawable, 0) != nullptr);
}

void* CControl::OnCtlChanged(void* arg) {
  auto* win = static_cast<IMObject*>(OnCtlWindow());
  if (!win) return IM_RTN_NOTHING;
  if (win != this && !win->Msg(MSG_CtlIsDrawable, 0)) return IM_RTN_NOTHING;
  Msg(MSG_CtlDraw, 0);
  if (arg) {
    Msg(MSG_CtlReframe, 0);
    Msg(MSG_CtlRefresh, 0);
  }
  return IM_RTN_NOTHING;
}

void* CControl::OnCtlCanDraw(void* arg) {
  auto* win = static_cast<IMObject*>(OnCtlWindow());
  if (win && win != this) win->Msg(MSG_CtlCanDraw, MpBool(arg != nullptr));
  return IM_RTN_NOTHING;
}

void* CControl::OnFindXY(void* arg) {
  const auto* pt = static_cast<const int32_t*>(arg);
  if (!pt || !m_fShown) return nullptr;
  if (m_pSLEnd) {
    // Children from the last to the first: the one drawn on top is hit first.
    // The object before the end marker is the last child or the end marker
    // of its sub-list, whose parent is that child.
    for (CDbObject* q = LinkPrior(m_pSLEnd); q && q != this;) {
      CDbObject* c = q;
      while (c && LinkParent(c) != this) c = LinkParent(c);
      if (!c) break;
      if (void* hit = c->Msg(MSG_CtlFindXY, MpPtr(pt))) return hit;
      q = LinkPrior(c);
    }
  }
  const RECT& o = m_rcOuter;
  if (o.left <= pt[0] && pt[0] < o.right && o.top <= pt[1] && pt[1] < o.bottom) return this;
  return nullptr;
}

// Members of CDbObject named through this class may be read on any database
// object.
CDbObject* CControl::LinkPrior(CDbObject* p) noexcept {
  static constexpr CDbObject* CDbObject::*kPrior = &CControl::m_pPrior;
  return p->*kPrior;
}

CDbObject* CControl::LinkAfterSpan(CDbObject* p) noexcept {
  static constexpr CDbObject* CDbObject::*kNext = &CControl::m_pNext;
  static constexpr CDbObject* CDbObject::*kEnd = &CControl::m_pSLEnd;
  CDbObject* last = p->*kEnd;
  return (last ? last : p)->*kNext;
}

CDbObject* CControl::LinkParent(CDbObject* p) noexcept {
  static constexpr IMObject* CDbObject::*kParent = &CControl::m_pParent;
  // Only database objects hold a sub-list, so every parent in the chain is one.
  IMObject* up = p->*kParent;
  return up ? static_cast<CDbObject*>(static_cast<IDbObject*>(up)) : nullptr;
}
