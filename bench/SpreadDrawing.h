// Drawings for the scale benchmarks, written by the outside python3 writer
// of the drawing file: lines, circles, arcs, 8-point polylines and texts in
// turn in the COMMON sheet, opaque black as "LINE" makes them (a colour of 0
// has no alpha, and the device would write none of their pixels).
//
// The lattice puts small entities ten units apart. The spread drawing is
// shaped as drafters draw: entities at random over a 1000-unit square, their
// sizes spread from a unit to the whole sheet (walls and grid lines across
// it, large circles, texts everywhere), so that many cross most of the view.
#pragma once

#include <string>

#include "PythonPeer.h"

namespace vbench {

enum class DrawingShape { kLattice, kSpread };

inline const char* ShapeName(DrawingShape s) { return s == DrawingShape::kLattice ? "lattice" : "spread"; }

// Sizes are log-uniform between 1 and 1000 units (a third of them over 100);
// the seed is fixed, so each run draws the same drawing.
constexpr char kWriteDrawingScript[] = R"(
import sys, struct, math, random
sys.path.insert(0, PEERDIR)
import velfile, velbodies as vb
tail = bytes.fromhex(vb.make_record(vb.TEXT2, 49, {"origin": [0, 0], "text": "Room",
                                                   "txstyle": {"height": 2}})["body"])[16:]
P = struct.pack
rnd = random.Random(1964)
def size(lo=1.0, hi=1000.0):
    return math.exp(rnd.uniform(math.log(lo), math.log(hi)))
side = int(math.sqrt(N)) + 1
kids = []
for i in range(N):
    k = i % 5
    if SHAPE == "lattice":
        x, y = (i % side) * 10.0, (i // side) * 10.0
        if k == 0: t, b = vb.LINE2, P("<4d", x, y, x + 7, y + 3)
        elif k == 1: t, b = vb.CIR2, P("<3d", x + 4, y + 4, 3)
        elif k == 2: t, b = vb.ARC2, P("<5d", x + 4, y + 4, 3, 0.5, 2)
        elif k == 3: t, b = vb.PATH2, P("<H8d", 4, x, y, x + 2, y + 5, x + 5, y + 1, x + 8, y + 6)
        else: t, b = vb.TEXT2, P("<2d", x + 1, y + 1) + tail
    else:
        x, y = rnd.uniform(0, 1000), rnd.uniform(0, 1000)
        if k == 0:
            a, r = rnd.uniform(0, 2 * math.pi), size()
            t, b = vb.LINE2, P("<4d", x, y, x + r * math.cos(a), y + r * math.sin(a))
        elif k == 1: t, b = vb.CIR2, P("<3d", x, y, size(0.5, 500))
        elif k == 2: t, b = vb.ARC2, P("<5d", x, y, size(0.5, 500), rnd.uniform(0, 6.28), rnd.uniform(0.2, 6))
        elif k == 3:
            pts, step = [x, y], size(0.5, 200)
            for _ in range(7):
                a = rnd.uniform(0, 2 * math.pi)
                x, y = x + step * math.cos(a), y + step * math.sin(a)
                pts += [x, y]
            t, b = vb.PATH2, P("<H16d", 8, *pts)
        else: t, b = vb.TEXT2, P("<2d", x, y) + tail
    kids.append({"type": t, "header": {"id": 10 + i, "colour": 0xFF000000}, "body": b.hex()})
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", 49)).hex()}
open(PATH, "wb").write(velfile.build({"version": 49, "records": [sheet]}))
)";

// Writes the drawing of n entities of the shape to path; empty when it was
// written, else what failed.
inline std::string WriteDrawing(DrawingShape shape, long n, const std::string& path) {
  std::string out, err;
  const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\nN = " + std::to_string(n) +
                             "\nSHAPE = '" + ShapeName(shape) + "'\n" + kWriteDrawingScript;
  if (!vtest::RunPython(script, "", &out, &err, "the outside writer makes the drawing")) return err;
  return {};
}

}  // namespace vbench
