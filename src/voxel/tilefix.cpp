// The tile fix: every 1 x 1 tile and plate placeholder is checked against the
// cell toward its studs once all grids are filled. A tile whose stud side is
// covered, or whose empty cell above lies in a voxel not built in another
// direction, turns back into a plate; a plate at its voxel's stud face that
// meets a voxel built in another direction turns into a tile.
#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int64_t kPlate = 3024;
constexpr int64_t kTile = 3070;

// The plate position of index 1 inside its voxel, counted toward the studs:
// 4 is the plate at the voxel's stud face. Grids 2, 3 and 6 run their plate
// axis against the model axis, from L1 - 18 downward.
int64_t voxelLevel(const OrientGrid& grid, int64_t i1) {
  const int g = grid.number;
  if (g == 2 || g == 3 || g == 6) return 4 - ((grid.n1 - 18 - i1) % 5);
  return i1 % 5;
}

// Retires the placeholder in the cell and makes one of the other kind there;
// state and colour stay.
void swapPlaceholder(Catalogue& cat, OrientGrid& grid, int64_t i0, int64_t i1, int64_t i2, PointT& cell,
                     int64_t to) {
  Part& old = cat.md.at(cell.p);
  if (cell.i >= 0 && static_cast<size_t>(cell.i) < old.locArr.size())
    old.locArr[static_cast<size_t>(cell.i)].v = false;
  makePlaceholder(cat, grid, i0, i1, i2, to);
}

}  // namespace

void fixTiles(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty() || ctx.pointv.empty()) return;
  const int g = grid.number;
  const PointvT* voxels = ctx.pointv.data.data();
  const int64_t voxelCount = static_cast<int64_t>(ctx.pointv.data.size());
  const int64_t e0 = grid.n0 - kTo, e2 = grid.n2 - kTo;
  for (int64_t i0 = 0; i0 < e0; ++i0)
    // Index 1 = 0 is not examined; the topmost examined cell still has its
    // cell above below the spare cells.
    for (int64_t i1 = grid.n1 - 19; i1 >= 1; --i1) {
      PointT* row = &grid.at(i0, i1, 0);
      const PointT* aboveRow = &grid.at(i0, i1 + 1, 0);
      const int64_t level = voxelLevel(grid, i1);
      for (int64_t i2 = 0; i2 < e2; ++i2) {
        PointT& cell = row[i2];
        if (cell.p != kTile && cell.p != kPlate) continue;
        const PointT& above = aboveRow[i2];
        // Is the voxel toward the studs built in another direction? Without
        // a link it is not.
        bool builtElsewhere = false;
        if (above.v >= 0 && above.v < voxelCount) {
          const PointvT& V = voxels[above.v];
          builtElsewhere = V.sPtCt != 0 && V.orient != g && V.orient != 0;
        }
        if (cell.p == kTile) {
          // Reserved air and hollow cells above keep the tile.
          if (above.s == 1 || (above.s == 0 && !builtElsewhere)) swapPlaceholder(ctx.cat, grid, i0, i1, i2, cell, kPlate);
        } else if (level == 4 && builtElsewhere) {
          swapPlaceholder(ctx.cat, grid, i0, i1, i2, cell, kTile);
        }
      }
    }
}

}  // namespace qn
