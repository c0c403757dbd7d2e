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
  EXPECT_EQ(b->written(3040), std::vector<std::string>{"1 4 70.0 -24.0 70.0 1 0 0 0 1 0 0 0 1 3040.dat"});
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
    EXPECT_EQ(b->written(3068), std::vector<std::string>{"1 15 60.0 -40.0 60.0 0 0 -1 0 1 0 1 0 0 3068b.dat"});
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

// ---- the fit test -------------------------------------------------------------------

// 24299, the wedge plate 2 x 2 left, in turn 0 from anchor (3, 0, 3): it
// covers (3, 0, 3) and (3, 0, 4), claims (2, 0, 3) and (2, 0, 4) as open
// side, needs (2, 0, 2) solid and (1, 0, 3) empty.
void wedgePlate(Bench& b) {
  b.put(3, 0, 3, 4);
  b.put(3, 0, 4, 4);
  b.put(2, 0, 2, 15);  // solid: any occupant, any colour
}

struct FitCase {
  const char* name;
  std::function<void(Bench&)> change;
  bool turn0;
};

const FitCase kFitCases[] = {
    {"every demand met", [](Bench&) {}, true},
    {"open side reserved by another part", [](Bench& b) { b.cell(2, 0, 4).s = 5; }, false},
    {"open side hollow", [](Bench& b) { b.cell(2, 0, 4).s = 2; }, false},
    {"open side solid", [](Bench& b) { b.put(2, 0, 3, 4); }, false},
    {"open side in a voxel of another stud direction",
     [](Bench& b) { b.ctx.pointv.data[static_cast<size_t>(b.cell(2, 0, 4).v)].orient = 1; }, false},
    {"open side without a voxel", [](Bench& b) { b.cell(2, 0, 3).v = -1; }, false},
    {"covered cell of another colour", [](Bench& b) { b.cell(3, 0, 4).c = 15; }, false},
    {"covered cell a tile placeholder", [](Bench& b) { b.put(3, 0, 4, 4, 3070); }, false},
    {"covered cell without a voxel", [](Bench& b) { b.cell(3, 0, 4).v = -1; }, false},
    {"neutral anchor beside a coloured cell", [](Bench& b) { b.cell(3, 0, 3).c = -1; }, false},
    {"neutral anchor beside a neutral cell",
     [](Bench& b) {
       b.cell(3, 0, 3).c = -1;
       b.cell(3, 0, 4).c = -1;
     },
     true},
    {"must-be-solid cell empty", [](Bench& b) { b.cell(2, 0, 2).s = 0; }, false},
    {"must-be-solid cell hollow", [](Bench& b) { b.cell(2, 0, 2).s = 2; }, false},
    {"must-be-solid cell reserved air", [](Bench& b) { b.cell(2, 0, 2).s = 5; }, false},
    {"must-be-empty cell solid", [](Bench& b) { b.put(1, 0, 3, 4); }, false},
    {"must-be-empty cell reserved air", [](Bench& b) { b.cell(1, 0, 3).s = 5; }, false},
    {"must-be-empty cell hollow", [](Bench& b) { b.cell(1, 0, 3).s = 2; }, false},
    {"colour validation refuses the anchor's colour", [](Bench& b) { b.ctx.settings.validateColors = true; }, false},
    {"landscape material without the part",
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.ctx.landscapePartDict["0"] = {3040};
     },
     false},
    {"landscape material with the part",
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.ctx.landscapePartDict["0"] = {24299};
     },
     true},
};

TEST(Sfree, DemandsOfTheFourLists) {
  for (const FitCase& k : kFitCases) {
    SCOPED_TRACE(k.name);
    auto b = bench(8, 4, 8, {24299});
    allFacing(*b, 5);
    wedgePlate(*b);
    k.change(*b);
    const std::vector<PointT> before = b->grid().data;
    EXPECT_EQ(sfree(b->ctx, 3, 0, 3, b->grid(), 24299)[0], k.turn0);
    // The test only reads.
    bool same = true;
    for (size_t n = 0; n < before.size(); ++n) same = same && before[n].p == b->grid().data[n].p &&
                                                          before[n].s == b->grid().data[n].s;
    EXPECT_TRUE(same);
  }
}

TEST(Sfree, ListCellsOutsideTheGridFailTheirTurn) {
  // The 2 x 1 slope at the grid's corner: its foot in turns 1 and 2 would lie
  // at index -1.
  auto b = bench(8, 4, 8, {3040});
  allFacing(*b, 5);
  b->box(0, 0, 0, 2, 0, 0, 4);
  b->put(1, 0, 0, 4);
  b->put(0, 0, 1, 4);
  EXPECT_EQ(sfree(b->ctx, 0, 0, 0, b->grid(), 3040), (Flags{true, false, false, true}));
}

TEST(Tfree, CoversPlaceholdersOutsideTheVoxelGrid) {
  auto b = bench(8, 4, 8, {3068});
  allFacing(*b, 5);
  tileBlock(*b);
  for (int64_t x : {2, 3})
    for (int64_t z : {2, 3}) b->cell(x, 4, z).v = -1;
  EXPECT_EQ(tfree(b->ctx, 2, 4, 2, b->grid(), 3068), (Flags{false, false, false, true}));
  // A 1 x 1 plate inside the footprint blocks it.
  b->put(3, 4, 3, 15, 3024);
  EXPECT_EQ(tfree(b->ctx, 2, 4, 2, b->grid(), 3068), (Flags{false, false, false, false}));
}

// ---- turn choice, layers, single anchors ----------------------------------------------

// The 2 x 2 tile from the anchor (3, 4, 2) covers x 2..3 in turns 0 and 1
// and x 3..4 in turns 2 and 3, z 2..3 in turns 0 and 3 and z 1..2 in turns
// 1 and 2: each block of tile placeholders below fits exactly two turns,
// and a tile takes the first of them in the order 0, 1, 2, 3 (a slope
// would try turn 2 before turn 1).
TEST(TurnChoice, TilesTakeTheFirstFittingTurnInOrder) {
  struct Case {
    const char* name;
    int64_t x0, x1, z0, z1;  // the tile placeholders, bounds inclusive
    Flags fits;
    int64_t code;
  };
  const Case cases[] = {
      {"turns 1 and 2", 2, 4, 1, 2, {false, true, true, false}, 52},
      {"turns 2 and 3", 3, 4, 1, 3, {false, false, true, true}, 53},
      {"turns 0 and 3", 2, 4, 2, 3, {true, false, false, true}, 51},
      {"turns 0 and 1", 2, 3, 1, 3, {true, true, false, false}, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = bench(8, 4, 8, {3068});
    allFacing(*b, 5);
    for (int64_t x = c.x0; x <= c.x1; ++x)
      for (int64_t z = c.z0; z <= c.z1; ++z) b->put(x, 4, z, 15, 3070);
    EXPECT_EQ(tfree(b->ctx, 3, 4, 2, b->grid(), 3068), c.fits);
    replaceTi(b->ctx, 3068, b->grid(), 3, 4, 2);
    ASSERT_EQ(b->rec(3068).ct, 1);
    EXPECT_EQ(b->rec(3068).ids[0].q, c.code);
    EXPECT_TRUE(b->lines().empty());
  }
}

TEST(ReplaceSi, OnlyOnLayersOfThreeAndWithoutALine) {
  auto b = bench(8, 6, 8, {3040});
  allFacing(*b, 5);
  b->box(3, 3, 1, 3, 3, 3, 4);
  b->put(3, 1, 2, 4);
  b->put(3, 0, 2, 4);  // solid under the foot
  b->put(3, 0, 3, 4);
  const size_t idsBefore = b->rec(3040).ids.size();
  replaceSi(b->ctx, 3040, b->grid(), 3, 1, 3);
  EXPECT_EQ(b->rec(3040).ct, 0);
  EXPECT_EQ(b->rec(3040).ids.size(), idsBefore);
  EXPECT_EQ(b->cell(3, 1, 3).p, 3024);
  // The same column from layer 0 places.
  auto c = bench(8, 6, 8, {3040});
  allFacing(*c, 5);
  c->box(3, 3, 0, 2, 3, 3, 4);
  c->put(3, 0, 2, 4);
  replaceSi(c->ctx, 3040, c->grid(), 3, 0, 3);
  EXPECT_EQ(c->rec(3040).ct, 1);
  EXPECT_EQ(c->rec(3040).ids[0].q, 53);
  EXPECT_TRUE(c->lines().empty());
  EXPECT_EQ(c->ctx.partsPlaced[1], 0);
}

TEST(ReplaceTi, AnyLayer) {
  auto b = bench(8, 4, 8, {3068});
  allFacing(*b, 5);
  tileBlock(*b);  // layer 4
  replaceTi(b->ctx, 3068, b->grid(), 2, 4, 2);
  EXPECT_EQ(b->rec(3068).ct, 1);
  EXPECT_EQ(b->rec(3068).ids[0].q, 54);
}

TEST(ReplaceSlope, BrickModeAnchorsOnWholeBrickHeights) {
  // A column at plates 1..3 fits the slope from layer 1 only; brick mode
  // never anchors there. From layer 3 it fits and is placed.
  for (int64_t base : {1, 3}) {
    SCOPED_TRACE(base);
    auto b = bench(8, 6, 8, {3040});
    b->ctx.settings.brickMode = true;
    allFacing(*b, 5);
    b->box(3, 3, base, base + 2, 3, 3, 4);
    b->put(3, base, 2, 4);
    b->box(3, 3, 0, base - 1, 2, 2, 4);  // under the foot
    replaceSlope(b->ctx, 3040, b->grid(), false);
    EXPECT_EQ(b->rec(3040).ct, base == 3 ? 1 : 0);
  }
}

TEST(ReplaceSlope, ReservedAirBlocksLaterParts) {
  auto b = bench(8, 4, 8, {3040});
  allFacing(*b, 5);
  slopeCorner(*b);
  replaceSlope(b->ctx, 3040, b->grid(), false);
  ASSERT_EQ(b->rec(3040).ct, 1);
  // A second column whose open side would be the first slope's air.
  b->box(3, 3, 0, 2, 1, 1, 4);
  EXPECT_EQ(sfree(b->ctx, 3, 0, 1, b->grid(), 3040)[0], false);
  // Reserved air is never an anchor.
  replaceSlope(b->ctx, 3040, b->grid(), false);
  for (const PiID& id : b->rec(3040).ids) EXPECT_NE(b->cell(id.x, id.y, id.z).s, 5);
}

// ---- recording and the top test ---------------------------------------------------------

TEST(SupdatePosition, RetiresPlaceholdersAndReservesAir) {
  // An empty voxel under the open side counts as filled from now on; a
  // counted one keeps its count.
  for (int32_t count : {0, 7}) {
    SCOPED_TRACE(count);
    auto b = bench(8, 4, 8, {3040});
    allFacing(*b, 5);
    slopeCorner(*b);
    PointvT& airVoxel = b->ctx.pointv.data[static_cast<size_t>(b->cell(3, 1, 2).v)];
    airVoxel.sPtCt = count;
    Part& rec = b->rec(3040);
    const PiID id = supdatePosition(b->ctx, 3, 0, 3, 3040, rec.pa[2], rec.aa[2], b->grid(), 53, 5, rec);
    EXPECT_EQ(id.i, 0);
    EXPECT_EQ(id.q, 53);
    EXPECT_EQ(rec.ids.size(), 1u);
    EXPECT_EQ(rec.ct, 0);  // the caller counts
    EXPECT_TRUE(rec.locArr.empty());
    EXPECT_EQ(airVoxel.sPtCt, count == 0 ? 1 : count);
    EXPECT_EQ(validCount(b->rec(3024)), 1);  // only (2, 0, 3) is left
    for (int64_t y : {0, 1, 2}) EXPECT_EQ(b->cell(3, y, 3).p, 3040);
    // Covered cells keep state and colour; claimed ones become reserved air.
    EXPECT_EQ(b->cell(3, 0, 2).p, 3040);
    EXPECT_EQ(b->cell(3, 0, 2).s, 1);
    EXPECT_EQ(b->cell(3, 0, 2).c, 4);
    EXPECT_EQ(b->cell(3, 1, 2).s, 5);
    EXPECT_EQ(b->cell(3, 1, 2).p, 3040);
  }
}

TEST(IsTopS, OpenCellAboveOrTheGridsEnd) {
  auto b = bench(8, 4, 8, {3040});
  const std::vector<Cell> one{{0, 0, 0}}, none;
  b->put(3, 0, 3, 4);
  EXPECT_TRUE(isTopS(3, 0, 3, one, none, b->grid()));
  b->put(3, 1, 3, 4);
  EXPECT_FALSE(isTopS(3, 0, 3, one, none, b->grid()));
  b->cell(3, 1, 3).s = 5;  // another part's air covers it too
  EXPECT_FALSE(isTopS(3, 0, 3, one, none, b->grid()));
  b->cell(3, 1, 3).s = 2;
  EXPECT_FALSE(isTopS(3, 0, 3, one, none, b->grid()));
  // The claimed list counts as well.
  EXPECT_TRUE(isTopS(3, 0, 3, one, std::vector<Cell>{{0, 0, 1}}, b->grid()));
  // Above the last layer lies nothing.
  const int64_t top = b->grid().n1 - 1;
  EXPECT_TRUE(isTopS(3, top, 3, one, none, b->grid()));
}

// ---- landscape draws ---------------------------------------------------------------------

TEST(LandscapeDraws, FourPerSlopeCandidateNoneForTiles) {
  for (double disrupt : {0.0, 1.0}) {
    SCOPED_TRACE(disrupt);
    auto b = bench(8, 4, 8, {3040, 3068});
    b->ctx.settings.landscape = true;
    b->ctx.pointLSD[4].allocate(b->grid().n0, b->grid().n1, b->grid().n2, 1);
    allFacing(*b, 5);
    slopeCorner(*b);
    b->put(6, 0, 6, 4);  // a candidate the material refuses nothing on but nothing fits
    b->ctx.landscapePartDict["0"] = {3068};  // not the slope: still four draws each
    Rng expect = b->ctx.rng;
    replaceSlope(b->ctx, 3040, b->grid(), true);
    EXPECT_EQ(b->rec(3040).ct, 0);
    for (int n = 0; n < 4 * 6; ++n) expect.unit();
    EXPECT_EQ(expect.unit(), b->ctx.rng.unit());

    b->ctx.landscapePartDict["0"] = {3040};
    b->ctx.pDisruptDict["0"] = disrupt;
    replaceSlope(b->ctx, 3040, b->grid(), true);
    EXPECT_EQ(b->rec(3040).ct, disrupt == 0 ? 1 : 0);
    if (disrupt == 0) {
      // The open side's studs are gone.
      EXPECT_EQ(b->ctx.pointLSD[4].at(3, 1, 2), 0);
      EXPECT_EQ(b->ctx.pointLSD[4].at(3, 0, 3), 1);
    }
    // Tiles draw nothing.
    b->ctx.landscapePartDict["0"] = {3068};
    b->put(1, 2, 1, 4, 3070);
    Rng before = b->ctx.rng;
    replaceT(b->ctx, 3068, b->grid(), false);
    EXPECT_EQ(before.unit(), b->ctx.rng.unit());
  }
}

}  // namespace
}  // namespace qn
