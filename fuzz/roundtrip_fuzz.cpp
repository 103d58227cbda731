// A drawing opened as the program opens one, saved in each generation the
// program writes (".vm7", version 25, and ".vmdwg", version 49) and opened
// again: whatever the first open read without a complaint, the writer puts
// down so that the reader takes it again without a complaint. A damaged
// record in the saved file would open it read-only with the damage alert,
// and the user would lose what the record held at the next save elsewhere.
//
// Seeds: fuzz/seeds/roundtrip holds drawings of every generation (versions
// 49, 45, 42, 40, 25, 24, 21 and 20, plain and imploded) written with the
// plug-in's own record writers or by the outside writer of the tests, and
// drawings with values an older generation cannot hold as they stand (a text
// spacing near the float range's end, which version 25 stores in percent),
// and a drawing with records of kinds and types the system does not know,
// some too wide for an older generation's frame.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzDrawing.h"
#include "FuzzInput.h"
#include "doc/DocFileMsgs.h"
#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/SystemM.h"

namespace {

// The folder the drawings are written to, made once for the run.
const std::string& WorkDir() {
  static const std::string dir = [] {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    char d[] = "/tmp/velroundtripXXXXXX";
    if (!::mkdtemp(d)) Fail("no folder for the drawings");
    return std::string(d);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string& dir = WorkDir();
  veldb::CVelFile* doc = OpenFuzzedDrawing(dir, data, size);
  if (!doc) return 0;
  // A drawing that opened damaged is read-only: it is not saved.
  if (!doc->ReadOnly()) {
    for (const char* ext : {".vm7", ".vmdwg"}) {
      const std::string out = dir + "/out" + ext;
      ::unlink(out.c_str());
      // A save refused with its reason loses nothing: the question here is
      // what a save that succeeded wrote.
      if (!doc->SaveAs(veldb::FromUtf8(out).c_str())) continue;
      veldb::CVelFile* again = OpenDrawing(out);
      if (!again) Fail("a saved drawing could not be opened");
      if (again->ReadOnly()) {
        std::fprintf(stderr, "%s: %s\n", ext, veldb::ToUtf8(again->LastAlert()).c_str());
        Fail("the reader refused what the writer wrote");
      }
      CloseDrawing(again);
    }
  }
  CloseDrawing(doc);
  return 0;
}
