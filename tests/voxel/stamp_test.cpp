#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "driver/driver.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace qn {
namespace {

struct Grids {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  Grids(int64_t x, int64_t y, int64_t z) {
    vox::allocateAll(ctx, x, y, z);
  }
};

// The voxel of a cell written out per grid, straight from the axis table:
// odd() on stud positions, the layer of a plate position.
int64_t odd(int64_t i) { return i - (i % 2) + 1; }
int64_t layerOfPlate(int64_t p) {
  if (p >= 0) return 2 * (p / 5) + 1;
  return p >= -4 ? 1 : -1;  // plates just below 0 still lie in layer 1
}
std::array<int64_t, 3> expectedVoxel(int g, int64_t L0, int64_t L1, int64_t i0, int64_t i1, int64_t i2) {
  switch (g) {
    case 1:
      return {odd(L0 - 18 - i0), odd(i2), layerOfPlate(i1)};
    case 2:
      return {layerOfPlate(L1 - 18 - i1), odd(i2), odd(L0 - 17 - i0)};
    case 3:
      return {odd(i0), odd(i2), layerOfPlate(L1 - 18 - i1)};
    case 4:
      return {layerOfPlate(i1), odd(i2), odd(i0)};
    case 5:
      return {odd(i0), layerOfPlate(i1), odd(i2)};
    default:
      return {odd(L0 - 17 - i0), layerOfPlate(L1 - 18 - i1), odd(i2)};
  }
}

TEST(AxisMap, OddAndLayerRules) {
  const std::pair<int64_t, int64_t> odds[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {-1, 1}, {-2, -1}, {-3, -1}};
  for (auto [i, want] : odds) EXPECT_EQ(oddIndex(i), want) << i;
  for (int64_t p = 0; p < 200; ++p) EXPECT_EQ(voxelLayer(static_cast<double>(p) / 2.5), layerOfPlate(p)) << p;
  for (double t : {-1.9, -1.6, -0.4, -1e-9}) EXPECT_EQ(voxelLayer(t), 1) << t;
  EXPECT_EQ(voxelLayer(-2.0), -1);
}

// Every cell of every grid, spare cells included: linked exactly when its
// voxel lies inside pointv, to the voxel the axis table names.
TEST(VoxelStamp, LinksEveryCellOfEveryGridByTheAxisTable) {
  Grids t(6, 5, 4);
  RunContext& ctx = t.ctx;
  for (int g = 1; g <= 6; ++g) {
    OrientGrid& grid = ctx.grid(g);
    voxelStamp(ctx, grid);
    int64_t linked = 0;
    for (int64_t i0 = 0; i0 < grid.n0; ++i0)
      for (int64_t i1 = 0; i1 < grid.n1; ++i1)
        for (int64_t i2 = 0; i2 < grid.n2; ++i2) {
          const auto want = expectedVoxel(g, grid.n0, grid.n1, i0, i1, i2);
          const bool inside = want[0] >= 1 && want[1] >= 1 && want[2] >= 1 && want[0] < ctx.pointv.n0 &&
                              want[1] < ctx.pointv.n1 && want[2] < ctx.pointv.n2;
          const int32_t link = grid.at(i0, i1, i2).v;
          std::array<int64_t, 3> v{};
          ASSERT_EQ(cellVoxel(ctx.pointv, grid, i0, i1, i2, v), inside) << g << " " << i0 << " " << i1 << " " << i2;
          if (!inside) {
            ASSERT_EQ(link, -1) << g << " " << i0 << " " << i1 << " " << i2;
            continue;
          }
          ++linked;
          ASSERT_EQ(v, want);
          ASSERT_NE(link, -1);
          ASSERT_EQ(linkedVoxel(ctx.pointv, link), want) << g << " " << i0 << " " << i1 << " " << i2;
          // Every cell below the spare cells has a link.
        }
    for (int64_t i0 = 0; i0 < grid.n0 - kTo; ++i0)
      for (int64_t i1 = 0; i1 < grid.n1 - kTo; ++i1)
        for (int64_t i2 = 0; i2 < grid.n2 - kTo; ++i2) ASSERT_NE(grid.at(i0, i1, i2).v, -1) << g;
    EXPECT_GT(linked, 0);
  }
}

TEST(VoxelStamp, MirroredAxesLinkTheCellsJustPastTheModel) {
  Grids t(6, 5, 4);
  RunContext& ctx = t.ctx;
  std::array<int64_t, 3> v{};
  // Grid 1: i0 = L0 - 17 is model x = -1, which belongs to voxel 1.
  OrientGrid& g1 = ctx.grid(1);
  ASSERT_TRUE(cellVoxel(ctx.pointv, g1, g1.n0 - 17, 0, 0, v));
  EXPECT_EQ(v[0], 1);
  EXPECT_FALSE(cellVoxel(ctx.pointv, g1, g1.n0 - 16, 0, 0, v));
  // Grid 3's plate axis runs down model z: plates -1 .. -4 are layer 1, -5 has none.
  OrientGrid& g3 = ctx.grid(3);
  for (int64_t p = -1; p >= -4; --p) {
    ASSERT_TRUE(cellVoxel(ctx.pointv, g3, 0, g3.n1 - 18 - p, 0, v)) << p;
    EXPECT_EQ(v[2], 1);
  }
  EXPECT_FALSE(cellVoxel(ctx.pointv, g3, 0, g3.n1 - 18 + 5, 0, v));
  // Grid 2 mirrors index 0 by 17, not 18.
  OrientGrid& g2 = ctx.grid(2);
  ASSERT_TRUE(cellVoxel(ctx.pointv, g2, g2.n0 - 17, 0, 0, v));
  EXPECT_EQ(v[2], 1);
  ASSERT_TRUE(cellVoxel(ctx.pointv, g2, g2.n0 - 16, 0, 0, v));
  EXPECT_EQ(v[2], 1);
  EXPECT_FALSE(cellVoxel(ctx.pointv, g2, g2.n0 - 15, 0, 0, v));
}

TEST(VoxelStamp, RestampKeepsLinksAndEmptyGridIsLeftAlone) {
  Grids t(4, 3, 4);
  RunContext& ctx = t.ctx;
  OrientGrid& g5 = ctx.grid(5);
  voxelStamp(ctx, g5);
  std::vector<int32_t> first;
  for (const PointT& c : g5.data) first.push_back(c.v);
  voxelStamp(ctx, g5);
  for (size_t k = 0; k < g5.data.size(); ++k) ASSERT_EQ(g5.data[k].v, first[k]);
  OrientGrid empty;
  empty.number = 3;
  voxelStamp(ctx, empty);  // no cells, nothing to do
  EXPECT_TRUE(empty.empty());
}

// The cells of a voxel, from the axis map alone, are exactly the cells
// linked to it.
TEST(AxisMap, CellsOfAVoxelAreTheLinkedCells) {
  Grids t(6, 5, 4);
  RunContext& ctx = t.ctx;
  for (int g = 1; g <= 6; ++g) {
    OrientGrid& grid = ctx.grid(g);
    for (int axis = 0; axis < 3; ++axis) {
      const int va = voxelAxisOf(g, axis);
      const int64_t vlen = va == 0 ? ctx.pointv.n0 : (va == 1 ? ctx.pointv.n1 : ctx.pointv.n2);
      const int64_t len = axis == 0 ? grid.n0 : (axis == 1 ? grid.n1 : grid.n2);
      for (int64_t vc = 1; vc < vlen; vc += 2) {
        const IndexRange r = axisCells(grid, axis, vc);
        for (int64_t i = 0; i < len; ++i) {
          const bool in = i >= r.lo && i < r.hi;
          ASSERT_EQ(axisVoxel(grid, axis, i) == vc, in) << g << " axis " << axis << " voxel " << vc << " i " << i;
        }
      }
      EXPECT_EQ(axisCells(grid, axis, 2).hi, 0);
      EXPECT_EQ(axisCells(grid, axis, -1).hi, 0);
    }
  }
}

}  // namespace
}  // namespace qn
