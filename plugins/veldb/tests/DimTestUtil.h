// Helpers of the dimension tests: a processor that records what a
// dimension sends, a host that records arrowheads, a font of known widths,
// and the python3 runs that judge them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "PythonPeer.h"
#include "entities/VelDim.h"
#include "tarnc/Str.h"
#include "tarne/GFont.h"

namespace vtest {

// A text's width in this font: 0.6 of the height for every code unit.
constexpr double kGlyphWidth = 0.6;

class CFakeFont final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GFontMeasure2) {
      auto* m = MPARMPTR(MSGS_GFontMeasure*);
      size_t n = 0;
      while (m->text[n]) ++n;
      *m->width = kGlyphWidth * m->rec->height * static_cast<double>(n);
      ++measured;
      return nullptr;
    }
    if (idMsg == MSG_GFontFarBox2) {
      // The box from the justification point along the text, one height
      // high, closed.
      auto* b = MPARMPTR(MSGS_GFontBox2*);
      const double x = b->rec->origin.x, y = b->rec->origin.y, w = b->width, h = b->rec->height;
      const GPOINT2D pts[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
      for (int i = 0; i < 5; ++i) b->out[i] = pts[i];
      return nullptr;
    }
    return nullptr;
  }
  int measured = 0;
};

// One line per primitive: its kind and its numbers, the text last.
class CRecordProc final : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPLine2: {
        const auto* l = MPARMPTR(const GLINE2D*);
        Add("line", {l->start.x, l->start.y, l->end.x, l->end.y});
        break;
      }
      case MSG_GPArc2: {
        const auto* a = MPARMPTR(const GARC2D*);
        Add("arc", {a->circle.centre.x, a->circle.centre.y, a->circle.radius, a->start, a->sweep});
        break;
      }
      case MSG_GPPoly2: {
        const auto* p = MPARMPTR(const MSGS_GPPoints2*);
        std::vector<double> v;
        for (uint32_t i = 0; i < p->n; ++i) {
          v.push_back(p->points[i].x);
          v.push_back(p->points[i].y);
        }
        Add("poly", v);
        break;
      }
      case MSG_GPFillRect2:
      case MSG_GPRect2: {
        const auto* r = MPARMPTR(const GPRECT2*);
        Add(idMsg == MSG_GPRect2 ? "rect" : "fillrect", {r->x, r->y, r->w, r->h});
        break;
      }
      case MSG_GPTextBox: {
        const auto* t = MPARMPTR(const MSGS_GPTextBox*);
        Add("textbox",
            {t->height, t->corners[0].x, t->corners[0].y, t->corners[1].x, t->corners[1].y,
             static_cast<double>(t->align)},
            t->text ? t->text->StrPtr() : nullptr);
        break;
      }
      case MSG_GPTextLine:
        if (lineHeight > 0) {
          *MPARMPTR(const MSGS_GPTextLine*)->result = lineHeight;
          return RtnBool(true);
        }
        break;
      case MSG_GPSetLColor:
        Add("lcolor", {static_cast<double>(static_cast<uint32_t>(mp))});
        break;
      case MSG_GPSetFColor:
        Add("fill", {static_cast<double>(static_cast<uint32_t>(mp))});
        break;
      case MSG_GPText2: {
        const auto* t = MPARMPTR(const MSGS_GPText2*);
        Add("text",
            {t->rec->origin.x, t->rec->origin.y, t->rec->angle, double(t->rec->just), double(t->background),
             t->rec->height},
            t->text);
        break;
      }
      default:
        break;
    }
    return nullptr;
  }
  void Add(const char* kind, const std::vector<double>& v, const char16_t* text = nullptr) {
    Prim p{kind, v, {}};
    if (text)
      for (const char16_t* t = text; *t; ++t) p.text.push_back(*t);
    prims.push_back(std::move(p));
  }
  struct Prim {
    std::string kind;
    std::vector<double> v;
    std::u16string text;
  };
  std::vector<Prim> prims;
  double lineHeight = 0;  // the height a box text lays out to; 0: not measured
};

class CRecordHost final : public veldb::IDimHost {
 public:
  explicit CRecordHost(CRecordProc* rec) : m_rec(rec) {}
  bool SetDrawAttrs(IGeoProc*) override { return allow; }
  void DrawArrowHead(IGeoProc*, const veldb::ASTY& st, const GPOINT2D& tip, double dir) override {
    m_rec->Add("arrow", {tip.x, tip.y, dir, st.length});
  }
  uint32_t BkColor() override { return 0xFFFFFFF0u; }
  bool allow = true;

 private:
  CRecordProc* m_rec;
};

// A text as the code units python prints: numbers separated by blanks.
inline std::string Units(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) out += (out.empty() ? "" : " ") + std::to_string(unsigned(u));
  return out;
}

inline std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// A text as a python string literal of its code units.
inline std::string PyText(const std::u16string& s) {
  std::string out = "''.join(map(chr, [";
  for (char16_t u : s) out += std::to_string(unsigned(u)) + ",";
  return out + "]))";
}

inline std::string PeerDir() { return std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer"; }

}  // namespace vtest
