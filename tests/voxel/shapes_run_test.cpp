// End-to-end runs of the generator on closed shapes and on a mosaic picture,
// checked from the written model file alone: every part line is turned back
// into the cells it covers (from its position, matrix and part; the reading
// lives in voxel/model_readback.h), and the cells must not overlap, must fill
// the shape, and must agree with the summary and the result line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "import/picture_writers_test.h"
#include "output/output.h"
#include "output/output_fixture.h"
#include "support.h"
#include "voxel/model_readback.h"

namespace qn {
namespace {

using namespace readback;

// ---- reading lines back ----------------------------------------------------------------

// The reading is itself checked: one instance of every part in every
// orientation it can be written with, written by the real writer, must read
// back as exactly the cells that the placeholder lines of its cells read
// back as.
TEST(ShapesRun, EveryWrittenPartReadsBackAsItsCells) {
  outtest::OutRun run(14, 14, 14, true, true);
  RunContext& ctx = run.ctx;
  masterRotate(ctx.cat);
  ctx.settings.instructions = true;  // lines are collected, not written to a file
  const Cell anchor{12, 14, 12};
  auto boxesOf = [](const std::string& text) {
    Model m;
    std::istringstream in(text);
    readLines(in, m);
    EXPECT_TRUE(m.unread.empty()) << text;
    std::vector<std::array<double, 6>> out;
    // A bracket's flange stands in the grid it faces, not among its cells.
    for (const CellBox& c : m.cells)
      if (!c.flange) out.push_back({c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]});
    std::sort(out.begin(), out.end());
    return out;
  };
  int checked = 0;
  for (int64_t part : ctx.cat.mi) {
    Part& rec = ctx.cat.md.at(part);
    if (part == 3024 || part == 3070) continue;
    const bool box = rec.t == "brick" || rec.t == "plate";
    for (int g = 1; g <= 6; ++g)
      for (int64_t q = 1; q <= 4; ++q) {
        if (box && q != 2 && q != 3) continue;
        const int64_t code = 10 * g + q;
        LineKind k{part, g, code};
        std::vector<Cell> filled, claimed;
        Vec origin;
        reader().cells(k, filled, claimed, origin);
        ctx.outputBuffer.clear();
        rec.locArr.assign(1, PartInstance{static_cast<double>(anchor[0]) + origin[0],
                                          static_cast<double>(anchor[1]) + origin[1],
                                          static_cast<double>(anchor[2]) + origin[2], static_cast<int32_t>(code),
                                          false, true});
        rec.c.assign(1, 4);
        if (box)
          placeN(ctx, part);
        else
          placeS(ctx, part, ctx.cat.md);
        rec.locArr.clear();
        rec.c.clear();
        const auto got = boxesOf(ctx.outputBuffer);
        // The same cells as placeholder lines, written the way the cell
        // writer writes them.
        const OrientGrid& grid = ctx.grid(g);
        std::string cells;
        filled.insert(filled.end(), claimed.begin(), claimed.end());
        for (const Cell& c : filled) {
          const LinePlace<int64_t> at =
              linePlace<int64_t>(g, grid.n0, grid.n1, anchor[0] + c[0], anchor[1] + c[1], anchor[2] + c[2], 1);
          std::ostringstream line;
          line << "\n1 4 " << at.X << " " << at.Y << " " << at.Z;
          for (int v : *faceMatrix(g)) line << " " << v;
          line << " 3024.dat";
          cells += line.str();
        }
        ASSERT_EQ(got, boxesOf(cells)) << part << " code " << code;
        ++checked;
      }
  }
  EXPECT_GT(checked, 2000);
}

// ---- the runs --------------------------------------------------------------------------

// The box of a cube of side 10 in the model file, in LDraw units.
struct CubeRun {
  double base;
  Vec lo, hi;
  explicit CubeRun(double b) : base(b), lo(ldrawOf({0, 0, 0}, b, 10, 10)), hi(ldrawOf({10, 10, 10}, b, 10, 10)) {
    std::swap(lo[1], hi[1]);  // LDraw Y grows downward
  }
  Model run(bool snot, bool upsideDown, bool hollow) const {
    qntest::TempDir dir;
    writeObj(dir.file("cube.obj"), cube(10));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("cube.obj");
    j["base_size"] = base;
    j["snot"] = snot;
    j["upside_down"] = upsideDown;
    j["hollow"] = hollow;
    j["wall"] = 3;
    j["floor"] = 3;
    return runQn(j);
  }
  // Distance of a point inside the cube from its nearest face along x or z,
  // and along the height.
  double acrossDepth(const Vec& p) const { return std::min({p[0] - lo[0], hi[0] - p[0], p[2] - lo[2], hi[2] - p[2]}); }
  double upDepth(const Vec& p) const { return std::min(p[1] - lo[1], hi[1] - p[1]); }
  bool inside(const Vec& p) const {
    for (size_t a = 0; a < 3; ++a)
      if (p[a] < lo[a] || p[a] > hi[a]) return false;
    return true;
  }
};

// The cube's sizes (a fractional "base_size") keep its faces off the cell
// borders: 11.5 studs from 2.01 to 13.51 on every axis.
TEST(ShapesRun, CubeFillsItsBoxInEveryMode) {
  const CubeRun cube(12.5);
  for (const Mode& mode : kModes) {
    const Model m = cube.run(mode.snot, mode.upsideDown, false);
    checkCommon(m, mode.name);
    if (HasFailure()) return;
    checkSummary(m, mode.name);
    const Bounds b = boundsOf(m);
    if (!mode.snot) {
      // Exactly the cells the cube touches, and without overlaps a union
      // whose volume is its bounding box's is that box.
      const Bounds want = touchedCells(cube.lo, cube.hi);
      EXPECT_EQ(b.lo, want.lo);
      EXPECT_EQ(b.hi, want.hi);
      EXPECT_DOUBLE_EQ(filledVolume(m), b.size(0) * b.size(1) * b.size(2));
      continue;
    }
    // The sideways grids count the height in studs and their stud axis in
    // plates, so the faces are cut to other steps there: every cell lies
    // within the studs the cube touches, and every point of the cube more
    // than half a stud inside it is filled.
    for (const CellBox& c : m.cells)
      for (size_t a = 0; a < 3; ++a) {
        ASSERT_GE(c.lo[a], 20 * std::floor(cube.lo[a] / 20)) << mode.name << " line " << c.line;
        ASSERT_LE(c.hi[a], 20 * std::floor(cube.hi[a] / 20) + 20) << mode.name << " line " << c.line;
      }
    const Occupancy occ(m);
    for (double x = cube.lo[0] + 11; x < cube.hi[0] - 10; x += 5)
      for (double y = cube.lo[1] + 11; y < cube.hi[1] - 10; y += 5)
        for (double z = cube.lo[2] + 11; z < cube.hi[2] - 10; z += 5)
          ASSERT_TRUE(occ.covered({x, y, z})) << mode.name << " at " << x << "," << y << "," << z;
  }
}

// Wall and floor 3: the shell is filled; deep inside, past the wall, the
// floor and (with SNOT) the two voxels that build sideways at the faces, the
// cube is empty.
TEST(ShapesRun, HollowCubeKeepsAShellOfWallAndFloorThickness) {
  const CubeRun cube(20.5);
  for (const Mode& mode : kModes) {
    const Model m = cube.run(mode.snot, mode.upsideDown, true);
    checkCommon(m, mode.name);
    if (HasFailure()) return;
    checkSummary(m, mode.name);
    const double sideways = mode.snot ? 80 : 0;
    const Occupancy occ(m);
    int deep = 0;
    for (double x = cube.lo[0] + 1; x < cube.hi[0]; x += 6)
      for (double y = cube.lo[1] + 1; y < cube.hi[1]; y += 6)
        for (double z = cube.lo[2] + 1; z < cube.hi[2]; z += 6) {
          const Vec p{x, y, z};
          const double across = cube.acrossDepth(p), up = cube.upDepth(p);
          if (std::min(across, up) > 10 && std::min(across, up) < 20) {
            ASSERT_TRUE(occ.covered(p)) << mode.name << " shell at " << x << "," << y << "," << z;
          }
          if (across > sideways + 60 + 20 && up > sideways + 24 + 8) {
            ASSERT_FALSE(occ.covered(p)) << mode.name << " hollow at " << x << "," << y << "," << z;
            ++deep;
          }
        }
    EXPECT_GT(deep, 10) << mode.name;
  }
}

// A sphere of 16.3 studs whose centre lies off the cell borders: every cell
// within one stud of its surface or inside it, and every point more than a
// voxel (two studs) inside it filled.
TEST(ShapesRun, SphereCellsLieInsideItsSurface) {
  for (const Mode& mode : kModes) {
    qntest::TempDir dir;
    writeObj(dir.file("sphere.obj"), sphere(5));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("sphere.obj");
    j["base_size"] = 17.3;
    j["snot"] = mode.snot;
    j["upside_down"] = mode.upsideDown;
    const Model m = runQn(j);
    checkCommon(m, mode.name);
    if (HasFailure()) return;
    checkSummary(m, mode.name);
    const Vec c = ldrawOf({5, 5, 5}, 17.3, 10, 10);
    const double R = 16.3 * 20 / 2;
    for (const CellBox& cell : m.cells) {
      if (cell.air) continue;
      const Vec p = cell.centre();
      ASSERT_LE(std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]), R + 20) << mode.name << " line " << cell.line;
    }
    // Sample points lie off the cell borders (all at multiples of 4 units).
    const Occupancy occ(m);
    for (double x = c[0] - R + 1; x <= c[0] + R; x += 5)
      for (double y = c[1] - R + 1; y <= c[1] + R; y += 5)
        for (double z = c[2] - R + 1; z <= c[2] + R; z += 5)
          if (std::hypot(x - c[0], y - c[1], z - c[2]) < R - 40) {
            ASSERT_TRUE(occ.covered({x, y, z})) << mode.name << " at " << x << "," << y << "," << z;
          }
  }
}

TEST(ShapesRun, TorusKeepsItsHoleAndHollowSphereItsShell) {
  {
    qntest::TempDir dir;
    writeStl(dir.file("torus.stl"), torus(6, 2.5));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("torus.stl");
    j["format"] = "stl";
    j["base_size"] = 21.3;
    j["snot"] = true;
    j["upside_down"] = true;
    const Model m = runQn(j);
    checkCommon(m, "torus");
    if (!HasFailure()) {
      checkSummary(m, "torus");
      const Bounds b = boundsOf(m);
      const Occupancy occ(m);
      const Vec c = ldrawOf({8.5, 2.5, 8.5}, 21.3, 17, 5);
      const double unit = 20 * 20.3 / 17;  // model units to LDraw units
      // The hole (3.5 model units around the axis) is empty; the tube's core
      // (6 units out) is filled; every cell lies within a stud of the tube.
      for (double y = b.lo[1] + 2; y < b.hi[1]; y += 4)
        for (double d = -2.5; d <= 2.5; d += 0.5) {
          EXPECT_FALSE(occ.covered({c[0] + d * unit + 1, y, c[2] + 1})) << y << " " << d;
          EXPECT_FALSE(occ.covered({c[0] + 1, y, c[2] + d * unit + 1})) << y << " " << d;
        }
      for (double a = 0; a < 2 * std::numbers::pi; a += 0.1)
        EXPECT_TRUE(occ.covered({c[0] + 6 * unit * std::cos(a) + 1, c[1] + 1, c[2] + 6 * unit * std::sin(a) + 1}))
            << a;
      for (const CellBox& cell : m.cells) {
        if (cell.air) continue;  // a slope's open side lies outside its body
        const Vec p = cell.centre();
        const double ring = std::hypot(p[0] - c[0], p[2] - c[2]) - 6 * unit;
        ASSERT_LE(std::hypot(ring, p[1] - c[1]), 2.5 * unit + 20) << "line " << cell.line;
      }
    }
  }
  {
    qntest::TempDir dir;
    writeObj(dir.file("sphere.obj"), sphere(5));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("sphere.obj");
    j["base_size"] = 21.3;
    j["snot"] = true;
    j["hollow"] = true;
    j["wall"] = 2;
    j["floor"] = 2;
    const Model m = runQn(j);
    checkCommon(m, "hollow sphere");
    if (!HasFailure()) {
      const Occupancy occ(m);
      const Vec c = ldrawOf({5, 5, 5}, 21.3, 10, 10);
      const double R = 20.3 * 20 / 2;
      // Empty around the centre (inside the two-stud wall and the voxels
      // that take the sideways directions), filled at the surface.
      for (double d = -41; d <= 40; d += 10) {
        EXPECT_FALSE(occ.covered({c[0] + d, c[1] + 1, c[2] + 1})) << d;
        EXPECT_FALSE(occ.covered({c[0] + 1, c[1] + d, c[2] + 1})) << d;
      }
      for (const Vec& dir : {Vec{1, 0, 0}, Vec{-1, 0, 0}, Vec{0, 1, 0}, Vec{0, -1, 0}, Vec{0, 0, 1}, Vec{0, 0, -1}})
        EXPECT_TRUE(occ.covered({c[0] + 1 + dir[0] * (R - 10), c[1] + 1 + dir[1] * (R - 10),
                                 c[2] + 1 + dir[2] * (R - 10)}));
    }
  }
}

// ---- mosaic --------------------------------------------------------------------------------

// A picture of four coloured quarters becomes one flat layer of elements in
// the nearest colours, quarter by quarter, and the temporary model goes.
// (At sizes where twice the mosaic's model-to-grid scale divides evenly, the
// layer's plane lies exactly on a cell border and the tilt splits it between
// two neighbouring layers; size 8 keeps it clear of that.)
TEST(ShapesRun, MosaicIsAFlatLayerInThePicturesColours) {
  qntest::TempDir dir;
  const uint32_t w = 16, h = 16;
  // Red, green, blue and yellow quarters (top left, top right, bottom left,
  // bottom right): LDraw colours 4, 2, 1 and 14 are among the sample's
  // colours and nearest to them.
  const std::array<std::array<uint8_t, 3>, 4> quarter{{{201, 26, 9}, {35, 120, 65}, {0, 85, 191}, {242, 205, 55}}};
  const int64_t code[4] = {4, 2, 1, 14};
  std::vector<uint8_t> px;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto& q = quarter[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
      px.insert(px.end(), q.begin(), q.end());
    }
  pictest::writeRgbPng(dir.file("pic.png"), w, h, px);
  nlohmann::json j = sampleSettings(dir);
  j["mosaic"] = true;
  j["image"] = dir.file("pic.png");
  j["base_size"] = 8;
  const Model m = runQn(j);
  checkCommon(m, "mosaic");
  if (HasFailure()) return;
  EXPECT_FALSE(std::filesystem::exists(dir.file("QuarnelTempObj.obj")));
  // One layer, one stud deep along x, standing upright: the picture's width
  // runs along z, its height up.
  const Bounds b = boundsOf(m);
  EXPECT_EQ(b.size(0), 20);
  EXPECT_GE(b.size(1), 6 * 20);
  EXPECT_GE(b.size(2), 6 * 20);
  const double midZ = (b.lo[2] + b.hi[2]) / 2, midY = (b.lo[1] + b.hi[1]) / 2;
  int checked = 0;
  for (const auto& [cell, colour] : m.colouredCells) {
    const Vec c = cell.centre();
    if (std::fabs(c[2] - midZ) < 20 || std::fabs(c[1] - midY) < 20) continue;  // the quarters' borders
    const bool top = c[1] < midY, left = c[2] < midZ;  // LDraw Y grows downward
    EXPECT_EQ(colour, code[(top ? 0 : 2) + (left ? 0 : 1)]) << c[1] << " " << c[2];
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

// The bundled sample and examples as a user first runs them: every part line
// reads back as its cells, no two share space, and the result line counts
// them. (The landscape sample's own runs are read back with its objects in
// the landscape tests.)
TEST(ShapesRun, BundledExamplesStandApart) {
  for (const char* name : {"tst.json", "examples/crate.json", "examples/tower.json", "examples/connectivity.json",
                           "examples/mosaic.json", "examples/qnvs.json"}) {
    SCOPED_TRACE(name);
    qntest::TempDir dir;
    checkCommon(runQn(bundledSettings(name, dir)), name);
  }
}

}  // namespace
}  // namespace qn
