// Voxel analysis: inside test, coarse voxel grid, stud directions, surface
// plating, grid fills, tile fix, model extent, hollowing.
#pragma once

#include "catalogue/catalogue.h"
#include "core/core.h"

namespace qn {

// ---- axis map of the orientation grids ----------------------------------------
// Index 1 of every grid counts plates toward the studs, indices 0 and 2 count
// studs. Each grid index runs along one axis of pointv and maps to a voxel
// coordinate on its own, so the cells of one voxel in one grid are the product
// of three index ranges (axisCells).

// odd(i): the odd voxel index of stud position i (remainder with the sign of i).
int64_t oddIndex(int64_t i);
// r(t): the odd voxel layer of plate position t / 2.5 = t studs (plates 0..4
// give 1, 5..9 give 3; any t in (-2, 0) gives 1).
int64_t voxelLayer(double t);
// The axis of pointv (0 x, 1 y, 2 z) that index `axis` (0..2) of grid g runs along.
int voxelAxisOf(int g, int axis);
// The voxel coordinate that index i of `axis` maps to, without a range test.
int64_t axisVoxel(const OrientGrid& grid, int axis, int64_t i);
// The coarse voxel (vx, vy, vz) of a cell; false when it lies outside pointv
// (such a cell has no link).
bool cellVoxel(const Grid3<PointvT>& pointv, const OrientGrid& grid, int64_t i0, int64_t i1, int64_t i2,
               std::array<int64_t, 3>& v);
// The indices [lo, hi) along `axis` of `grid` whose cells map to voxel
// coordinate vc (on pointv axis voxelAxisOf(grid.number, axis)), clipped to the grid.
struct IndexRange {
  int64_t lo = 0, hi = 0;
};
IndexRange axisCells(const OrientGrid& grid, int axis, int64_t vc);

// Drops the inside test's cached sections and face buckets; called beside
// releaseMeshTables, since nothing cuts the mesh once the grids are filled.
void releaseSlices(RunContext& ctx);

// Links every cell of the grid that lies within pointv to its coarse voxel
// (PointT::v).
void voxelStamp(RunContext& ctx, OrientGrid& grid);
void edgeGenV(RunContext& ctx);
void vGen(RunContext& ctx);
void orient(RunContext& ctx);
void snotPostprocessExterior(RunContext& ctx);
void snotPostprocessInterior(RunContext& ctx);
void replacementInterior(RunContext& ctx);
void levelSmooth(RunContext& ctx);
void edgeGenS(RunContext& ctx, OrientGrid& grid);
// The interior fill of orientation grid g (oneGen .. sixGen).
void gridGen(RunContext& ctx, int g);
inline void oneGen(RunContext& ctx) { gridGen(ctx, 1); }
inline void twoGen(RunContext& ctx) { gridGen(ctx, 2); }
inline void threeGen(RunContext& ctx) { gridGen(ctx, 3); }
inline void fourGen(RunContext& ctx) { gridGen(ctx, 4); }
inline void fiveGen(RunContext& ctx) { gridGen(ctx, 5); }
inline void sixGen(RunContext& ctx) { gridGen(ctx, 6); }
void edgeFill(RunContext& ctx, OrientGrid& grid);
void snotInterior(RunContext& ctx, OrientGrid& grid);
void snotInterior2(RunContext& ctx);
void fixTiles(RunContext& ctx, OrientGrid& grid);
// ---- landscape materials ----------------------------------------------------------

// The colour of a terrain cell from its material's palette: -1 without a
// palette (no draw); otherwise up to 100 draws until the availability data
// accept the cell's occupant in the drawn colour, the last pick standing (2
// for a pick of -1).
int64_t lsColor(RunContext& ctx, const PointT& cell);
// The material name of the imported face whose centroid lies nearest to the
// model point, the first of equal distances in object and list order; "0"
// without any face.
std::string lsMaterial(const RunContext& ctx, double x, double y, double z);

// Interior hollowing with the support grid ("void").
void voidInterior(RunContext& ctx);
// The largest and smallest x, y, z of the filled cells, into extentMax/Min.
void checkDims(RunContext& ctx);

}  // namespace qn
