/*
 * Holds one process-wide table of object pointers, reached through pgp, which InitGPPtrs clears.
 */
#include "tarnc.h"

namespace {
IMObject* g_table[GP_SLOT_COUNT] = {};
}  // namespace

IMObject** pgp = g_table;

IMObject** GetGPAdr() {
  pgp = g_table;
  return pgp;
}

void InitGPPtrs() {
  for (uint32_t i = 0; i < GP_SLOT_COUNT; ++i) pgp[i] = nullptr;
}
