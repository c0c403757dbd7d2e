/*
 * Checks the start of a generation run: the startup report printed after a settings text is
 * loaded, the sizing step, and the grid allocation. The sizing step turns per-axis extents and a
 * requested dimension into a scale, stud offsets and domain sizes. Grid allocation then follows
 * from those domain sizes and the SNOT, upside-down and landscape flags. Each test builds a fresh
 * RunContext over string streams, sets only the fields the step reads, calls the step and compares
 * the fields it writes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "driver/driver.h"
#include "support.h"

namespace qn {
namespace {

using nlohmann::json;

// Splits on newline characters and keeps empty lines, so blank report lines stay as empty strings;
// any text after the last newline is dropped.
std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// The report lines for a settings text, after the loader.
std::vector<std::string> report(const json& j) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  readJSON(ctx, {j.dump()});
  // Discards whatever the loader wrote, so the returned lines hold only the startup report.
  out.str("");
  printStartupReport(ctx);
  return splitLines(out.str());
}

TEST(StartupReport, PlainRun) {
  qntest::TempDir dir;
  json j = qntest::baseSettings(dir.path());
  j["filepath"] = "models/ship.obj";
  j["base_size"] = 24;
  auto lines = report(j);
  // Fifteen lines: the version, the start time and the thirteen fixed lines compared below.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "Quarnel 1.0.15");
  EXPECT_TRUE(qntest::likeLayout(lines[1], "Started generation ???, ## ??? #### ##:##:## *"))
      << lines[1];
  const std::vector<std::string> rest(lines.begin() + 2, lines.end());
  // With no rotation set, the X and Z axes print as -0 while Y prints as 0.
  EXPECT_EQ(rest, (std::vector<std::string>{"3D model: models/ship.obj", "", "SNOT = false", "Hollow interior = false",
                                            "", "Model rotations:", "X axis: -0 degrees", "Y axis: 0 degrees",
                                            "Z axis: -0 degrees", "", "Image texture = false",
                                            "Target maximum dimension = 24", ""}));
}

TEST(StartupReport, ConditionalLinesAndRotations) {
  qntest::TempDir dir;
  json j = qntest::baseSettings(dir.path());
  j.update({{"hollow", true}, {"support", true}, {"grid", 6}, {"wall", 2}, {"floor", 4}, {"snot", true},
            {"upside_down", true}, {"xrot", 15}, {"yrot", 90}, {"zrot", -90}, {"color", true}, {"base_size", 30.5}});
  auto lines = report(j);
  const std::vector<std::string> rest(lines.begin() + 2, lines.end());
  // The rotations are not echoed as given: xrot 15 is reported as -14.999999999999998 and zrot -90
  // as 90, while yrot 90 stays 90; the fractional base size prints as 30.5.
  EXPECT_EQ(rest, (std::vector<std::string>{
                      "3D model: ", "", "SNOT = true", "Hollow interior = true", "Wall thickness = 2",
                      "Floor/ceiling thickness = 4", "", "Support grid = true", "Support grid interval = 6 studs",
                      "Upside-down SNOT generation = true", "", "Model rotations:",
                      "X axis: -14.999999999999998 degrees", "Y axis: 90 degrees", "Z axis: 90 degrees", "",
                      "Image texture = true", "Target maximum dimension = 30.5", ""}));

  // With support and SNOT off, the grid line stays, reading false, but its interval line and the
  // upside-down line disappear, although grid and upside_down are still set.
  j["support"] = false;
  j["snot"] = false;
  lines = report(j);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Support grid = false"), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Support grid interval", 0) == 0; }),
            0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Upside-down", 0) == 0; }),
            0);
}

TEST(Sizing, WorkedExamples) {
  std::ostringstream out, err;
  {
    RunContext ctx(out, err);
    ctx.settings.desiredMaxDimension = 101;
    // In both blocks the scale equals one less than the requested dimension over the largest
    // per-axis extent: 100 / 120 here, and 24 / 12.5 = 1.92 below. Here the requested dimension
    // itself is also rewritten from 101 to 100.
    ctx.maxDim = {{120, 80, 90}};
    sizeModel(ctx);
    EXPECT_EQ(ctx.univScale, 100.0 / 120);
    EXPECT_EQ(ctx.studOffsetI, 2.0);
    EXPECT_EQ(ctx.studOffsetJ, 2.0);
    EXPECT_EQ(ctx.studOffsetK, 2.0);
    EXPECT_EQ(ctx.domx, 104);
    EXPECT_EQ(ctx.domy, 71);
    EXPECT_EQ(ctx.domz, 79);
    EXPECT_EQ(ctx.settings.desiredMaxDimension, 100);
    // Switching the second argument off lowers the recommendation from 19 to 18 for the same
    // domain and count.
    EXPECT_EQ(memoryRecommendationGB(true, true, ctx.domx, ctx.domz, 10000000), 19);
    EXPECT_EQ(memoryRecommendationGB(true, false, ctx.domx, ctx.domz, 10000000), 18);
  }
  {
    RunContext ctx(out, err);
    ctx.settings.desiredMaxDimension = 25;
    ctx.maxDim = {{12.5, 3.5, 1}, {2, 1, 7.25}};  // the largest per axis over all entries
    sizeModel(ctx);
    EXPECT_EQ(ctx.univScale, 1.92);
    EXPECT_EQ(ctx.studOffsetI, 1.25);
    EXPECT_EQ(ctx.studOffsetJ, 1.25);
    EXPECT_EQ(ctx.studOffsetK, 1.125);
    EXPECT_EQ(ctx.domx, 29);
    EXPECT_EQ(ctx.domy, 12);
    EXPECT_EQ(ctx.domz, 17);
  }
}

// An extent a hair below a whole number counts as that number, so that the
// rounding noise of the import cannot move the model by half a unit: 199.99998
// and 200.00002 (a cube read from an OBJ and from an STL) give the same
// offsets to within the noise. Further below, the fraction counts as it is.
TEST(Sizing, ExtentAHairBelowAWholeNumber) {
  std::ostringstream out, err;
  struct Case {
    double extent;
    double offset;
  };
  // Scale 10 / 200 = 0.05 stud per unit: R = 40, and the snap reaches
  // 1e-5 / 0.05 = 2e-4 units below a whole number.
  for (const Case& c : std::vector<Case>{{199.99998, 40}, {200.00002, 40.00001}, {200, 40},
                                         {199.9997, 40 + 0.9997 * 0.5}, {199.5, 40.25}}) {
    RunContext ctx(out, err);
    ctx.settings.desiredMaxDimension = 11;
    ctx.maxDim = {{c.extent, c.extent, c.extent}};
    sizeModel(ctx);
    EXPECT_NEAR(ctx.studOffsetI, c.offset, 1e-9) << c.extent;
    EXPECT_NEAR(ctx.studOffsetJ, c.offset, 1e-9) << c.extent;
    EXPECT_NEAR(ctx.studOffsetK, c.offset, 1e-9) << c.extent;
  }
}

TEST(Sizing, HeightObjScaleAndLandscapeVariants) {
  std::ostringstream out, err;
  struct Case {
    const char* name;
    bool height, objScale, landscape;
    double want;
    int64_t domy;
  };
  // Maxima 40 x 100 x 20 (a tall model), "base_size" 21.
  const Case cases[] = {
      {"footprint", false, false, false, 20.0 / 40, 54},
      {"height", true, false, false, 20.0 / 100, 24},
      {"obj_scale", false, true, false, 3.0 / 0.5, 604},
      {"landscape head room", false, false, true, 20.0 / 40, 54 + 79},
  };
  // The requested 21 gives a usable 20. Footprint mode divides it by X (40), not the taller Y, and
  // height mode divides it by Y (100). obj_scale ignores it and uses objScaleFactor over
  // utilityScale, 3 / 0.5 = 6. Landscape keeps the footprint scale but raises domy by 79.
  for (const Case& c : cases) {
    RunContext ctx(out, err);
    ctx.settings.desiredMaxDimension = 21;
    ctx.settings.maxHeightMode = c.height;
    ctx.settings.objScale = c.objScale;
    ctx.settings.objScaleFactor = 3;
    ctx.settings.landscape = c.landscape;
    ctx.utilityScale = 0.5;
    ctx.maxDim = {{40, 100, 20}};
    sizeModel(ctx);
    EXPECT_EQ(ctx.univScale, c.want) << c.name;
    EXPECT_EQ(ctx.domy, c.domy) << c.name;
  }
}

TEST(Grids, ExtentsAndOnlyTheGridsInUse) {
  std::ostringstream out, err;
  struct Case {
    bool snot, upsideDown, landscape;
    std::vector<int> inUse;
  };
  // Grid 5 is allocated in every case, grids 1 to 4 only with SNOT, and grid 6 only with both SNOT
  // and upside-down, so upside-down without SNOT adds nothing.
  const Case cases[] = {{false, false, false, {5}},
                        {true, false, false, {1, 2, 3, 4, 5}},
                        {true, true, false, {1, 2, 3, 4, 5, 6}},
                        {false, true, true, {5}},
                        {true, true, true, {1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    RunContext ctx(out, err);
    ctx.settings.doSNOT = c.snot;
    ctx.settings.doUpsideDown = c.upsideDown;
    ctx.settings.landscape = c.landscape;
    ctx.domx = 10;
    ctx.domy = 21;
    ctx.domz = 7;
    allocateGrids(ctx);
    // The pointv extents do not depend on the flags, and pointvL is four larger on each axis: 27,
    // 70, 24 against 31, 74, 28.
    EXPECT_EQ(ctx.pointv.n0, 27);
    EXPECT_EQ(ctx.pointv.n1, 70);
    EXPECT_EQ(ctx.pointv.n2, 24);
    EXPECT_EQ(ctx.pointvL.n0, 31);
    EXPECT_EQ(ctx.pointvL.n1, 74);
    EXPECT_EQ(ctx.pointvL.n2, 28);
    // Grids 1 and 3 share one extent, 2 and 4 another, and grids 5 and 6 match the extents of
    // pointv.
    const int64_t want[6][3] = {{27, 35, 38}, {24, 42, 38}, {27, 35, 38}, {24, 42, 38}, {27, 70, 24}, {27, 70, 24}};
    for (int g = 1; g <= 6; ++g) {
      const OrientGrid& grid = ctx.grid(g);
      const bool used = std::count(c.inUse.begin(), c.inUse.end(), g) > 0;
      EXPECT_EQ(orientID(grid), g);
      EXPECT_EQ(grid.empty(), !used) << g;
      // Landscape flag grids exist only for grids in use, and only in landscape mode.
      EXPECT_EQ(ctx.pointLSD[static_cast<size_t>(g - 1)].empty(), !(used && c.landscape)) << g;
      if (!used) {
        // An unused grid is empty, so even the origin is not a valid index.
        EXPECT_FALSE(checkValidIndex(grid, 0, 0, 0));
        continue;
      }
      EXPECT_EQ(grid.n0, want[g - 1][0]) << g;
      EXPECT_EQ(grid.n1, want[g - 1][1]) << g;
      EXPECT_EQ(grid.n2, want[g - 1][2]) << g;
      // A fresh cell, here the last one of the extent, holds zero in s, p, i and lsm and -1 in c
      // and v.
      const PointT& cell = grid.at(grid.n0 - 1, grid.n1 - 1, grid.n2 - 1);
      EXPECT_EQ(cell.s, 0);
      EXPECT_EQ(cell.p, 0);
      EXPECT_EQ(cell.i, 0);
      EXPECT_EQ(cell.c, -1);
      EXPECT_EQ(cell.v, -1);
      EXPECT_EQ(cell.lsm, 0);
      EXPECT_TRUE(checkValidIndex(grid, grid.n0 - 1, grid.n1 - 1, grid.n2 - 1));
      EXPECT_FALSE(checkValidIndex(grid, grid.n0, 0, 0));
      EXPECT_FALSE(checkValidIndex(grid, 0, -1, 0));
      if (c.landscape) {
        const auto& flags = ctx.pointLSD[static_cast<size_t>(g - 1)];
        // The flag grid holds as many cells as its grid, and the interior cell checked starts at
        // 1.
        EXPECT_EQ(flags.n0 * flags.n1 * flags.n2, grid.n0 * grid.n1 * grid.n2);
        EXPECT_EQ(flags.at(3, 4, 5), 1);
      }
    }
    const PointvT& v = ctx.pointv.at(1, 1, 1);
    EXPECT_EQ(v.s + v.orient + v.edge + v.sPtCt, 0);
    EXPECT_FALSE(v.full);
    EXPECT_EQ(ctx.pointvL.at(30, 73, 27), 0);
    EXPECT_EQ(ctx.lsMaterialNames[0], "0");
  }
}

}  // namespace
}  // namespace qn
