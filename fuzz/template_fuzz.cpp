// A dialog template made by the fuzzer, read by the control factory into a
// tree of containers under a parent: the interpretation ends, refuses what
// it cannot read without writing outside its line buffer or parent stack,
// and what it made is laid out and released without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnw/BkImage.h"
#include "tarnw/Container.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/WinApp.h"
#include "tarnw/Window.h"

// The libFuzzer build compiles the controls alone, with no shell and no
// drawing surface: windows, drawing interfaces and screen captures are never
// made, and quitting is refused. The replay build links the whole window
// framework, whose own functions answer so without a shell.
#ifndef FUZZ_WITH_FRAMEWORK
bool WinAppRequestQuit() { return false; }
IWindow* MakeWindow(WINTYPE, IControl*, int32_t, int32_t, int32_t, int32_t, bool, bool) { return nullptr; }
IDraw* MakeDraw(IImage*) { return nullptr; }
IBkImage* MakeScreenCapture() { return nullptr; }

// The print dialog among the controls asks the print manager for its PDF
// file; the interpreter runs without one, so no dialog here ever prints.
bool PrnSetOutputFile(IMObject*, const char16_t*) { return false; }
bool PrnNeedsOutputFile(IMObject*) { return false; }
#endif

namespace {

// "PANEL,id,location": a plain control, so that locations of every mode and
// edge value are placed.
IControl* MakePanel(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = *cursor;
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  auto* c = new CControl(*parent, static_cast<uint32_t>(id));
  c->Ctl()->CtlSetLoc(&loc);
  *cursor = p;
  return c->Ctl();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IMObject* mgr = [] {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    IMObject* m = MakeMakeMgr();
    MSGS_MakeRegister r{0, u"PANEL", MakePanel};
    m->Msg(MSG_MakeRegister, MpPtr(&r));
    return m;
  }();
  if (size > 1 << 17) return 0;
  // Bytes as 8-bit text: the template keywords and fields are ASCII.
  std::u16string text(data, data + size);
  CControl root(nullptr, 1);
  MSGS_MakeFromTemplate r{root.Ctl(), text.c_str()};
  mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r));
  RECT all{0, 0, 640, 480};
  root.Ctl()->CtlResize(&all);
  (void)root.Ctl()->CtlFindXY(320, 240);
  return 0;
}
