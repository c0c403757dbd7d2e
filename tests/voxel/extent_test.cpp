#include <gtest/gtest.h>

#include <sstream>

#include "driver/driver.h"
#include "voxel/voxel.h"

namespace qn {
namespace {

struct ExtentRun {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  explicit ExtentRun(bool snot) {
    ctx.settings.doSNOT = snot;
    ctx.domx = 8;
    ctx.domy = 6;
    ctx.domz = 10;
    allocateGrids(ctx);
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

TEST(CheckDims, WithSnotSolidVoxelsAddTheirCentreAndPlateSpan) {
  ExtentRun r(true);
  r.ctx.grid(5).at(4, 6, 4).s = 1;
  // Voxel (3, 3, 5) spans plates 5 to 9; voxel (7, 1, 9) plates 0 to 4.
  r.ctx.pointv.at(3, 3, 5).s = 1;
  checkDims(r.ctx);
  EXPECT_EQ(r.ctx.extentMax, (std::vector<int64_t>{4, 9, 5}));
  EXPECT_EQ(r.ctx.extentMin, (std::vector<int64_t>{3, 5, 4}));
  r.ctx.pointv.at(7, 1, 9).s = 1;
  // Beyond the extents: not part of the voxels in use.
  r.ctx.pointv.at(9, 1, 1).s = 1;
  checkDims(r.ctx);
  EXPECT_EQ(r.ctx.extentMax, (std::vector<int64_t>{7, 9, 9}));
  EXPECT_EQ(r.ctx.extentMin, (std::vector<int64_t>{3, 0, 4}));
}

}  // namespace
}  // namespace qn
