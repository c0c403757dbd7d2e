// Terrain elevation and the landscape adjustments of the stud directions:
// the terrain's rim and its studs-up materials are built in the upright grid.
#include "import/import.h"
#include "landscape/landscape.h"
#include "voxel/analysis.h"

namespace qn {

void lsVoxelCascade(RunContext& ctx) {
  Grid3<PointvT>& pv = ctx.pointv;
  if (pv.empty()) return;
  int64_t top = ctx.domy - 1;
  if (top % 2 == 0) --top;
  // Top down, so one sweep carries a column's lowest solid voxel down to
  // layer 3; layer 1 is only read.
  for (int64_t y = top; y >= 3; y -= 2)
    for (int64_t x = 1; x < ctx.domx; x += 2)
      for (int64_t z = 1; z < ctx.domz; z += 2)
        if (pv.at(x, y + 2, z).s == 1 && pv.at(x, y, z).s == 0) pv.at(x, y, z).s = 1;
  // The side neighbours of a column without terrain build studs up at every
  // height, whatever they held.
  for (int64_t x = 1; x < ctx.domx; x += 2)
    for (int64_t z = 1; z < ctx.domz; z += 2) {
      bool empty = pv.at(x, 1, z).s == 0;
      for (int64_t y = 1; empty && y < ctx.domy; y += 2) empty = pv.at(x, y, z).s != 1;
      if (!empty) continue;
      for (int64_t y = 1; y < ctx.domy; y += 2) {
        if (x > 1) pv.at(x - 2, y, z).orient = 5;
        if (z > 1) pv.at(x, y, z - 2).orient = 5;
        pv.at(x, y, z + 2).orient = 5;
        pv.at(x + 2, y, z).orient = 5;
      }
    }
}

void lsElevation(RunContext& ctx) {
  const OrientGrid& grid = ctx.grid(5);
  // The column and plate of every corner are those the surface plating of
  // the upright grid gives it; the last corner met in a column stands.
  for (const FaceList& faces : ctx.interpolationArr)
    forEachPiece(faces, [&](const Face& f) {
      for (const Vertex* p : {&f.a, &f.b, &f.c}) {
        const std::array<int64_t, 3> c = cornerCell(ctx, 5, grid.n0, grid.n1, p->x, p->y, p->z);
        ctx.lsElevations[{c[0], c[2]}] = c[1];
      }
    });
}

void lsEdgeSNOT(RunContext& ctx) {
  const OrientGrid& grid = ctx.grid(5);
  if (grid.empty()) return;
  const int64_t L0 = grid.n0, L2 = grid.n2;
  // Which columns of the grid have an elevation; the window reaches two
  // columns beyond the scanned ones on either side, and below index 0 no
  // column has one.
  std::vector<uint8_t> has(static_cast<size_t>(L0 * L2), 0);
  for (const auto& [key, y] : ctx.lsElevations)
    if (key.first >= 0 && key.first < L0 && key.second >= 0 && key.second < L2)
      has[static_cast<size_t>(key.first * L2 + key.second)] = 1;
  auto present = [&](int64_t x, int64_t z) {
    return x >= 0 && x < L0 && z >= 0 && z < L2 && has[static_cast<size_t>(x * L2 + z)];
  };
  for (int64_t x = kMo; x < L0 - kMo - kTo; ++x)
    for (int64_t z = kMo; z < L2 - kMo - kTo; ++z) {
      bool edge = false;
      for (int64_t i = -2; i <= 2 && !edge; ++i)
        for (int64_t j = -2; j <= 2 && !edge; ++j) edge = !present(x + i, z + j);
      if (!edge) continue;
      for (int64_t y = 0; y < grid.n1 - kMo - kTo; ++y) {
        const int32_t link = grid.at(x, y, z).v;
        if (link >= 0) ctx.pointv.data[static_cast<size_t>(link)].orient = 5;
      }
    }
}

void lsSUVoxels(RunContext& ctx) {
  Grid3<PointvT>& pv = ctx.pointv;
  // The plate count of the upright grid: well above the used voxel layers.
  const int64_t top = intRound(2.5 * static_cast<double>(ctx.domy));
  for (int64_t y = 1; y < top && y < pv.n1; y += 2)
    for (int64_t x = 1; x < ctx.domx; x += 2)
      for (int64_t z = 1; z < ctx.domz; z += 2)
        if (pv.at(x, y, z).orient == 0) pv.at(x, y, z).orient = 5;
}

}  // namespace qn
