// The built-in resource pack, made from resources/ by the build and taken
// into the library's read-only data as it is.
#include "tarnc/PackMgr.h"

#ifndef VELMORA_PACK_FILE
#error "VELMORA_PACK_FILE names the built pack"
#endif

asm(".pushsection .rodata.velmora_pack,\"a\",@progbits\n"
    ".balign 16\n"
    ".hidden velmora_pack_begin\n"
    ".hidden velmora_pack_end\n"
    "velmora_pack_begin:\n"
    ".incbin \"" VELMORA_PACK_FILE
    "\"\n"
    "velmora_pack_end:\n"
    ".popsection\n");

extern "C" __attribute__((visibility("hidden"))) const uint8_t velmora_pack_begin[];
extern "C" __attribute__((visibility("hidden"))) const uint8_t velmora_pack_end[];

const uint8_t* PackBuiltin(uint32_t* size) {
  if (size) *size = static_cast<uint32_t>(velmora_pack_end - velmora_pack_begin);
  return velmora_pack_begin;
}
