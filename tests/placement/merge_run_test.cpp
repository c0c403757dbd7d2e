// End-to-end runs of the real program with every part enabled, checked from
// the model file alone: merged parts never share space, keep the cells and
// colours of the 1 x 1 model, match the console's counts, and come out the
// same on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "../output/ldraw_library.h"
#include "support.h"
#include "voxel/model_readback.h"

namespace qn {
namespace {

using namespace readback;

// The part file name of every part line, in line order.
std::vector<std::string> lineFiles(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> files;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    int type = -1;
    if (!(w >> type) || type != 1) continue;
    std::string field, last;
    while (w >> field) last = field;
    files.push_back(last);
  }
  return files;
}

std::string afterHeader(const std::string& text) { return text.substr(std::min(text.size(), text.find('\n'))); }

bool isType(const std::string& t, std::initializer_list<const char*> types) {
  for (const char* k : types)
    if (t == k) return true;
  return false;
}

bool isBox(int64_t part) {
  const std::string& t = reader().part(part).t;
  return t == "brick" || t == "plate";
}

// A cell's position key: its centre in LDraw units.
std::array<int64_t, 3> key(const CellBox& c) {
  const Vec p = c.centre();
  return {std::llround(p[0] * 2), std::llround(p[1] * 2), std::llround(p[2] * 2)};
}

enum class Shape { Cube, Sphere, Torus, ColouredCube };

struct MergeCase {
  const char* name;
  Shape shape;
  double base;
  bool snot, upsideDown, hollow;
  bool brick = false, tile = false;
  double ratio = 0;  // elements at most this share of the 1 x 1 model's (0: not checked)
};

std::ostream& operator<<(std::ostream& o, const MergeCase& c) { return o << c.name; }

const MergeCase kCases[] = {
    {"cube_SNOToff", Shape::Cube, 12.5, false, false, false},
    {"cube_SNOTon_hollow", Shape::Cube, 16.5, true, false, true},
    {"cube_upsidedown", Shape::Cube, 12.5, true, true, false},
    {"sphere_SNOToff_hollow", Shape::Sphere, 17.3, false, false, true},
    {"sphere_SNOTon", Shape::Sphere, 17.3, true, false, false},
    {"sphere_upsidedown_hollow", Shape::Sphere, 17.3, true, true, true},
    {"torus_SNOToff", Shape::Torus, 15.3, false, false, false},
    {"torus_SNOTon_hollow", Shape::Torus, 15.3, true, false, true},
    {"torus_upsidedown", Shape::Torus, 15.3, true, true, false},
    {"coloured_cube", Shape::ColouredCube, 12.5, false, false, false},
    {"coloured_cube_upsidedown", Shape::ColouredCube, 12.5, true, true, false},
    {"sphere_brickmode", Shape::Sphere, 17.3, false, false, false, true},
    {"sphere_tile", Shape::Sphere, 17.3, true, true, false, false, true},
    {"sphere48_upsidedown", Shape::Sphere, 48, true, true, false, false, false, 0.1},
    {"sphere48_SNOTon", Shape::Sphere, 48, true, false, false},
    {"torus_SNOTon_tile", Shape::Torus, 15.3, true, false, false, false, true},
};

// Colours of the coloured cube: red sides along x, blue elsewhere; the
// neutral colour (71) is none of the enabled ones.
const int64_t kNeutral = 71;

nlohmann::json settingsFor(const MergeCase& c, const qntest::TempDir& dir) {
  nlohmann::json j = sampleSettings(dir);
  j["base_size"] = c.base;
  j["snot"] = c.snot;
  j["upside_down"] = c.upsideDown;
  j["hollow"] = c.hollow;
  j["wall"] = 2;
  j["floor"] = 2;
  j["brick"] = c.brick;
  j["tile"] = c.tile;
  j["neutral"] = kNeutral;
  switch (c.shape) {
    case Shape::Cube:
      writeObj(dir.file("m.obj"), cube(10));
      j["filepath"] = dir.file("m.obj");
      break;
    case Shape::Sphere:
      writeObj(dir.file("m.obj"), sphere(5));
      j["filepath"] = dir.file("m.obj");
      break;
    case Shape::Torus:
      writeStl(dir.file("m.stl"), torus(6, 2.5));
      j["filepath"] = dir.file("m.stl");
      j["format"] = "stl";
      break;
    case Shape::ColouredCube: {
      std::ostringstream obj;
      obj << "mtllib m.mtl\n";
      for (int i = 0; i < 8; ++i) obj << "v " << (i & 1) * 10 << ' ' << ((i >> 1) & 1) * 10 << ' ' << ((i >> 2) & 1) * 10 << "\n";
      obj << "usemtl red\nf 1 3 7 5\nf 2 6 8 4\n";
      obj << "usemtl blue\nf 1 5 6 2\nf 3 4 8 7\nf 1 2 4 3\nf 5 7 8 6\n";
      dir.write("m.obj", obj.str());
      dir.write("m.mtl", "newmtl red\nKd 0.8 0.1 0.05\nnewmtl blue\nKd 0.0 0.33 0.75\n");
      j["filepath"] = dir.file("m.obj");
      j["material"] = true;
      j["color"] = true;
      j["colors"] = nlohmann::json::array({4, 1, 15});
      break;
    }
  }
  return j;
}

// Each run writes into its own folder: the file name holds only the time to
// the second.
struct Written {
  qntest::TempDir out;
  Model model;
  std::string text;
};
std::unique_ptr<Written> runInOwnFolder(nlohmann::json j) {
  auto w = std::make_unique<Written>();
  j["ap"] = w->out.path();
  w->model = runQn(j);
  if (!w->model.path.empty()) w->text = qntest::readFile(w->model.path);
  return w;
}

class MergeRun : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRun, MergedModelKeepsTheOneByOneModel) {
  const MergeCase& c = GetParam();
  qntest::TempDir dir;
  const nlohmann::json j = settingsFor(c, dir);
  const auto fullRun = runInOwnFolder(j);
  const Model& full = fullRun->model;
  checkCommon(full, c.name + std::string(": ") + full.err);  // status, known lines in known codes, element count, no shared space
  if (HasFailure()) return;
  nlohmann::json plain = j;
  plain["parts"] = nlohmann::json::array();
  const auto onesRun = runInOwnFolder(plain);
  const Model& ones = onesRun->model;
  checkCommon(ones, std::string(c.name) + " 1 x 1");
  if (HasFailure()) return;

  // Same cells; colours kept except where the 1 x 1 model wrote the neutral
  // colour.
  std::map<std::array<int64_t, 3>, int64_t> merged;
  for (const auto& [cell, colour] : full.colouredCells) merged[key(cell)] = colour;
  EXPECT_EQ(merged.size(), full.colouredCells.size()) << c.name;
  // A bracket's flange stands where the 1 x 1 model had a cell or two.
  std::set<std::array<int64_t, 3>> flanges;
  for (const CellBox& cell : full.cells)
    if (cell.flange) flanges.insert(key(cell));
  int64_t missing = 0, recoloured = 0, underFlange = 0;
  for (const auto& [cell, colour] : ones.colouredCells) {
    auto it = merged.find(key(cell));
    if (it == merged.end()) {
      if (flanges.contains(key(cell)))
        ++underFlange;
      else
        ++missing;
    } else if (colour != kNeutral && it->second != colour) {
      ++recoloured;
    }
  }
  EXPECT_EQ(ones.colouredCells.size(), full.colouredCells.size() + static_cast<size_t>(underFlange)) << c.name;
  // A shaped part or tile covers only 1 x 1 cells of its colour (a
  // 1 x 1 plate with surface tiling off, or a 1 x 1 brick in brick mode; a
  // 1 x 1 tile for a tile) and claims
  // as air only cells the 1 x 1 model left empty.
  {
    const std::vector<std::string> oneFiles = lineFiles(ones.path);
    const std::vector<std::string> fullFiles = lineFiles(full.path);
    std::map<std::array<int64_t, 3>, std::pair<int64_t, std::string>> plainCells;  // colour, part file
    for (const auto& [cell, colour] : ones.colouredCells) plainCells[key(cell)] = {colour, oneFiles[cell.line]};
    std::map<size_t, int64_t> lineColour;
    for (const auto& [cell, colour] : full.colouredCells) lineColour[cell.line] = colour;
    int64_t wrongCell = 0, airOnFilled = 0;
    std::map<size_t, int> flangeOnCells;  // bracket line -> flange cells over 1 x 1 cells
    for (const CellBox& cell : full.cells) {
      const std::string& file = fullFiles[cell.line];
      const int64_t part = partNumber(file.substr(0, file.size() - 4));
      if (part == 3024 || part == 3070 || isBox(part)) continue;
      auto it = plainCells.find(key(cell));
      if (cell.air) {
        airOnFilled += it != plainCells.end() ? 1 : 0;
        continue;
      }
      if (cell.flange) {
        // Cell A was a 1 x 1 plate of any colour, B one or nothing.
        flangeOnCells[cell.line] += 0;
        if (it == plainCells.end()) continue;
        const bool oneByOne = it->second.second == "3024.dat" || (c.tile && it->second.second == "3070b.dat");
        if (oneByOne)
          flangeOnCells[cell.line] += 1;
        else
          ++wrongCell;
        continue;
      }
      const std::string& type = reader(full.brick).part(part).t;
      const bool tile = type == "tile" || type == "SNOT bracket";
      const bool rightKind = it != plainCells.end() &&
                             (tile ? it->second.second == "3070b.dat"
                                   : (c.tile || it->second.second == "3024.dat" ||
                                      (c.brick && it->second.second == "3005.dat")));
      // A neutral cell is written in the element's resolved colour.
      if (!rightKind || (it->second.first != kNeutral && it->second.first != lineColour[cell.line])) {
        if (wrongCell < 3)
          ADD_FAILURE() << c.name << ": " << file << " cell at " << cell.centre()[0] << "," << cell.centre()[1] << ","
                        << cell.centre()[2] << " was "
                        << (it == plainCells.end() ? std::string("empty")
                                                   : it->second.second + " colour " + std::to_string(it->second.first));
        ++wrongCell;
      }
    }
    EXPECT_EQ(wrongCell, 0) << c.name;
    EXPECT_EQ(airOnFilled, 0) << c.name;
    for (const auto& [line, n] : flangeOnCells) EXPECT_GE(n, 1) << c.name << " bracket line " << line;
  }
  if (c.shape == Shape::ColouredCube) {
    int64_t coloured = 0;
    for (const auto& [cell, colour] : ones.colouredCells) coloured += colour == 4 || colour == 1 ? 1 : 0;
    EXPECT_GT(coloured, 100) << c.name;
  }
  EXPECT_EQ(missing, 0) << c.name;
  EXPECT_EQ(recoloured, 0) << c.name;

  // The last "Placed" line of each part is its number of lines.
  const std::vector<std::string> files = lineFiles(full.path);
  ASSERT_EQ(files.size(), full.lines);
  std::map<int64_t, int64_t> perPart;
  for (const std::string& f : files) perPart[partNumber(f.substr(0, f.size() - 4))] += 1;
  std::map<int64_t, int64_t> reported;
  for (const std::string& l : full.console) {
    if (!l.starts_with("Placed ")) continue;
    std::istringstream w(l.substr(7));
    int64_t n = 0;
    std::string of, part, name;
    w >> n >> of >> part >> name;
    reported[partNumber(name)] = n;
  }
  EXPECT_EQ(reported, perPart) << c.name;
  bool merges = false;
  for (const auto& [part, n] : perPart) merges = merges || isBox(part);
  EXPECT_TRUE(merges) << c.name;
  // A sphere has sloping sides: slopes where the studs point up only; where
  // stud directions meet, tiles (or brackets on the same 2 x 2 tile tops).
  if (c.shape == Shape::Sphere) {
    bool slopes = false, tiles = false;
    for (const auto& [part, n] : perPart) {
      const std::string& t = reader(full.brick).part(part).t;
      slopes = slopes || isType(t, {"slope", "i slope", "w slope", "c slope", "w plate"});
      tiles = tiles || t == "tile" || t == "SNOT bracket";
    }
    if (!c.snot) {
      EXPECT_TRUE(slopes) << c.name;
    } else {
      EXPECT_TRUE(tiles) << c.name;
    }
  }
  // Report lines come in pass order: (with surface tiling) the corner
  // slopes of the pre-pass, the slope pass, the SNOT parts, the tiles, the
  // bricks and plates with their shaped kin, then the 1 x 1 placeholders; a
  // corner slope placed in the pre-pass is reported again, never with less.
  {
    int phase = 0;
    std::map<int64_t, int64_t> firstCount, cSlopeLines;
    for (const std::string& l : full.console) {
      if (!l.starts_with("Placed ")) continue;
      std::istringstream w(l.substr(7));
      int64_t n = 0;
      std::string of, word, partText;
      w >> n >> of >> word >> partText;
      const int64_t part = partNumber(partText);
      const std::string& t = reader(full.brick).part(part).t;
      int p = 5;
      if (part == 3024 || part == 3070)
        p = 6;
      else if (t == "SNOT bracket" && !c.upsideDown && !firstCount.contains(part))
        p = 0;
      else if (t == "c slope" && c.tile && !firstCount.contains(part))
        p = 1;
      else if (isType(t, {"w plate", "slope", "i slope", "w slope", "c slope"}))
        p = 2;
      else if (isType(t, {"SNOT", "SNOT bracket"}))
        p = 3;
      else if (t == "tile")
        p = 4;
      EXPECT_GE(p, phase) << c.name << ": " << l;
      phase = std::max(phase, p);
      if (t == "c slope" || t == "SNOT bracket") {
        if (t == "c slope") ++cSlopeLines[part];
        auto it = firstCount.find(part);
        if (it == firstCount.end()) {
          firstCount[part] = n;
        } else {
          EXPECT_GE(n, it->second) << c.name << ": " << l;
        }
      }
    }
    for (const auto& [part, n] : cSlopeLines) EXPECT_EQ(n, c.tile ? 2 : 1) << c.name << " part " << part;
    if (c.tile && c.shape == Shape::Sphere) {
      EXPECT_FALSE(cSlopeLines.empty()) << c.name;
    }
  }
  // The larger sphere joins its sideways walls with SNOT parts, and without
  // upside-down building with brackets too.
  if (c.shape == Shape::Sphere && c.base >= 48 && c.snot) {
    bool snotLines = false, brackets = false;
    for (const auto& [part, n] : perPart) {
      const std::string& t = reader(full.brick).part(part).t;
      snotLines = snotLines || t == "SNOT";
      brackets = brackets || t == "SNOT bracket";
    }
    EXPECT_TRUE(snotLines) << c.name;
    if (!c.upsideDown) {
      EXPECT_TRUE(brackets) << c.name;
    }
  }
  if (c.ratio > 0) {
    EXPECT_LE(static_cast<double>(full.lines), c.ratio * static_cast<double>(ones.lines))
        << c.name << ": " << full.lines << " of " << ones.lines;
  }

  if (c.brick) {
    // Whole brick heights: every three-plate slot of an upright column is
    // all filled or all empty, and every brick starts on a slot.
    std::map<std::array<int64_t, 3>, int> slots;  // (x, slot, z) -> filled plates
    for (const CellBox& cell : full.cells) {
      ASSERT_EQ(cell.grid, 5);
      const int64_t layer = std::llround(-cell.lo[1] / 8) - 1;
      slots[{std::llround(cell.lo[0]), layer / 3, std::llround(cell.lo[2])}] += 1;
    }
    for (const auto& [slot, n] : slots) EXPECT_EQ(n, 3) << c.name << " slot " << slot[0] << "," << slot[1];
    std::map<size_t, int64_t> lowest;
    for (const CellBox& cell : full.cells) {
      const int64_t layer = std::llround(-cell.lo[1] / 8) - 1;
      auto it = lowest.find(cell.line);
      if (it == lowest.end() || layer < it->second) lowest[cell.line] = layer;
    }
    for (const auto& [line, layer] : lowest)
      if (reader().part(partNumber(files[line].substr(0, files[line].size() - 4))).t == "brick") {
        EXPECT_EQ(layer % 3, 0) << c.name << " line " << line;
      }
  }

  if (c.tile) {
    // A plate or a brick never leaves studs bare: the cell one plate toward
    // the studs of each of its cells is filled or claimed by some line.
    const VoxelBuckets all(full, true);
    static const size_t axis[6] = {2, 0, 2, 0, 1, 1};
    static const double toward[6] = {8, -8, -8, 8, -8, 8};
    int64_t bare = 0;
    for (const CellBox& cell : full.cells) {
      const int64_t part = partNumber(files[cell.line].substr(0, files[cell.line].size() - 4));
      if (part != 3024 && !isBox(part)) continue;
      Vec p = cell.centre();
      p[axis[cell.grid - 1]] += toward[cell.grid - 1];
      bool found = false;
      if (const auto* list = all.at(p))
        for (const CellBox* o : *list)
          if (p[0] > o->lo[0] && p[0] < o->hi[0] && p[1] > o->lo[1] && p[1] < o->hi[1] && p[2] > o->lo[2] &&
              p[2] < o->hi[2])
            found = true;
      bare += found ? 0 : 1;
    }
    EXPECT_EQ(bare, 0) << c.name;
  }

  // Every side stud of a SNOT part (as its part file draws it) points into a
  // voxel that holds an element of the grid whose studs point that way.
  if (c.snot) {
    ldrawtest::LDrawLibrary lib;
    std::map<std::string, std::vector<ldrawtest::LDrawLibrary::Stud>> studsOf;
    const VoxelBuckets elements(full, false);
    static const Vec kStudDir[6] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    int64_t studs = 0, unmet = 0;
    for (const Model::Pose& pose : full.poses) {
      const int64_t part = partNumber(pose.file.substr(0, pose.file.size() - 4));
      if (reader(full.brick).part(part).t != "SNOT") continue;
      auto it = studsOf.find(pose.file);
      if (it == studsOf.end()) it = studsOf.emplace(pose.file, lib.sideStuds(pose.file)).first;
      for (const auto& st : it->second) {
        if (st.dir[1] != 0) continue;
        Vec at{}, dir{};
        for (size_t r = 0; r < 3; ++r) {
          at[r] = pose.pos[r];
          dir[r] = 0;
          for (size_t k = 0; k < 3; ++k) {
            at[r] += pose.m[r * 3 + k] * st.at[k];
            dir[r] += pose.m[r * 3 + k] * st.dir[k];
          }
        }
        int g = 0;
        for (int k = 0; k < 6; ++k)
          if (kStudDir[k] == dir) g = k + 1;
        ++studs;
        const Vec out{at[0] + 10 * dir[0], at[1] + 10 * dir[1], at[2] + 10 * dir[2]};
        bool met = false;
        if (const auto* list = elements.at(out))
          for (const CellBox* o : *list) met = met || o->grid == g;
        if (!met) {
          if (unmet < 3) ADD_FAILURE() << c.name << ": a side stud of " << pose.file << " at " << at[0] << "," << at[1]
                                       << "," << at[2] << " meets no element of grid " << g;
          ++unmet;
        }
      }
    }
    EXPECT_EQ(unmet, 0) << c.name << " of " << studs << " side studs";
    bool snotLines = false;
    for (const Model::Pose& pose : full.poses)
      snotLines = snotLines || reader(full.brick).part(partNumber(pose.file.substr(0, pose.file.size() - 4))).t == "SNOT";
    if (snotLines) {
      EXPECT_GT(studs, 0) << c.name;
    }
  }

  // Repeatable: the same settings give the same file after the header line.
  const auto again = runInOwnFolder(j);
  ASSERT_EQ(again->model.status, 0) << c.name;
  EXPECT_EQ(afterHeader(again->text), afterHeader(fullRun->text)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, MergeRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MergeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qn
