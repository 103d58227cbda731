// Binding: the plug-in makes its service while it is being loaded, or when a
// program that links it calls InitCipherBox.
#include <dlfcn.h>
#include <link.h>

#include "CipherBox.h"
#include "tarnc/GlobalPtrs.h"

namespace {

void Bind(void* hModule) {
  GetGPAdr();
  if (CipherBoxGlobals().service) return;  // bound already
  MakeCipherBox(hModule);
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

// The service's code goes away with the module: a service still registered
// then is taken out of its list and slot first.
__attribute__((destructor)) void OnUnload() {
  CipherBoxState& g = CipherBoxGlobals();
  if (!g.hModule || !g.service) return;
  CCipherBox* service = g.service;
  if (service->DbParent()) service->DbRemove();
  service->Release();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitCipherBox() { Bind(nullptr); }
