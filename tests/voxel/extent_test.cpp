#include <gtest/gtest.h>

#include <sstream>

#include "driver/driver.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace qn {
namespace {

struct ExtentRun {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  explicit ExtentRun(bool snot) {
    vox::allocateAll(ctx, 8, 6, 10, snot);
  }
};

TEST(CheckDims, NothingBuiltGivesTheEmptyExtent) {
  ExtentRun r(false);
  r.ctx.grid(5).at(3, 3, 3).s = 2;  // hollow and reserved air do not count
  r.ctx.grid(5).at(4, 3, 3).s = 5;
  checkDims(r.ctx);
  EXPECT_EQ(r.ctx.extentMax, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(r.ctx.extentMin, (std::vector<int64_t>{100000000, 100000000, 100000000}));
}

TEST(CheckDims, SolidUprightCellsIncludingSpareCells) {
  ExtentRun r(false);
  OrientGrid& g = r.ctx.grid(5);
  g.at(2, 1, 7).s = 1;
  g.at(5, 0, 3).s = 1;
  g.at(g.n0 - 1, 4, 4).s = 1;  // a spare cell counts as well
  // Solid voxels only count with SNOT.
  r.ctx.pointv.at(1, 1, 1).s = 1;
  checkDims(r.ctx);
  EXPECT_EQ(r.ctx.extentMax, (std::vector<int64_t>{g.n0 - 1, 4, 7}));
  EXPECT_EQ(r.ctx.extentMin, (std::vector<int64_t>{2, 0, 3}));
}

// With SNOT, cells of the other grids enter at the studs and plates they
// touch in the model: a sideways stud spans 2.5 plates, a sideways plate 0.4
// of a stud. Solid coarse voxels do not count on their own.
TEST(CheckDims, WithSnotEveryGridsCellsEnterInModelUnits) {
  ExtentRun r(true);
  r.ctx.grid(5).at(4, 6, 4).s = 1;
  r.ctx.pointv.at(9, 9, 9).s = 1;  // a solid voxel without built cells
  checkDims(r.ctx);
  EXPECT_EQ(r.ctx.extentMax, (std::vector<int64_t>{4, 6, 4}));
  EXPECT_EQ(r.ctx.extentMin, (std::vector<int64_t>{4, 6, 4}));

  struct Case {
    int grid;
    int64_t i0, i1, i2;  // the cell, in the grid's own indices
    std::vector<int64_t> hi, lo;  // the extent with the upright cell above
  };
  // L0 and L1 of each grid are read from the grid; the cells are placed so
  // the mirrored axes land on known model cells.
  OrientGrid& g1 = r.ctx.grid(1);
  OrientGrid& g2 = r.ctx.grid(2);
  OrientGrid& g6 = r.ctx.grid(6);
  const std::vector<Case> cases = {
      // Grid 1: x = L0 - 18 - i0, plate i1 along z (plate 12 lies in stud 4
      // and 5: [4.8, 5.2)), stud i2 up (stud 3 = plates 7.5 to 10 -> 7..9).
      {1, g1.n0 - 18 - 2, 12, 3, {4, 9, 5}, {2, 6, 4}},
      // Grid 2: z = L0 - 17 - i0, plate L1 - 18 - i1 along x (plate 0 ->
      // stud 0), stud 0 up (plates 0, 1, 2).
      {2, g2.n0 - 17 - 7, g2.n1 - 18 - 0, 0, {4, 6, 7}, {0, 0, 4}},
      // Grid 3: x = i0, plate L1 - 18 - i1 along z (plate 2 -> stud 0 and 1).
      {3, 6, r.ctx.grid(3).n1 - 18 - 2, 1, {6, 6, 4}, {4, 2, 0}},
      // Grid 4: plate i1 along x (plate 7 -> [2.8, 3.2): studs 2 and 3), z = i0.
      {4, 1, 7, 2, {4, 7, 4}, {2, 5, 1}},
      // Grid 6: x = L0 - 17 - i0, plate L1 - 18 - i1 up, z = i2.
      {6, g6.n0 - 17 - 0, g6.n1 - 18 - 9, 8, {4, 9, 8}, {0, 6, 4}},
  };
  for (const Case& c : cases) {
    ExtentRun one(true);
    one.ctx.grid(5).at(4, 6, 4).s = 1;
    one.ctx.grid(c.grid).at(c.i0, c.i1, c.i2).s = 1;
    checkDims(one.ctx);
    EXPECT_EQ(one.ctx.extentMax, c.hi) << "grid " << c.grid;
    EXPECT_EQ(one.ctx.extentMin, c.lo) << "grid " << c.grid;
  }
}

}  // namespace
}  // namespace qn
