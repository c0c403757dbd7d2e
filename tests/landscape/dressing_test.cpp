// Surface dressing: exposed plates turning into tiles with one draw each, and
// skin plates on free studs with their two or three draws.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"

namespace {

using namespace qn;
using lstest::drawsBetween;

// The upright grid (every cell linked to a voxel facing up) whose
// placeholders the availability data accept in colours 4, 5, 330 and 308.
struct Surface : lstest::GridCells {
  Surface(int64_t n0, int64_t plates, int64_t n2) : GridCells(5, n0, plates, n2) { acceptColours({4, 5, 330, 308}); }
  void plate(int64_t x, int64_t y, int64_t z, int16_t colour, uint16_t lsm = 1) {
    makePlaceholder(ctx.cat, grid, x, y, z, 3024);
    at(x, y, z).s = 1;
    at(x, y, z).c = colour;
    at(x, y, z).lsm = lsm;
  }
};

TEST(LandscapeTileSurface, OneDrawPerExposedPlate) {
  struct Case {
    const char* what;
    double p;
    int16_t colour;
    bool tile;
    uint16_t lsm = 1;  // grass; rock has no tile probability
  };
  const std::vector<Case> cases = {
      {"probability 1, a colour the tile has", 1, 4, true},
      {"probability 1, the neutral placeholder colour", 1, -1, true},
      {"probability 0", 0, 4, false},
      {"colour 330", 1, 330, false},
      {"colour 308", 1, 308, false},
      {"a colour the tile lacks", 1, 7, false},
      {"a material without a tile probability", 1, 4, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface s(2, 6, 2);
    s.ctx.pLsTileArr["grass"] = c.p;
    s.plate(1, 3, 1, c.colour, c.lsm);
    const Rng before = s.ctx.rng;
    lsTileSurface(s.ctx, s.grid);
    EXPECT_EQ(drawsBetween(before, s.ctx.rng), 1);
    const PointT& cell = s.at(1, 3, 1);
    EXPECT_EQ(cell.s, 1);
    EXPECT_EQ(cell.c, c.colour);
    EXPECT_EQ(cell.lsm, c.lsm);
    EXPECT_EQ(cell.p, c.tile ? 3070 : 3024);
    EXPECT_EQ(s.stud(1, 3, 1), c.tile ? 0 : 1);
    EXPECT_EQ(s.ctx.cat.md.at(3024).locArr.at(0).v, !c.tile);
    if (!c.tile) continue;
    const PiID& id = s.ctx.cat.md.at(3070).ids.at(static_cast<size_t>(cell.i));
    EXPECT_EQ(std::vector<int64_t>({id.p, id.x, id.y, id.z, id.q, id.orient}),
              std::vector<int64_t>({3070, 1, 3, 1, 1, 5}));
  }
}

TEST(LandscapeTileSurface, OnlyExposedPlaceholdersTakeADraw) {
  Surface s(3, 6, 3);
  s.ctx.pLsTileArr["grass"] = 1;
  s.plate(0, 2, 0, 4);  // under another placeholder: not exposed
  s.plate(0, 3, 0, 4);  // exposed, and converts
  s.at(1, 2, 0) = PointT{3005, 0, 5, 4, 1, 1};  // a merged part: no draw
  s.plate(2, 2, 0, 4);
  s.at(2, 3, 0).s = 2;  // under a hollow cell: not exposed
  s.plate(0, 3, 2, 4);
  s.at(0, 4, 2).s = 5;  // under reserved air
  s.plate(1, 0, 1, 4);  // the bottom layer is not scanned
  s.plate(2, 6, 2, 4);  // the top scanned layer, under a spare cell
  const Rng before = s.ctx.rng;
  lsTileSurface(s.ctx, s.grid);
  EXPECT_EQ(drawsBetween(before, s.ctx.rng), 2);
  EXPECT_EQ(s.at(0, 3, 0).p, 3070);
  EXPECT_EQ(s.at(2, 6, 2).p, 3070);
  for (auto [x, y, z] : std::vector<std::array<int64_t, 3>>{{0, 2, 0}, {2, 2, 0}, {0, 3, 2}, {1, 0, 1}})
    EXPECT_EQ(s.at(x, y, z).p, 3024) << x << " " << y << " " << z;
  EXPECT_EQ(s.at(1, 2, 0).p, 3005);
}

TEST(LandscapeSkin, DrawsAndPlates) {
  struct Case {
    const char* what;
    int64_t y;        // the candidate's layer
    uint16_t lsm;     // its material
    double p;         // skin probability of grass
    bool studFree;
    int aboveDir;     // stud direction of the voxel above
    int64_t draws;
    bool plate;
  };
  const std::vector<Case> cases = {
      {"probability 1, free stud", 3, 1, 1, true, 5, 3, true},
      {"the bottom layer", 0, 1, 1, true, 5, 3, true},
      {"a cleared stud: three draws first", 3, 1, 1, false, 5, 3, false},
      {"probability 0", 3, 1, 0, true, 5, 3, false},
      {"a colour the drawn part lacks: two draws", 3, 2, 1, true, 5, 2, false},
      {"the default material has no skin: no draw", 3, 0, 1, true, 5, 0, false},
      {"the cell above faces sideways: no candidate", 3, 1, 1, true, 2, 0, false},
      {"the cell above has no direction: no candidate", 3, 1, 1, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface s(2, 8, 2);
    s.ctx.skinPartDict = {{"grass", {3024}}, {"rock", {3024}}};
    s.ctx.skinColorDict = {{"grass", {4, 5}}, {"rock", {9}}};
    s.ctx.skinProbabilityDict = {{"grass", c.p}, {"rock", 1}};
    s.at(1, c.y, 0) = PointT{3005, 0, 5, 2, c.lsm, 1};
    s.stud(1, c.y, 0) = c.studFree;
    s.at(1, c.y + 1, 0).v = c.aboveDir;
    const Rng before = s.ctx.rng;
    lsSkin(s.ctx, s.grid);
    EXPECT_EQ(drawsBetween(before, s.ctx.rng), c.draws);
    const PointT& above = s.at(1, c.y + 1, 0);
    EXPECT_EQ(above.s, c.plate ? 1 : 0);
    EXPECT_EQ(s.stud(1, c.y, 0), c.plate ? 0 : static_cast<uint8_t>(c.studFree));
    EXPECT_EQ(s.stud(1, c.y + 1, 0), 1);
    EXPECT_EQ(s.ctx.cat.md.at(3024).ct, c.plate ? 1 : 0);
    if (!c.plate) continue;
    Rng replay = before;
    randBetween(replay, 0, 0);
    const int64_t colour = randBetween(replay, 0, 1) == 0 ? 4 : 5;
    EXPECT_EQ(above.c, colour);
    EXPECT_EQ(above.lsm, 1);
    EXPECT_EQ(above.p, 3024);
    const PiID& id = s.ctx.cat.md.at(3024).ids.at(static_cast<size_t>(above.i));
    EXPECT_EQ(std::vector<int64_t>({id.x, id.y, id.z, id.q, id.orient}), std::vector<int64_t>({1, c.y + 1, 0, 1, 5}));
  }
}

TEST(LandscapeSkin, ScanRangeAndNoStacking) {
  Surface s(2, 8, 2);
  s.ctx.skinPartDict = {{"grass", {3024}}};
  s.ctx.skinColorDict = {{"grass", {4}}};
  s.ctx.skinProbabilityDict = {{"grass", 1}};
  // A column of two: only the top one is a candidate, and the plate made on
  // it is not one in turn. A candidate in the top scanned layer's cell above
  // (layer 6 = plates - 2) is reached; one in layer 7 is not.
  s.at(0, 2, 0) = PointT{3005, 0, 5, 2, 1, 1};
  s.at(0, 3, 0) = PointT{3005, 0, 5, 2, 1, 1};
  s.at(1, 6, 1) = PointT{3005, 0, 5, 2, 1, 1};
  s.at(0, 7, 1) = PointT{3005, 0, 5, 2, 1, 1};
  lsSkin(s.ctx, s.grid);
  EXPECT_EQ(s.at(0, 4, 0).s, 1);
  EXPECT_EQ(s.at(0, 5, 0).s, 0);
  EXPECT_EQ(s.at(1, 7, 1).s, 1);
  EXPECT_EQ(s.at(0, 8, 1).s, 0);
  EXPECT_EQ(s.ctx.cat.md.at(3024).ct, 2);
}

}  // namespace
