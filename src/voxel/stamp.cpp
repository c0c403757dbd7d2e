// The axis map of the six orientation grids and the cell-to-voxel links.
#include <cmath>
#include <limits>

#include "core/core.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

// How one grid index runs: along which pointv axis, whether it counts plates
// (else studs), and whether the model coordinate falls as the index grows
// (then position = base - index, base being L0 or L1 less `back`).
struct AxisRun {
  int voxelAxis;
  bool plates;
  bool descending;
  int lengthOf;  // which grid length the base is taken from (0: L0, 1: L1)
  int64_t back;  // 18 or 17
};

// Row g - 1: the runs of index 0, 1 and 2 of grid g.
constexpr AxisRun kAxisMap[6][3] = {
    {{0, false, true, 0, 18}, {2, true, false, 0, 0}, {1, false, false, 0, 0}},  // 1 forward (+z)
    {{2, false, true, 0, 17}, {0, true, true, 1, 18}, {1, false, false, 0, 0}},  // 2 left (-x)
    {{0, false, false, 0, 0}, {2, true, true, 1, 18}, {1, false, false, 0, 0}},  // 3 backward (-z)
    {{2, false, false, 0, 0}, {0, true, false, 0, 0}, {1, false, false, 0, 0}},  // 4 right (+x)
    {{0, false, false, 0, 0}, {1, true, false, 0, 0}, {2, false, false, 0, 0}},  // 5 upward (+y)
    {{0, false, true, 0, 17}, {1, true, true, 1, 18}, {2, false, false, 0, 0}},  // 6 downward (-y)
};

const AxisRun& runOf(int g, int axis) { return kAxisMap[g - 1][axis]; }

int64_t gridLength(const OrientGrid& grid, int axis) {
  return axis == 0 ? grid.n0 : (axis == 1 ? grid.n1 : grid.n2);
}

// The cell's position along its model axis, in studs or plates.
int64_t axisPosition(const OrientGrid& grid, const AxisRun& r, int64_t i) {
  if (!r.descending) return i;
  const int64_t L = r.lengthOf == 0 ? grid.n0 : grid.n1;
  return L - r.back - i;
}

int64_t voxelLength(const Grid3<PointvT>& pointv, int axis) {
  return axis == 0 ? pointv.n0 : (axis == 1 ? pointv.n1 : pointv.n2);
}

}  // namespace

int64_t oddIndex(int64_t i) { return i - (i % 2) + 1; }

int64_t voxelLayer(double t) { return intRound(t + 1 - std::fmod(t, 2.0)); }

int voxelAxisOf(int g, int axis) { return runOf(g, axis).voxelAxis; }

int64_t axisVoxel(const OrientGrid& grid, int axis, int64_t i) {
  const AxisRun& r = runOf(grid.number, axis);
  const int64_t pos = axisPosition(grid, r, i);
  return r.plates ? voxelLayer(static_cast<double>(pos) / 2.5) : oddIndex(pos);
}

bool cellVoxel(const Grid3<PointvT>& pointv, const OrientGrid& grid, int64_t i0, int64_t i1, int64_t i2,
               std::array<int64_t, 3>& v) {
  const int64_t idx[3] = {i0, i1, i2};
  std::array<int64_t, 3> out{};
  for (int a = 0; a < 3; ++a) {
    const int va = runOf(grid.number, a).voxelAxis;
    const int64_t c = axisVoxel(grid, a, idx[a]);
    if (c < 1 || c >= voxelLength(pointv, va)) return false;
    out[static_cast<size_t>(va)] = c;
  }
  v = out;
  return true;
}

IndexRange axisCells(const OrientGrid& grid, int axis, int64_t vc) {
  if (vc < 1 || vc % 2 == 0) return {};
  const AxisRun& r = runOf(grid.number, axis);
  // Positions along the model axis that map to vc. Voxel 1 also takes the
  // positions just below 0 (odd(-1) = 1, and plates -4..-1 lie in layer 1).
  int64_t plo, phi;
  if (r.plates) {
    plo = vc == 1 ? -4 : 5 * (vc - 1) / 2;
    phi = 5 * (vc - 1) / 2 + 4;
  } else {
    plo = vc == 1 ? -1 : vc - 1;
    phi = vc;
  }
  int64_t lo = plo, hi = phi;
  if (r.descending) {
    const int64_t base = (r.lengthOf == 0 ? grid.n0 : grid.n1) - r.back;
    lo = base - phi;
    hi = base - plo;
  }
  const int64_t L = gridLength(grid, axis);
  if (lo < 0) lo = 0;
  if (hi > L - 1) hi = L - 1;
  if (lo > hi) return {};
  return {lo, hi + 1};
}

void voxelStamp(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty() || ctx.pointv.empty()) return;
  // A link is a 32-bit flat index into pointv.
  if (static_cast<uint64_t>(ctx.pointv.data.size()) > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    fatal(ctx, "The model is too large: its coarse voxel grid has more cells than a cell link can address");
  // Every index maps to its voxel coordinate on its own: one table per axis,
  // -1 where the coordinate lies outside pointv.
  std::vector<int64_t> coord[3];
  for (int a = 0; a < 3; ++a) {
    const int va = voxelAxisOf(grid.number, a);
    const int64_t limit = voxelLength(ctx.pointv, va);
    const int64_t L = gridLength(grid, a);
    coord[a].resize(static_cast<size_t>(L));
    for (int64_t i = 0; i < L; ++i) {
      const int64_t c = axisVoxel(grid, a, i);
      coord[a][static_cast<size_t>(i)] = (c >= 1 && c < limit) ? c : -1;
    }
  }
  const int va0 = voxelAxisOf(grid.number, 0), va1 = voxelAxisOf(grid.number, 1);
  for (int64_t i0 = 0; i0 < grid.n0; ++i0) {
    const int64_t c0 = coord[0][static_cast<size_t>(i0)];
    if (c0 < 0) continue;
    for (int64_t i1 = 0; i1 < grid.n1; ++i1) {
      const int64_t c1 = coord[1][static_cast<size_t>(i1)];
      if (c1 < 0) continue;
      PointT* row = &grid.at(i0, i1, 0);
      for (int64_t i2 = 0; i2 < grid.n2; ++i2) {
        const int64_t c2 = coord[2][static_cast<size_t>(i2)];
        if (c2 < 0) continue;
        int64_t v[3];
        v[va0] = c0;
        v[va1] = c1;
        v[3 - va0 - va1] = c2;
        row[i2].v = static_cast<int32_t>(ctx.pointv.index(v[0], v[1], v[2]));
      }
    }
  }
}

}  // namespace qn
