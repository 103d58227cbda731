// Serves the generated stroke font ("stdtext.fnt", built into the folder
// VELMORA_DRAWING_FONTS names) as the resource pack would, for the
// benchmarks that draw text without the program, and the canvas they draw
// it on.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "SessionStandInImpl.h"
#include "tarne.h"

namespace benchstand {

class CFontPack final : public IMObject {
 public:
  CFontPack() {
    std::ifstream in(VELMORA_DRAWING_FONTS "/stdtext.fnt", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_PackFindAny || bytes.empty()) return nullptr;
    auto* r = MPARMPTR(const MSGS_PackFindAny*);
    if (r->size) *r->size = static_cast<int32_t>(bytes.size());
    return bytes.data();
  }
  std::string bytes;
};

// A back buffer of w x h pixels through the renderer, its standard view
// over a 960 x 540 world box, with the stand-in session and the font pack
// in their slots while it lives; font is null when the build's pack folder
// lacks the font.
struct FontCanvas {
  FontCanvas(int32_t w, int32_t h) : img(MakeMemDrawImage(w, h, nullptr)) {
    GetGPAdr();
    pgp[hSessionMgr] = &session;
    oldPack = pgp[hPackMgr];
    pgp[hPackMgr] = &pack;
    font = static_cast<IMObject*>(mgr->Msg(MSG_GFontGet, MpPtr(u"stdtext.fnt")));
    img->ImgSetDraw(d);
    const RECT rc{0, 0, w - 1, h - 1};
    MSGS_GPSetDevice sd{d, &rc, 96, 96};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box{{0, 0, 0}, {960, 540, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  ~FontCanvas() {
    if (font) font->Release();
    mgr->Release();
    pgp[hPackMgr] = oldPack;
    pgp[hSessionMgr] = nullptr;
    img->ImgSetDraw(nullptr);
    gd->Release();
    d->Release();
    img->Release();
  }
  CSession session;
  CFontPack pack;
  IMObject* oldPack = nullptr;
  IBkImage* img;
  IDraw* d = MakeDraw(img);
  IGeoProc* gd = MakeGDraw(nullptr);
  IMObject* mgr = MakeFontMgr();
  IMObject* font = nullptr;
};

}  // namespace benchstand
