// Binding: the plug-in makes its object while the module is being loaded, or
// when a program that links it calls InitVelDb.
#include <dlfcn.h>
#include <link.h>

#include "doc/VelDb.h"
#include "entities/EntityHeap.h"
#include "entities/VelEntity.h"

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
  if (void* module = OwnModule()) {
    GetGPAdr();
    veldb::BindVelDb(module);
  }
}

// The plug-in's code goes away with the module: its object leaves the
// plug-in list first, and the entity heap gives back its empty slabs.
__attribute__((destructor)) void OnUnload() {
  veldb::EntityHeap::ReleaseSpares();
  veldb::ReleaseKeptExtents();
  veldb::VelDbState& g = veldb::VelDbGlobals();
  if (!g.hModule || !g.plugin) return;
  auto* plugin = static_cast<IDbObject*>(g.plugin);
  if (plugin->DbParent()) plugin->DbRemove();
  g.plugin->Release();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitVelDb() {
  GetGPAdr();
  veldb::BindVelDb(nullptr);
}
