// Landscape material assignment: the palette colour of a cell and its draws,
// the nearest face's material, the feathering pass that only draws, the patch
// mask with its seeds and in-place growth, the patch materials, and the voxel
// stages that colour terrain cells from their palettes.
#include <gtest/gtest.h>

#include <set>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "voxel/voxel_fixtures.h"

namespace {

using namespace qn;
using lstest::drawsBetween;
using lstest::makeRun;

// A run whose availability data accept part 3024 in the listed colours.
void accept(RunContext& ctx, const std::vector<int64_t>& colours) {
  for (int64_t c : colours) ctx.cat.cValData[{3024, c}] = PriceData{true, 0, 1, 0.1, 0.1, 100, 500};
}

TEST(LandscapeColour, DrawsAndResults) {
  struct Case {
    const char* what;
    std::vector<int64_t> palette;  // empty: the material has no entry
    bool listed;
    std::vector<int64_t> valid;
    int64_t draws, colour;  // colour -3: the 100th pick
  };
  const std::vector<Case> cases = {
      {"no entry for the material", {}, false, {}, 0, -1},
      {"an empty palette", {}, true, {}, 0, -1},
      {"one colour that never passes", {7}, true, {}, 100, 7},
      {"two colours that never pass: the 100th pick", {7, 8}, true, {}, 100, -3},
      {"a colour that passes at once", {7, 7, 7}, true, {7}, 1, 7},
      {"only -1, which passes: 2 instead", {-1}, true, {}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = makeRun();
    RunContext& ctx = r->ctx;
    ctx.rng.seed(100);
    ctx.lsMaterialNames = {"0", "sand"};
    if (c.listed) ctx.landscapeMaterialColorDict["sand"] = c.palette;
    accept(ctx, c.valid);
    PointT cell;
    cell.p = 3024;
    cell.lsm = 1;
    const Rng before = ctx.rng;
    const int64_t got = lsColor(ctx, cell);
    EXPECT_EQ(drawsBetween(before, ctx.rng), c.draws);
    int64_t want = c.colour;
    if (want == -3) {
      Rng replay = before;
      for (int i = 0; i < 100; ++i) want = c.palette[static_cast<size_t>(randBetween(replay, 0, 1))];
    }
    EXPECT_EQ(got, want);
  }
  // The default material "0" has an empty palette: no draw.
  auto r = makeRun();
  r->ctx.landscapeMaterialColorDict["0"] = {};
  const Rng before = r->ctx.rng;
  EXPECT_EQ(lsColor(r->ctx, PointT{}), -1);
  EXPECT_EQ(drawsBetween(before, r->ctx.rng), 0);
}

TEST(LandscapeColour, NearestFaceMaterial) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  EXPECT_EQ(lsMaterial(ctx, 0, 0, 0), "0");  // no face at all
  ctx.faceMaterialNames = {"", "a", "b", "c", "d"};
  // Centroids: object 0 at (3, 0, 0) [a] and (0, 3, 0) [b]; object 1 at
  // (0, 0, 3) [c] and (0, 0, 2.5) [d].
  auto at = [](double x, double y, double z, uint32_t m) {
    return faceC({x - 1, y, z}, {x + 1, y, z}, {x, y, z}, {}, {}, {}, m);
  };
  ctx.faces = {{}, {at(3, 0, 0, 1), at(0, 3, 0, 2)}, {at(0, 0, 3, 3)}};
  // Equal distances: the lower object, then the earlier face.
  EXPECT_EQ(lsMaterial(ctx, 0, 0, 0), "a");
  ctx.faces[1] = {at(0, 3, 0, 2), at(3, 0, 0, 1)};
  EXPECT_EQ(lsMaterial(ctx, 0, 0, 0), "b");
  // A strictly nearer later face wins.
  ctx.faces[2].push_back(at(0, 0, 2.5, 4));
  EXPECT_EQ(lsMaterial(ctx, 0, 0, 0), "d");
  EXPECT_EQ(lsMaterial(ctx, 2.9, 0.1, 0), "a");
}

// The upright grid of a 2 x 2 x 2 model: the downward scan visits layers 5
// (the first spare one) to 1 of columns 0 and 1: 20 cells.
struct Small {
  std::unique_ptr<lstest::TestRun> run = makeRun();
  RunContext& ctx = run->ctx;
  Small() {
    ctx.domx = ctx.domy = ctx.domz = 2;
    allocateGrids(ctx);
    ctx.lsMaterialNames = {"0", "rock", "moss", "grass", "sand"};
  }
  OrientGrid& grid() { return ctx.grid(5); }
};

TEST(LandscapeFeather, FourDrawsPerCellThatMayBeFeatheredAndNoChange) {
  Small s;
  s.ctx.featherMinorityDict = {{"rock", 1}, {"moss", 2}};
  // Exempt: two visited cells of rock; a rock cell in layer 0 is not visited.
  s.grid().at(0, 1, 0).lsm = 1;
  s.grid().at(1, 5, 1).lsm = 1;
  s.grid().at(1, 0, 1).lsm = 1;
  s.grid().at(0, 3, 1).lsm = 2;  // another value than 1 is feathered
  s.grid().at(1, 6, 1).lsm = 1;  // beyond the scan
  const std::vector<PointT> was = s.grid().data;
  const Rng before = s.ctx.rng;
  lsMaterialEdgeFeather(s.ctx, s.grid());
  EXPECT_EQ(drawsBetween(before, s.ctx.rng), 4 * (20 - 2));
  for (size_t i = 0; i < was.size(); ++i) EXPECT_EQ(s.grid().data[i].lsm, was[i].lsm) << i;
}

// The patch mask as the pass is to build it, on a flat array: seeds row by
// row, then growth iterations that see the columns set before them in the
// same iteration (or, with `inPlace` false, only those of earlier
// iterations). Also counts the draws.
std::vector<uint8_t> patchOracle(Rng& rng, int64_t X, int64_t Z, bool inPlace, int64_t& draws, int64_t& seedDraws) {
  std::vector<uint8_t> m(static_cast<size_t>(X * Z), 0);
  auto idx = [&](int64_t x, int64_t z) { return static_cast<size_t>(x * Z + z); };
  draws = 0;
  for (int64_t x = 0; x < X - 1; ++x)
    for (int64_t z = 1; z < Z; ++z, ++draws)
      if (rng.unit() < 0.004) m[idx(x, z)] = 1;
  seedDraws = draws;
  for (int it = 0; it < 24; ++it) {
    const std::vector<uint8_t> seen = m;
    const std::vector<uint8_t>& look = inPlace ? m : seen;
    for (int64_t x = 1; x < X - 2; ++x)
      for (int64_t z = 2; z < Z - 1; ++z) {
        if (m[idx(x, z)]) continue;
        const bool near = look[idx(x + 1, z)] || look[idx(x - 1, z)] || look[idx(x, z + 1)] || look[idx(x, z - 1)];
        if (!near) continue;
        ++draws;
        if (rng.unit() < 0.1) m[idx(x, z)] = 1;
      }
  }
  return m;
}

TEST(LandscapePatch, SeedsThenGrowthInPlace) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.domx = 60;
  ctx.domz = 45;
  const int64_t X = 77, Z = 62;
  ctx.rng.seed(100);
  const Rng before = ctx.rng;
  lsPatch(ctx);
  ASSERT_EQ(static_cast<int64_t>(ctx.patchArr.size()), X);
  ASSERT_EQ(static_cast<int64_t>(ctx.patchArr[0].size()), Z);
  Rng oracle = before;
  int64_t draws = 0, seeds = 0;
  const std::vector<uint8_t> want = patchOracle(oracle, X, Z, true, draws, seeds);
  EXPECT_EQ(seeds, (X - 1) * (Z - 1));
  EXPECT_EQ(drawsBetween(before, ctx.rng, 400000), draws);
  int64_t set = 0, seeded = 0;
  for (int64_t x = 0; x < X; ++x)
    for (int64_t z = 0; z < Z; ++z) {
      const bool got = ctx.patchArr[static_cast<size_t>(x)][static_cast<size_t>(z)];
      EXPECT_EQ(got, want[static_cast<size_t>(x * Z + z)] != 0) << x << "," << z;
      set += got;
      // Columns outside the growth range are set only as seeds, and z = 0
      // and the last row never.
      if (z == 0 || x == X - 1) {
        EXPECT_FALSE(got);
      }
      if (got && (x == 0 || x == X - 2 || z == 1 || z == Z - 1)) ++seeded;
    }
  EXPECT_GT(set, 100);  // patches grew
  // Growth in place makes a difference on this mask: growing only from the
  // columns of earlier iterations gives another one.
  Rng other = before;
  int64_t d2 = 0, s2 = 0;
  EXPECT_NE(patchOracle(other, X, Z, false, d2, s2), want);
  // Border columns set only as seeds: their count matches the seed draws
  // below the spawn probability there.
  Rng seedsOnly = before;
  int64_t borderSeeds = 0;
  for (int64_t x = 0; x < X - 1; ++x)
    for (int64_t z = 1; z < Z; ++z)
      if (seedsOnly.unit() < 0.004 && (x == 0 || x == X - 2 || z == 1 || z == Z - 1)) ++borderSeeds;
  EXPECT_EQ(seeded, borderSeeds);
}

TEST(LandscapePatch, ApplyGivesPatchMaterialsInPatchColumnsOnly) {
  Small s;
  RunContext& ctx = s.ctx;
  ctx.patchArr.assign(19, std::vector<bool>(19, false));
  ctx.patchArr[1][1] = true;
  ctx.lsPatchDict = {{"rock", {"moss"}}, {"grass", {"moss", "sand", "moss"}}, {"0", {}}};
  OrientGrid& g = s.grid();
  g.at(1, 3, 1).lsm = 1;  // rock in a patch column: moss after one draw
  g.at(1, 4, 1).lsm = 3;  // grass: one of three
  g.at(1, 2, 1).lsm = 4;  // sand has no patch list: no draw
  g.at(1, 0, 1).lsm = 1;  // layer 0 is never visited
  g.at(0, 3, 0).lsm = 1;  // not a patch column
  g.at(1, 3, 1).c = 71;
  const Rng before = ctx.rng;
  lsPatchApply(ctx, g);
  // Cells of "0" in the patch column (layers 1, 5) take no draw.
  EXPECT_EQ(drawsBetween(before, ctx.rng), 2);
  EXPECT_EQ(g.at(1, 3, 1).lsm, 2);
  EXPECT_EQ(g.at(1, 3, 1).c, 71);
  Rng replay = before;
  replay.unit();
  const int64_t pick = randBetween(replay, 0, 2);
  EXPECT_EQ(ctx.lsMaterialNames[g.at(1, 4, 1).lsm], pick == 1 ? "sand" : "moss");
  EXPECT_EQ(g.at(1, 2, 1).lsm, 4);
  EXPECT_EQ(g.at(1, 0, 1).lsm, 1);
  EXPECT_EQ(g.at(0, 3, 0).lsm, 1);
}

// ---- the voxel stages that colour terrain cells -----------------------------------

TEST(LandscapeColour, PlatedAndFilledCellsTakePaletteColours) {
  // A 2 x 2 column of voxels building up, one surface corner of material
  // "grass" on top; the upright fill carries the material down the column
  // and colours every cell from the palette, one draw per cell.
  auto r = vox::makeRun();
  RunContext& ctx = r->ctx;
  ctx.settings.landscape = true;
  ctx.univScale = 1;
  ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
  vox::allocateAll(ctx, 4, 4, 4, false);
  instantiatePartLists(ctx.cat);
  instantiatePartData(ctx.cat);
  voxelStamp(ctx, ctx.grid(5));
  for (PointvT& v : ctx.pointv.data) v.orient = 5;
  ctx.pointv.at(1, 1, 1).s = ctx.pointv.at(1, 3, 1).s = 1;
  ctx.faceMaterialNames = {"", "grass"};
  ctx.landscapeMaterialColorDict["grass"] = {2, 10};
  accept(ctx, {2, 10});
  // The corner at plate 6 of column (0, 0).
  const Vertex top{0.5, 6.5 / 2.5, 0.5};
  ctx.interpolationArr = {FaceList{faceC(top, top, top, {}, {}, {}, 1)}};
  const Rng start = ctx.rng;
  edgeGenS(ctx, ctx.grid(5));
  const PointT& surface = ctx.grid(5).at(0, 6, 0);
  ASSERT_EQ(surface.s, 1);
  EXPECT_TRUE(surface.c == 2 || surface.c == 10) << surface.c;
  EXPECT_EQ(drawsBetween(start, ctx.rng), 1);
  const Rng afterPlating = ctx.rng;
  fiveGen(ctx);
  int64_t filled = 0;
  for (int64_t y = 0; y < 6; ++y) {
    const PointT& c = ctx.grid(5).at(0, y, 0);
    ASSERT_EQ(c.s, 1) << y;
    EXPECT_EQ(ctx.lsMaterialNames[c.lsm], "grass") << y;
    EXPECT_TRUE(c.c == 2 || c.c == 10) << y;
    ++filled;
  }
  EXPECT_EQ(drawsBetween(afterPlating, ctx.rng), filled);
  // A filled cell that no face's material reached takes the nearest
  // imported face's material.
  ctx.faces = {{faceC({3, 1, 3}, {3, 1, 3}, {3, 1, 3}, {}, {}, {}, 1)}};
  ctx.grid(5).at(3, 4, 3).s = 1;  // a solid cell above an empty one
  ctx.pointv.at(3, 1, 3).s = 1;
  fiveGen(ctx);
  EXPECT_EQ(ctx.lsMaterialNames[ctx.grid(5).at(3, 3, 3).lsm], "grass");
}

}  // namespace
