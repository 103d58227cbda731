// The scan-line conversion shared by polygon fills and stencils: rows from
// the topmost to the bottommost point (cut to the surface), each edge's
// integer crossing inserted in ascending order, as many as the row has (the
// array grows to the busiest row and is kept for the next fill).
// A vertex on the row counts once where the outline passes through it and
// twice at a top or bottom. Coordinates are taken as 64-bit while computing,
// so no caller's value overflows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarnc/GTypes.h"

struct ScanCrossings {
  std::vector<int32_t> x;
  int32_t count = 0;
  int32_t row = 0;

  // Room for n crossings; grown before a row, never during one.
  void Reserve(size_t n) {
    if (x.size() < n) x.resize(std::max(n, x.size() * 2));
  }
};

// One edge with height of the table.
struct ScanEdge {
  POINT a, b;
  int32_t top, bottom;
  bool skipEnd;
};

// Which variant of the rule: the context's polygon fill skips edges wholly
// outside the surface and closes an odd row at the surface width; stencils
// ignore an unpaired last crossing.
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
