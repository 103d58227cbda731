// Stand-ins for the renderer's neighbours in tests: a device that records
// what it is asked to draw, a dash source with a fixed pattern, a document,
// a style source, a session manager, a drawing font and a fill-area builder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/render/GDrawImpl.h"

namespace rkit {

// Writes integers as text, space separated.
inline std::string Ints(std::initializer_list<int64_t> v) {
  std::string s;
  for (int64_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}
inline std::string Pts(const POINT* p, int32_t n) {
  std::string s;
  for (int32_t i = 0; i < n; ++i) s += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
  return s;
}

// A device that answers like a drawing context and writes one line a call.
class CRecDraw final : public IDraw {
 public:
  CRecDraw() {
    m_dev.dpiX = 96;
    m_dev.dpiY = 96;
    m_dev.kind = DEVICE_MEMORY;
  }
  std::vector<std::string> log;
  DEVICE m_dev{};
  uint32_t pen = 0, fill = 0, text = 0;
  int32_t mode = 0;
  bool dotted = false;

  // The calls of one kind (the first word of a line).
  std::vector<std::string> Only(const std::string& kind) const {
    std::vector<std::string> v;
    for (const auto& s : log)
      if (s.compare(0, kind.size() + 1, kind + " ") == 0 || s == kind) v.push_back(s);
    return v;
  }

  void* Msg(MSGDISPATCH) override {
    auto add = [&](const std::string& s) { log.push_back(s); };
    switch (idMsg) {
      case MSG_ImgGetDevice:
        return &m_dev;
      case MSG_DrawSetPenColor: {
        uint32_t old = pen;
        pen = static_cast<uint32_t>(mp);
        add("setpen " + Hex(pen));
        return RtnU32(old ? old : 0xDEAD0001);
      }
      case MSG_DrawSetFillColor: {
        uint32_t old = fill;
        fill = static_cast<uint32_t>(mp);
        add("setfill " + Hex(fill));
        return RtnU32(old ? old : 0xDEAD0002);
      }
      case MSG_DrawSetTextColor: {
        uint32_t old = text;
        text = static_cast<uint32_t>(mp);
        add("settext " + Hex(text));
        return RtnU32(old ? old : 0xDEAD0003);
      }
      case MSG_DrawSetLineWeight:
        add("weight " + std::to_string(static_cast<int32_t>(mp)));
        return nullptr;
      case MSG_DrawLine: {
        auto* r = MPARMPTR(const RECT*);
        add("line " + Ints({r->left, r->top, r->right, r->bottom}));
        return nullptr;
      }
      case MSG_DrawPolyline: {
        // Its segments, as the drawing context draws them: one line each.
        auto* r = MPARMPTR(const MSGS_DrawPoints*);
        for (int32_t i = 0; i + 1 < r->n; ++i)
          add("line " + Ints({r->points[i].x, r->points[i].y, r->points[i + 1].x, r->points[i + 1].y}));
        return nullptr;
      }
      case MSG_DrawRect: {
        auto* r = MPARMPTR(const RECT*);
        add("rect " + Ints({r->left, r->top, r->right, r->bottom}));
        return nullptr;
      }
      case MSG_DrawFillRect: {
        auto* r = MPARMPTR(const RECT*);
        add("fillrect " + Ints({r->left, r->top, r->right, r->bottom}));
        return nullptr;
      }
      case MSG_DrawSetPixel: {
        auto* r = MPARMPTR(const MSGS_DrawXY*);
        add("pixel " + Ints({r->x, r->y}));
        return nullptr;
      }
      case MSG_DrawPolylinePen: {
        auto* r = MPARMPTR(const MSGS_DrawPolylinePen*);
        add("polypen " + Ints({r->n, r->radius}) + Pts(r->points, r->n));
        return nullptr;
      }
      case MSG_DrawFillPolygon: {
        auto* r = MPARMPTR(const MSGS_DrawPoints*);
        add("fillpoly " + std::to_string(r->n) + Pts(r->points, r->n));
        return nullptr;
      }
      case MSG_DrawClipPolygon: {
        auto* r = MPARMPTR(const MSGS_DrawPoints*);
        add("clippoly " + std::to_string(r->n));
        return nullptr;
      }
      case MSG_DrawClipPush:
        add("clippush");
        return nullptr;
      case MSG_DrawClipPop:
        add("clippop");
        return nullptr;
      case MSG_DrawCleanPolygons: {
        auto* r = MPARMPTR(const MSGS_DrawCleanPolygons*);
        add("clean " + std::to_string(r->n));
        return nullptr;
      }
      case MSG_DrawFillPolyPolygon: {
        auto* r = MPARMPTR(const MSGS_DrawPolyPoly*);
        std::string s = "fillpolypoly " + std::to_string(r->n);
        int32_t total = 0;
        for (int32_t i = 0; i < r->n && i < 8; ++i) s += " " + std::to_string(r->counts[i]);
        for (int32_t i = 0; i < r->n; ++i) total += r->counts[i];
        lastTotal = total;
        add(s);
        return nullptr;
      }
      case MSG_DrawClipPolyPolygon: {
        auto* r = MPARMPTR(const MSGS_DrawClipPolyPoly*);
        add("clippolypoly " + std::to_string(r->n));
        return nullptr;
      }
      case MSG_DrawCircle: {
        auto* r = MPARMPTR(const MSGS_DrawCircle*);
        add("circle " + Ints({r->cx, r->cy, r->r}));
        return nullptr;
      }
      case MSG_DrawCircleAA: {
        auto* r = MPARMPTR(const MSGS_DrawCircleAA*);
        add("circleaa " + Ints({r->cx, r->cy, r->r, r->width}));
        return nullptr;
      }
      case MSG_DrawFillCircleAA: {
        auto* r = MPARMPTR(const MSGS_DrawCircle*);
        add("fillcircleaa " + Ints({r->cx, r->cy, r->r}) + " " + Hex(fill));
        return nullptr;
      }
      case MSG_DrawArcAA: {
        auto* r = MPARMPTR(const MSGS_DrawArcAA*);
        char b[96];
        std::snprintf(b, sizeof b, "arcaa %d %d %u %.6f %.6f %d", r->cx, r->cy, r->r, r->start, r->end,
                      r->width);
        add(b);
        return nullptr;
      }
      case MSG_DrawEllipse: {
        auto* r = MPARMPTR(const MSGS_DrawEllipse*);
        add("ellipse " + Ints({r->cx, r->cy, r->rx, r->ry}));
        return nullptr;
      }
      case MSG_DrawRoundRectAA: {
        auto* r = MPARMPTR(const MSGS_DrawRoundRectAA*);
        add("roundrectaa " + Ints({r->x1, r->y1, r->x2, r->y2, r->radius, r->width}));
        return nullptr;
      }
      case MSG_DrawFillRoundRectEx: {
        auto* r = MPARMPTR(const MSGS_DrawFillRoundRectEx*);
        add("fillroundrect " + Ints({r->x1, r->y1, r->x2, r->y2, r->radius, r->outlined, r->width}) + " " +
            Hex(fill));
        return nullptr;
      }
      case MSG_DrawFrame3D: {
        auto* r = MPARMPTR(const MSGS_DrawFrame3D*);
        add("frame3d " + Ints({r->style, r->rect->left, r->rect->top, r->rect->right, r->rect->bottom}));
        return nullptr;
      }
      case MSG_DrawRect4Color: {
        auto* r = MPARMPTR(const MSGS_DrawRect4Color*);
        add("rect4color " + Ints({r->rect->left, r->rect->top, r->rect->right, r->rect->bottom}) + " " +
            Hex(r->left) + " " + Hex(r->bottom));
        return nullptr;
      }
      case MSG_DrawImageRect: {
        auto* r = MPARMPTR(const MSGS_DrawImageRect*);
        add("imagerect " + Ints({r->dst->left, r->dst->top, r->dst->right, r->dst->bottom}) +
            (r->src ? " src" : " whole"));
        return nullptr;
      }
      case MSG_DrawImage: {
        auto* r = MPARMPTR(const MSGS_DrawImage*);
        add("image " + Ints({r->x, r->y}));
        return nullptr;
      }
      case MSG_DrawImageRotated: {
        auto* r = MPARMPTR(const MSGS_DrawImageRotated*);
        add("imagerot " + Ints({r->x, r->y, r->w, r->h}));
        return nullptr;
      }
      case MSG_DrawFillTriangles: {
        auto* r = MPARMPTR(const MSGS_DrawTriangles*);
        add("triangles " + std::to_string(r->n) + Pts(r->corners, r->n * 3));
        return nullptr;
      }
      case MSG_DrawSetMode:
        mode = static_cast<int32_t>(mp);
        add("setmode " + std::to_string(mode));
        return nullptr;
      case MSG_DrawGetMode:
        return RtnInt(mode);
      case MSG_DrawSetDotted:
        dotted = mp != 0;
        add("setdotted " + std::to_string(mp));
        return nullptr;
      case MSG_DrawIsDotted:
        return dotted ? reinterpret_cast<void*>(uintptr_t{0x55}) : nullptr;
      default:
        add("other " + std::to_string(idMsg));
        return nullptr;
    }
  }
  int32_t lastTotal = 0;

  static std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
  }
};

// A dash source with a pattern of world lengths: dash, gap, dash, gap, ...
// t = 0 restarts it. A length still running over from the previous stretch
// is kept, so the pattern runs across calls as a line style's does.
class CDashSource final : public ILStyleIB {
 public:
  explicit CDashSource(std::vector<double> pattern) : m_pat(std::move(pattern)) {}
  int calls = 0;
  bool stuck = false;  // answers without moving t on
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_LSNextDash) return nullptr;
    auto* r = MPARMPTR(const MSGS_LSNextDash*);
    ++calls;
    if (stuck) return RtnU32(1);
    if (*r->t == 0) {
      m_i = 0;
      m_rest = m_pat[0];
    }
    const double len = *r->length;
    const int32_t pen = (m_i % 2 == 0) ? 1 : 0;
    const double left = (1.0 - *r->t) * len;
    if (len <= 0 || m_rest >= left) {
      m_rest -= left;
      *r->t = 1.0;
      return RtnU32(pen);
    }
    *r->t += m_rest / len;
    m_i = (m_i + 1) % m_pat.size();
    m_rest = m_pat[m_i];
    return RtnU32(pen);
  }

 private:
  std::vector<double> m_pat;
  size_t m_i = 0;
  double m_rest = 0;
};

// A fill painter that records the bounds it is asked to paint.
class CPainter final : public IFStyleIB {
 public:
  explicit CPainter(int32_t kind, uint32_t id = 0) : m_kind(kind), m_id(id) {}
  std::vector<std::string> log;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FSGetKind:
        return RtnInt(m_kind);
      case MSG_FSIsEditable:
        return RtnU32(m_kind != 0 ? 1 : 0);
      case MSG_DbId:
        return RtnU32(m_id);
      case MSG_FSPaintArea: {
        auto* r = MPARMPTR(const MSGS_FSPaintArea*);
        char b[128];
        std::snprintf(b, sizeof b, "area %g %g %g %g", r->bounds[0], r->bounds[1], r->bounds[2],
                      r->bounds[3]);
        log.push_back(b);
        return RtnU32(1);
      }
      case MSG_FSPaintRect: {
        auto* r = MPARMPTR(const MSGS_FSPaintRect*);
        log.push_back("rect " + Ints({r->rect->left, r->rect->top, r->rect->right, r->rect->bottom}));
        return RtnU32(1);
      }
      default:
        return nullptr;
    }
  }

 private:
  int32_t m_kind;
  uint32_t m_id;
};

// A style source: styles by id, with the ids of "Solid" and "No Fill".
class CStyleSource final : public IMObject {
 public:
  uint32_t solidId = 10, noFillId = 11;
  std::vector<std::pair<uint32_t, IMObject*>> styles;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FSGetSolidId:
        return RtnU32(solidId);
      case MSG_FSGetNoFillId:
        return RtnU32(noFillId);
      case MSG_IdxGet:
        for (auto& s : styles)
          if (s.first == static_cast<uint32_t>(mp)) return s.second;
        return nullptr;
      default:
        return nullptr;
    }
  }
};

// A document with a line-weight factor and shadow settings.
class CDoc final : public IMObject {
 public:
  int32_t factor = 1;
  GSHADOW shadow{4, 0.5f, 1, 128, {}};
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileGetLWFactor:
        return RtnInt(factor);
      case MSG_DocFileGetShadow:
        return &shadow;
      default:
        (void)mp;
        return nullptr;
    }
  }
};

// The session manager's settings, with the anti-aliasing option.
class CSession final : public IMObject {
 public:
  SESSSETTINGS s{};
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_SessGetSettings ? &s : nullptr;
  }
};

// A fill-area builder that keeps closed contours as given and joins open
// paths in the order they came (enough for outlines sent end to end), then
// hands the area back to its renderer as a path.
class CBuilder final : public IGeoProc {
 public:
  explicit CBuilder(IGeoProc* parent) : m_parent(parent) {}
  std::vector<std::string> log;
  std::vector<std::vector<GPOINT3D>> closed;
  std::vector<GPOINT3D> open;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GFCAddPgon2:
      case MSG_GFCAddPath2:
      case MSG_GFCAddPgon3:
      case MSG_GFCAddPath3: {
        auto* r = MPARMPTR(const MSGS_GFCPath*);
        const bool is3 = idMsg == MSG_GFCAddPgon3 || idMsg == MSG_GFCAddPath3;
        std::vector<GPOINT3D> pts;
        for (uint32_t i = 0; i < r->n; ++i) {
          if (is3) {
            pts.push_back(static_cast<const GPOINT3D*>(r->points)[i]);
          } else {
            auto p = static_cast<const GPOINT2D*>(r->points)[i];
            pts.push_back({p.x, p.y, 0});
          }
        }
        log.push_back(std::to_string(idMsg) + " " + std::to_string(r->n));
        if (idMsg == MSG_GFCAddPgon2 || idMsg == MSG_GFCAddPgon3) {
          closed.push_back(pts);
        } else {
          for (auto& p : pts)
            if (open.empty() || p.x != open.back().x || p.y != open.back().y) open.push_back(p);
        }
        return nullptr;
      }
      case MSG_GFCReset:
        log.push_back("reset");
        closed.clear();
        open.clear();
        return nullptr;
      case MSG_GFCJoin:
        log.push_back("join");
        if (!open.empty()) closed.push_back(open);
        open.clear();
        return nullptr;
      case MSG_GPFClipFill:
        log.push_back("fill");
        m_parent->Msg(MSG_GPPathBegin, 0);
        for (auto& c : closed) {
          for (auto& p : c) m_parent->Msg(MSG_GPPathVertex, MpPtr(&p));
          m_parent->Msg(MSG_GPPathVertex, 0);
        }
        m_parent->Msg(MSG_GPPathEnd, 0);
        return nullptr;
      case MSG_GPFClipStroke:
        log.push_back("stroke");
        for (auto& c : closed)
          for (size_t i = 0; i + 1 < c.size(); ++i) {
            GLINE3D l{c[i], c[i + 1]};
            m_parent->Msg(MSG_GPLine3, MpPtr(&l));
          }
        return nullptr;
      case MSG_GPFClipBounds: {
        if (closed.empty()) return nullptr;
        auto* b = MPARMPTR(double*);
        b[0] = b[2] = closed[0][0].x;
        b[1] = b[3] = closed[0][0].y;
        for (auto& c : closed)
          for (auto& p : c) {
            b[0] = std::fmin(b[0], p.x), b[2] = std::fmax(b[2], p.x);
            b[1] = std::fmax(b[1], p.y), b[3] = std::fmin(b[3], p.y);
          }
        return RtnU32(1);
      }
      default:
        return nullptr;
    }
  }

 private:
  IGeoProc* m_parent;
};

// A drawing font that records what it is asked and measures every text as
// ten world units wide.
class CFont final : public IMObject {
 public:
  std::vector<std::string> log;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GFontGetTTF:
        log.push_back("getttf");
        return nullptr;
      case MSG_GFontMeasure2:
      case MSG_GFontMeasure3:
        log.push_back(idMsg == MSG_GFontMeasure2 ? "measure2" : "measure3");
        *MPARMPTR(const MSGS_GFontMeasure*)->width = 10;
        return nullptr;
      case MSG_GFontFarBox2: {
        auto* r = MPARMPTR(MSGS_GFontBox2*);
        log.push_back("farbox2");
        const double x = r->rec->origin.x, y = r->rec->origin.y;
        GPOINT2D b[5] = {{x - 2, y - 2}, {x + 12, y - 2}, {x + 12, y + 4}, {x - 2, y + 4}, {x - 2, y - 2}};
        for (int i = 0; i < 5; ++i) r->out[i] = b[i];
        return nullptr;
      }
      case MSG_GFontBaseLine2: {
        auto* r = MPARMPTR(MSGS_GFontBaseLine2*);
        log.push_back("baseline2");
        const double x = r->rec->origin.x, y = r->rec->origin.y;
        r->out[0] = {x, y};
        r->out[1] = {x + r->width * std::cos(r->rec->angle), y + r->width * std::sin(r->rec->angle)};
        return nullptr;
      }
      case MSG_GFontBaseLine3: {
        auto* r = MPARMPTR(MSGS_GFontBaseLine3*);
        log.push_back("baseline3");
        r->out[0] = r->rec->origin;
        r->out[1] = {r->rec->origin.x + r->width, r->rec->origin.y, r->rec->origin.z};
        return nullptr;
      }
      case MSG_GFontDraw2:
        log.push_back("draw2");
        return nullptr;
      case MSG_GFontDraw3:
        log.push_back("draw3");
        return nullptr;
      case MSG_GFontDrawCB:
        log.push_back("drawcb");
        return nullptr;
      default:
        return nullptr;
    }
  }
};

// The global table with the curve service, made once for each test.
class CurveSlot {
 public:
  CurveSlot() {
    GetGPAdr();
    if (!pgp[hGCurve]) m_made = MakeGCurve();
  }
  ~CurveSlot() {
    if (!m_made) return;
    m_made->Release();
    pgp[hGCurve] = nullptr;
  }

 private:
  IMObject* m_made = nullptr;
};

// A renderer over a recording device of w x h pixels, 96 dpi.
struct RecRig {
  CurveSlot curves;
  MRef<CRecDraw> dev{new CRecDraw};
  MRef<CGDraw> gd{CGDraw::Make(nullptr)};
  MRef<CBuilder> builder{new CBuilder(gd.get())};
  explicit RecRig(int32_t w = 400, int32_t h = 300) {
    gd->SetFillBuilder(builder.get());
    const RECT rc{0, 0, w - 1, h - 1};
    MSGS_GPSetDevice d{dev.get(), &rc, 0, 0};
    gd->Msg(MSG_GPSetDevice, MpPtr(&d));
    gd->Msg(MSG_GPSetView, 0);
  }
  ~RecRig() { gd->SetFillBuilder(nullptr); }
  template <class T>
  void* Send(MSGID id, const T* rec) {
    return gd->Msg(id, MpPtr(rec));
  }
  void* Send(MSGID id, MPPTR v = 0) { return gd->Msg(id, v); }
  // A two-dimensional view of the world box, kind 12: no margin.
  void View2D(double x0, double y0, double x1, double y1) {
    GEXT3 box{{x0, y0, 0}, {x1, y1, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    Send(MSG_GPStdView, &sv);
  }
};

}  // namespace rkit
