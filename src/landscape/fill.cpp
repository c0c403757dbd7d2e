// The terrain body: the surface plating and the interior fill leave a shell;
// these passes grow it downward into 1 x 1 placeholders, and turn plates into
// tiles where a studs face would meet a voxel that builds another way.
#include "catalogue/catalogue.h"
#include "landscape/landscape.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int64_t kPlate = 3024;
constexpr int64_t kTile = 3070;

// The stud direction of the voxel a cell is linked to; -1 without a link.
int linkedDirection(const RunContext& ctx, const PointT& cell) {
  if (cell.v < 0 || static_cast<size_t>(cell.v) >= ctx.pointv.data.size()) return -1;
  return ctx.pointv.data[static_cast<size_t>(cell.v)].orient;
}

// One cell of a fill: empty, under a solid cell, in a voxel of an allowed
// direction. The new cell inherits the material of the cell it grows from.
void growInto(RunContext& ctx, OrientGrid& grid, int64_t x, int64_t y, int64_t z, const PointT& upper,
              int64_t part) {
  PointT& cell = grid.at(x, y, z);
  cell.s = 1;
  makePlaceholder(ctx.cat, grid, x, y, z, part);
  cell.lsm = upper.lsm;
  cell.c = static_cast<int16_t>(lsColor(ctx, cell));
}

bool fillable(const RunContext& ctx, const PointT& cell, const PointT& upper, int allowedA, int allowedB) {
  if (cell.s != 0 || upper.s != 1) return false;
  const int d = linkedDirection(ctx, cell);
  return d >= 0 && (d == allowedA || d == allowedB);
}

}  // namespace

void lsFill5(RunContext& ctx) {
  OrientGrid& grid = ctx.grid(5);
  if (grid.empty()) return;
  for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
    for (int64_t z = kMo; z < grid.n2 - kMo - kTo; ++z)
      for (int64_t y = grid.n1 - kMo - kTo - 1; y >= 1; --y) {
        const PointT& upper = grid.at(x, y + 1, z);
        if (!fillable(ctx, grid.at(x, y, z), upper, 5, 0)) continue;
        growInto(ctx, grid, x, y, z, upper, kPlate);
      }
}

void lsFillN(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int g = grid.number;
  // Away from the stud face: a sideways column of plates.
  for (int64_t y = grid.n1 - kMo - kTo - 1; y >= 1; --y)
    for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
      for (int64_t z = kMo; z < grid.n2 - kMo - kTo; ++z) {
        const PointT& upper = grid.at(x, y + 1, z);
        if (!fillable(ctx, grid.at(x, y, z), upper, g, g)) continue;
        growInto(ctx, grid, x, y, z, upper, kPlate);
      }
  // Downward in the model. Where the studs would face a voxel that builds
  // another way, nothing could hold them: a tile instead.
  for (int64_t z = grid.n2 - kMo - kTo - 1; z >= 1; --z)
    for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
      for (int64_t y = kMo; y < grid.n1 - kMo - kTo; ++y) {
        const PointT& upper = grid.at(x, y, z + 1);
        if (!fillable(ctx, grid.at(x, y, z), upper, g, g)) continue;
        const int front = linkedDirection(ctx, grid.at(x, y + 1, z));
        if (front < 0) continue;
        growInto(ctx, grid, x, y, z, upper, front == g ? kPlate : kTile);
      }
}

void lsFixTiles(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int g = grid.number;
  for (int64_t x = 0; x < grid.n0 - kTo; ++x)
    for (int64_t y = 0; y < grid.n1 - kTo; ++y) {
      const int64_t ny = grid.n1 - kTo - 1 - y;
      // Stud-face layers counted from both ends in every grid, whichever
      // end its plates start from: every fifth plate from the low end, and
      // from the high end below the spare layers.
      if (y % 5 != 4 && ny % 5 != 0) continue;
      for (int64_t z = 0; z < grid.n2 - kTo; ++z) {
        PointT& cell = grid.at(x, y, z);
        if (cell.p != kPlate || cell.v < 0) continue;
        const int w = linkedDirection(ctx, grid.at(x, y + 1, z));
        if (w < 0 || w == g || w == 0) continue;
        auto rec = ctx.cat.md.find(kPlate);
        if (rec != ctx.cat.md.end() && cell.i >= 0 && static_cast<size_t>(cell.i) < rec->second.locArr.size())
          rec->second.locArr[static_cast<size_t>(cell.i)].v = false;
        makePlaceholder(ctx.cat, grid, x, y, z, kTile);
      }
    }
}

}  // namespace qn
