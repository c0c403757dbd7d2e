// Surface plating: the corner-to-cell rule, tile or plate by the voxel above,
// the colour of a plated cell, the console lines and the placeholder records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "import/import.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "closed_meshes.h"
#include "voxel_fixtures.h"

namespace {

using namespace qn;
using vox::makeRun;

TEST(SurfacePlating, CornerToCell) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.univScale = 1;
  ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
  // X = 3.25: stud 3, plate R(2.85 * 2.5 + 0.5) = R(7.625) = 8 (7 without
  // the half); Y = 1.75: stud 1, plate R(3.875) = 4; Z = 5.5: stud 5, plate
  // R(13.25) = 13 (R(12.75) = 13 without the half). L0 = 40, L1 = 50.
  using C = std::array<int64_t, 3>;
  const C want[6] = {{40 - 18 - 3, 13, 1}, {40 - 17 - 5, 50 - 18 - 8, 1}, {3, 50 - 18 - 13, 1},
                     {5, 8, 1},           {3, 4, 5},                    {40 - 17 - 3, 50 - 18 - 4, 5}};
  for (int g = 1; g <= 6; ++g) EXPECT_EQ(cornerCell(ctx, g, 40, 50, 3.25, 1.75, 5.5), want[g - 1]) << g;
  // Landscape mode rounds the plate value without the half, except grid 5.
  ctx.settings.landscape = true;
  EXPECT_EQ(cornerCell(ctx, 4, 40, 50, 3.25, 1.75, 5.5), (C{5, 7, 1}));
  EXPECT_EQ(cornerCell(ctx, 2, 40, 50, 3.25, 1.75, 5.5), (C{18, 50 - 18 - 7, 1}));
  EXPECT_EQ(cornerCell(ctx, 5, 40, 50, 3.25, 1.75, 5.5), (C{3, 4, 5}));
  // A corner on a stud or plate border, or within a hundred-thousandth of a
  // stud below it, goes to the cell above the border; further below it
  // stays in the cell below. X = 4 - e: stud border 4, plate border 10.
  ctx.settings.landscape = false;
  for (double e : {0.0, 5e-6, -5e-6})
    EXPECT_EQ(cornerCell(ctx, 5, 40, 50, 4 - e, 2 - e, 6 - e), (C{4, 5, 6})) << e;
  EXPECT_EQ(cornerCell(ctx, 5, 40, 50, 4 - 2e-5, 2 - 2e-5, 6 - 2e-5), (C{3, 4, 5}));
  EXPECT_EQ(cornerCell(ctx, 4, 40, 50, 4 - 5e-6, 2 - 5e-6, 6 - 5e-6), (C{6, 10, 2}));
  EXPECT_EQ(cornerCell(ctx, 4, 40, 50, 4 - 2e-5, 2 - 2e-5, 6 - 2e-5), (C{5, 9, 1}));
  // intRound cuts negative values toward zero: stud -0.8 is cell 0.
  ctx.settings.landscape = false;
  EXPECT_EQ(cornerCell(ctx, 5, 40, 50, -0.3, 1.75, 5.5)[0], 0);
  EXPECT_EQ(cornerCell(ctx, 5, 40, 50, -1.3, 1.75, 5.5)[0], -1);
}

// A run context on a unit frame with domx = domy = domz = 8, the catalogue,
// red, blue and white enabled, and the grids linked to their voxels.
struct Plating {
  std::unique_ptr<vox::TestRun> run = makeRun();
  RunContext& ctx = run->ctx;
  explicit Plating(bool snot = false) {
    ctx.settings.doSNOT = snot;
    ctx.settings.doColor = true;
    ctx.settings.doMTL = true;
    ctx.univScale = 1;
    ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
    ctx.domx = ctx.domy = ctx.domz = 8;
    instantiatePartLists(ctx.cat);
    instantiatePartData(ctx.cat);
    for (int64_t c : {4, 1, 15}) ctx.cat.cd.at(c).enabled = 1;
    allocateGrids(ctx);
    for (int g = 1; g <= 6; ++g)
      if (!ctx.grid(g).empty()) voxelStamp(ctx, ctx.grid(g));
  }
  PointvT& voxel(int64_t x, int64_t y, int64_t z) { return ctx.pointv.at(x, y, z); }
  const PointT& cell(int g, int64_t a, int64_t b, int64_t c) { return ctx.grid(g).at(a, b, c); }
  int64_t plated(int g) {
    int64_t n = 0;
    for (const PointT& p : ctx.grid(g).data) n += p.s;
    return n;
  }
  const ColorEntry& colour(int64_t code) { return ctx.cat.cd.at(code); }
};

// Corner points of grid 5 cells on the unit frame: x = i + 0.75 is stud i;
// y = 1.5 is plate 3, y = 1.9 plate 4, y = 2.3 plate 5.
Vertex at5(int64_t i, double y, int64_t k) { return {static_cast<double>(i) + 0.75, y, static_cast<double>(k) + 0.75}; }

Face corners(Vertex a, Vertex b, Vertex c, uint32_t m = 0, TextureCoordinate ta = {}, TextureCoordinate tb = {},
             TextureCoordinate tc = {}) {
  return faceC(a, b, c, ta, tb, tc, m);
}

// A material name of the run's faces, as the model reader keeps it: its index.
uint32_t material(RunContext& ctx, const std::string& name) {
  ctx.faceMaterialNames.push_back(name);
  return static_cast<uint32_t>(ctx.faceMaterialNames.size() - 1);
}

TEST(SurfacePlating, TileOrPlateByTheVoxelAbove) {
  Plating p;
  // Cells (2,4,2), (6,4,2), (6,4,6), (2,3,6) lie in layer-1 voxels of
  // direction 5. Above (2,4,2) lies a voxel of direction 1, above (6,4,2)
  // one without a direction, above (6,4,6) one of direction 5; (2,3,6) has
  // its own voxel above.
  for (int64_t x : {3, 7})
    for (int64_t z : {3, 7}) p.voxel(x, 1, z).orient = 5;
  p.voxel(3, 3, 3).orient = 1;
  p.voxel(7, 3, 7).orient = 5;
  p.voxel(3, 3, 7).orient = 1;
  // A corner in a voxel of direction 2 is not this grid's.
  p.voxel(5, 1, 5).orient = 2;
  p.ctx.settings.doColor = false;
  p.ctx.interpolationArr = {{corners(at5(2, 1.9, 2), at5(6, 1.9, 2), at5(6, 1.9, 6)),
                             corners(at5(2, 1.5, 6), at5(4, 1.5, 4), at5(2, 1.5, 6))}};
  edgeGenS(p.ctx, p.ctx.grid(5));
  EXPECT_EQ(p.cell(5, 2, 4, 2).p, 3070);
  EXPECT_EQ(p.cell(5, 6, 4, 2).p, 3024);
  EXPECT_EQ(p.cell(5, 6, 4, 6).p, 3024);
  EXPECT_EQ(p.cell(5, 2, 3, 6).p, 3024);  // below its own voxel's upper plates
  EXPECT_EQ(p.cell(5, 4, 3, 4).s, 0);
  EXPECT_EQ(p.plated(5), 4);
  // Colour off: every plated cell keeps the neutral placeholder.
  for (const PointT& c : p.ctx.grid(5).data) {
    if (c.s == 1) {
      EXPECT_EQ(c.c, -1);
    }
  }
  // The placeholder records: one instance per plated cell, numbered from 0,
  // each naming its cell and grid.
  const Part& plate = p.ctx.cat.md.at(3024);
  const Part& tile = p.ctx.cat.md.at(3070);
  EXPECT_EQ(plate.ct + tile.ct, 4);
  EXPECT_EQ(tile.ct, 1);
  EXPECT_EQ(p.cell(5, 2, 4, 2).i, 0);
  ASSERT_EQ(tile.ids.size(), 1u);
  EXPECT_EQ(tile.ids[0].x, 2);
  EXPECT_EQ(tile.ids[0].y, 4);
  EXPECT_EQ(tile.ids[0].z, 2);
  EXPECT_EQ(tile.ids[0].orient, 5);
  EXPECT_EQ(tile.ids[0].q, 1);
  EXPECT_TRUE(tile.locArr[0].v);
  EXPECT_EQ(plate.ids.size(), 3u);
  for (size_t k = 0; k < plate.ids.size(); ++k) EXPECT_EQ(plate.ids[k].i, static_cast<int32_t>(k));
}

TEST(SurfacePlating, FirstCornerColoursTheCell) {
  Plating p;
  p.voxel(3, 1, 3).orient = 5;
  // A picture of two pixels, red then blue, and a Kd-only material.
  MtlImage img;
  img.tx = 2;
  img.ty = 1;
  const ColorEntry& red = p.colour(4);
  const ColorEntry& blue = p.colour(1);
  auto byte = [](double v) { return static_cast<uint8_t>(v * 255 + 0.5); };
  img.pixArr = {byte(red.r), byte(red.g), byte(red.b), byte(blue.r), byte(blue.g), byte(blue.b)};
  p.ctx.imgIndex["two.png"] = img;
  p.ctx.mtlIndex["pic"] = MtlMaterial{true, false, "two.png", 0, 0, 0};
  // All three corners in cell (2,3,2): the first, at u = 0, reads red.
  p.ctx.interpolationArr = {{corners(at5(2, 1.5, 2), at5(2, 1.5, 2), at5(2, 1.5, 2), material(p.ctx, "pic"), {0, 0},
                                     {1, 0}, {1, 0})}};
  edgeGenS(p.ctx, p.ctx.grid(5));
  EXPECT_EQ(p.plated(5), 1);
  EXPECT_EQ(p.cell(5, 2, 3, 2).c, 4);
  // The same with the blue corner first.
  Plating q;
  q.voxel(3, 1, 3).orient = 5;
  q.ctx.imgIndex["two.png"] = img;
  q.ctx.mtlIndex["pic"] = MtlMaterial{true, false, "two.png", 0, 0, 0};
  q.ctx.interpolationArr = {{corners(at5(2, 1.5, 2), at5(2, 1.5, 2), at5(2, 1.5, 2), material(q.ctx, "pic"), {1, 0},
                                     {0, 0}, {0, 0})}};
  edgeGenS(q.ctx, q.ctx.grid(5));
  EXPECT_EQ(q.cell(5, 2, 3, 2).c, 1);
}

TEST(SurfacePlating, ColourSources) {
  struct Case {
    const char* what;
    bool doColor, doMTL;
    std::string material;
    int64_t want;
  };
  const Case cases[] = {
      {"Kd colour", true, true, "blue", 1},
      {"exact black, black not enabled", true, true, "black", 0},
      {"very dark: the nearest enabled colour", true, true, "dark", -2},
      {"material without picture or Kd", true, true, "plain", -1},
      {"material missing from the table", true, true, "nowhere", -1},
      {"colour off", false, true, "blue", -1},
      {"single picture, 16-bit red over 255 x 255", true, false, "", 4},
  };
  for (const Case& c : cases) {
    Plating p;
    p.voxel(3, 1, 3).orient = 5;
    p.ctx.settings.doColor = c.doColor;
    p.ctx.settings.doMTL = c.doMTL;
    const ColorEntry& blue = p.colour(1);
    p.ctx.mtlIndex["blue"] = MtlMaterial{false, true, "121unspecified", blue.r, blue.g, blue.b};
    p.ctx.mtlIndex["black"] = MtlMaterial{false, true, "121unspecified", 0, 0, 0};
    p.ctx.mtlIndex["dark"] = MtlMaterial{false, true, "121unspecified", 0.001, 0, 0};
    p.ctx.mtlIndex["plain"] = MtlMaterial{};
    p.ctx.pixArr0 = {65535, 0, 0};
    p.ctx.texturex0 = p.ctx.texturey0 = 1;
    p.ctx.interpolationArr = {{corners(at5(2, 1.5, 2), at5(2, 1.5, 2), at5(2, 1.5, 2), material(p.ctx, c.material))}};
    edgeGenS(p.ctx, p.ctx.grid(5));
    const int64_t want = c.want == -2 ? colorRound(p.ctx.cat, {0.001, 0, 0}) : c.want;
    EXPECT_EQ(p.cell(5, 2, 3, 2).c, want) << c.what;
    if (c.want == -2) {
      EXPECT_NE(want, 0) << c.what;
    }
  }
}

TEST(SurfacePlating, LandscapeMaterials) {
  Plating p;
  p.ctx.settings.landscape = true;
  p.voxel(3, 1, 3).orient = 5;
  p.ctx.interpolationArr = {{corners(at5(2, 1.5, 2), at5(2, 1.5, 2), at5(2, 1.5, 2), material(p.ctx, "grass"))}};
  edgeGenS(p.ctx, p.ctx.grid(5));
  const PointT& c = p.cell(5, 2, 3, 2);
  ASSERT_EQ(c.s, 1);
  EXPECT_EQ(p.ctx.lsMaterialNames[c.lsm], "grass");
  EXPECT_EQ(p.ctx.lsMaterialNames[p.ctx.pointvL.at(3, 1, 3)], "grass");
}

TEST(SurfacePlating, ConsoleLines) {
  Plating p;
  p.voxel(3, 1, 3).orient = 5;
  p.ctx.interpolationArr = {{corners(at5(2, 1.5, 2), at5(2, 1.5, 2), at5(2, 1.5, 2))}, {}};
  edgeGenS(p.ctx, p.ctx.grid(5));
  EXPECT_EQ(p.run->lines(), (std::vector<std::string>{"Resurfaced 0.00% of faces for object 1",
                                                      "Resurfaced 100.00% of faces for object 1", "",
                                                      "Resurfaced 0.00% of faces for object 2",
                                                      "Resurfaced 100.00% of faces for object 2", ""}));
  Plating q(true);
  q.ctx.interpolationArr = {{}};
  for (int g : {5, 1, 2, 3, 4}) edgeGenS(q.ctx, q.ctx.grid(g));
  EXPECT_EQ(q.run->lines(), (std::vector<std::string>{
                                "Resurfaced 0.00% of faces in upward orientation for object 1",
                                "Resurfaced 100.00% of faces in upward orientation for object 1", "",
                                "Resurfaced 0.00% of faces in forward orientation for object 1",
                                "Resurfaced 100.00% of faces in forward orientation for object 1", "",
                                "Resurfaced 0.00% of faces in left orientation for object 1",
                                "Resurfaced 100.00% of faces in left orientation for object 1", "",
                                "Resurfaced 0.00% of faces in backward orientation for object 1",
                                "Resurfaced 100.00% of faces in backward orientation for object 1", "",
                                "Resurfaced 0.00% of faces in right orientation for object 1",
                                "Resurfaced 100.00% of faces in right orientation for object 1", ""}));
}

// A sideways grid: the corner's cell by the table, the voxel through the
// cell's link, the tile rule along that grid's studs.
TEST(SurfacePlating, SidewaysGrids) {
  Plating p(true);
  const OrientGrid& g2 = p.ctx.grid(2);
  // A corner at x = 4.05, y = 2.75, z = 3.75 (studs 4, 2, 3; plate along x
  // R(3.65 * 2.5 + 0.5) = 10): grid 2 (studs toward -x) cell
  // (L0 - 17 - 3, L1 - 18 - 10, 2).
  const Vertex c{4.05, 2.75, 3.75};
  const std::array<int64_t, 3> cell = cornerCell(p.ctx, 2, g2.n0, g2.n1, c.x, c.y, c.z);
  EXPECT_EQ(cell, (std::array<int64_t, 3>{g2.n0 - 17 - 3, g2.n1 - 18 - 10, 2}));
  const PointT& target = p.cell(2, cell[0], cell[1], cell[2]);
  ASSERT_GE(target.v, 0);
  const std::array<int64_t, 3> v = linkedVoxel(p.ctx.pointv, target.v);
  // Its voxel: plate 10 along x is layer 5, y stud 2 is 3, z stud 3 is 3.
  EXPECT_EQ(v, (std::array<int64_t, 3>{5, 3, 3}));
  p.voxel(5, 3, 3).orient = 2;
  // The cell toward the studs (index 1 + 1) is plate 9 along x, in layer 3:
  // a right-facing voxel there makes the cell a tile.
  p.voxel(3, 3, 3).orient = 4;
  p.ctx.settings.doColor = false;
  p.ctx.interpolationArr = {{corners(c, c, c)}};
  for (int g = 1; g <= 5; ++g) edgeGenS(p.ctx, p.ctx.grid(g));
  EXPECT_EQ(p.plated(2), 1);
  EXPECT_EQ(p.cell(2, cell[0], cell[1], cell[2]).p, 3070);
  for (int g : {1, 3, 4, 5}) EXPECT_EQ(p.plated(g), 0) << g;
  EXPECT_EQ(p.ctx.cat.md.at(3070).ids.at(0).orient, 2);
}

// The cell rule as each grid once worked it out, all six values rounded
// with the fraction taken through fmod (the integer part x - m is exact, so
// the result is that plus one when m is 0.5 or more): rounding only the
// grid's own three values must give the same cells in all six grids.
int64_t fmodRound(double x) {
  const double m = std::fmod(x, 1.0);
  return static_cast<int64_t>(x - m) + (m < 0.5 ? 0 : 1);
}
std::array<int64_t, 3> perGridCell(const RunContext& ctx, int g, int64_t L0, int64_t L1, double x, double y,
                                   double z) {
  const double u = ctx.univScale;
  const double X = (x + ctx.studOffsetI) * u, Y = (y + ctx.studOffsetJ) * u, Z = (z + ctx.studOffsetK) * u;
  const double a = (ctx.settings.landscape && g != 5) ? 0.0 : 0.5;
  auto stud = [](double S) { return fmodRound(snapBorder(S, kBorderSnap) - 0.5); };
  auto plate = [a](double S) {
    const double P = S * 2.5, r = std::round(P);
    return std::abs(P - r) <= 2.5 * kBorderSnap ? fmodRound(r - 1 + a) : fmodRound((S - 0.4) * 2.5 + a);
  };
  const int64_t sx = stud(X), sy = stud(Y), sz = stud(Z), px = plate(X), py = plate(Y), pz = plate(Z);
  switch (g) {
    case 1: return {L0 - kTo - 1 - sx, pz, sy};
    case 2: return {L0 - kTo - sz, L1 - kTo - 1 - px, sy};
    case 3: return {sx, L1 - kTo - 1 - pz, sy};
    case 4: return {sz, px, sy};
    case 5: return {sx, py, sz};
    default: return {L0 - kTo - sx, L1 - kTo - 1 - py, sz};
  }
}

TEST(SurfacePlating, RoundingEachGridsOwnValuesGivesTheFmodRulesCell) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // Every corner of the test meshes, and model values on and beside every
  // stud and plate border and half of a stretch of cells, negative ones too.
  std::vector<double> values;
  for (int k = -30; k <= 120; ++k)
    for (double base : {k * 1.0, k + 0.5, k / 2.5, (k + 0.5) / 2.5, k / 2.5 + 0.4, k + 0.4})
      for (double e : {0.0, 5e-6, -5e-6, 1e-5, -1e-5, 2e-5, -2e-5, 1e-12, -1e-12})
        values.push_back(base + e);
  std::vector<std::array<double, 3>> points;
  for (double v : values) points.push_back({v, v * 0.5 + 0.25, -v});
  for (const readback::Mesh& m : {readback::cube(10), readback::sphere(12.5), readback::torus(20, 6)})
    for (const readback::Vec& v : m.v) points.push_back({v[0], v[1], v[2]});
  struct Frame {
    double u, i, j, k;
  };
  // A unit frame, the frames the importer gives a scaled model, and offsets
  // that put the mesh corners on borders.
  for (const Frame& f : {Frame{1, 0, 0, 0}, Frame{1, 0.5, 0.25, 0.4}, Frame{2.5, 1, 1, 1},
                         Frame{0.37, 13.2, 7.1, 13.2}, Frame{4.8, 0.1, 0.2, 0.3}})
    for (bool landscape : {false, true}) {
      ctx.univScale = f.u;
      ctx.studOffsetI = f.i;
      ctx.studOffsetJ = f.j;
      ctx.studOffsetK = f.k;
      ctx.settings.landscape = landscape;
      for (const auto& p : points) {
        for (int g = 1; g <= 6; ++g)
          ASSERT_EQ(cornerCell(ctx, g, 300, 700, p[0], p[1], p[2]), perGridCell(ctx, g, 300, 700, p[0], p[1], p[2]))
              << "grid " << g << " at " << p[0] << ", " << p[1] << ", " << p[2] << " scale " << f.u
              << (landscape ? " landscape" : "");
      }
    }
}

}  // namespace
