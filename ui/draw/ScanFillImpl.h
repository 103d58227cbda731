// The scan-line conversion shared by polygon fills and stencils: rows from
// the topmost to the bottommost point (cut to the surface), each edge's
// integer crossing inserted in ascending order, as many as the row has (the
// array grows to the busiest row and is kept for the next fill).
// The context's fill inks the pixels whose centres lie inside by the
// even-odd rule (a centre on an edge going to the side right of or below
// it); stencils keep their older rule, by which a vertex on the row counts
// once where the outline passes through it and twice at a top or bottom,
// and a pair of crossings is inclusive at both ends. Coordinates are taken as 64-bit while computing,
// so no caller's value overflows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarnc/GTypes.h"

// One live edge walking down the rows. Its crossing at a row is
// a.x + trunc((row - a.y) * dx / dy), that is a.x + sign(dx) * floor(s * |dx| / h)
// with s = |row - a.y| and h = |dy|: x holds it, r the remainder (mirrored,
// h - 1 - remainder, where s shrinks as the rows go down), so that the next
// row's crossing follows by adds alone: x += xq, r += stepR, and a carry when
// r reaches h.
struct ScanWalk {
  int64_t x, xq;
  uint32_t r, stepR, h;  // r < h, so r + stepR is summed in 64 bits
  int32_t bottom;
  int32_t carry;
};
static_assert(sizeof(ScanWalk) == 40);

struct ScanCrossings {
  std::vector<int32_t> x;
  std::vector<ScanWalk> walk;      // the live edges in order of their crossing
  std::vector<ScanWalk> fresh;     // the edges that start at the row
  std::vector<uint32_t> rowStart;  // the edge table's counting sort by first row
  int32_t count = 0;
  int32_t row = 0;

  // Room for n crossings; grown before a row, never during one.
  void Reserve(size_t n) {
    if (x.size() < n) x.resize(std::max(n, x.size() * 2));
  }
};

// One edge with height of the table, over the rows where it adds a crossing:
// an end vertex the outline passes straight through is counted by the next
// edge alone, so this one stops a row short of it.
struct ScanEdge {
  POINT a, b;
  int32_t top, bottom;
};

// Which variant of the rule: the context's polygon fill samples pixel
// centres, skips edges wholly outside the surface and closes an odd row at
// the surface width; stencils ignore an unpaired last crossing.
enum class ScanRule { Fill, Stencil };

// Calls span(row, x1, x2) for each pair of crossings, cut to 0 .. width - 1
// (spans wholly outside are skipped). Polygons with fewer than 2 points add no
// edges. counts == null means one polygon of n points.
template <class SpanFn>
void ScanPolygons(ScanCrossings& sc, std::vector<ScanEdge>& edges, std::vector<uint32_t>& active,
                  const POINT* points, const uint32_t* counts, uint32_t n, int32_t width, int32_t height,
                  ScanRule rule, SpanFn&& span);
// The same, every edge tested on every row: the reference the edge table is tested against.
template <class SpanFn>
void ScanPolygonsSimple(ScanCrossings& sc, const POINT* points, const uint32_t* counts, uint32_t n,
                        int32_t width, int32_t height, ScanRule rule, SpanFn&& span);

#include "draw/ScanFillInl.h"
