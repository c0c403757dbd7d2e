// Stud directions of the coarse voxels: surface voxels turn their studs away
// from the mass of the model, interior voxels build upright unless they lie
// right behind a sideways or downward surface voxel.
#include <algorithm>

#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

// The voxel two indices away along one axis, or null outside pointv.
const PointvT* neighbour(const Grid3<PointvT>& pv, int64_t x, int64_t y, int64_t z) {
  if (!checkValidIndex(pv, x, y, z)) return nullptr;
  return &pv.at(x, y, z);
}

bool hasDirection(const PointvT* v, int d) { return v != nullptr && v->orient == d; }

// Turns the pending marks 11..16 of solid voxels into directions.
void settleMarks(RunContext& ctx) {
  oddVoxelSweep(ctx, [](int64_t, int64_t, int64_t, PointvT& v) {
    if (v.s == 1 && v.orient >= 11 && v.orient <= 16) v.orient = static_cast<uint8_t>(v.orient - 10);
  });
}

}  // namespace

std::array<int64_t, 3> sumNear(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t rx, int64_t ry,
                               int64_t rz) {
  const Grid3<PointvT>& pv = ctx.pointv;
  std::array<int64_t, 3> sum{0, 0, 0};
  for (int64_t dy = -2 * ry; dy <= 2 * ry; dy += 2)
    for (int64_t dx = -2 * rx; dx <= 2 * rx; dx += 2)
      for (int64_t dz = -2 * rz; dz <= 2 * rz; dz += 2) {
        const int64_t x = mx + dx, y = my + dy, z = mz + dz;
        if (x < 0 || y < 0 || z < 0) continue;
        // Beyond the far end of pointv nothing is solid.
        if (x >= pv.n0 || y >= pv.n1 || z >= pv.n2) continue;
        if (pv.at(x, y, z).s == 1) {
          sum[0] += dx;
          sum[1] += dy;
          sum[2] += dz;
        }
      }
  return sum;
}

int orientFromSums(int64_t a, int64_t b, int64_t c) {
  const int64_t pos = std::max({a, b, c});
  const int64_t neg = std::min({a, b, c});
  if (pos >= -neg) {
    if (c == pos) return 3;
    if (b == pos) return 6;
    return 2;
  }
  if (c == neg) return 1;
  if (b == neg) return 5;
  return 4;
}

void orient(RunContext& ctx) {
  oddVoxelSweep(ctx, [&](int64_t x, int64_t y, int64_t z, PointvT& v) {
    if (v.edge == 1) {
      const std::array<int64_t, 3> s = sumNear(ctx, x, y, z, 2, 2, 2);
      v.orient = static_cast<uint8_t>(orientFromSums(s[0], s[1], s[2]));
    } else if (v.s == 1) {
      v.orient = 5;
    }
  });
}

void snotPostprocessExterior(RunContext& ctx) {
  const Grid3<PointvT>& pv = ctx.pointv;
  // A voxel without a direction right in front of a neighbour's stud face is
  // marked with that neighbour's direction.
  oddVoxelSweep(ctx, [&](int64_t x, int64_t y, int64_t z, PointvT& v) {
    if (v.orient != 0) return;
    if (hasDirection(neighbour(pv, x, y, z + 2), 3))
      v.orient = 13;
    else if (hasDirection(neighbour(pv, x, y, z - 2), 1))
      v.orient = 11;
    else if (hasDirection(neighbour(pv, x + 2, y, z), 2))
      v.orient = 12;
    else if (hasDirection(neighbour(pv, x - 2, y, z), 4))
      v.orient = 14;
    else if (hasDirection(neighbour(pv, x, y - 2, z), 5))
      v.orient = 15;
    else if (hasDirection(neighbour(pv, x, y + 2, z), 6))
      v.orient = 16;
  });
  settleMarks(ctx);
}

void snotPostprocessInterior(RunContext& ctx) {
  const Grid3<PointvT>& pv = ctx.pointv;
  // A full upright voxel right behind a neighbour (on the side away from its
  // studs) follows that neighbour; marks keep the effect one voxel deep.
  oddVoxelSweep(ctx, [&](int64_t x, int64_t y, int64_t z, PointvT& v) {
    if (!v.full || v.orient != 5) return;
    if (hasDirection(neighbour(pv, x, y, z - 2), 3))
      v.orient = 13;
    else if (hasDirection(neighbour(pv, x, y, z + 2), 1))
      v.orient = 11;
    else if (hasDirection(neighbour(pv, x - 2, y, z), 2))
      v.orient = 12;
    else if (hasDirection(neighbour(pv, x + 2, y, z), 4))
      v.orient = 14;
    else if (hasDirection(neighbour(pv, x, y + 2, z), 5))
      v.orient = 15;
    else if (hasDirection(neighbour(pv, x, y - 2, z), 6))
      v.orient = 16;
  });
  settleMarks(ctx);
}

void replacementInterior(RunContext& ctx) {
  const Grid3<PointvT>& pv = ctx.pointv;
  auto full = [&](int64_t x, int64_t y, int64_t z) {
    const PointvT* n = neighbour(pv, x, y, z);
    return n != nullptr && n->full;
  };
  oddVoxelSweep(ctx, [&](int64_t x, int64_t y, int64_t z, PointvT& v) {
    if (x < 3 || y < 3 || z < 3 || !v.full) return;
    if (full(x + 2, y, z) && full(x - 2, y, z) && full(x, y + 2, z) && full(x, y - 2, z) && full(x, y, z + 2) &&
        full(x, y, z - 2))
      v.edge = 6;
  });
  oddVoxelSweep(ctx, [&](int64_t x, int64_t y, int64_t z, PointvT& v) {
    if (x < 3 || y < 3 || z < 3 || v.s != 1) return;
    const int d = v.orient;
    const bool behind = hasDirection(neighbour(pv, x - 2, y, z), d);
    const bool other = hasDirection(neighbour(pv, x + 2, y, z), d) || hasDirection(neighbour(pv, x, y + 2, z), d) ||
                       hasDirection(neighbour(pv, x, y - 2, z), d) || hasDirection(neighbour(pv, x, y, z + 2), d) ||
                       hasDirection(neighbour(pv, x, y, z - 2), d);
    if (!(behind && other)) v.edge = 0;
  });
}

void levelSmooth(RunContext& ctx) {
  oddVoxelSweep(ctx, [](int64_t, int64_t, int64_t, PointvT& v) {
    if (v.orient == 0 || v.s == 0) v.orient = 5;
  });
}

}  // namespace qn
