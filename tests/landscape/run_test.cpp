// The landscape sample and whole landscape runs of the real program: the
// sample's data keep the promises its README section makes, its objects'
// collision cells hold their parts in every turn (checked with the real LDraw
// geometry), and a generated terrain with bands, a hill and a cliff comes out
// studs up where the terrain needs it, the same on every run (its bands'
// colours and surfaces: landscape_surface_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../output/ldraw_library.h"
#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"
#include "run_fixture.h"
#include "voxel/model_readback.h"

namespace {

using namespace qn;
namespace fs = std::filesystem;
using namespace lsrun;

TEST(LandscapeSample, DataKeepTheirPromises) {
  // The terrain is the generator's, the settings point at the folder.
  const lstest::Terrain t = lstest::terrain();
  EXPECT_EQ(qntest::readFile(kSample + "terrain.obj"), t.obj);
  EXPECT_EQ(qntest::readFile(kSample + "terrain.mtl"), t.mtl);
  const nlohmann::json j = sampleJson();
  EXPECT_EQ(j.at("qnl"), true);
  EXPECT_EQ(j.at("ap"), "assets/landscape/");
  EXPECT_EQ(j.at("filepath"), "assets/landscape/terrain.obj");

  Loaded l;
  RunContext& ctx = l.ctx;
  EXPECT_EQ(ctx.lsMaterials, (std::vector<std::string>{"Meadow", "Beach", "Cliff", "Moss"}));
  // Palettes are disjoint, no skin colour is in a palette, and none of them
  // is black, the placeholder colour, the two colours surface tiles avoid or
  // the understructure colour.
  std::set<int64_t> palettes, skins;
  for (const std::string& m : ctx.lsMaterials) {
    for (int64_t c : std::set<int64_t>(ctx.landscapeMaterialColorDict[m].begin(), ctx.landscapeMaterialColorDict[m].end()))
      EXPECT_TRUE(palettes.insert(c).second) << m << " " << c;
    for (int64_t c : ctx.skinColorDict[m]) skins.insert(c);
  }
  for (int64_t c : skins) EXPECT_FALSE(palettes.contains(c)) << c;
  for (int64_t c : {0, 36, 330, 308, 72}) EXPECT_FALSE(palettes.contains(c) || skins.contains(c)) << c;
  // One band: tiles always, no slopes; one: skin always, only lsBP; both
  // studs up. The third: sideways allowed, slopes, patches, a disruption.
  auto slopes = [&](const std::string& m) {
    const std::vector<int64_t>& p = ctx.landscapePartDict[m];
    return std::count(p.begin(), p.end(), 3040) > 0;
  };
  EXPECT_EQ(ctx.pLsTileArr["Meadow"], 1);
  EXPECT_FALSE(slopes("Meadow"));
  EXPECT_EQ(ctx.skinProbabilityDict["Beach"], 1);
  EXPECT_EQ(ctx.landscapePartDict["Beach"].size(), 19u + 16u);
  EXPECT_EQ(ctx.landscapeSnotDict["Meadow"], 5);
  EXPECT_EQ(ctx.landscapeSnotDict["Beach"], 5);
  EXPECT_NE(ctx.landscapeSnotDict["Cliff"], 5);
  EXPECT_TRUE(slopes("Cliff"));
  EXPECT_EQ(ctx.lsPatchDict["Cliff"], (std::vector<std::string>{"Moss"}));
  EXPECT_GT(ctx.pDisruptDict["Cliff"], 0);
  EXPECT_LT(ctx.pDisruptDict["Cliff"], 1);
  EXPECT_TRUE(ctx.lsObjectMatDict["Moss"] == std::vector<std::string>{""});
  // Objects: alternates, keep probabilities with substitutions, one
  // rotation-locked; the bush comes in only as the tree's alternate.
  const auto& o = ctx.lsObjectDataDict;
  EXPECT_EQ(ctx.lsObjectArr, (std::vector<std::string>{"tree", "flowers", "bench", "beacon"}));
  ASSERT_EQ(o.size(), 5u);
  EXPECT_EQ(o.at("tree").alt, (std::vector<std::string>{"tree", "bush"}));
  EXPECT_FALSE(o.at("flowers").sp.empty());
  EXPECT_FALSE(o.at("flowers").sc.empty());
  EXPECT_NE(o.at("beacon").rr, 0);
  for (const auto& [name, d] : o) {
    EXPECT_GT(d.p, 0) << name;
    EXPECT_FALSE(d.gnd[0].empty()) << name;
  }

  // The availability data accept every catalogue part in every colour of
  // the table, and each part's cheapest colour is one the data set uses
  // nowhere else.
  auto r = lstest::makeRun();
  RunContext& v = r->ctx;
  v.settings = ctx.settings;
  v.settings.validateColors = true;
  v.settings.limitPricePerVolume = true;
  instantiatePartLists(v.cat);
  instantiatePartData(v.cat);
  colorValidateLoad(v);
  calculateCheapestColors(v);
  std::set<int64_t> objectColours;
  for (const auto& [name, d] : o) {
    objectColours.insert(d.c.begin(), d.c.end());
    for (const auto& [part, list] : d.sc) objectColours.insert(list.begin(), list.end());
  }
  for (const auto& [number, rec] : v.cat.md) {
    if (number == 3070) continue;  // the 1 x 1 tile placeholder is written as 3070b
    for (int64_t c : palettes) EXPECT_TRUE(colorValidate(v, number, c)) << number << " " << c;
    for (int64_t c : skins) EXPECT_TRUE(colorValidate(v, number, c)) << number << " " << c;
    const int64_t cheapest = cheapestColor(v.cat, number).color;
    if (number == 3024) continue;  // the placeholders' own cheapest colour
    EXPECT_EQ(cheapest, 72) << number;
  }
  EXPECT_FALSE(objectColours.contains(72));
}

// ---- objects against the real LDraw geometry --------------------------------------

using Vec = std::array<double, 3>;

TEST(LandscapeSample, ObjectCollisionCellsHoldTheirPartsInEveryTurn) {
  Loaded l;
  ldrawtest::LDrawLibrary geo;
  for (const auto& [name, d] : l.ctx.lsObjectDataDict) {
    for (size_t k = 0; k < 4; ++k) {
      // A collision offset (dx, dy, dz) from the ground cell is the box of
      // LDraw units around the object's origin (the centre of the ground
      // cell's top face): 20 per stud across, 8 per plate upward.
      auto covered = [&](const Vec& p) {
        for (const auto& o : d.col[k]) {
          const double x0 = 20.0 * static_cast<double>(o[0]) - 10, z0 = 20.0 * static_cast<double>(o[2]) - 10;
          const double y0 = -8.0 * static_cast<double>(o[1]);
          const double e = 1e-6;
          if (p[0] >= x0 - e && p[0] <= x0 + 20 + e && p[1] >= y0 - e && p[1] <= y0 + 8 + e && p[2] >= z0 - e &&
              p[2] <= z0 + 20 + e)
            return true;
        }
        return false;
      };
      for (size_t i = 0; i < d.id.size(); ++i) {
        const std::vector<Vec>& body = geo.body(d.id[i] + ".dat");
        ASSERT_FALSE(body.empty()) << d.id[i];
        const auto& m = d.r[k][i];
        const auto& at = d.l[k][i];
        int64_t outside = 0;
        for (const Vec& p : body) {
          const Vec q{m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + at[0], m[3] * p[0] + m[4] * p[1] + m[5] * p[2] + at[1],
                      m[6] * p[0] + m[7] * p[1] + m[8] * p[2] + at[2]};
          outside += !covered(q);
        }
        EXPECT_EQ(outside, 0) << name << " turn " << k << " part " << d.id[i];
      }
      // The ground cell is solid ground, never one of the object's cells.
      for (const auto& g : d.gnd[k]) EXPECT_EQ(g[1], 0) << name;
    }
  }
  // The bench reaches three studs to one side, and turns with the object;
  // the beacon keeps its arm pointing the same way in every turn.
  const LsObjectDataT& bench = l.ctx.lsObjectDataDict.at("bench");
  EXPECT_EQ(bench.l[0][1][0], 60);
  EXPECT_EQ(bench.l[1][1][2], -60);
  const LsObjectDataT& beacon = l.ctx.lsObjectDataDict.at("beacon");
  EXPECT_EQ(beacon.l[3], beacon.l[0]);
}

// ---- whole runs -------------------------------------------------------------------


TEST(LandscapeRun, GeneratedTerrainInItsBandsSameEveryRun) {
  qntest::TempDir a, b;
  const nlohmann::json ja = scratchSample(a, false), jb = scratchSample(b, false);
  readback::Model m = readback::runQn(ja);
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.err, "");
  const ObjectParts objects;
  const std::vector<std::string> unread = objects.otherUnread(m.unread);
  EXPECT_TRUE(unread.empty()) << unread.front();
  // Objects stand on the terrain, their lines right after the header.
  {
    std::istringstream in(afterHeader(qntest::readFile(m.path)));
    std::string first;
    std::getline(in, first);
    EXPECT_TRUE(objects.objectLine(first)) << first;
  }
  // The console: the landscape head room in the memory line's sizing, the
  // stages in order, and a result line that counts every part line.
  const std::vector<std::string>& c = m.console;
  EXPECT_NE(std::find(c.begin(), c.end(), "Target maximum dimension = 40"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "Postprocessing coloration"), c.end());
  EXPECT_EQ(readback::summaryOf(m).elements, static_cast<int64_t>(m.lines));

  // A second run in another folder writes the same model.
  readback::Model second = readback::runQn(jb);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(afterHeader(qntest::readFile(second.path)), afterHeader(qntest::readFile(m.path)));
}

TEST(LandscapeRun, SidewaysBuildingOnlyInTheCliffAwayFromTheBorder) {
  qntest::TempDir a;
  const nlohmann::json j = scratchSample(a, true);
  const Frame f = frameOf(j);
  readback::Model m = readback::runQn(j);
  ASSERT_EQ(m.status, 0) << m.err;
  const std::vector<std::string> unread = ObjectParts().otherUnread(m.unread);
  EXPECT_TRUE(unread.empty()) << unread.front();
  // The terrain's columns (the columns of its first and last corners), and
  // where the studs-up bands end.
  auto column = [](double stud) { return static_cast<int64_t>(std::floor(stud)); };
  const int64_t x0 = column(f.studX(0)), x1 = column(f.studX(32)), z0 = column(f.studZ(0)), z1 = column(f.studZ(48));
  const double cliff = f.studZ(32);
  int64_t sideways = 0;
  std::set<size_t> bad;
  for (const readback::CellBox& box : m.cells) {
    if (box.grid == 5) continue;
    ++sideways;
    const Vec ctr = box.centre();
    const double sx = ctr[0] / 20, sz = ctr[2] / 20;
    // Two whole columns of terrain on every side.
    const int64_t cx = column(sx), cz = column(sz);
    const bool nearOutline = cx < x0 + 2 || cx > x1 - 2 || cz < z0 + 2 || cz > z1 - 2;
    const bool studsUpBand = sz < cliff - 3;
    if ((nearOutline || studsUpBand) && bad.insert(box.line).second && bad.size() <= 5)
      ADD_FAILURE() << "sideways cell of line " << box.line << " at " << sx << "," << ctr[1] << "," << sz;
  }
  EXPECT_GT(sideways, 20);  // the cliff face is built sideways
}

}  // namespace

namespace {

// The beacon's lines: the only white 1 x 1 bricks of the sample.
int64_t beaconPosts(const std::string& file) {
  std::istringstream in(file);
  int64_t n = 0;
  for (std::string l; std::getline(in, l);)
    if (l.starts_with("1 15 ") && l.ends_with(" 3005.dat")) ++n;
  return n;
}

}  // namespace

// A material given on two rows is visited once by the object pass, and the
// rows after it still get their objects: the table with Meadow repeated and
// the beacon's Cliff moved to the last row writes what the same table without
// the repeat writes.
TEST(LandscapeRun, RepeatedMaterialRowDoesNotHideTheLastRowsObjects) {
  const std::string header =
      "Material,Palette,Stud mode,Parts,Skin probability,Skin colours,Vegetation parts,Vegetation probability,"
      "Unread,Tile probability,Feather exemption,Disruption,Objects,Patches\n";
  const std::string meadow = "Meadow,2;10;2,5,lsBP,0,14,,0,,1,0,0,tree;flowers,\n";
  const std::string rest =
      "Beach,19;28,5,lsBP,1,15,,0,,0,1,0,bench,\n"
      "Moss,288;27,0,lsBP+lsSS,0.5,14,,0,,0,0,0.25,,\n"
      "Cliff,71;7,0,lsBP+lsSS+lsWS+lsWP,0,70,,0,,0,0,0.5,beacon,Moss\n";
  std::string files[2];
  for (int repeated = 0; repeated < 2; ++repeated) {
    qntest::TempDir d;
    nlohmann::json j = scratchSample(d, false);
    d.write("QNL/QNL Landscape Data.csv", header + meadow + (repeated ? meadow : "") + rest);
    readback::Model m = readback::runQn(j);
    ASSERT_EQ(m.status, 0) << m.err;
    files[repeated] = afterHeader(qntest::readFile(m.path));
  }
  EXPECT_GT(beaconPosts(files[0]), 0);
  EXPECT_TRUE(files[1] == files[0]) << "beacon posts " << beaconPosts(files[1]) << " against " << beaconPosts(files[0]);
}
