/*
 * Tests for the SNOT placement routines: replaceSNOT and snotfree for the side-stud part 87087,
 * faceDirection, voxelSNOT, and replaceSB and sbfree for bracket 41682. Each test builds a fresh
 * bench with snotBench, which stamps the voxel links before anything else. It then marks chosen
 * voxels with setVoxel and fills grid cells with box or put. Finally it calls a routine with the
 * first-pass flag true or false and checks the part record, the written LDraw line, the console
 * lines and partsPlaced. Because the stamping comes first, later setVoxel calls on the same voxels
 * override it.
 */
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

using Flags = std::array<bool, 4>;

// The grids of an 8 x 4 x 8 model with SNOT on, every cell linked to its
// voxel and no voxel built until a test sets one.
std::unique_ptr<Bench> snotBench(std::initializer_list<int64_t> parts, bool upsideDown = false) {
  // The fifth argument turns SNOT on, and upsideDown passes through unchanged.
  auto b = bench(8, 4, 8, parts, true, upsideDown);
  // Grids 1 to 5 are stamped, plus grid 6 only when the model is upside down, so that each grid
  // cell can be mapped to its voxel by the routines under test.
  for (int g = 1; g <= (upsideDown ? 6 : 5); ++g) voxelStamp(b->ctx, b->grid(g));
  return b;
}

// Returns a reference so a case can change a single field in place, for example clearing s or
// sPtCt.
PointvT& voxel(Bench& b, int64_t x, int64_t y, int64_t z) { return b.ctx.pointv.at(x, y, z); }

// Marks a voxel solid with a face direction and a count of filled cells. From the cases, 20 is a
// fully built voxel and 19 is not enough for the first pass.
void setVoxel(Bench& b, int64_t x, int64_t y, int64_t z, int orient, int32_t count) {
  PointvT& v = voxel(b, x, y, z);
  v.s = 1;
  v.orient = static_cast<uint8_t>(orient);
  v.sPtCt = count;
}

// ---- the side-stud part ------------------------------------------------------------------

// 87087, the 1 x 1 brick with a side stud toward index 2: a column of three
// plates at (1, 7..9, 1) of the upright grid in voxel (1, 3, 1); its stud
// cell (1, 7, 2) lies in voxel (1, 3, 3), at voxel level 2.
void sideStudColumn(Bench& b, int64_t base = 7, int32_t count = 20, int studFacing = 1) {
  // The column's own voxel is built in direction 5, the direction the RefusedTops cases call
  // upward.
  setVoxel(b, 1, 3, 1, 5, count);
  // One filled cell is enough for the stud voxel; the "stud voxel with no filled cell" case shows
  // that zero is refused.
  setVoxel(b, 1, 3, 3, studFacing, 1);
  // Fills the three plates y = base..base+2 at x = z = 1. With base 6 the stud cell drops to voxel
  // level 1, and the part no longer fits.
  b.box(1, 1, base, base + 2, 1, 1, 4);
}

TEST(ReplaceSNOT, FirstPassPlacesSilentlySecondPassReports) {
  auto b = snotBench({87087});
  sideStudColumn(*b);
  // The first pass over grids 1 to 5 must place the part but print nothing.
  for (int g = 1; g <= 5; ++g) replaceSNOT(b->ctx, 87087, b->grid(g), rd[static_cast<size_t>(g - 1)], true);
  EXPECT_TRUE(b->lines().empty());
  const Part& p = b->rec(87087);
  ASSERT_EQ(p.ct, 1);
  EXPECT_EQ(p.ids[0].x, 1);
  EXPECT_EQ(p.ids[0].y, 7);
  EXPECT_EQ(p.ids[0].z, 1);
  EXPECT_EQ(p.ids[0].q, 51);
  // Every 3024 plate of the column is consumed by the replacement.
  EXPECT_EQ(validCount(b->rec(3024)), 0);
  // An LDraw type-1 line: colour 4, the position, a row-major 3 x 3 rotation, then the part file.
  EXPECT_EQ(b->written(87087), std::vector<std::string>{"1 4 30.0 -80.0 30.0 -1 0 0 0 1 0 0 0 -1 87087.dat"});
  // The second pass finds nothing new to place, yet it still reports the instance left by the
  // first pass and counts it in partsPlaced[1].
  for (int g = 1; g <= 5; ++g) replaceSNOT(b->ctx, 87087, b->grid(g), rd[static_cast<size_t>(g - 1)], false);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 1 of part 87087 Modified Brick 1 x 1 SNOT"});
  EXPECT_EQ(b->ctx.partsPlaced[1], 1);
}

// One row per situation: the column base, the anchor voxel's cell count, the stud voxel's facing,
// the tiling flags, and whether the part should be placed in each pass.
struct SnotCase {
  const char* name;
  int64_t base;
  int32_t count;
  int studFacing;
  bool tile;
  bool firstPass, secondPass;  // placed in the first pass, in the second
};

// The first pass needs a full count of 20 unless tiling is on. A left-facing stud voxel or a stud
// cell at level 1 blocks both passes.
const SnotCase kSnotCases[] = {
    {"fully built voxel", 7, 20, 1, false, true, false},
    {"19 of 20 cells: only the second pass", 7, 19, 1, false, false, true},
    {"sparse mark 77: only the second pass", 7, 77, 1, false, false, true},
    {"surface tiling lifts the restriction", 7, 19, 1, true, true, false},
    {"stud voxel faces left", 7, 20, 2, false, false, false},
    {"stud cell at voxel level 1", 6, 20, 1, false, false, false},
};

TEST(ReplaceSNOT, Cases) {
  for (const SnotCase& k : kSnotCases) {
    SCOPED_TRACE(k.name);
    auto b = snotBench({87087});
    // Both settings follow k.tile, so these cases never separate the effect of one from the other.
    b->ctx.settings.tileSurface = k.tile;
    b->ctx.settings.bypassSNOTFirstPassRestrictions = k.tile;
    sideStudColumn(*b, k.base, k.count, k.studFacing);
    replaceSNOT(b->ctx, 87087, b->grid(5), rd[4], true);
    EXPECT_EQ(b->rec(87087).ct, k.firstPass ? 1 : 0);
    replaceSNOT(b->ctx, 87087, b->grid(5), rd[4], false);
    // A part placed in the first pass survives the second, so the count is 1 if either pass places
    // it.
    EXPECT_EQ(b->rec(87087).ct, k.firstPass || k.secondPass ? 1 : 0);
    // Every part with instances is reported after the second pass, with
    // surface tiling too.
    EXPECT_EQ(b->lines().size(), b->rec(87087).ct > 0 ? 1u : 0u);
  }
}

// Checks only element 0 of snotfree's result, the anchor's unturned fit, against small changes to
// a built column.
TEST(Snotfree, ExactColoursAndTheStudVoxel) {
  struct Case {
    const char* name;
    std::function<void(Bench&)> change;
    bool fits;
  };
  // Colours must match exactly. A single neutral (-1) anchor over coloured cells fails, while an
  // all-neutral column fits.
  const Case cases[] = {
      {"as built", [](Bench&) {}, true},
      {"neutral anchor over a coloured cell", [](Bench& b) { b.cell(1, 7, 1).c = -1; }, false},
      {"all neutral",
       [](Bench& b) {
         for (int64_t y : {7, 8, 9}) b.cell(1, y, 1).c = -1;
       },
       true},
      {"a tile placeholder in the column", [](Bench& b) { b.put(1, 8, 1, 4, 3070); }, false},
      {"stud voxel not solid", [](Bench& b) { voxel(b, 1, 3, 3).s = 0; }, false},
      {"stud voxel with no filled cell", [](Bench& b) { voxel(b, 1, 3, 3).sPtCt = 0; }, false},
      {"stud cell itself need not be empty", [](Bench& b) { b.put(1, 7, 2, 15); }, true},
      {"validation refuses the colour", [](Bench& b) { b.ctx.settings.validateColors = true; }, false},
      {"landscape material without the part", [](Bench& b) { b.ctx.settings.landscape = true; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto b = snotBench({87087});
    sideStudColumn(*b);
    k.change(*b);
    // Anchor (1, 7, 1) is the bottom plate of the column, checked in the default grid with the
    // flag false.
    EXPECT_EQ(snotfree(b->ctx, 1, 7, 1, b->grid(), 87087, false)[0], k.fits);
  }
}

TEST(FaceDirection, TableOfTheGrids) {
  // Row by row: the direction for (quad + snotQuad) mod 4 = 0, 1, 2, 3.
  const int rows[6][4] = {{5, 4, 6, 2}, {5, 1, 6, 3}, {5, 2, 6, 4}, {5, 3, 6, 1}, {1, 2, 3, 4}, {1, 4, 3, 2}};
  // Skips snotQuad 2 and checks row g - 1 at index (quad + snotQuad) mod 4. For example, grid 1
  // with quad 0 and snotQuad 1 reads index 1, which is 4.
  for (int g = 1; g <= 6; ++g)
    for (int snotQuad : {0, 1, 3})
      for (int quad = 0; quad < 4; ++quad)
        EXPECT_EQ(faceDirection(g, quad, snotQuad), rows[g - 1][(quad + snotQuad) % 4])
            << g << " " << quad << " " << snotQuad;
  // Spot checks read straight from the geometry: grid 1 s = 1 reads 4, 6, 2, 5
  // and grid 6 s = 3 reads 2, 1, 4, 3.
  EXPECT_EQ(faceDirection(1, 0, 1), 4);
  // Quad 3 with snotQuad 1 gives (3 + 1) mod 4 = 0, which is 5 in row 1.
  EXPECT_EQ(faceDirection(1, 3, 1), 5);
  // Quad 0 with snotQuad 3 gives index 3 of row {1, 4, 3, 2}, which is 2.
  EXPECT_EQ(faceDirection(6, 0, 3), 2);
  // Quad 3 with snotQuad 3 gives 6 mod 4 = 2, which is 3.
  EXPECT_EQ(faceDirection(6, 3, 3), 3);
}

TEST(VoxelSNOT, StudDirectionPerTurnInTheUprightGrid) {
  // The cell in front along index 2 faces forward at turn 0; the same entry
  // turned once, (-1, 0, 0), faces left; (-1, 0, 0) with snotQuad 1 asks for
  // left at turn 0, (1, 0, 0) with snotQuad 3 for right.
  auto b = snotBench({87087});
  struct Case {
    int64_t dx, dz;
    int quad, snotQuad, facing;
  };
  const Case cases[] = {{0, 1, 0, 0, 1}, {-1, 0, 1, 0, 2}, {-1, 0, 0, 1, 2}, {1, 0, 0, 3, 4}};
  for (const Case& k : cases) {
    // The cell beside (3, 7, 3) in the direction of the case's offset.
    const int64_t x = 3 + k.dx, z = 3 + k.dz;
    std::array<int64_t, 3> v{};
    ASSERT_TRUE(cellVoxel(b->ctx.pointv, b->grid(), x, 7, z, v));
    // Each of the six facings is tried on the same voxel, and exactly the case's facing must fit.
    for (int facing = 1; facing <= 6; ++facing) {
      setVoxel(*b, v[0], v[1], v[2], facing, 1);
      EXPECT_EQ(voxelSNOT(b->ctx, b->grid(), x, 7, z, k.quad, 2, k.snotQuad), facing == k.facing)
          << k.dx << k.dz << " turn " << k.quad << " facing " << facing;
    }
    // Clears the voxel before the next case; the second and third cases use the same cell (2, 7,
    // 3).
    voxel(*b, v[0], v[1], v[2]).s = 0;
  }
  // A snotQuad outside 0..3 fits nothing.
  EXPECT_FALSE(voxelSNOT(b->ctx, b->grid(), 3, 7, 4, 0, 2, 4));
}

TEST(VoxelSNOT, LevelCountsFromTheFarEndInMirroredGrids) {
  auto b = snotBench({87087});
  OrientGrid& g2 = b->grid(2);
  for (int64_t ny : {7, 9}) {
    // Derives the cell for upright height ny from the far end of grid 2 along its index 1.
    const int64_t my = g2.n1 - 18 - ny;
    const int64_t mx = 3, mz = 3;
    std::array<int64_t, 3> v{};
    ASSERT_TRUE(cellVoxel(b->ctx.pointv, g2, mx, my, mz, v));
    // In grid 2, faceDirection(2, 0, 0) reads index 0 of row {5, 1, 6, 3}, which is 5.
    setVoxel(*b, v[0], v[1], v[2], faceDirection(2, 0, 0), 1);
    // In the mirrored grid, the cell for ny = 7 passes the level-2 test and the cell for ny = 9
    // passes the level-0 test.
    EXPECT_EQ(voxelSNOT(b->ctx, g2, mx, my, mz, 0, 2, 0), ny == 7) << ny;
    EXPECT_EQ(voxelSNOT(b->ctx, g2, mx, my, mz, 0, 0, 0), ny == 9) << ny;
  }
}

// ---- the bracket ---------------------------------------------------------------------------

// Tile placeholders of colour 4 on the top of voxel (3, 1, 3) (cells x 2..3,
// plate 4, z 2..3 of the upright grid); the voxel above, (3, 3, 3), built in
// direction `above`. Its flange cells A and B in that grid hold plates.
struct BracketSetup {
  // The direction of the voxel above, and the upright coordinates of flange cells A and B.
  int above;
  std::array<int64_t, 3> a, b;
};
// Direction 1 faces forward and direction 4 faces right, as in the VoxelSNOT cases.
const BracketSetup kForward{1, {5, 7, 2}, {4, 7, 2}};
const BracketSetup kRight{4, {3, 7, 2}, {2, 7, 2}};

// The flange plates are put into the grid numbered like the direction above, which is the grid the
// checks read them back from.
void bracketTop(Bench& b, const BracketSetup& s) {
  for (int64_t x : {2, 3})
    for (int64_t z : {2, 3}) b.put(x, 4, z, 4, 3070);
  // The voxel under the top is built upward with all 20 cells filled.
  setVoxel(b, 3, 1, 3, 5, 20);
  setVoxel(b, 3, 3, 3, s.above, 20);
  b.put(s.a[0], s.a[1], s.a[2], 15, 3024, s.above);
  b.put(s.b[0], s.b[1], s.b[2], 15, 3024, s.above);
}

TEST(ReplaceSB, FlangeFacesTheVoxelAbove) {
  struct Case {
    const BracketSetup* setup;
    int64_t mx;
    int16_t code;
    const char* line;
  };
  // The forward bracket anchors at x 3 with code 51; the right-facing one anchors at x 2 with code
  // 54 and a turned rotation matrix.
  const Case cases[] = {
      {&kForward, 3, 51, "1 4 60.0 -40.0 60.0 -1 0 0 0 1 0 0 0 -1 41682.dat"},
      {&kRight, 2, 54, "1 4 60.0 -40.0 60.0 0 0 -1 0 1 0 1 0 0 41682.dat"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    auto b = snotBench({41682});
    bracketTop(*b, *k.setup);
    replaceSB(b->ctx, 41682, b->grid(5), rd[4], true);
    EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 1 of part 41682 Bracket 2 x 2 - 1 x 2 SNOT"});
    const Part& p = b->rec(41682);
    ASSERT_EQ(p.ct, 1);
    EXPECT_EQ(p.ids[0].x, k.mx);
    EXPECT_EQ(p.ids[0].y, 4);
    EXPECT_EQ(p.ids[0].z, 2);
    EXPECT_EQ(p.ids[0].q, k.code);
    EXPECT_EQ(b->written(41682), std::vector<std::string>{k.line});
    // All four tile placeholders and both flange plates are consumed by the bracket.
    EXPECT_EQ(validCount(b->rec(3070)), 0);
    EXPECT_EQ(validCount(b->rec(3024)), 0);
    // Both flange cells now belong to bracket instance 0.
    for (const auto& c : {k.setup->a, k.setup->b}) {
      const PointT& cell = b->cell(c[0], c[1], c[2], k.setup->above);
      EXPECT_EQ(cell.p, 41682);
      EXPECT_EQ(cell.i, 0);
    }
  }
}

TEST(ReplaceSB, CellBOfTheFlange) {
  struct Case {
    const char* name;
    std::function<void(PointT&, Bench&)> b;
    bool placed;
  };
  const Case cases[] = {
      {"a 1 x 1 plate", [](PointT&, Bench&) {}, true},
      {"a 1 x 1 tile", [](PointT&, Bench& b) { b.put(4, 7, 2, 15, 3070, 1); }, true},
      {"empty: filled by the flange",
       [](PointT& c, Bench& b) {
         // Frees cell B's plate in the 3024 record via its index, then blanks the cell, keeping
         // only the v of cell A.
         b.rec(3024).locArr[static_cast<size_t>(c.i)].v = false;
         c = PointT{};
         c.v = b.cell(5, 7, 2, 1).v;
       },
       true},
      {"a placed part", [](PointT& c, Bench&) { c.p = 3001; }, false},
      {"reserved air", [](PointT& c, Bench&) { c.s = 5; }, false},
      {"hollow", [](PointT& c, Bench&) { c.s = 2; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto b = snotBench({41682});
    bracketTop(*b, kForward);
    PointT& cellB = b->cell(4, 7, 2, 1);
    // The lambda edits cell B in place through the reference.
    k.b(cellB, *b);
    replaceSB(b->ctx, 41682, b->grid(5), rd[4], true);
    EXPECT_EQ(b->rec(41682).ct, k.placed ? 1 : 0);
    if (k.placed) {
      // Even the blanked cell is taken over and made solid by the flange.
      EXPECT_EQ(cellB.p, 41682);
      EXPECT_EQ(cellB.s, 1);
    }
  }
}

// Each change on its own must stop the placement and keep the console silent.
TEST(ReplaceSB, RefusedTops) {
  struct Case {
    const char* name;
    std::function<void(Bench&)> change;
  };
  const Case cases[] = {
      {"a tile of another colour", [](Bench& b) { b.cell(2, 4, 3).c = 15; }},
      {"a plate among the tiles", [](Bench& b) { b.put(2, 4, 3, 4, 3024); }},
      {"voxel above built upward", [](Bench& b) { voxel(b, 3, 3, 3).orient = 5; }},
      {"voxel above built downward", [](Bench& b) { voxel(b, 3, 3, 3).orient = 6; }},
      {"voxel above not solid", [](Bench& b) { voxel(b, 3, 3, 3).s = 0; }},
      {"cell A no plate", [](Bench& b) { b.cell(5, 7, 2, 1).p = 3001; }},
      {"validation refuses the colour", [](Bench& b) { b.ctx.settings.validateColors = true; }},
      {"landscape lists no bracket", [](Bench& b) { b.ctx.settings.landscape = true; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto b = snotBench({41682});
    bracketTop(*b, kForward);
    k.change(*b);
    replaceSB(b->ctx, 41682, b->grid(5), rd[4], true);
    EXPECT_EQ(b->rec(41682).ct, 0);
    EXPECT_TRUE(b->lines().empty());
  }
}

// Flags are per turn. At plate 4, only the (odd x, even z) corner (3, 4, 2) fits, and only at turn
// 0, facing forward.
TEST(Sbfree, OneTurnPerAnchorParityAndOnlyAtVoxelLevelFour) {
  auto b = snotBench({41682});
  bracketTop(*b, kForward);
  // The four corners of the top: only (odd, even) can face forward.
  EXPECT_EQ(sbfree(b->ctx, 3, 4, 2, b->grid(), 41682), (Flags{true, false, false, false}));
  EXPECT_EQ(sbfree(b->ctx, 2, 4, 2, b->grid(), 41682), (Flags{false, false, false, false}));
  EXPECT_EQ(sbfree(b->ctx, 3, 4, 3, b->grid(), 41682), (Flags{false, false, false, false}));
  EXPECT_EQ(sbfree(b->ctx, 2, 4, 3, b->grid(), 41682), (Flags{false, false, false, false}));
  // Tiles one plate lower are not a voxel top.
  auto c = snotBench({41682});
  for (int64_t x : {2, 3})
    for (int64_t z : {2, 3}) c->put(x, 3, z, 4, 3070);
  setVoxel(*c, 3, 1, 3, 5, 20);
  setVoxel(*c, 3, 3, 3, 1, 20);
  c->put(5, 7, 2, 15, 3024, 1);
  // A top at plate 3 fits no turn.
  EXPECT_EQ(sbfree(c->ctx, 3, 3, 2, c->grid(), 41682), (Flags{false, false, false, false}));
}

// When upright, each call reports and adds to partsPlaced[1]. When upside down, only the second
// call does.
TEST(ReplaceSB, ReportAfterEachCallOrTheSecondWithUpsideDown) {
  for (bool upsideDown : {false, true}) {
    SCOPED_TRACE(upsideDown);
    auto b = snotBench({41682}, upsideDown);
    bracketTop(*b, kForward);
    replaceSB(b->ctx, 41682, b->grid(5), rd[4], true);
    EXPECT_EQ(b->lines().size(), upsideDown ? 0u : 1u);
    replaceSB(b->ctx, 41682, b->grid(5), rd[4], false);
    const std::vector<std::string> want(upsideDown ? 1 : 2, "Placed 1 of part 41682 Bracket 2 x 2 - 1 x 2 SNOT");
    EXPECT_EQ(b->lines(), want);
    EXPECT_EQ(b->ctx.partsPlaced[1], upsideDown ? 1 : 2);
  }
}

}  // namespace
}  // namespace qn
