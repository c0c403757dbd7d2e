/*
 * Checks getAbsoluteCoordinates, which maps a cell of orientation grid 1 to 6 back to model
 * coordinates. The grids are sized by allocateGrids for a 10 x 21 x 7 domain with doSNOT and
 * doUpsideDown set. Grid numbers outside 1 to 6 give an empty result. The same cell (2, 5, 3) is
 * then traced through each grid, and finally through a scale of 2 and axis offsets.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "driver/driver.h"

namespace qn {
namespace {

TEST(AbsoluteCoordinates, EveryGridAndOutsideNumbers) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  ctx.settings.doSNOT = true;
  ctx.settings.doUpsideDown = true;
  ctx.domx = 10;
  ctx.domy = 21;
  ctx.domz = 7;
  allocateGrids(ctx);  // grid 1: 27 x 35 x 38, grid 2: 24 x 42 x 38, grid 6: 27 x 70 x 24
  ctx.univScale = 1;
  ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
  // For grid 5, x is mx + 0.5, y is my / 2.5 + 0.4 and z is mz + 0.5, so the cell at the origin
  // gives {0.5, 0.4, 0.5}.
  EXPECT_EQ(getAbsoluteCoordinates(ctx, 5, 0, 0, 0), (std::vector<double>{0.5, 0.4, 0.5}));
  EXPECT_TRUE(getAbsoluteCoordinates(ctx, 0, 0, 0, 0).empty());
  EXPECT_TRUE(getAbsoluteCoordinates(ctx, 7, 0, 0, 0).empty());

  struct Case {
    int oid;
    int64_t mx, my, mz;
    std::vector<double> want;
  };
  const Case cases[] = {
      {1, 2, 5, 3, {27 - 18 - 2 + 0.5, 3.5, 5 / 2.5 + 0.4}},
      {2, 2, 5, 3, {(42 - 18 - 5) / 2.5, 3.5, 24 - 17 - 2 + 0.5}},
      {3, 2, 5, 3, {2.5, 3.5, (35 - 18 - 5) / 2.5}},
      {4, 2, 5, 3, {5 / 2.5 + 0.4, 3.5, 2.5}},
      {5, 2, 5, 3, {2.5, 5 / 2.5 + 0.4, 3.5}},
      {6, 2, 5, 3, {27 - 17 - 2 + 0.5, (70 - 18 - 5) / 2.5, 3.5}},
  };
  for (const Case& c : cases) EXPECT_EQ(getAbsoluteCoordinates(ctx, c.oid, c.mx, c.my, c.mz), c.want) << c.oid;

  // Scale and offsets: X / univScale minus the axis offset.
  ctx.univScale = 2;
  ctx.studOffsetI = 1;
  ctx.studOffsetJ = 0.5;
  ctx.studOffsetK = 0.25;
  // Worked example: the unscaled x of 3.5 becomes 3.5 / 2 - 1 = 0.75.
  EXPECT_EQ(getAbsoluteCoordinates(ctx, 5, 3, 4, 1), (std::vector<double>{3.5 / 2 - 1, (4 / 2.5 + 0.4) / 2 - 0.5,
                                                                          1.5 / 2 - 0.25}));
}

}  // namespace
}  // namespace qn
