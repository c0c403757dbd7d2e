// Brick mode fills the upright grid in whole brick heights, where a slope
// described plate by plate could never fit. Each slope is rewritten to ask for
// whole columns: its full-height columns are occupied, its partly filled
// columns are air over the whole height and rest on (or, inverted, hang from)
// a solid layer.
#include <utility>

#include "catalogue/catalogue.h"

namespace qn {

namespace {

// Both ranges are inclusive, so {-1, 0, 1, 1} covers the two columns x = -1 and x = 0 at z = 1.
struct ColumnBox {
  int64_t x0, x1, z0, z1;
};

// Height is counted in cell layers (3, 6 or 9). Full columns are occupied over that whole height.
// Partial columns are air over it and need a solid cell just outside.
struct BrickSlope {
  int64_t part;
  const char* name;
  int64_t height;
  std::vector<ColumnBox> full, partial;
  bool inverted;  // the partial columns hang from the layer above
};

// A slope whose part number has no record in cat.md is skipped. For example, 3039 is occupied at x
// -1..0, z 0 and is air at x -1..0, z 1.
const std::vector<BrickSlope> kBrickSlopes = {
    {3040, "Slope 1x2", 3, {{0, 0, 0, 0}}, {{0, 0, 1, 1}}, false},
    {4286, "Slope 1x3", 3, {{0, 0, 0, 0}}, {{0, 0, 1, 2}}, false},
    {60477, "Slope 1x4", 3, {{0, 0, 0, 0}}, {{0, 0, 1, 3}}, false},
    {3039, "Slope 2x2 45", 3, {{-1, 0, 0, 0}}, {{-1, 0, 1, 1}}, false},
    {3038, "Slope 2x3 45", 3, {{-2, 0, 0, 0}}, {{-2, 0, 1, 1}}, false},
    {3037, "Slope 2x4 45", 3, {{-3, 0, 0, 0}}, {{-3, 0, 1, 1}}, false},
    {23949, "Slope 2x6 45", 3, {{-5, 0, 0, 0}}, {{-5, 0, 1, 1}}, false},
    {4445, "Slope 2x8 45", 3, {{-7, 0, 0, 0}}, {{-7, 0, 1, 1}}, false},
    {3298, "Slope 3x2 33", 3, {{-1, 0, 0, 0}}, {{-1, 0, 1, 2}}, false},
    {4161, "Slope 3x3 33", 3, {{-2, 0, 0, 0}}, {{-2, 0, 1, 2}}, false},
    {3297, "Slope 3x4 33", 3, {{-3, 0, 0, 0}}, {{-3, 0, 1, 2}}, false},
    {30363, "Slope 4x2 18", 3, {{-1, 0, 0, 0}}, {{-1, 0, 1, 3}}, false},
    {3045, "Slope 2x2 Corner", 3, {{0, 0, 0, 0}}, {{-1, -1, 0, 1}, {0, 0, 1, 1}}, false},
    {3675, "Slope 3x3 33 Corner", 3, {{0, 0, 0, 0}}, {{-2, -1, 0, 2}, {0, 0, 1, 2}}, false},
    {3046, "Slope 2x2 Corner Inverted", 3, {{-1, 0, 0, 0}, {0, 0, 1, 1}}, {{-1, -1, 1, 1}}, false},
    {99301, "Slope 3x3 33 Corner Inverted", 3, {{-2, 0, 0, 0}, {0, 0, 1, 2}}, {{-2, -1, 1, 2}}, false},
    {60481, "Slope 2x1x2", 6, {{0, 0, 0, 0}}, {{0, 0, 1, 1}}, false},
    {3678, "Slope 2x2x2 65", 6, {{-1, 0, 0, 0}}, {{-1, 0, 1, 1}}, false},
    {4460, "Slope 2x1x3", 9, {{0, 0, 0, 0}}, {{0, 0, 1, 1}}, false},
    {3684, "Slope 2x2x3 75", 9, {{-1, 0, 0, 0}}, {{-1, 0, 1, 1}}, false},
    {3685, "Slope 2x2x3 75 Corner", 9, {{0, 0, 0, 0}}, {{-1, -1, 0, 1}, {0, 0, 1, 1}}, false},
    {3665, "Slope Inverted 1x2", 3, {{0, 0, 0, 0}}, {{0, 0, 1, 1}}, true},
    {4287, "Slope Inverted 1x3", 3, {{0, 0, 0, 0}}, {{0, 0, 1, 2}}, true},
    {3660, "Slope 2x2 45 Inverted", 3, {{-1, 0, 0, 0}}, {{-1, 0, 1, 1}}, true},
    {3747, "Slope 2x3 33 Inverted", 3, {{-1, 0, 0, 0}}, {{-1, 0, 1, 2}}, true},
    {2341, "Slope 3x1 45 Double Inverted", 3, {{0, 0, 0, 0}}, {{0, 0, -1, -1}, {0, 0, 1, 1}}, true},
    {2449, "Slope 2x1x3 Inverted", 9, {{0, 0, 0, 0}}, {{0, 0, 1, 1}}, true},
};

// The walk takes the boxes in list order; inside each box x goes from x1 down to x0 and z upward,
// and that order fixes the order of the cells built from it.
template <class F>
void eachColumn(const std::vector<ColumnBox>& boxes, F f) {
  for (const ColumnBox& b : boxes)
    for (int64_t x = b.x1; x >= b.x0; --x)
      for (int64_t z = b.z0; z <= b.z1; ++z) f(x, z);
}

}  // namespace

// Only the name and the three cell lists of each record found are replaced; every other field of
// the record stays as it was.
void brickModeInstantiate(Catalogue& cat) {
  for (const BrickSlope& s : kBrickSlopes) {
    auto it = cat.md.find(s.part);
    if (it == cat.md.end()) continue;
    Part& rec = it->second;
    std::vector<Cell> pa, aa, pv;
    eachColumn(s.full, [&](int64_t x, int64_t z) {
      for (int64_t y = 0; y < s.height; ++y) pa.push_back({x, y, z});
    });
    eachColumn(s.partial, [&](int64_t x, int64_t z) {
      for (int64_t y = 0; y < s.height; ++y) aa.push_back({x, y, z});
      // Each partial column asks for one support cell, at y = -1 under the part or, when inverted,
      // at y = height just above it (y = 3 for 3665).
      pv.push_back({x, s.inverted ? s.height : -1, z});
    });
    rec.n = s.name;
    // Each list becomes exactly one turn, so any turns the record held before are dropped.
    rec.pa = {std::move(pa)};
    rec.aa = {std::move(aa)};
    rec.pv = {std::move(pv)};
  }
}

}  // namespace qn
