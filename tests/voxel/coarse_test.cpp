// The coarse voxel grid: the cell-to-voxel functions, the point-to-voxel rule
// of the surface marking, edgeGenV and vGen with their console lines.
#include <gtest/gtest.h>

#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace {

using namespace qn;
using vox::makeRun;

TEST(CoarseVoxels, OddAndLayer) {
  const std::pair<int64_t, int64_t> odd[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {-1, 1}, {-2, -1}, {-3, -1}, {10, 11}};
  for (auto [i, want] : odd) EXPECT_EQ(oddIndex(i), want) << i;
  // Plates 0..4 lie in layer 1, 5..9 in layer 3 (t = plate / 2.5 studs).
  for (int plate = 0; plate < 15; ++plate)
    EXPECT_EQ(voxelLayer(plate / 2.5), 1 + 2 * (plate / 5)) << "plate " << plate;
  for (double t : {-1.9, -1.0, -0.4, -0.0}) EXPECT_EQ(voxelLayer(t), 1) << t;
  EXPECT_EQ(voxelLayer(-2), -1);
}

// Offsets 0 and scale 1 put model coordinates straight onto the grids.
void unitFrame(RunContext& ctx) {
  ctx.univScale = 1;
  ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
}

TEST(CoarseVoxels, PointToVoxel) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  unitFrame(ctx);
  // A stud coordinate that is a whole number k falls into cell k.
  EXPECT_EQ(pointVoxel(ctx, 2, 0, 2)[0], 3);
  EXPECT_EQ(pointVoxel(ctx, 1.999, 0, 2)[0], 1);
  EXPECT_EQ(pointVoxel(ctx, 4, 0, 4)[2], 5);
  EXPECT_EQ(pointVoxel(ctx, 3.999, 0, 3.999)[2], 3);
  // Within a hundred-thousandth of a stud below a border a point counts as on
  // it (the import's rounding noise); further below it does not.
  EXPECT_EQ(pointVoxel(ctx, 2 - 5e-6, 0, 4 - 5e-6), (std::array<int64_t, 3>{3, 1, 5}));
  EXPECT_EQ(pointVoxel(ctx, 2 - 2e-5, 0, 4 - 2e-5), (std::array<int64_t, 3>{1, 1, 3}));
  // Plate coordinate t = 2.5 (y + J) u falls into plate round(t - 1):
  // t = 4.5 is plate 4 (layer 1), t = 5.5 plate 5 (layer 3).
  EXPECT_EQ(pointVoxel(ctx, 1, 4.5 / 2.5, 1)[1], 1);
  EXPECT_EQ(pointVoxel(ctx, 1, 5.5 / 2.5, 1)[1], 3);
  // Offsets and scale: x = 0.75 with offset 1.25 and scale 2 is stud 4.
  ctx.studOffsetI = 1.25;
  ctx.univScale = 2;
  EXPECT_EQ(pointVoxel(ctx, 0.75, 0, 0)[0], 5);
}

// A box mesh on a unit frame with domx = domy = domz = 13.
void boxRun(RunContext& ctx, Vertex lo, Vertex hi) {
  unitFrame(ctx);
  vox::sizeVoxels(ctx, 6, 6, 6);
  ctx.faces = {vox::tilted(vox::box(lo, hi))};
}

TEST(CoarseVoxels, SurfaceVoxelsFromFacePoints) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  unitFrame(ctx);
  vox::sizeVoxels(ctx, 6, 6, 6);
  ctx.solidVoxels = 5;
  // Corners and centroid of the first face land in voxels (3,1,3) (twice),
  // (5,1,3) and, for the centroid, (3,1,3); the second face reaches
  // (3,1,3) again, a voxel beyond the grid (x = 60) and, with its centroid
  // at x = 21.67, voxel (21,1,3).
  ctx.interpolationArr = {{vox::tri({2.2, 0.5, 2.2}, {3.5, 0.5, 2.5}, {4.5, 0.5, 2.5})},
                          {vox::tri({2.5, 0.5, 2.5}, {2.5, 0.5, 2.5}, {60, 0.5, 2.5})}};
  edgeGenV(ctx);
  auto solid = [&](int64_t x, int64_t y, int64_t z) {
    const PointvT& v = ctx.pointv.at(x, y, z);
    return v.s == 1 && v.edge == 1 && !v.full;
  };
  EXPECT_TRUE(solid(3, 1, 3));
  EXPECT_TRUE(solid(5, 1, 3));
  int64_t marked = 0;
  for (const PointvT& v : ctx.pointv.data) marked += v.s;
  EXPECT_TRUE(solid(21, 1, 3));
  EXPECT_EQ(marked, 3);
  EXPECT_EQ(ctx.solidVoxels, 5 + 3);  // each voxel counted once
  EXPECT_EQ(r->lines(), (std::vector<std::string>{
                            "Scoped 0.00% of points for object 1", "Scoped 100.00% of points for object 1", "",
                            "Scoped 0.00% of points for object 2", "Scoped 100.00% of points for object 2", ""}));
}

TEST(CoarseVoxels, SurfaceMaterialsInLandscapeMode) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  unitFrame(ctx);
  ctx.settings.landscape = true;
  vox::sizeVoxels(ctx, 6, 6, 6);
  ctx.faceMaterialNames = {"", "grass", "rock"};
  ctx.interpolationArr = {{vox::tri({2.5, 0.5, 2.5}, {2.5, 0.5, 2.5}, {2.5, 0.5, 2.5}, 1),
                           vox::tri({6.5, 0.5, 2.5}, {2.5, 0.5, 2.5}, {6.5, 0.5, 2.5}, 2)}};
  edgeGenV(ctx);
  // The last point written wins: rock reaches (3,1,3) after grass.
  EXPECT_EQ(ctx.lsMaterialNames[ctx.pointvL.at(3, 1, 3)], "rock");
  EXPECT_EQ(ctx.lsMaterialNames[ctx.pointvL.at(7, 1, 3)], "rock");
  EXPECT_EQ(ctx.lsMaterialNames[ctx.pointvL.at(1, 1, 1)], "0");
}

TEST(CoarseVoxels, InteriorVoxelsFromTheInsideTest) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  boxRun(ctx, {1, 1, 1}, {9, 9, 9});
  ctx.pointv.at(3, 3, 3).edge = 1;  // as if the surface marking had found it
  vGen(ctx);
  const PointvT& inner = ctx.pointv.at(3, 3, 3);
  EXPECT_TRUE(inner.s == 1 && inner.full);
  EXPECT_EQ(inner.edge, 1);  // surface and full
  // Voxel 7 spans 6..8: every corner inside.
  EXPECT_TRUE(ctx.pointv.at(7, 7, 7).full);
  // Voxel 1 spans 0..2: only the corner (2, 2, 2) is inside.
  const PointvT& low = ctx.pointv.at(1, 1, 1);
  EXPECT_TRUE(low.s == 1 && !low.full && low.edge == 1);
  // Voxel 9 spans 8..10: corner (8, 8, 8) is never tested, so it has a
  // voxel with one tested corner inside only where (8, y, 8) is: none.
  EXPECT_EQ(ctx.pointv.at(9, 9, 9).s, 0);
  // (9, 7, 7): corner (8, 8, 6) is inside.
  EXPECT_EQ(ctx.pointv.at(9, 7, 7).s, 1);
  EXPECT_FALSE(ctx.pointv.at(9, 7, 7).full);
  // Each contained voxel counts, solid or not before.
  int64_t solid = 0;
  for (const PointvT& v : ctx.pointv.data) solid += v.s;
  EXPECT_EQ(ctx.solidVoxels, solid);
  EXPECT_EQ(r->lines(), (std::vector<std::string>{"Analyzed 0.00% of geometry for SNOT voxels",
                                                  "Analyzed 100.00% of geometry for SNOT voxels", ""}));
}

TEST(CoarseVoxels, InteriorCutsEachVoxelFaceOnce) {
  // The heights asked are the voxels' faces along z, each a hair inside its
  // voxel: mz - 1 + e and mz + 1 - e for mz = 1..11, twelve heights, each
  // cut once though every voxel of a layer asks it.
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  boxRun(ctx, {1, 1, 1}, {9, 9, 9});
  ctx.levels.assign(1, 0);
  vGen(ctx);
  EXPECT_EQ(ctx.levels[0], 12);
}

// A box whose faces lie exactly on voxel borders: the voxels inside it are
// full and the ones beside it empty, whatever side the rounding would take.
TEST(CoarseVoxels, FacesOnVoxelBordersJudgedFromInside) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  boxRun(ctx, {2, 2, 2}, {4, 4, 4});
  vGen(ctx);
  int inside = 0;
  for (int64_t x = 1; x < ctx.domx; x += 2)
    for (int64_t y = 1; y < ctx.domy; y += 2)
      for (int64_t z = 1; z < ctx.domz; z += 2) {
        const bool in = x == 3 && y == 3 && z == 3;
        inside += in;
        EXPECT_EQ(ctx.pointv.at(x, y, z).s, in ? 1 : 0) << x << " " << y << " " << z;
        EXPECT_EQ(ctx.pointv.at(x, y, z).full, in) << x << " " << y << " " << z;
      }
  EXPECT_EQ(inside, 1);
}

TEST(CoarseVoxels, LandscapeFillsColumnsDownward) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.settings.landscape = true;
  unitFrame(ctx);
  vox::sizeVoxels(ctx, 3, 4, 3);
  ctx.pointv.at(3, 5, 3).s = 1;
  ctx.pointvL.at(3, 5, 3) = lsMaterialIndex(ctx, "sand");
  ctx.pointv.at(5, 3, 5).s = 1;
  vGen(ctx);
  for (int64_t y : {1, 3, 5}) {
    EXPECT_EQ(ctx.pointv.at(3, y, 3).s, 1) << y;
    EXPECT_TRUE(ctx.pointv.at(3, y, 3).full) << y;
    EXPECT_EQ(ctx.lsMaterialNames[ctx.pointvL.at(3, y, 3)], "sand") << y;
  }
  EXPECT_EQ(ctx.pointv.at(3, 7, 3).s, 0);
  EXPECT_TRUE(ctx.pointv.at(5, 1, 5).full);
  EXPECT_EQ(ctx.pointv.at(1, 1, 1).s, 0);
  EXPECT_EQ(ctx.solidVoxels, 3 + 2);
}

}  // namespace
