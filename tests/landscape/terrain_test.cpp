// Terrain elevation and the landscape stud directions: the downward cascade
// and the studs-up rim around empty columns, the studs-up materials, the
// height map from the subdivided corners, the studs-up border of the terrain
// and the last pass that leaves no voxel without a direction.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "landscape/landscape.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "voxel/voxel_fixtures.h"

namespace {

using namespace qn;
using vox::makeRun;

TEST(LandscapeTerrain, CascadeFillsDownToLayerThreeAndRimsEmptyColumns) {
  // Three columns along x at z = 1, five layers (y = 1 .. 9): x = 1 empty,
  // x = 3 solid only at the top layer (building backward), x = 5 solid only
  // at the bottom layer (building left).
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"..2"}, {"..."}, {"..."}, {"..."}, {".3."}});
  lsVoxelCascade(ctx);
  std::string states;
  for (int64_t y = 1; y <= 9; y += 2) states += ctx.pointv.at(3, y, 1).s ? '#' : '.';
  EXPECT_EQ(states, ".####");  // layer 1 is never filled by the cascade
  // The empty column x = 1 turns its side neighbours up at every layer,
  // whatever they held: x + 2 and z + 2 (beyond the used range too), not
  // x - 2 or z - 2, which do not exist.
  EXPECT_EQ(vox::directions(ctx), (std::vector<std::vector<std::string>>{{"052"}, {"050"}, {"050"}, {"050"}, {"050"}}));
  for (int64_t y = 1; y <= 9; y += 2) EXPECT_EQ(ctx.pointv.at(1, y, 3).orient, 5) << y;
  EXPECT_EQ(ctx.pointv.at(5, 1, 3).orient, 0);
  EXPECT_EQ(ctx.pointv.at(5, 1, 1).s, 1);
}

TEST(LandscapeTerrain, StudsUpMaterials) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"1234"}});
  ctx.lsMaterialNames = {"0", "grass", "rock", "unlisted"};
  ctx.landscapeSnotDict = {{"0", 5}, {"grass", 5}, {"rock", 2}};
  // x = 1 default "0" (mode 5), 3 grass (5), 5 rock (2), 7 unlisted.
  ctx.pointvL.at(3, 1, 1) = 1;
  ctx.pointvL.at(5, 1, 1) = 2;
  ctx.pointvL.at(7, 1, 1) = 3;
  ctx.pointvL.at(1, 3, 1) = 1;  // above the drawn range: not visited
  lsSNOT(ctx);
  EXPECT_EQ(vox::directions(ctx), (std::vector<std::vector<std::string>>{{"5534"}}));
  EXPECT_EQ(ctx.pointv.at(1, 3, 1).orient, 0);
}

// A unit frame with domx = domy = domz = 12 and the upright grid linked.
struct Upright {
  std::unique_ptr<vox::TestRun> run = makeRun();
  RunContext& ctx = run->ctx;
  Upright() {
    ctx.settings.landscape = true;
    ctx.univScale = 1;
    ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
    vox::allocateAll(ctx, 12, 12, 12, false);
    voxelStamp(ctx, ctx.grid(5));
  }
};

// A corner in column (x, z) at plate p of the upright grid.
Vertex at(double x, int64_t p, double z) { return {x + 0.5, (static_cast<double>(p) + 0.5) / 2.5, z + 0.5}; }
Face tri3(Vertex a, Vertex b, Vertex c) { return faceC(a, b, c, {}, {}, {}, 0); }

TEST(LandscapeTerrain, ElevationIsTheLastCornerOfAColumn) {
  Upright u;
  RunContext& ctx = u.ctx;
  // Object 1: plates 12 then 9 in column (3, 2); object 2: 9 then 12 in
  // column (5, 2). One face spans columns 6 to 9 with its corners at the ends.
  ctx.interpolationArr.push_back(FaceList{tri3(at(3, 12, 2), at(3, 9, 2), at(1, 4, 1))});
  ctx.interpolationArr.push_back(
      FaceList{tri3(at(5, 9, 2), at(5, 12, 2), at(6, 3, 6)), tri3(at(6, 3, 6), at(9, 3, 6), at(9, 3, 6))});
  lsElevation(ctx);
  using K = std::pair<int64_t, int64_t>;
  EXPECT_EQ(ctx.lsElevations,
            (std::map<K, int64_t>{{K{3, 2}, 9}, {K{1, 1}, 4}, {K{5, 2}, 12}, {K{6, 6}, 3}, {K{9, 6}, 3}}));
  // Each entry is the cell the surface plating marks for that corner.
  for (PointvT& v : ctx.pointv.data) v.orient = 5;
  ctx.interpolationArr = {FaceList{tri3(at(3, 9, 2), at(1, 4, 1), at(9, 3, 6))}};
  ctx.lsElevations.clear();
  lsElevation(ctx);
  instantiatePartLists(ctx.cat);
  instantiatePartData(ctx.cat);
  edgeGenS(ctx, ctx.grid(5));
  for (const auto& [key, y] : ctx.lsElevations) EXPECT_EQ(ctx.grid(5).at(key.first, y, key.second).s, 1) << key.first;
}

TEST(LandscapeTerrain, EdgeColumnsBuildStudsUp) {
  Upright u;
  RunContext& ctx = u.ctx;
  // Every column from 0 to 14 has an elevation except (9, 4).
  for (int64_t x = 0; x <= 14; ++x)
    for (int64_t z = 0; z <= 14; ++z)
      if (!(x == 9 && z == 4)) ctx.lsElevations[{x, z}] = 3;
  ctx.pointv.at(5, 3, 9).orient = 2;  // kept: no edge column reaches it
  ctx.pointv.at(7, 3, 5).orient = 2;  // turned up: an edge column does
  lsEdgeSNOT(ctx);
  // Voxel columns (odd x, odd z): columns below 2 are edge columns, and so is
  // every column within two of (9, 4). Columns from 12 on (voxels 13) lie in
  // the spare cells and are not scanned.
  const std::vector<std::string> want = {"5555550", "5005550", "5005550", "5005550", "5020000", "5000000", "0000000"};
  const int64_t layers = (ctx.grid(5).n1 - kTo + 4) / 5;  // voxel layers the scanned plates reach
  for (int64_t l = 0; l < layers; ++l) {
    std::vector<std::string> got;
    for (int64_t vz = 1; vz <= 13; vz += 2) {
      std::string row;
      for (int64_t vx = 1; vx <= 13; vx += 2) {
        const int o = ctx.pointv.at(vx, 2 * l + 1, vz).orient;
        row += (vx == 5 && vz == 9 && l != 1) ? (o == 0 ? '2' : 'x') : static_cast<char>('0' + o);
      }
      got.push_back(row);
    }
    EXPECT_EQ(got, want) << "layer " << l;
  }
  // No elevation at all: every scanned column is an edge column.
  Upright bare;
  lsEdgeSNOT(bare.ctx);
  for (int64_t vx = 1; vx <= 11; vx += 2) EXPECT_EQ(bare.ctx.pointv.at(vx, 1, 11).orient, 5) << vx;
  EXPECT_EQ(bare.ctx.pointv.at(13, 1, 11).orient, 0);
}

TEST(LandscapeTerrain, LastPassLeavesNoVoxelWithoutDirection) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  vox::drawVoxels(ctx, {{"3."}, {".."}});
  lsSUVoxels(ctx);
  EXPECT_EQ(vox::directions(ctx), (std::vector<std::vector<std::string>>{{"35"}, {"55"}}));
  // The pass reaches up to the upright grid's plate count (2.5 x domy = 12.5
  // rounds to 13), well above the voxels in use.
  EXPECT_EQ(ctx.pointv.at(1, 11, 1).orient, 5);
  EXPECT_EQ(ctx.pointv.at(1, 13, 1).orient, 0);
  EXPECT_EQ(ctx.pointv.at(1, 1, 3).orient, 0);  // z = 3 is beyond domz
}

}  // namespace
