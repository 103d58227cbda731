// Binding: the plug-in makes its object and registers its keywords while it
// is being loaded. It has no initialiser of its own for programs that link it.
#include <dlfcn.h>
#include <link.h>

#include <new>

#include "DraftOps.h"

namespace {

// The loaded object this code belongs to, or null when it is linked into the
// program itself (the main program's link map has an empty name).
void* OwnModule() {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&OwnModule), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      !map || !map->l_name || !map->l_name[0])
    return nullptr;
  return map;
}

__attribute__((constructor)) void OnLoad() {
  void* module = OwnModule();
  if (!module) return;
  GetGPAdr();
  if (draftops::Globals().plugin) return;
  // Without memory the plug-in offers no keywords; loading still succeeds.
  (void)new (std::nothrow) draftops::CDraftOps(module);
}

// The object's code goes away with the module: it leaves the plug-in list
// first.
__attribute__((destructor)) void OnUnload() {
  draftops::DraftOpsState& g = draftops::Globals();
  if (!g.hModule || !g.plugin) return;
  IMObject* plugin = g.plugin;
  g.plugin = nullptr;
  plugin->Msg(MSG_DbRemove, 0);
  plugin->Release();
}

}  // namespace
