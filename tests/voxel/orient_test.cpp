// Stud directions of the coarse voxels, on voxel fixtures drawn as layers
// (layer k is y = 2k + 1, rows z = 1, 3, ..., columns x = 1, 3, ...).
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace {

using namespace qn;
using vox::makeRun;
using Layers = std::vector<std::vector<std::string>>;

TEST(Orientation, RuleTable) {
  struct Case {
    int64_t a, b, c;
    int want;
  };
  const Case cases[] = {
      {0, 0, 0, 3},     // nothing around: studs backward
      {4, 0, -4, 2},    // pos = -neg: the positive side wins, x
      {6, 6, 6, 3},     // z before y before x
      {6, 6, 0, 6},     // y before x
      {-6, -6, -6, 1},  // all negative: z first
      {-6, -6, 0, 5},
      {-6, 0, 0, 4},
      {2, -3, 1, 5},    // pos 2 < 3: the negative side, y
      {3, -3, -3, 2},   // pos = -neg again: x holds pos
      {0, 0, -1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(orientFromSums(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

TEST(Orientation, NeighbourhoodSums) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"s....", ".....", ".....", ".....", "....."},
                        {".....", ".....", ".....", ".....", "....."},
                        {".....", ".....", "..s..", ".....", "...s."}});
  // From (5,5,5): (1,1,1) lies at offset (-4,-4,-4), (7,5,9) at (2,0,4);
  // the voxel itself adds nothing.
  EXPECT_EQ(sumNear(ctx, 5, 5, 5, 2, 2, 2), (std::array<int64_t, 3>{-4 + 2, -4, -4 + 4}));
  // With reach 1 (offsets up to 2) neither is near.
  EXPECT_EQ(sumNear(ctx, 5, 5, 5, 1, 1, 1), (std::array<int64_t, 3>{0, 0, 0}));
  // From (1,1,1) the offsets below 0 are skipped.
  EXPECT_EQ(sumNear(ctx, 1, 1, 1, 2, 2, 2), (std::array<int64_t, 3>{4, 4, 4}));
}

// A 3 x 3 x 3 block: the surface voxels face away from the block, the
// centre builds upright. Ties between opposite sums go to the positive side
// (mass toward +z, +y, +x gives 3, 6, 2), so the block's corners and edges
// lean backward, down and left.
TEST(Orientation, OrientBlock) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"eee", "eee", "eee"}, {"eee", "efe", "eee"}, {"eee", "eee", "eee"}});
  orient(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"333", "666", "666"},    // bottom layer
                                          {"333", "254", "211"},    // middle: sides 2 and 4, centre 5
                                          {"333", "255", "211"}}));  // top: 5 where the mass is only below
}

// A lone surface voxel and an interior voxel; empty voxels keep 0.
TEST(Orientation, OrientLoneAndInterior) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"e....", ".....", "....f"}});
  orient(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"30000", "00000", "00005"}}));
}

// The exterior pass marks voxels without a direction in front of a stud face
// and turns marks into directions on solid voxels only.
TEST(Orientation, ExteriorPass) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // Layer y = 1: a solid voxel without a direction at (3,1,1), in front of
  // the backward-facing (3,1,3); a left-facing (1,1,3) whose front lies off
  // the grid; a downward (3,1,7) and an upward (7,1,7). Layer y = 3 empty.
  vox::drawVoxels(ctx, {{".s..", "23..", "....", ".6.5"}, {"....", "....", "....", "...."}});
  snotPostprocessExterior(ctx);
  // (3,1,1) takes 3. Above the upward voxel, the empty (7,3,7) keeps the
  // mark 15 ('e'); nothing else lies in front of a stud face.
  const Layers marked{{"0300", "2300", "0000", "0605"}, {"0000", "0000", "0000", "000e"}};
  EXPECT_EQ(vox::directions(ctx), marked);
  // The second run changes nothing; the mark waits for levelSmooth.
  snotPostprocessExterior(ctx);
  EXPECT_EQ(vox::directions(ctx), marked);
  levelSmooth(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"5355", "2355", "5555", "5655"}, {"5555", "5555", "5555", "5555"}}));
}

TEST(Orientation, ExteriorPassDirections) {
  // Each neighbour rule on its own: the empty voxel (3,3,3) between them.
  struct Case {
    int64_t dx, dy, dz;
    char dir;
    char mark;
  };
  const Case cases[] = {{0, 0, 2, '3', 'c'}, {0, 0, -2, '1', 'a'}, {2, 0, 0, '2', 'b'},
                        {-2, 0, 0, '4', 'd'}, {0, -2, 0, '5', 'e'}, {0, 2, 0, '6', 'f'}};
  for (const Case& c : cases) {
    auto r = makeRun();
    RunContext& ctx = r->ctx;
    vox::sizeVoxels(ctx, 3, 3, 3);
    PointvT& n = ctx.pointv.at(3 + c.dx, 3 + c.dy, 3 + c.dz);
    n.s = 1;
    n.orient = static_cast<uint8_t>(c.dir - '0');
    snotPostprocessExterior(ctx);
    EXPECT_EQ(vox::directions(ctx)[1][1][1], c.mark) << c.dir;
    // The same neighbour on the other side marks nothing.
    auto r2 = makeRun();
    vox::sizeVoxels(r2->ctx, 3, 3, 3);
    PointvT& o = r2->ctx.pointv.at(3 - c.dx, 3 - c.dy, 3 - c.dz);
    o.s = 1;
    o.orient = n.orient;
    snotPostprocessExterior(r2->ctx);
    EXPECT_EQ(vox::directions(r2->ctx)[1][1][1], '0') << c.dir;
  }
}

// The interior pass: a full upright voxel right behind a sideways or
// downward voxel follows it, one voxel deep; rule order z, x, y.
TEST(Orientation, InteriorPass) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // y = 1: full voxels behind a right-facing 4 at (7,1,1) (visited after
  // them); full voxels behind a left-facing 2 at (1,1,3) (visited before
  // them); a full voxel with a 3 at z - 2 and a 4 at x + 2; a downward 6 at
  // (3,1,9) with a full voxel above it at y = 3.
  vox::drawVoxels(ctx, {{"fff4", "2ff.", "3...", "f4..", ".6.."},
                        {"....", "....", "....", "....", ".f.."}});
  for (PointvT& v : ctx.pointv.data)
    if (v.full) v.orient = 5;
  snotPostprocessInterior(ctx);
  // (5,1,1) follows the 4. (3,1,3) follows the 2 and carries a mark while
  // (5,1,3) is examined, so (5,1,3) stays 5. (1,1,7) takes 3 before 4.
  // (3,3,9) follows the 6 below it.
  EXPECT_EQ(vox::directions(ctx), (Layers{{"5544", "2250", "3000", "3400", "0600"},
                                          {"0000", "0000", "0000", "0000", "0600"}}));
}

TEST(Orientation, InteriorPassOnlyFullUpright) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // Not full, or full but not upright: unchanged.
  vox::drawVoxels(ctx, {{"s4", "f4"}});
  ctx.pointv.at(1, 1, 1).orient = 5;
  ctx.pointv.at(1, 1, 3).orient = 1;
  snotPostprocessInterior(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"54", "14"}}));
}

TEST(Orientation, ReplacementInteriorRewritesSurfaceMarksOnly) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // A 3 x 3 x 3 block of full upright voxels at indices 3, 5, 7.
  vox::drawVoxels(ctx, {{"....", "....", "....", "...."},
                        {"....", ".fff", ".fff", ".fff"},
                        {"....", ".fff", ".fff", ".fff"},
                        {"....", ".fff", ".fff", ".fff"}});
  for (PointvT& v : ctx.pointv.data)
    if (v.full) v.orient = 5, v.edge = 1;
  const auto before = vox::directions(ctx);
  replacementInterior(ctx);
  EXPECT_EQ(vox::directions(ctx), before);
  // The centre: all six neighbours full -> 6, and its -x neighbour and
  // others share its direction, so it keeps 6.
  EXPECT_EQ(ctx.pointv.at(5, 5, 5).edge, 6);
  // (3,5,5): its -x neighbour (1,5,5) is empty: 0.
  EXPECT_EQ(ctx.pointv.at(3, 5, 5).edge, 0);
  // (7,5,5): -x neighbour upright like it, and (7,7,5) too: keeps its mark.
  EXPECT_EQ(ctx.pointv.at(7, 5, 5).edge, 1);
}

TEST(Orientation, LevelSmooth) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"s3.", "6..", "..."}});
  ctx.pointv.at(5, 1, 1).orient = 14;  // a mark left on an empty voxel
  levelSmooth(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"535", "655", "555"}}));
}

// The driver's own sweeps, over the odd voxels in use.
TEST(Orientation, DriverSweeps) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"s6.", "2.."}});
  forceOrient(ctx, 5);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"550", "500"}}));
  ctx.pointv.at(3, 1, 3).orient = 6;
  reorientUpsideDown(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"550", "550"}}));
  backupOrient(ctx);
  EXPECT_EQ(vox::directions(ctx), (Layers{{"555", "555"}}));
  // Even indices and voxels beyond the extents are not visited.
  EXPECT_EQ(ctx.pointv.at(2, 1, 1).orient, 0);
  EXPECT_EQ(ctx.pointv.at(7, 1, 1).orient, 0);
}

}  // namespace
