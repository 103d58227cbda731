#include <cstdio>

#include "tarnc.h"

int main(int argc, char** argv) {
  GetGPAdr();
  InitGPPtrs();
  std::printf("Velmora %s\n", VELMORA_VERSION);
  return 0;
}
