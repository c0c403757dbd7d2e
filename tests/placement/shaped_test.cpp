#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "output/output.h"
#include "placement_fixture.h"
#include "voxel/voxel.h"

namespace qn {
namespace {

using placetest::Bench;
using placetest::bench;
using placetest::validCount;

// Every coarse voxel solid and built in stud direction `orient`, and every
// cell of the grid linked to its voxel.
void allFacing(Bench& b, int orient, int g = 5) {
  for (PointvT& v : b.ctx.pointv.data) {
    v.s = 1;
    v.orient = static_cast<uint8_t>(orient);
  }
  voxelStamp(b.ctx, b.grid(g));
}

std::vector<std::string> written(Bench& b, int64_t part) {
  b.ctx.settings.instructions = true;  // lines into the buffer
  b.ctx.outputBuffer.clear();
  placeN(b.ctx, part);
  std::vector<std::string> lines;
  std::istringstream in(b.ctx.outputBuffer);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) lines.push_back(l);
  return lines;
}

using Flags = std::array<bool, 4>;

// 3040, the 45-degree slope 2 x 1: a column of three plates with two more
// plates beside its foot, one along each axis. The slope's open side can lie
// over either foot plate: turns 1 and 2.
void slopeCorner(Bench& b) {
  b.box(3, 3, 0, 2, 3, 3, 4);
  b.put(2, 0, 3, 4);
  b.put(3, 0, 2, 4);
}

TEST(ReplaceSlope, MirroredTurnBeforeTheQuarterTurn) {
  auto b = bench(8, 4, 8, {3040});
  allFacing(*b, 5);
  slopeCorner(*b);
  EXPECT_EQ(sfree(b->ctx, 3, 0, 3, b->grid(), 3040), (Flags{false, true, true, false}));
  replaceSlope(b->ctx, 3040, b->grid(), true);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 1 of part 3040 Slope 45 2 x 1"});
  EXPECT_EQ(b->ctx.partsPlaced[1], 1);
  const Part& p = b->rec(3040);
  ASSERT_EQ(p.ct, 1);
  ASSERT_EQ(p.ids.size(), 1u);
  ASSERT_EQ(p.locArr.size(), 1u);
  ASSERT_EQ(p.c, std::vector<int64_t>{4});
  EXPECT_EQ(p.ids[0].q, 53);
  EXPECT_EQ(p.ids[0].orient, 5);
  EXPECT_EQ(p.locArr[0].orient, 53);
  EXPECT_TRUE(p.locArr[0].top);
  // The open side over the foot along index 2 is reserved air naming the slope.
  for (int64_t y : {1, 2}) {
    EXPECT_EQ(b->cell(3, y, 2).s, 5) << y;
    EXPECT_EQ(b->cell(3, y, 2).p, 3040) << y;
  }
  EXPECT_EQ(b->cell(2, 1, 3).s, 0);
  // The other foot stays a 1 x 1 plate.
  EXPECT_EQ(b->cell(2, 0, 3).p, 3024);
  EXPECT_EQ(validCount(b->rec(3024)), 1);
  EXPECT_EQ(written(*b, 3040), std::vector<std::string>{"1 4 70.0 -24.0 70.0 1 0 0 0 1 0 0 0 1 3040.dat"});
}

// 3068b, the tile 2 x 2, over tile placeholders of colour 15 with one cell of
// colour 1 at its corner (4, 4, 2).
void tileBlock(Bench& b) {
  for (int64_t x : {2, 3})
    for (int64_t z : {2, 3}) b.put(x, 4, z, 15, 3070);
  b.put(4, 4, 3, 15, 3070);
  b.put(4, 4, 2, 1, 3070);
}

TEST(ReplaceT, TurnsInOrderAndOnlyItsColour) {
  for (int orient : {5, 1}) {
    SCOPED_TRACE(orient);
    auto b = bench(8, 4, 8, {3068});
    allFacing(*b, orient);
    tileBlock(*b);
    replaceT(b->ctx, 3068, b->grid(), true);
    EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 1 of part 3068 Tile 2 x 2"});
    const Part& p = b->rec(3068);
    ASSERT_EQ(p.ct, 1);
    EXPECT_EQ(p.ids[0].x, 2);
    EXPECT_EQ(p.ids[0].y, 4);
    EXPECT_EQ(p.ids[0].z, 2);
    EXPECT_EQ(p.ids[0].q, 54);
    EXPECT_EQ(written(*b, 3068), std::vector<std::string>{"1 15 60.0 -40.0 60.0 0 0 -1 0 1 0 1 0 0 3068b.dat"});
    EXPECT_EQ(b->cell(4, 4, 3).p, 3070);
    EXPECT_EQ(b->cell(4, 4, 2).p, 3070);
    EXPECT_EQ(validCount(b->rec(3070)), 2);
    // Tiles claim no air.
    for (const PointT& c : b->grid().data) EXPECT_NE(c.s, 5);
  }
}

TEST(ReplaceSlope, NeedsVoxelsFacingItsGrid) {
  auto b = bench(8, 4, 8, {3040});
  allFacing(*b, 1);
  slopeCorner(*b);
  EXPECT_EQ(sfree(b->ctx, 3, 0, 3, b->grid(), 3040), (Flags{false, false, false, false}));
  replaceSlope(b->ctx, 3040, b->grid(), true);
  EXPECT_EQ(b->rec(3040).ct, 0);
  EXPECT_TRUE(b->lines().empty());
  EXPECT_EQ(b->ctx.partsPlaced[1], 0);
}

}  // namespace
}  // namespace qn
