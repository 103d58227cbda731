#include <string>

#include "Application.h"

int main(int argc, char** argv) {
  // The framework reads the split arguments itself; the joined line is kept
  // for the entry's sake.
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    line += argv[i];
  }
  static int instance;
  return WinMain(&instance, nullptr, line.data(), 0);
}
