// Understructure recolouring: which neighbours keep a brick or plate visible,
// the faces never tested, and the 1 x 1 placeholders enclosed by plates.
#include <gtest/gtest.h>

#include "connectivity/connectivity.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"
#include "placement/placement_fixture.h"

namespace {

using namespace qn;
using lstest::makeRun;

// A grid with every scanned cell solid and held by a part without a record,
// a 2 x 1 plate (part 3020) at (1, 1, 1)-(2, 1, 1).
struct Buried {
  std::unique_ptr<lstest::TestRun> run = makeRun();
  RunContext& ctx = run->ctx;
  OrientGrid& grid;
  // Binds grid to the context's grid g. It then fills the 4 x 3 x 3 block with solid cells of part
  // 9999, which has no catalogue entry, so every face of the plate is covered until a case changes
  // one cell.
  explicit Buried(int g) : grid(ctx.grid(g)) {
    grid.number = g;
    // The kTo extra cells on each axis lie past the block the fill covers.
    grid.allocate(4 + kTo, 3 + kTo, 3 + kTo);
    for (int64_t x = 0; x < 4; ++x)
      for (int64_t y = 0; y < 3; ++y)
        for (int64_t z = 0; z < 3; ++z) grid.at(x, y, z) = PointT{9999, 0, -1, 4, 0, 1};
    Part& rec = ctx.cat.md[3020];
    rec.t = "plate";
    rec.pa = {{{0, 0, 0}, {1, 0, 0}}};
    // One instance at (1, 1, 1) whose orientation is taken from rd for grid g, so the same record
    // serves the upright grid 5 and the sideways grid 1.
    rec.ids.push_back(instanceId(3020, 0, 1, 1, 1, rd[static_cast<size_t>(g - 1)][1], g));
    rec.locArr.push_back(PartInstance{});
    // This colour entry, 4, is what the recolouring replaces with kNeutralColorPlaceholder when no
    // tested face is open.
    rec.c = {4};
    rec.ct = 1;
    ctx.cat.mi = {3020};
    // The plate's own two cells, one for each offset given in pa from (1, 1, 1).
    for (int64_t x : {1, 2}) grid.at(x, 1, 1) = PointT{3020, 0, -1, 4, 0, 1};
    // Typing 3069 as a tile and 3070 as "default" gives the two neighbour kinds the cases compare:
    // the tile shows the plate, the 1 x 1 placeholder does not.
    ctx.cat.md[3069].t = "tile";
    ctx.cat.md[3070].t = "default";
  }
};

TEST(LandscapeUnderstructure, InteriorPartsTurnNeutral) {
  struct Case {
    const char* what;
    int g;
    std::array<int64_t, 3> at;  // the neighbour changed
    PointT cell;
    bool neutral;
  };
  // Each of these cells differs from the filler in one value: the empty default, s = 2 for the
  // hollow cell and s = 5 for reserved air.
  const PointT empty{}, hollow{0, 0, -1, 4, 0, 2}, reserved{0, 0, -1, 4, 0, 5};
  // A negative part number marks a landscape object's cell; 3069 and 3070 carry the types set in
  // Buried.
  const PointT object{-15, 0, -1, 4, 0, 1}, groove{3069, 0, -1, 4, 0, 1}, tile{3070, 0, -1, 4, 0, 1};
  const std::vector<Case> cases = {
      {"covered on every face", 5, {0, 1, 1}, PointT{9999, 0, -1, 4, 0, 1}, true},
      {"an empty cell above", 5, {2, 2, 1}, empty, false},
      {"an empty cell below: the underside is not tested", 5, {1, 0, 1}, empty, true},
      {"reserved air beside", 5, {3, 1, 1}, reserved, false},
      {"a hollow cell beside", 5, {1, 1, 0}, hollow, true},
      {"an object beside", 5, {1, 1, 2}, object, false},
      {"a 1 x 2 tile beside", 5, {0, 1, 1}, groove, false},
      {"a 1 x 1 tile placeholder beside", 5, {0, 1, 1}, tile, true},
      {"sideways: open toward decreasing index 2", 1, {1, 1, 0}, empty, true},
      {"sideways: open toward decreasing index 1", 1, {1, 0, 1}, empty, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh fixture, because recolouring rewrites the record's colour entry.
    Buried b(c.g);
    b.grid.at(c.at[0], c.at[1], c.at[2]) = c.cell;
    lsRecolorInterior(b.ctx);
    EXPECT_EQ(b.ctx.cat.md.at(3020).c[0], c.neutral ? kNeutralColorPlaceholder : 4);
    EXPECT_EQ(b.grid.at(1, 1, 1).c, 4);  // the cells keep their colours
  }
  {
    SCOPED_TRACE("an invalid instance, and one beyond its colour list, keep their entries");
    Buried b(5);
    b.ctx.cat.md.at(3020).locArr[0].v = false;
    lsRecolorInterior(b.ctx);
    EXPECT_EQ(b.ctx.cat.md.at(3020).c[0], 4);
    Buried e(5);
    // With no colour entries there is nothing to replace, and the list stays empty rather than
    // gaining one.
    e.ctx.cat.md.at(3020).c.clear();
    lsRecolorInterior(e.ctx);
    EXPECT_TRUE(e.ctx.cat.md.at(3020).c.empty());
  }
  {
    SCOPED_TRACE("at index 0 of axis 0 the outside of the grid hides the face");
    Buried b(5);
    // The plate moves one cell toward index 0. It now covers (0, 1, 1) and (1, 1, 1), with filler
    // at (2, 1, 1), so its face toward decreasing x lies outside the grid.
    b.grid.at(2, 1, 1) = PointT{9999, 0, -1, 4, 0, 1};
    b.grid.at(0, 1, 1) = PointT{3020, 0, -1, 4, 0, 1};
    b.ctx.cat.md.at(3020).ids[0].x = 0;
    lsRecolorInterior(b.ctx);
    EXPECT_EQ(b.ctx.cat.md.at(3020).c[0], kNeutralColorPlaceholder);
  }
  {
    SCOPED_TRACE("an instance without cells has no visible neighbour");
    Buried b(5);
    b.grid.at(2, 2, 1) = PointT{};
    // Four empty entries leave no cell to check in any orientation. Even the empty cell above,
    // which would otherwise show the plate, is never consulted.
    b.ctx.cat.md.at(3020).pa = {{}, {}, {}, {}};
    lsRecolorInterior(b.ctx);
    EXPECT_EQ(b.ctx.cat.md.at(3020).c[0], kNeutralColorPlaceholder);
  }
  {
    SCOPED_TRACE("a part of another type is not tested");
    Buried b(5);
    // The plate is buried on every side, but another type skips the test, so colour 4 stays.
    b.ctx.cat.md.at(3020).t = "tile";
    lsRecolorInterior(b.ctx);
    EXPECT_EQ(b.ctx.cat.md.at(3020).c[0], 4);
  }
}

TEST(LandscapeUnderstructure, PlaceholdersEnclosedByPlates) {
  struct Case {
    const char* what;
    std::array<int64_t, 3> at;  // the placeholder
    std::array<int64_t, 3> odd;  // a neighbour made something else
    int32_t part;
    uint8_t state;
    bool neutral;
  };
  const std::vector<Case> cases = {
      {"plates on all six sides", {1, 1, 1}, {0, 0, 0}, 3020, 1, true},
      {"an empty neighbour", {1, 1, 1}, {1, 2, 1}, 3020, 0, false},
      {"a placeholder neighbour", {1, 1, 1}, {0, 1, 1}, 3024, 1, false},
      {"a corner plate neighbour", {1, 1, 1}, {1, 1, 2}, 2420, 1, false},
      {"a wedge plate neighbour", {1, 1, 1}, {2, 1, 1}, 43722, 1, false},
      {"a hollow neighbour without a part", {1, 1, 1}, {1, 0, 1}, 0, 2, false},
      {"at index 0 of an axis", {0, 1, 1}, {3, 3, 3}, 3020, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = makeRun();
    RunContext& ctx = r->ctx;
    OrientGrid& grid = ctx.grid(5);
    grid.number = 5;
    grid.allocate(3 + kTo, 3 + kTo, 3 + kTo);
    ctx.cat.md[3020].t = "plate";
    ctx.cat.md[3024].t = "default";
    ctx.cat.md[2420].t = "c plate";
    ctx.cat.md[43722].t = "w plate";
    for (int64_t x = 0; x < 4; ++x)
      for (int64_t y = 0; y < 4; ++y)
        for (int64_t z = 0; z < 4; ++z) grid.at(x, y, z) = PointT{3020, 0, -1, 4, 0, 1};
    // This is the one changed neighbour. In the first and last cases it does not touch the
    // placeholder at all.
    grid.at(c.odd[0], c.odd[1], c.odd[2]) = PointT{c.part, 0, -1, 4, 0, c.state};
    PointT& cell = grid.at(c.at[0], c.at[1], c.at[2]);
    cell = PointT{3024, 0, -1, 4, 0, 1};
    lsRecolorPlates(ctx, grid);
    // Only a part of type "plate" on all six sides turns the placeholder neutral. A "c plate", a
    // "w plate", another placeholder or a part-less cell each leaves colour 4. So does index 0 of
    // an axis, unlike lsRecolorInterior, where the outside hides a face.
    EXPECT_EQ(cell.c, c.neutral ? kNeutralColorPlaceholder : 4);
  }
  // An empty grid is skipped.
  auto r = makeRun();
  // Grid 1 is never allocated here; the call only has to return.
  lsRecolorPlates(r->ctx, r->ctx.grid(1));
}

// Five layers of neutral 2 x 2 placeholders over the hollowed interior: the
// re-merge makes each layer a 2 x 2 plate, and the two culls take the lowest
// two, one layer per pass, since each removed layer leaves its cells hollow
// under the next. A layer of a definite colour stays: it may be seen.
TEST(LandscapeUnderstructure, TwoCullsTakeTheHiddenLayersOverTheHollow) {
  for (const bool coloured : {false, true}) {
    SCOPED_TRACE(coloured ? "the lowest layer coloured" : "every layer neutral");
    placetest::Bench b(4, 4, 4, {3022, 3024});
    b.ctx.settings.landscape = true;
    generateBPConnectivityData(b.ctx.cat);
    // Placeholders fill x 1 to 2, y 5 to 9 and z 1 to 2, five layers in all; the coloured run
    // repaints layer 5 alone with colour 4.
    b.box(1, 2, 5, 9, 1, 2, kNeutralColorPlaceholder);
    if (coloured) b.box(1, 2, 5, 5, 1, 2, 4);
    // The cells under the lowest layer, y = 4, are made hollow (s = 2), the interior the culls
    // work up from.
    for (int64_t x = 1; x <= 2; ++x)
      for (int64_t z = 1; z <= 2; ++z) b.cell(x, 4, z).s = 2;
    lsRestructureUnderstructure(b.ctx);
    const Part& plate = b.rec(3022);
    ASSERT_EQ(plate.ids.size(), 5u);
    for (const PiID& id : plate.ids) {
      // All neutral: layer 5 sits over the hollow at y = 4 and goes in the first cull, which
      // leaves layer 6 over hollow for the second, and layer 7 survives. Coloured: layer 5 stays,
      // so no layer has hollow beneath it and nothing is culled.
      const bool culled = !coloured && id.y <= 6;
      // ids and locArr are tied by id.i; a culled instance is marked invalid and its cell goes
      // back to s = 2.
      EXPECT_EQ(plate.locArr[static_cast<size_t>(id.i)].v, !culled) << "layer " << id.y;
      EXPECT_EQ(b.cell(1, static_cast<int64_t>(id.y), 1).s, culled ? 2 : 1) << "layer " << id.y;
    }
  }
}

}  // namespace
