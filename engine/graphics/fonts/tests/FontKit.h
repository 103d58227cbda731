// Stand-ins around the drawing fonts under test: a resource pack that serves
// named byte blocks, a services object that refuses every file and records
// the paths asked for, and a processor that records, through its own
// transformation stack, the lines, arcs and polylines the fonts send.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/PackMgr.h"
#include "tarnc/Svc.h"
#include "tarnc/TMStack.h"
#include "tarne/GFont.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

// Each UTF-16 unit outside ASCII becomes one '?', which is enough for naming a test case.
inline std::string Utf8(const std::u16string& s) {
  std::string o;
  for (char16_t c : s) o += static_cast<char>(c < 128 ? c : '?');
  return o;
}

class CFakePack final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_PackFindAny) return nullptr;
    auto* r = MPARMPTR(const MSGS_PackFindAny*);
    // The name is recorded before the search, so lookups that find nothing count too, and a test
    // can check that a missing file is asked for only once.
    asked.push_back(r->name);
    // Named resources are found without regard to case, as in the real packs.
    auto fold = [](std::u16string t) {
      // t is a copy, so neither the map's key nor the requested name changes.
      for (char16_t& c : t)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      return t;
    };
    auto it = files.begin();
    while (it != files.end() && fold(it->first) != fold(r->name)) ++it;
    if (it == files.end()) return nullptr;
    if (r->size) *r->size = static_cast<int32_t>(it->second.size());
    // The pointer leads into the map's own vector: a font may keep it only while that entry stays
    // unchanged, and must not free it.
    return it->second.data();
  }
  std::map<std::u16string, Bytes> files;
  std::vector<std::u16string> asked;
};

class CFakeSvc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    // Every message gets null, a file read included; only the path is kept.
    if (idMsg == MSG_SvcReadFile) asked.push_back(MPARMPTR(const MSGS_SvcReadFile*)->path);
    return nullptr;
  }
  std::vector<std::u16string> asked;
};

// Puts the fakes into their slots for the life of the holder.
class Slots {
 public:
  Slots() {
    GetGPAdr();
    m_pack = pgp[hPackMgr];
    m_svc = pgp[hServices];
    pgp[hPackMgr] = &pack;
    pgp[hServices] = &svc;
  }
  // The former objects go back before the members pack and svc are destroyed, so the slots never
  // point at dead fakes. Nested holders must end in reverse order.
  ~Slots() {
    pgp[hPackMgr] = m_pack;
    pgp[hServices] = m_svc;
  }
  CFakePack pack;
  CFakeSvc svc;

 private:
  IMObject* m_pack;
  IMObject* m_svc;
};

class CRecorder final : public IGeoProc {
 public:
  CRecorder() : m_tms(MakeTMStack()) {}
  ~CRecorder() override { m_tms->Release(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPGetTMStack:
        // The fonts get the very stack that Tf applies, so whatever placement they push shows in
        // the logged coordinates.
        return m_tms;
      case MSG_GPTMChanged:
        ++tmChanged;
        return nullptr;
      case MSG_GPLine2: {
        auto* l = MPARMPTR(const GLINE2D*);
        // The points are transformed as copies, because the font's record is const.
        GPOINT2D a = l->start, b = l->end;
        Tf(&a);
        Tf(&b);
        log.push_back("L " + Num(a.x) + " " + Num(a.y) + " " + Num(b.x) + " " + Num(b.y));
        return nullptr;
      }
      case MSG_GPArc2: {
        auto* a = MPARMPTR(const GARC2D*);
        GPOINT2D c = a->circle.centre;
        Tf(&c);
        // Only the centre goes through the stack. Radius, start and sweep are logged as the font
        // sent them, so a scale or turn on the stack does not show in them.
        log.push_back("A " + Num(c.x) + " " + Num(c.y) + " " + Num(a->circle.radius) + " " + Num(a->start) +
                      " " + Num(a->sweep));
        return nullptr;
      }
      case MSG_GPPoly2: {
        auto* p = MPARMPTR(const MSGS_GPPoints2*);
        std::string s = "P " + std::to_string(p->n);
        for (uint32_t i = 0; i < p->n; ++i) {
          GPOINT2D q = p->points[i];
          Tf(&q);
          s += " " + Num(q.x) + " " + Num(q.y);
        }
        log.push_back(s);
        return nullptr;
      }
      default:
        // Unhandled messages leave their arguments untouched. After MSG_GPPixelSize, for example,
        // the TrueType font keeps its own preset of 1/16 of the height, 0.625 for a height of 10.
        return nullptr;
    }
  }
  // Nine fixed decimals let logs be compared as text. A tiny negative such as -1e-12 would print
  // as "-0.000000000", hence the single spelling of zero.
  static std::string Num(double v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.9f", v);
    // One spelling of zero.
    return std::string(b) == "-0.000000000" ? "0.000000000" : b;
  }
  int tmChanged = 0;
  std::vector<std::string> log;

 private:
  void Tf(GPOINT2D* p) { m_tms->Msg(MSG_TMSTformP2, MpPtr(p)); }
  ITMStack* m_tms;
};

inline GTEXT2D Record(double height, int32_t just = 0, double angle = 0, GPOINT3D origin = {0, 0, 0}) {
  GTEXT2D r{};
  r.height = height;
  // A spacing of 1 adds no gap between lines, since the TrueType font scales its gap by spacing -
  // 1.
  r.spacing = 1.0;
  r.angle = angle;
  r.just = just;
  r.origin = origin;
  r.orient = {1, 0, 0, 0};
  return r;
}

inline double Measure(IMObject* font, const GTEXT2D& rec, const char16_t* text) {
  // The -1 remains when a font writes no width. The TrueType font does so here, as it returns
  // early without a processor, and the tests rely on a result that is not above 0.
  double w = -1;
  MSGS_GFontMeasure m{nullptr, &rec, text, &w};
  font->Msg(MSG_GFontMeasure2, MpPtr(&m));
  return w;
}

inline std::vector<std::string> Draw(IMObject* font, const GTEXT2D& rec, const char16_t* text) {
  // Each call has a fresh recorder, so the log holds this text's primitives alone. It stays empty
  // for the TrueType font, which draws through its layout font.
  CRecorder gp;
  MSGS_GFontDraw d{&gp, &rec, text};
  font->Msg(MSG_GFontDraw2, MpPtr(&d));
  return gp.log;
}

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty block, not an error.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The oracle's lines for the codes at the given height; fails the test
// when python3 is missing.
inline std::vector<std::string> Oracle(const std::string& file, double height, const std::u16string& text) {
  // The file name is quoted for the shell, and the height is written with six decimals, 10 as
  // 10.000000.
  std::string cmd = "/usr/bin/python3 " VELMORA_SOURCE_DIR "/engine/graphics/fonts/tests/font_oracle.py '" +
                    file + "' " + std::to_string(height);
  // Characters travel as decimal codes, "AB" as 65 66, so no text needs shell quoting.
  for (char16_t c : text) cmd += " " + std::to_string(static_cast<unsigned>(c));
  // Error output joins the lines, so a failed run shows its message in the comparison.
  cmd += " 2>&1";
  std::vector<std::string> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {"popen failed"};
  std::string all;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  const int rc = pclose(p);
  std::istringstream in(all);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  // The extra line makes a failed run differ from the font's output. rc is the raw wait status, so
  // on Linux an exit code of 1 reads as 256.
  if (rc != 0) out.push_back("oracle exit " + std::to_string(rc));
  return out;
}

// Our side in the oracle's form: the primitives, then "W width".
inline std::vector<std::string> Ours(IMObject* font, double height, const std::u16string& text) {
  // One record serves both drawing and measuring, at the origin, unturned and with justification
  // 0, so the coordinates carry no placement of the test's own.
  const GTEXT2D rec = Record(height);
  std::vector<std::string> out = Draw(font, rec, text.c_str());
  out.push_back("W " + CRecorder::Num(Measure(font, rec, text.c_str())));
  return out;
}

}  // namespace fonttest
