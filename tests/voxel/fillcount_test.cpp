#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "driver/driver.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace qn {
namespace {

// Every grid in use, linked to its voxels.
struct Linked {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  Linked(int64_t x, int64_t y, int64_t z) {
    vox::allocateAll(ctx, x, y, z);
    for (int g = 1; g <= 6; ++g) voxelStamp(ctx, ctx.grid(g));
  }
  // Calls fn(i0, i1, i2) for every cell of grid g linked to voxel v.
  template <class F>
  void voxelCells(int g, std::array<int64_t, 3> v, F fn) {
    OrientGrid& grid = ctx.grid(g);
    IndexRange r[3];
    for (int a = 0; a < 3; ++a) r[a] = axisCells(grid, a, v[static_cast<size_t>(voxelAxisOf(g, a))]);
    for (int64_t i0 = r[0].lo; i0 < r[0].hi; ++i0)
      for (int64_t i1 = r[1].lo; i1 < r[1].hi; ++i1)
        for (int64_t i2 = r[2].lo; i2 < r[2].hi; ++i2) fn(i0, i1, i2);
  }
  int32_t count(int64_t x, int64_t y, int64_t z) { return ctx.pointv.at(x, y, z).sPtCt; }
};

TEST(SnotInterior, CountsFilledCellsPerVoxelOverAllGrids) {
  Linked t(12, 10, 12);
  // Every cell of voxel (5, 5, 7) in the upright grid: 2 x 5 x 2.
  int cells = 0;
  t.voxelCells(5, {5, 5, 7}, [&](int64_t a, int64_t b, int64_t c) {
    t.ctx.grid(5).at(a, b, c).s = 1;
    ++cells;
  });
  ASSERT_EQ(cells, 20);
  // Voxel (3, 3, 3): some cells in grid 2, some in grid 6, the others hollow
  // or reserved air, which do not count.
  int n = 0;
  t.voxelCells(2, {3, 3, 3}, [&](int64_t a, int64_t b, int64_t c) { t.ctx.grid(2).at(a, b, c).s = (n++ % 2) ? 1 : 2; });
  n = 0;
  t.voxelCells(6, {3, 3, 3}, [&](int64_t a, int64_t b, int64_t c) { t.ctx.grid(6).at(a, b, c).s = (n++ < 7) ? 1 : 5; });
  for (int g : {5, 1, 2, 3, 4, 6}) snotInterior(t.ctx, t.ctx.grid(g));
  EXPECT_EQ(t.count(5, 5, 7), 20);
  EXPECT_EQ(t.count(3, 3, 3), 10 + 7);
  EXPECT_EQ(t.count(5, 5, 5), 0);
}

TEST(SnotInterior, LeavesOutTheSpareCells) {
  Linked t(8, 6, 8);
  // In grid 1 the spare cell i0 = L0 - 17 (model x = -1) links to voxel
  // x = 1; in grid 6 the plates just past the model's low end link to layer 1.
  OrientGrid& g1 = t.ctx.grid(1);
  g1.at(g1.n0 - 17, 2, 1).s = 1;
  OrientGrid& g6 = t.ctx.grid(6);
  g6.at(1, g6.n1 - 17, 1).s = 1;
  ASSERT_GE(g1.at(g1.n0 - 17, 2, 1).v, 0);
  ASSERT_GE(g6.at(1, g6.n1 - 17, 1).v, 0);
  snotInterior(t.ctx, g1);
  snotInterior(t.ctx, g6);
  for (const PointvT& v : t.ctx.pointv.data) EXPECT_EQ(v.sPtCt, 0);
  // The last cell before the spares counts.
  g1.at(g1.n0 - 18, 2, 1).s = 1;
  snotInterior(t.ctx, g1);
  EXPECT_EQ(t.count(1, 1, 1), 1);
}

struct SparseCase {
  std::array<int64_t, 3> offset;
  int32_t neighbour;
  int32_t want;
};

TEST(SnotInterior2, MarksAFullyBuiltVoxelNextToASparseOne) {
  const SparseCase cases[] = {
      {{2, 0, 0}, 8, 77},  {{-2, 0, 0}, 8, 77}, {{0, 2, 0}, 8, 77},  {{0, -2, 0}, 8, 77},
      {{0, 0, 2}, 8, 77},  {{0, 0, -2}, 0, 77}, {{2, 0, 0}, 9, 20},  {{0, -2, 0}, 19, 20},
      {{2, 2, 0}, 0, 20},  // diagonal voxels are no neighbours
  };
  for (const SparseCase& c : cases) {
    std::ostringstream out, err;
    RunContext ctx{out, err};
    ctx.domx = ctx.domy = ctx.domz = 15;
    ctx.pointv.allocate(15 + kTo, platesOf(15) + kTo, 15 + kTo);
    for (int64_t x = 1; x < 15; x += 2)
      for (int64_t y = 1; y < 15; y += 2)
        for (int64_t z = 1; z < 15; z += 2) ctx.pointv.at(x, y, z).sPtCt = 20;
    ctx.pointv.at(7 + c.offset[0], 7 + c.offset[1], 7 + c.offset[2]).sPtCt = c.neighbour;
    snotInterior2(ctx);
    EXPECT_EQ(ctx.pointv.at(7, 7, 7).sPtCt, c.want)
        << c.offset[0] << "," << c.offset[1] << "," << c.offset[2] << " holds " << c.neighbour;
    // Voxels with an index of 1 keep 20 whatever lies around them.
    EXPECT_EQ(ctx.pointv.at(1, 7, 7).sPtCt, 20);
    EXPECT_EQ(ctx.pointv.at(7, 1, 7).sPtCt, 20);
    // The outermost voxels in use border empty voxels beyond the extent.
    EXPECT_EQ(ctx.pointv.at(13, 7, 7).sPtCt, 77);
  }
}

TEST(SnotInterior2, OnlyFullyBuiltVoxelsAreMarked) {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  ctx.domx = ctx.domy = ctx.domz = 9;
  ctx.pointv.allocate(9 + kTo, platesOf(9) + kTo, 9 + kTo);
  ctx.pointv.at(5, 5, 5).sPtCt = 19;
  ctx.pointv.at(5, 5, 3).sPtCt = 21;
  ctx.pointv.at(3, 5, 5).sPtCt = 20;
  snotInterior2(ctx);
  EXPECT_EQ(ctx.pointv.at(5, 5, 5).sPtCt, 19);
  EXPECT_EQ(ctx.pointv.at(5, 5, 3).sPtCt, 21);
  EXPECT_EQ(ctx.pointv.at(3, 5, 5).sPtCt, 77);
}

}  // namespace
}  // namespace qn
