// Fixtures of the landscape tests: a run context with captured console, a
// landscape data folder written from text, the number of draws an operation
// takes from the run's engine, and the generated terrain of the sample.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "support.h"
#include "voxel/voxel_fixtures.h"

namespace lstest {

using vox::TestRun;
using vox::makeRun;

// A landscape data folder: `dir`/QNL/ with the table and the object files.
// Points the run's data folder at it the way the settings do (asset folder,
// separator, "QNL").
inline void writeData(qn::RunContext& ctx, const qntest::TempDir& dir, const std::string& table,
                      const std::vector<std::pair<std::string, std::string>>& objects = {}) {
  std::filesystem::create_directories(dir.file("QNL"));
  dir.write("QNL/QNL Landscape Data.csv", table);
  for (const auto& [name, text] : objects) dir.write("QNL/" + name + ".qnl", text);
  ctx.settings.assetPath = dir.path();
  ctx.settings.lsDirectory = dir.path() + qn::kPathSeparator + "QNL";
}

// The draws taken from `before` to reach `after` (at most `limit`; -1 when
// none matches): two engines are at the same point when their next draws
// agree.
inline int64_t drawsBetween(qn::Rng before, const qn::Rng& after, int64_t limit = 200000) {
  for (int64_t k = 0; k <= limit; ++k) {
    qn::Rng a = after, b = before;
    if (a.unit() == b.unit() && a.unit() == b.unit() && a.unit() == b.unit()) return k;
    before.unit();
  }
  return -1;
}

// ---- a small orientation grid -------------------------------------------------------

// One orientation grid of n0 x plates x n2 scanned cells (plus the spare
// cells), its stud flags all set, and seven coarse voxels whose stud
// directions are their indices 0 to 6, so a cell links to direction d with
// v = d. Every cell starts linked to the voxel facing up; materials "grass"
// (1) and "rock" (2); the placeholder records carry their file names.
struct GridCells {
  std::unique_ptr<TestRun> run = makeRun();
  qn::RunContext& ctx = run->ctx;
  qn::OrientGrid& grid;
  GridCells(int g, int64_t n0, int64_t plates, int64_t n2) : grid(ctx.grid(g)) {
    grid.number = g;
    grid.allocate(n0 + qn::kTo, plates + qn::kTo, n2 + qn::kTo);
    ctx.pointLSD[static_cast<size_t>(g - 1)].allocate(grid.n0, grid.n1, grid.n2, 1);
    ctx.pointv.allocate(1, 1, 7);
    for (int d = 0; d < 7; ++d) ctx.pointv.data[static_cast<size_t>(d)].orient = static_cast<uint8_t>(d);
    linkAll(5);
    ctx.cat.md[3024].app = "3024";
    ctx.cat.md[3070].app = "3070b";
    ctx.lsMaterialNames = {"0", "grass", "rock"};
    ctx.rng.seed(100);
  }
  qn::PointT& at(int64_t x, int64_t y, int64_t z) { return grid.at(x, y, z); }
  uint8_t& stud(int64_t x, int64_t y, int64_t z) {
    return ctx.pointLSD[static_cast<size_t>(grid.number - 1)].at(x, y, z);
  }
  // Links every cell of the grid to direction d.
  void linkAll(int d) {
    for (qn::PointT& c : grid.data) c.v = d;
  }
  // The availability data accept both placeholders in these colours.
  void acceptColours(std::initializer_list<int64_t> colours) {
    for (int64_t part : {3024, 3070})
      for (int64_t c : colours) ctx.cat.cValData[{part, c}] = qn::PriceData{true, 0, 1, 0.1, 0.1, 100, 500};
  }
  const qn::PiID& id(const qn::PointT& c) { return ctx.cat.md.at(c.p).ids.at(static_cast<size_t>(c.i)); }
};

// ---- the generated terrain --------------------------------------------------------

// A height field over x in [0, 48] and z in [0, 32] (OBJ units), one quad per
// unit, split into two triangles. Materials in bands along x: Meadow below
// 16, Beach to 32, Cliff beyond; a hill in the meadow, a gentle beach, and in
// the cliff band a plateau that drops by 8 units over one unit of z.
struct Terrain {
  std::string obj, mtl;
};

inline double terrainHeight(double x, double z) {
  double h = 4 + 6 * std::exp(-((x - 8) * (x - 8) + (z - 16) * (z - 16)) / 20);
  if (x > 16 && x <= 32) h = 4 + 0.05 * (z - 16);
  if (x > 32) h = z >= 18 ? 12 : (z <= 17 ? 4 : 4 + 8 * (z - 17));
  return h;
}

inline const char* terrainBand(double x) { return x < 16 ? "Meadow" : (x < 32 ? "Beach" : "Cliff"); }

// A height field over x in [0, W] and z in [0, D] (OBJ units), one quad per
// unit split into two triangles, each quad in the material its centre's x
// names.
inline Terrain heightField(int W, int D, double (*height)(double, double), const char* (*band)(double),
                           const char* title) {
  Terrain t;
  std::ostringstream o;
  o << "# " << title << "\n";
  o << "mtllib terrain.mtl\n";
  for (int x = 0; x <= W; ++x)
    for (int z = 0; z <= D; ++z) {
      const double h = height(x, z);
      // Heights to four decimals keep the file small and exact to read.
      const double r = std::round(h * 10000) / 10000;
      o << "v " << x << " " << qn::fmtV(r) << " " << z << "\n";
    }
  auto id = [&](int x, int z) { return x * (D + 1) + z + 1; };
  std::string current;
  for (int x = 0; x < W; ++x)
    for (int z = 0; z < D; ++z) {
      const std::string name = band(x + 0.5);
      if (name != current) {
        o << "usemtl " << name << "\n";
        current = name;
      }
      o << "f " << id(x, z) << " " << id(x + 1, z) << " " << id(x + 1, z + 1) << "\n";
      o << "f " << id(x, z) << " " << id(x + 1, z + 1) << " " << id(x, z + 1) << "\n";
    }
  t.obj = o.str();
  t.mtl =
      "newmtl Meadow\nKd 0.2 0.6 0.2\n\n"
      "newmtl Beach\nKd 0.9 0.8 0.6\n\n"
      "newmtl Cliff\nKd 0.6 0.6 0.6\n";
  return t;
}

inline Terrain terrain() {
  return heightField(48, 32, terrainHeight, terrainBand, "Generated terrain: three bands along x, a hill, a cliff");
}

// A square terrain of gentle slopes only, 48 x 48 units, in the bands Meadow,
// Cliff and Beach along x: wide stretches of the surface lie within one
// plate of the same height.
inline double gentleHeight(double x, double z) {
  return 4 + 0.25 * std::sin(x / 8) + 0.2 * std::cos(z / 10) + 0.01 * z;
}
inline const char* gentleBand(double x) { return x < 16 ? "Meadow" : (x < 32 ? "Cliff" : "Beach"); }
inline Terrain gentleTerrain() {
  return heightField(48, 48, gentleHeight, gentleBand, "Generated terrain: three bands along x, gentle slopes");
}

}  // namespace lstest
