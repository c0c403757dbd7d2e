// Interior fill of the orientation grids and the gap fill: which cells of a
// voxel are filled, plate or tile at the stud face, the inside test for
// voxels that are not wholly inside, the console lines, and a cube through
// the real generator coming out as a solid box.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "support.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace {

using namespace qn;
using vox::makeRun;

// A unit frame with 3 x 3 x 3 voxels (domx = domy = domz = 7), every grid
// allocated and linked, and the catalogue's placeholder records.
struct Filling {
  std::unique_ptr<vox::TestRun> run = makeRun();
  RunContext& ctx = run->ctx;
  explicit Filling(bool snot = true) {
    ctx.settings.doSNOT = snot;
    ctx.settings.doUpsideDown = snot;
    ctx.univScale = 1;
    ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
    ctx.domx = ctx.domy = ctx.domz = 7;
    instantiatePartLists(ctx.cat);
    instantiatePartData(ctx.cat);
    allocateGrids(ctx);
    for (int g = 1; g <= 6; ++g)
      if (!ctx.grid(g).empty()) voxelStamp(ctx, ctx.grid(g));
  }
  PointvT& voxel(int64_t x, int64_t y, int64_t z) { return ctx.pointv.at(x, y, z); }
  int64_t solid(int g) {
    int64_t n = 0;
    for (const PointT& p : ctx.grid(g).data) n += p.s == 1;
    return n;
  }
};

// The voxel step toward the studs of grid g, in pointv indices.
std::array<int64_t, 3> studStep(int g) {
  switch (g) {
    case 1: return {0, 0, 2};
    case 2: return {-2, 0, 0};
    case 3: return {0, 0, -2};
    case 4: return {2, 0, 0};
    case 5: return {0, 2, 0};
    default: return {0, -2, 0};
  }
}

// Voxel level of a cell: 4 at the plate next to the stud face.
int64_t levelOf(const OrientGrid& grid, int64_t i1) {
  const int g = grid.number;
  if (g == 1 || g == 4 || g == 5) return i1 % 5;
  return 4 - ((grid.n1 - 18 - i1) % 5);
}

TEST(GridFill, FullVoxelFillsItsCellsWithTilesAtTheStudFace) {
  // For every grid: the middle voxel builds in that grid's direction and is
  // wholly inside; the voxel beyond its stud face has direction `beyond`.
  struct Case {
    int g, beyond;
    bool tiles;
  };
  std::vector<Case> cases;
  for (int g = 1; g <= 6; ++g) {
    const int other = g == 1 ? 2 : 1;
    cases.push_back({g, 0, false});             // no direction: plates
    cases.push_back({g, g, false});             // its own direction: plates
    cases.push_back({g, other, true});          // another direction: tiles
    if (g != 5) cases.push_back({g, 5, true});  // upward counts as another one
  }
  cases.push_back({5, 6, true});
  for (const Case& c : cases) {
    SCOPED_TRACE("grid " + std::to_string(c.g) + " beyond " + std::to_string(c.beyond));
    Filling f;
    PointvT& V = f.voxel(3, 3, 3);
    V.s = 1;
    V.full = true;
    V.orient = static_cast<uint8_t>(c.g);
    const std::array<int64_t, 3> d = studStep(c.g);
    PointvT& N = f.voxel(3 + d[0], 3 + d[1], 3 + d[2]);
    N.s = c.beyond != 0;
    N.orient = static_cast<uint8_t>(c.beyond);
    gridGen(f.ctx, c.g);
    OrientGrid& grid = f.ctx.grid(c.g);
    // 2 x 2 studs by 5 plates, every one in the middle voxel.
    EXPECT_EQ(f.solid(c.g), 20);
    int64_t tiles = 0;
    for (int64_t a = 0; a < grid.n0; ++a)
      for (int64_t b = 0; b < grid.n1; ++b)
        for (int64_t k = 0; k < grid.n2; ++k) {
          const PointT& cell = grid.at(a, b, k);
          if (cell.s == 0) continue;
          std::array<int64_t, 3> v{};
          ASSERT_TRUE(cellVoxel(f.ctx.pointv, grid, a, b, k, v));
          EXPECT_EQ(v, (std::array<int64_t, 3>{3, 3, 3}));
          const bool top = levelOf(grid, b) == 4;
          EXPECT_EQ(cell.p, c.tiles && top ? 3070 : 3024) << a << " " << b << " " << k;
          EXPECT_EQ(cell.c, -1);
          tiles += cell.p == 3070;
          // The identity stored in the record points back at the cell.
          const PiID& id = f.ctx.cat.md.at(cell.p).ids.at(static_cast<size_t>(cell.i));
          EXPECT_EQ(std::make_tuple(id.x, id.y, id.z, id.orient, id.q), std::make_tuple(a, b, k, c.g, 1));
        }
    EXPECT_EQ(tiles, c.tiles ? 4 : 0);
    const Part& plate = f.ctx.cat.md.at(3024);
    const Part& tile = f.ctx.cat.md.at(3070);
    EXPECT_EQ(plate.ct + tile.ct, 20);
    EXPECT_EQ(static_cast<int64_t>(plate.ids.size()), plate.ct);
    EXPECT_EQ(static_cast<int64_t>(tile.locArr.size()), tile.ct);
    // Other grids are left alone.
    for (int h = 1; h <= 6; ++h) {
      if (h != c.g) {
        EXPECT_EQ(f.solid(h), 0) << h;
      }
    }
  }
}

TEST(GridFill, NoTileWhereTheStudFaceIsTheGridsEdge) {
  // The voxel sits at the low end of the axis its studs face along, so the
  // voxel beyond would have a negative index: plates only, even though every
  // other voxel has a direction that would ask for tiles.
  struct Case {
    int g;
    int64_t x, y, z;
  };
  for (const Case& c : {Case{2, 1, 3, 3}, Case{3, 3, 3, 1}, Case{6, 3, 1, 3}}) {
    SCOPED_TRACE("grid " + std::to_string(c.g));
    Filling f;
    for (PointvT& v : f.ctx.pointv.data) v.orient = 1;
    PointvT& V = f.voxel(c.x, c.y, c.z);
    V.s = 1;
    V.full = true;
    V.orient = static_cast<uint8_t>(c.g);
    gridGen(f.ctx, c.g);
    EXPECT_EQ(f.ctx.cat.md.at(3024).ct, 20);
    EXPECT_EQ(f.ctx.cat.md.at(3070).ct, 0);
  }
}

TEST(GridFill, SolidCellsStayAndOtherDirectionsAreSkipped) {
  Filling f;
  for (int64_t x : {1, 3}) {
    PointvT& v = f.voxel(x, 1, 1);
    v.s = 1;
    v.full = true;
    v.orient = static_cast<uint8_t>(x == 1 ? 5 : 4);
  }
  PointT& taken = f.ctx.grid(5).at(0, 2, 0);
  taken.s = 1;
  taken.c = 4;
  fiveGen(f.ctx);
  // Only the voxel of direction 5 is filled, around the cell already taken.
  EXPECT_EQ(f.solid(5), 20);
  EXPECT_EQ(taken.p, 0);
  EXPECT_EQ(taken.c, 4);
  EXPECT_EQ(f.ctx.cat.md.at(3024).ct, 19);
  EXPECT_EQ(f.ctx.grid(5).at(2, 0, 0).s, 0);
  // The first placeholder comes from the top layer: layers run downward.
  EXPECT_EQ(f.ctx.cat.md.at(3024).ids.at(0).y, 4);
}

TEST(GridFill, InsideTestDecidesCellsOfAVoxelNotWhollyInside) {
  // Test points of grid 5 on the unit frame: x = mx + 0.5, y = my / 2.5 + 0.4
  // (0.4, 0.8, 1.2, 1.6, 2.0), z = mz + 0.5. The box takes x = 0.5 only and
  // y up to 1.2.
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "not full");
    Filling f(false);
    f.ctx.faces = {vox::tilted(vox::box({-0.5, -0.5, -0.5}, {1.2, 1.4, 3.0}))};
    PointvT& v = f.voxel(1, 1, 1);
    v.s = 1;
    v.orient = 5;
    v.full = full;
    fiveGen(f.ctx);
    int64_t cuts = 0;
    for (int64_t n : f.ctx.levels) cuts += n;
    if (full) {
      EXPECT_EQ(f.solid(5), 20);
      EXPECT_EQ(cuts, 0);  // no inside test at all
      continue;
    }
    std::set<std::array<int64_t, 3>> got;
    const OrientGrid& grid = f.ctx.grid(5);
    for (int64_t a = 0; a < grid.n0; ++a)
      for (int64_t b = 0; b < grid.n1; ++b)
        for (int64_t k = 0; k < grid.n2; ++k)
          if (grid.at(a, b, k).s == 1) got.insert({a, b, k});
    std::set<std::array<int64_t, 3>> want;
    for (int64_t b = 0; b <= 2; ++b)
      for (int64_t k = 0; k <= 1; ++k) want.insert({0, b, k});
    EXPECT_EQ(got, want);
    EXPECT_GT(cuts, 0);
  }
}

TEST(GridFill, LandscapeColumnsFillDownward) {
  // Upright voxels (1,1,1) and (1,3,1) under open sky of direction 5; one
  // surface cell on top of the upper one, material 3.
  for (bool sideAbove : {false, true}) {
    SCOPED_TRACE(sideAbove ? "sideways voxel above" : "column");
    Filling f(false);
    f.ctx.settings.landscape = true;
    for (PointvT& v : f.ctx.pointv.data) v.orient = 5;
    for (int64_t y : {1, 3}) f.voxel(1, y, 1).s = 1;
    f.ctx.pointvL.at(1, 1, 1) = 7;
    PointT& top = f.ctx.grid(5).at(0, 9, 0);
    top.s = 1;
    top.lsm = 3;
    if (sideAbove) f.voxel(1, 3, 1).orient = 1;
    fiveGen(f.ctx);
    const OrientGrid& grid = f.ctx.grid(5);
    if (!sideAbove) {
      // The column under the surface cell, down to plate 0, in its material.
      EXPECT_EQ(f.solid(5), 10);
      for (int64_t b = 0; b < 9; ++b) {
        EXPECT_EQ(grid.at(0, b, 0).s, 1) << b;
        EXPECT_EQ(grid.at(0, b, 0).lsm, 3) << b;
      }
    } else {
      // Below a solid sideways voxel the whole upright voxel fills, in the
      // voxel's own material; the sideways voxel is not this grid's.
      EXPECT_EQ(f.solid(5), 21);
      EXPECT_EQ(grid.at(0, 9 - 1, 0).s, 0);
      EXPECT_EQ(grid.at(1, 4, 1).s, 1);
      EXPECT_EQ(grid.at(1, 4, 1).lsm, 7);
      EXPECT_EQ(grid.at(1, 4, 1).p, 3070);  // stud face under another direction
    }
  }
}

TEST(GridFill, ConsoleLines) {
  const char* const words[6] = {"forward", "left", "backward", "right", "upward", "downward"};
  for (int g = 1; g <= 6; ++g) {
    Filling f;
    gridGen(f.ctx, g);
    const std::string phrase = std::string("of points for ") + words[g - 1] + " orientation";
    EXPECT_EQ(f.run->out.str(), "Assessed 0.00% " + phrase + "\nAssessed 100.00% " + phrase + "\n\n") << g;
  }
  // Without SNOT the upright fill names no direction and keeps the blank.
  Filling plain(false);
  fiveGen(plain.ctx);
  EXPECT_EQ(plain.run->out.str(), "Assessed 0.00% of points \nAssessed 100.00% of points \n\n");
}

TEST(GridFill, GapFillClosesSingleGapsAlongTheStuds) {
  Filling f;
  OrientGrid& grid = f.ctx.grid(3);
  // Columns along the plates: '#' solid, '.' empty, from plate 0 upward.
  const std::vector<std::string> columns = {".#.#..#", "#.#", "##.##", "#..#"};
  for (size_t c = 0; c < columns.size(); ++c)
    for (size_t b = 0; b < columns[c].size(); ++b)
      if (columns[c][b] == '#') {
        PointT& cell = grid.at(static_cast<int64_t>(c), static_cast<int64_t>(b), 1);
        cell.s = 1;
        cell.c = static_cast<int16_t>(10 + b);
      }
  edgeFill(f.ctx, grid);
  const std::vector<std::string> want = {".###..#", "###", "#####", "#..#"};
  for (size_t c = 0; c < want.size(); ++c) {
    std::string got;
    for (size_t b = 0; b < want[c].size(); ++b) got += grid.at(static_cast<int64_t>(c), static_cast<int64_t>(b), 1).s ? '#' : '.';
    EXPECT_EQ(got, want[c]) << c;
  }
  // A filled gap takes the colour of the cell above and a plate placeholder.
  const PointT& gap = grid.at(0, 2, 1);
  EXPECT_EQ(gap.c, 13);
  EXPECT_EQ(gap.p, 3024);
  const PiID& id = f.ctx.cat.md.at(3024).ids.at(static_cast<size_t>(gap.i));
  EXPECT_EQ(std::make_tuple(id.x, id.y, id.z, id.orient), std::make_tuple(0, 2, 1, 3));
  EXPECT_EQ(f.ctx.cat.md.at(3024).ct, 3);
  EXPECT_EQ(f.ctx.cat.md.at(3070).ct, 0);
}

// ---- a cube through the real generator -------------------------------------------

struct Cell {
  int64_t x, y, z;
  bool operator<(const Cell& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
};

TEST(GridFillRun, CubeWithoutSnotIsASolidBox) {
  qntest::TempDir dir;
  dir.write("cube.obj",
            "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
            "f 1 4 8 5\nf 2 3 7 6\nf 1 2 6 5\nf 4 3 7 8\nf 1 2 3 4\nf 5 6 7 8\n");
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["filepath"] = dir.file("cube.obj");
  j["base_size"] = 8;
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nAssessed 0.00% of points \n"), std::string::npos);
  EXPECT_NE(r.out.find("\nAssessed 100.00% of points \n\n"), std::string::npos);
  const std::vector<std::string> lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  ASSERT_EQ(lines[lines.size() - 2], "FINISHED");
  const std::string model = qntest::readFile(qntest::findFile(dir.path(), "QuarnelWorking"));
  ASSERT_FALSE(model.empty());
  // Every line is a 1 x 1 plate or tile of the upright grid: cell from its
  // position (X = 20 x + 10, Y = -8 (y + 1), Z = 20 z + 10).
  std::set<Cell> cells;
  int64_t written = 0;
  std::istringstream in(model);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("1 ", 0) != 0) continue;
    ++written;
    std::istringstream fs(line);
    int type;
    int64_t colour;
    double X, Y, Z, m[9];
    std::string part;
    fs >> type >> colour >> X >> Y >> Z;
    for (double& v : m) fs >> v;
    fs >> part;
    ASSERT_TRUE(part == "3024.dat" || part == "3070b.dat") << line;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) ASSERT_EQ(m[k], identity[k]) << line;
    const Cell c{static_cast<int64_t>(X - 10) / 20, static_cast<int64_t>(-Y) / 8 - 1,
                 static_cast<int64_t>(Z - 10) / 20};
    ASSERT_EQ(20 * c.x + 10, X) << line;
    ASSERT_EQ(-8 * (c.y + 1), Y) << line;
    ASSERT_EQ(20 * c.z + 10, Z) << line;
    EXPECT_TRUE(cells.insert(c).second) << "two lines on one cell: " << line;
  }
  ASSERT_GT(written, 0);
  Cell lo{1 << 30, 1 << 30, 1 << 30}, hi{-(1 << 30), -(1 << 30), -(1 << 30)};
  for (const Cell& c : cells) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  const int64_t wx = hi.x - lo.x + 1, wy = hi.y - lo.y + 1, wz = hi.z - lo.z + 1;
  // A cube: as wide as deep, about 2.5 plates per stud high, and every cell
  // of its bounding box filled.
  EXPECT_EQ(wx, wz);
  EXPECT_GE(wx, 7);
  EXPECT_LE(wx, 8);
  EXPECT_GE(wy, 5 * wx / 2 - 3);
  EXPECT_LE(wy, 5 * wx / 2 + 1);
  EXPECT_EQ(static_cast<int64_t>(cells.size()), wx * wy * wz);
  // The result line counts the written elements.
  const std::string& result = lines.back();
  const size_t a = result.find(" - ");
  ASSERT_NE(a, std::string::npos) << result;
  const size_t b = result.find(" - ", a + 3);
  ASSERT_NE(b, std::string::npos) << result;
  EXPECT_EQ(result.substr(a + 3, b - a - 3), std::to_string(written)) << result;
}

}  // namespace
