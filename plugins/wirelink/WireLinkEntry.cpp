// Binding: the plug-in makes its plug-in object and its service while it is
// being loaded, or when a program that links it calls InitWireLink.
#include <dlfcn.h>
#include <link.h>

#include "WireLinkImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/XPMgr.h"

namespace {

void Bind(void* hModule) {
  GetGPAdr();
  WireLinkState& g = WireLinkGlobals();
  if (g.xp) return;  // bound already
  g.xp = new CWireLinkXP(hModule);
}

// The loaded object this code belongs to, or null when it is linked into the
// program itself (the main program's link map has an empty name).
void* OwnModule() {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&OwnModule), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      !map || !map->l_name || !map->l_name[0])
    return nullptr;
  return map;  // what dlopen answers for this object
}

__attribute__((constructor)) void OnLoad() {
  if (void* module = OwnModule()) Bind(module);
}

// The objects' code goes away with the module: the service leaves its slot
// and the plug-in object its list first.
__attribute__((destructor)) void OnUnload() {
  WireLinkState& g = WireLinkGlobals();
  if (!g.hModule) return;
  if (g.service) g.service->Release();
  if (CWireLinkXP* xp = g.xp) {
    if (xp->DbParent()) xp->DbRemove();
    xp->Release();
  }
}

}  // namespace

WireLinkState& WireLinkGlobals() {
  static WireLinkState state;
  return state;
}

CWireLinkXP::CWireLinkXP(void* hModule) : CDbObject(GPObj(hXPList), kWireLinkModuleId) {
  WireLinkState& g = WireLinkGlobals();
  g.hModule = hModule;
  if (IMObject* xp = GPObj(hXPMgr)) {
    g.slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kWireLinkModuleId)));
    g.rscBase = static_cast<uint32_t>(g.slot) << 16;
  }
  g.xp = this;
  MakeWireLink();
}

CWireLinkXP::~CWireLinkXP() {
  WireLinkState& g = WireLinkGlobals();
  if (g.xp == this) g.xp = nullptr;
}

void* CWireLinkXP::Msg(MSGDISPATCH) {
  if (idMsg == MSG_DbOType) return RtnU32(kWireLinkOType);
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) MSGFWDBASE(CDbObject);
  return IM_RTN_IGNORED;
}

extern "C" __attribute__((visibility("default"))) void InitWireLink() { Bind(nullptr); }
