// Whole landscape runs of the sample read back from the model file alone,
// studs up, with sideways building and in shell mode: every band comes out in
// the colours its material allows, shaped parts stand only where a band's
// part sets list them, the tile band is topped by tiles and the skin band by
// skin plates or objects, and the hidden understructure is neutral, never on
// top, and left out in shell mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "landscape/landscape.h"
#include "landscape_fixture.h"
#include "run_fixture.h"
#include "voxel/model_readback.h"

namespace {

using namespace qn;
using namespace lsrun;

// The neutral colour as the sample writes it: its cheapest colour of every
// part, and the placeholders' own cheapest colour.
const std::set<int64_t> kUnderstructure = {72, 36};

struct Setting {
  const char* name;
  bool snot;
  bool shell;
};

class LandscapeSurface : public ::testing::TestWithParam<Setting> {};

// What a material and its patch materials allow: colours and parts.
struct Allowed {
  std::set<int64_t> colours;
  std::set<int64_t> parts;
};

Allowed allowedFor(const Loaded& data, const std::string& band) {
  RunContext& ctx = data.ctx;
  Allowed a;
  std::vector<std::string> materials = {band};
  for (const std::string& p : ctx.lsPatchDict[band]) materials.push_back(p);
  for (const std::string& m : materials) {
    for (int64_t c : ctx.landscapeMaterialColorDict[m]) a.colours.insert(c);
    for (int64_t c : ctx.skinColorDict[m]) a.colours.insert(c);
    for (int64_t p : ctx.landscapePartDict[m]) a.parts.insert(p);
  }
  return a;
}

TEST_P(LandscapeSurface, BandsTopsAndUnderstructure) {
  const Setting s = GetParam();
  qntest::TempDir dir;
  nlohmann::json j = scratchSample(dir, s.snot);
  j["shell"] = s.shell;
  const Bands bands(frameOf(j));
  readback::Model m = readback::runQn(j);
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.err, "");
  const Loaded data;
  std::vector<PartLine> lines;
  for (const std::string& text : linesAfterHeader(qntest::readFile(m.path))) {
    PartLine l;
    ASSERT_TRUE(parsePartLine(text, l)) << text;
    lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), m.lines);
  std::map<std::string, Allowed> allowed;
  std::string tileBand, skinBand;  // the bands whose every top is a tile, a skin plate
  for (const char* b : {"Meadow", "Beach", "Cliff"}) {
    allowed[b] = allowedFor(data, b);
    if (data.ctx.pLsTileArr[b] == 1) tileBand = b;
    if (data.ctx.skinProbabilityDict[b] == 1) skinBand = b;
  }
  ASSERT_NE(tileBand, "");
  ASSERT_NE(skinBand, "");

  // The objects come first; their lines are no terrain. The cells each one
  // reserved: its turn's free cells from its ground cell, which lies one
  // plate below the point its parts are placed from.
  size_t objectLines = 0;
  const ObjectShapes shapes;
  const std::vector<WrittenObject> objects = shapes.readRun(lines, 0, objectLines);
  EXPECT_FALSE(objects.empty());
  std::set<std::array<int64_t, 3>> reserved;
  for (const WrittenObject& o : objects) {
    const std::array<int64_t, 3> ground = {std::lround((o.base[0] - 10) / 20), std::lround(-o.base[1] / 8) - 1,
                                           std::lround((o.base[2] - 10) / 20)};
    for (const auto& d : shapes.data().at(o.name).col[o.turn])
      reserved.insert({ground[0] + d[0], ground[1] + d[1], ground[2] + d[2]});
  }
  auto objectLine = [&](size_t n) { return n < objectLines; };
  // Every line the cell reader cannot place belongs to an object.
  {
    const std::set<std::string> unread(m.unread.begin(), m.unread.end());
    size_t stray = 0;
    for (size_t n = objectLines; n < lines.size(); ++n)
      if (unread.contains(lines[n].text) && stray++ < 5) ADD_FAILURE() << "line " << n << ": " << lines[n].text;
  }

  // Per line: its cells, and the band all of them lie in ("" when any lies
  // near a border or the outline, or they lie in two bands).
  std::vector<std::vector<const readback::CellBox*>> cellsOf(lines.size());
  for (const readback::CellBox& c : m.cells)
    if (!c.air) cellsOf[c.line].push_back(&c);
  auto bandOf = [&](size_t n) {
    std::string band;
    for (const readback::CellBox* c : cellsOf[n]) {
      const readback::Vec ctr = c->centre();
      const std::string b = bands.at(ctr[0] / 20, ctr[2] / 20, 3);
      if (b.empty() || (!band.empty() && b != band)) return std::string();
      band = b;
    }
    return band;
  };
  const readback::Reader& reader = readback::reader();

  // Colours cell by cell, shaped parts line by line.
  std::map<std::string, int64_t> checked, shaped;
  int64_t wrongColour = 0, wrongPart = 0, understructure = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (objectLine(n) || cellsOf[n].empty()) continue;
    const bool neutral = kUnderstructure.contains(lines[n].colour);
    understructure += neutral;
    for (const readback::CellBox* c : cellsOf[n]) {
      const readback::Vec ctr = c->centre();
      const std::string band = bands.at(ctr[0] / 20, ctr[2] / 20, 3);
      if (band.empty()) continue;
      ++checked[band];
      if (!allowed.at(band).colours.contains(lines[n].colour) && !(neutral && !s.shell) && wrongColour++ < 5)
        ADD_FAILURE() << band << " cell of line " << n << " at " << ctr[0] / 20 << "," << ctr[1] << "," << ctr[2] / 20
                      << " in colour " << lines[n].colour << ": " << lines[n].file;
    }
    const std::string band = bandOf(n);
    if (band.empty()) continue;
    readback::LineKind k;
    ASSERT_TRUE(reader.kind(m.poses[n].file, m.poses[n].m, k)) << n;
    const std::string& type = reader.part(k.part).t;
    if (type == "brick" || type == "plate" || type == "default") continue;
    ++shaped[band];
    if (!allowed.at(band).parts.contains(k.part) && wrongPart++ < 5)
      ADD_FAILURE() << band << " line " << n << ": " << type << " " << k.part << " is in none of its part sets";
  }
  for (const char* b : {"Meadow", "Beach", "Cliff"}) EXPECT_GT(checked[b], 100) << b;
  EXPECT_GT(shaped[tileBand], 0);
  EXPECT_GT(shaped["Cliff"], 0);
  if (s.shell)
    EXPECT_EQ(understructure, 0);
  else
    EXPECT_GT(understructure, 0);

  // The highest terrain cell of every stud column, and the line it belongs to.
  struct Top {
    double y = 0;  // LDraw Y of its upper face (Y grows downward)
    size_t line = 0;
  };
  std::map<std::pair<int64_t, int64_t>, Top> tops;
  for (const readback::CellBox& c : m.cells) {
    if (c.air || objectLine(c.line)) continue;
    const readback::Vec ctr = c.centre();
    const std::pair<int64_t, int64_t> col{static_cast<int64_t>(std::floor(ctr[0] / 20)),
                                          static_cast<int64_t>(std::floor(ctr[2] / 20))};
    auto it = tops.find(col);
    if (it == tops.end() || c.lo[1] < it->second.y) tops[col] = Top{c.lo[1], c.line};
  }
  int64_t neutralOnTop = 0, skinned = 0, underObject = 0;
  std::map<std::string, int64_t> columns;
  for (const auto& [col, top] : tops) {
    if (kUnderstructure.contains(lines[top.line].colour) && neutralOnTop++ < 5)
      ADD_FAILURE() << "understructure line " << top.line << " tops column " << col.first << "," << col.second;
    const std::string band =
        bands.at(static_cast<double>(col.first) + 0.5, static_cast<double>(col.second) + 0.5, 3);
    if (band != tileBand && band != skinBand) continue;
    ++columns[band];
    readback::LineKind k;
    ASSERT_TRUE(reader.kind(m.poses[top.line].file, m.poses[top.line].m, k));
    const std::string& type = reader.part(k.part).t;
    // Upright cell y spans LDraw Y from -(8y + 8) to -8y.
    const int64_t y = static_cast<int64_t>(std::lround(-top.y / 8)) - 1;
    if (band == tileBand) {
      if (type != "tile" && k.part != 3070)
        ADD_FAILURE() << band << " column " << col.first << "," << col.second << " topped by " << k.part;
      continue;
    }
    const std::vector<int64_t>& skins = data.ctx.skinColorDict[band];
    const bool plate = type == "plate" || type == "c plate" || k.part == 3024;
    const bool skin = plate && std::count(skins.begin(), skins.end(), lines[top.line].colour) > 0;
    const bool object = reserved.contains({col.first, y + 1, col.second});
    skinned += skin;
    underObject += object;
    if (!skin && !object)
      ADD_FAILURE() << band << " column " << col.first << "," << col.second << " topped by " << k.part << " in "
                    << lines[top.line].colour;
  }
  EXPECT_GT(columns[tileBand], 100);
  EXPECT_GT(columns[skinBand], 100);
  EXPECT_GT(skinned, 100);
  EXPECT_GT(underObject, 0);
}

INSTANTIATE_TEST_SUITE_P(Sample, LandscapeSurface,
                         ::testing::Values(Setting{"StudsUp", false, false}, Setting{"Sideways", true, false},
                                           Setting{"Shell", false, true}),
                         [](const ::testing::TestParamInfo<Setting>& p) { return std::string(p.param.name); });

}  // namespace
