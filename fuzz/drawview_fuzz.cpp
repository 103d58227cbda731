// A drawing opened as the program opens one and drawn once, as its window
// would show it, on a small raster: every visible entity of the drawing
// through the renderer, with the program's drawing and layout fonts. What a
// drawing holds (a text of any height, a curve of any size, any number of
// points) draws in bounded time and memory; the limits that scripts/fuzz.sh
// sets on each input make anything else a finding.
//
// Seeds: fuzz/seeds/drawview holds the drawings of the round trip's seeds,
// and the loader's version 49 fixture (oldgen.py make 49, with its font
// table) with one text at the origin, where the view looks, in its font
// entry "Arial", added by the outside writer of the tests: 0.2, 1,000 and
// 1,000,000 units high (text-ordinary, text-1000, text-1e6).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzDrawing.h"
#include "FuzzInput.h"
#include "doc/DocFileMsgs.h"
#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Image.h"
#include "tarnc/SystemM.h"
#include "tarne.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"

namespace {

constexpr int32_t kWidth = 96, kHeight = 64;

// The folder the drawing is written to, made once for the run. The user's
// font folder there names the layout fonts' default face after the free
// font that stands in for it, for builds without the built-in pack.
const std::string& WorkDir() {
  static const std::string dir = [] {
    char d[] = "/tmp/veldrawviewXXXXXX";
    if (!::mkdtemp(d)) Fail("no folder for the drawing");
    const std::string home(d);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    for (const char* sub : {"/.local", "/.local/share", "/.local/share/fonts"})
      ::mkdir((home + sub).c_str(), 0700);
    for (const char* font : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})
      if (::access(font, R_OK) == 0 && ::symlink(font, (home + "/.local/share/fonts/arial.ttf").c_str()) == 0)
        break;
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    if (!pgp[hFontMgr2]) MakeFontMgr2();
    if (!pgp[hFontMgr]) pgp[hFontMgr] = MakeFontMgr();
    return home;
  }();
  return dir;
}

// Every visible entity of the drawing's lists, each once, as the window's
// redraw sends them.
void DrawAll(veldb::CVelFile* doc, IGeoProc* gp) {
  IDbObject* entities = doc->Entities();
  if (!entities) return;
  MRef<IDbEnumObj> e(entities->DbGetEnum());
  if (!e) return;
  while (IDbObject* o = e->DbEnumNext())
    if (AsBool(o->Msg(MSG_EntIsVisible, 0))) o->Msg(MSG_EntDraw, MpPtr(gp));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string& dir = WorkDir();
  veldb::CVelFile* doc = OpenFuzzedDrawing(dir, data, size);
  if (!doc) return 0;
  {
    MRef<IImage> image(MakeImage(kWidth, kHeight));
    MRef<IDraw> draw(image ? MakeDraw(image.get()) : nullptr);
    MRef<IGeoProc> gp(MakeGDraw(nullptr));
    if (!draw || !gp) Fail("no raster to draw on");
    const RECT rc{0, 0, kWidth - 1, kHeight - 1};
    MSGS_GPSetDevice dev{draw.get(), &rc, 96, 96};
    gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
    // A few units across from the origin, as a new window looks at a drawing.
    const GEXT3 box{{0, 0, 0}, {12, 8, 0}, 1, {}};
    MSGS_GPStdView view{9, 0, &box, 0, {}};
    gp->Msg(MSG_GPStdView, MpPtr(&view));
    gp->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
    DrawAll(doc, gp.get());
  }
  CloseDrawing(doc);
  return 0;
}
