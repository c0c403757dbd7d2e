// Fill counts: how many fine cells of each coarse voxel were built, over all
// grids in use, and the mark of fully built voxels next to a sparse one. The
// restricted first SNOT pass takes only a count of exactly 20, so a marked
// voxel is left to the second pass.
#include <algorithm>

#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int32_t kFullyBuilt = 20;      // 2 x 5 x 2 cells
constexpr int32_t kSparseNeighbour = 77;  // fully built, next to a sparse voxel
constexpr int32_t kSparseBelow = 9;

}  // namespace

void snotInterior(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty() || ctx.pointv.empty()) return;
  PointvT* voxels = ctx.pointv.data.data();
  const int64_t voxelCount = static_cast<int64_t>(ctx.pointv.data.size());
  // The spare cells at the high end of each axis are left out.
  const int64_t e0 = grid.n0 - kTo, e1 = grid.n1 - kTo, e2 = grid.n2 - kTo;
  for (int64_t i0 = 0; i0 < e0; ++i0)
    for (int64_t i1 = 0; i1 < e1; ++i1) {
      const PointT* row = &grid.at(i0, i1, 0);
      for (int64_t i2 = 0; i2 < e2; ++i2) {
        const PointT& cell = row[i2];
        if (cell.s == 1 && cell.v >= 0 && cell.v < voxelCount) voxels[cell.v].sPtCt += 1;
      }
    }
}

void snotInterior2(RunContext& ctx) {
  Grid3<PointvT>& pv = ctx.pointv;
  if (pv.empty()) return;
  const int64_t ex = std::min(ctx.domx, pv.n0), ey = std::min(ctx.domy, pv.n1), ez = std::min(ctx.domz, pv.n2);
  // A neighbour beyond the coarse grid does not exist, so it is not sparse.
  auto sparse = [&](int64_t x, int64_t y, int64_t z) {
    return x < pv.n0 && y < pv.n1 && z < pv.n2 && pv.at(x, y, z).sPtCt < kSparseBelow;
  };
  // In place: a voxel marked earlier in the sweep holds 77 and so never
  // counts as sparse for a later neighbour.
  for (int64_t x = 3; x < ex; x += 2)
    for (int64_t y = 3; y < ey; y += 2)
      for (int64_t z = 3; z < ez; z += 2) {
        PointvT& v = pv.at(x, y, z);
        if (v.sPtCt != kFullyBuilt) continue;
        if (sparse(x + 2, y, z) || sparse(x - 2, y, z) || sparse(x, y - 2, z) || sparse(x, y + 2, z) ||
            sparse(x, y, z + 2) || sparse(x, y, z - 2))
          v.sPtCt = kSparseNeighbour;
      }
}

}  // namespace qn
