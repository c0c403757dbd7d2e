// The connectivity stage run by the real program on meshes, checked from the
// written model alone: the chunk report against the chunks the part lines
// form with real LDraw geometry, the repair keeping every cell and its
// colour, and (in process) every solid cell held by exactly one instance
// after each repair iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../output/ldraw_library.h"
#include "catalogue/catalogue.h"
#include "connectivity/connectivity.h"
#include "driver/driver.h"
#include "support.h"
#include "voxel/model_readback.h"

namespace qn {
namespace {

using namespace readback;
using nlohmann::json;

// ---- meshes and settings ------------------------------------------------------------------

enum class Shape { StripedSphere, Torus, Sphere };

// Neither of the enabled colours: cells the 1 x 1 model writes in it have no
// colour of their own.
constexpr int64_t kNeutral = 71;

// A sphere in eight stripes of longitude, red, blue and yellow in turn: the
// colour borders run upright, where bricks of two colours stand side by side
// and only the layers above and below hold them together.
void writeStripedSphere(const qntest::TempDir& dir) {
  const Mesh m = sphere(5);
  std::ostringstream obj;
  obj.precision(17);
  obj << "mtllib m.mtl\n";
  for (const Vec& p : m.v) obj << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  const char* names[] = {"red", "blue", "yellow"};
  for (const auto& t : m.f) {
    Vec c{};
    for (int k : t)
      for (size_t a = 0; a < 3; ++a) c[a] += m.v[static_cast<size_t>(k)][a] / 3;
    const double ph = std::atan2(c[2], c[0]) + std::numbers::pi;  // 0 .. 2 pi
    const int stripe = static_cast<int>(ph / (std::numbers::pi / 4)) % 8;
    obj << "usemtl " << names[stripe % 3] << "\nf " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
  }
  dir.write("m.obj", obj.str());
  dir.write("m.mtl", "newmtl red\nKd 0.8 0.1 0.05\nnewmtl blue\nKd 0.0 0.33 0.75\nnewmtl yellow\nKd 0.95 0.8 0.1\n");
}

// The bricks and plates of the bundled part list.
json bricksAndPlates(const json& parts) {
  json out = json::array();
  for (const json& p : parts) {
    const std::string& t = reader().part(partNumber(p.get<std::string>())).t;
    if (t == "brick" || t == "plate") out.push_back(p);
  }
  return out;
}

struct RunShape {
  Shape shape;
  double base;
  bool hollow = false;
};

json settingsFor(const RunShape& r, const qntest::TempDir& dir) {
  json j = sampleSettings(dir);
  j["base_size"] = r.base;
  j["neutral"] = kNeutral;
  j["hollow"] = r.hollow;
  j["wall"] = 2;
  j["floor"] = 2;
  switch (r.shape) {
    case Shape::StripedSphere:
      writeStripedSphere(dir);
      j["filepath"] = dir.file("m.obj");
      j["material"] = true;
      j["color"] = true;
      j["colors"] = json::array({4, 1, 14, 15});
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
  }
  return j;
}

// A run in a folder of its own (the file name holds the time to the
// second), kept for the whole test program: several checks read the same
// runs.
struct Written {
  qntest::TempDir out;
  Model model;
  double seconds = 0;
};

const Written& run(json j, bool again = false) {
  static std::map<std::string, std::unique_ptr<Written>> cache;
  j.erase("ap");
  const std::string key = j.dump() + (again ? " again" : "");
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  auto w = std::make_unique<Written>();
  j["ap"] = w->out.path();
  const auto start = std::chrono::steady_clock::now();
  w->model = runQn(j);
  w->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return *cache.emplace(key, std::move(w)).first->second;
}

// ---- chunks from the part lines -----------------------------------------------------------

struct Box {
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
};

// Each line's body without studs, from the official part file placed by
// the line's position and matrix (LDraw units, Y down).
std::vector<Box> bodies(const Model& m) {
  static ldrawtest::LDrawLibrary lib;
  std::vector<Box> out;
  for (const Model::Pose& pose : m.poses) {
    Box b;
    for (const ldrawtest::Vec& p : lib.body(pose.file))
      for (size_t r = 0; r < 3; ++r) {
        double w = pose.pos[r];
        for (size_t c = 0; c < 3; ++c) w += pose.m[r * 3 + c] * p[c];
        b.lo[r] = std::min(b.lo[r], w);
        b.hi[r] = std::max(b.hi[r], w);
      }
    out.push_back(b);
  }
  return out;
}

struct UnionFind {
  std::vector<size_t> up;
  explicit UnionFind(size_t n) : up(n) { std::iota(up.begin(), up.end(), size_t{0}); }
  size_t find(size_t a) {
    while (up[a] != a) a = up[a] = up[up[a]];
    return a;
  }
  void join(size_t a, size_t b) { up[find(a)] = find(b); }
};

struct Chunks {
  std::vector<int64_t> sizes;  // largest first
  int64_t elements = 0;
  int64_t links = 0;
};

// Upright models only: a lower element holds an upper one when it has studs
// (every brick and plate, and the 1 x 1 plate; not the tile), the upper one's
// bottom lies on its top and the two footprints share at least one stud
// column. Every body must be exactly the cells the read-back gives its line.
Chunks chunksOf(const Model& m, const std::string& what) {
  const std::vector<Box> body = bodies(m);
  std::vector<Box> cellBounds(body.size());
  std::vector<double> cellVolume(body.size(), 0);
  for (const CellBox& c : m.cells) {
    EXPECT_EQ(c.grid, 5) << what;
    Box& b = cellBounds[c.line];
    for (size_t a = 0; a < 3; ++a) {
      b.lo[a] = std::min(b.lo[a], c.lo[a]);
      b.hi[a] = std::max(b.hi[a], c.hi[a]);
    }
    cellVolume[c.line] += volume(c);
  }
  for (size_t k = 0; k < body.size(); ++k) {
    double v = 1;
    for (size_t a = 0; a < 3; ++a) {
      EXPECT_NEAR(body[k].lo[a], cellBounds[k].lo[a], 1e-6) << what << " line " << k << " " << m.poses[k].file;
      EXPECT_NEAR(body[k].hi[a], cellBounds[k].hi[a], 1e-6) << what << " line " << k << " " << m.poses[k].file;
      v *= body[k].hi[a] - body[k].lo[a];
    }
    EXPECT_NEAR(v, cellVolume[k], 1e-6) << what << " line " << k << " " << m.poses[k].file;
  }
  // Elements by the height of their top face.
  std::map<int64_t, std::vector<size_t>> byTop;
  for (size_t k = 0; k < body.size(); ++k) byTop[std::llround(body[k].lo[1])].push_back(k);
  UnionFind uf(body.size());
  Chunks out;
  out.elements = static_cast<int64_t>(body.size());
  for (size_t u = 0; u < body.size(); ++u) {
    auto it = byTop.find(std::llround(body[u].hi[1]));
    if (it == byTop.end()) continue;
    for (size_t l : it->second) {
      if (m.poses[l].file == "3070b.dat") continue;
      const double ox = std::min(body[u].hi[0], body[l].hi[0]) - std::max(body[u].lo[0], body[l].lo[0]);
      const double oz = std::min(body[u].hi[2], body[l].hi[2]) - std::max(body[u].lo[2], body[l].lo[2]);
      if (ox < 20 - 1e-6 || oz < 20 - 1e-6) continue;
      uf.join(u, l);
      ++out.links;
    }
  }
  std::map<size_t, int64_t> size;
  for (size_t k = 0; k < body.size(); ++k) size[uf.find(k)] += 1;
  for (const auto& [root, n] : size) out.sizes.push_back(n);
  std::sort(out.sizes.rbegin(), out.sizes.rend());
  return out;
}

// ---- the console report -------------------------------------------------------------------

// The elements outside the `kept` largest chunks.
int64_t disconnectedOf(const Chunks& c, int64_t kept) {
  int64_t in = 0;
  for (size_t k = 0; k < c.sizes.size() && static_cast<int64_t>(k) < kept; ++k) in += c.sizes[k];
  return c.elements - in;
}

// The report the program should print for these chunks with `kept` counted
// as connected: the second and third lines only when some chunk counts.
std::string report(const Chunks& c, int64_t kept) {
  const int64_t n = static_cast<int64_t>(c.sizes.size());
  std::string r = "\n";
  r += std::to_string(n) + (n == 1 ? " chunk\n" : " separate chunks\n");
  const int64_t out = disconnectedOf(c, kept), in = c.elements - out;
  if (in > 0) r += std::to_string(in * 100 / c.elements) + "% connected \n" + std::to_string(out) + " parts disconnected\n\n";
  return r;
}

std::string consoleText(const Model& m) {
  std::string t;
  for (const std::string& l : m.console) t += l + "\n";
  return t;
}

// The connectivity stage's own output: up to the placeholder report or the
// writer's first line.
std::string stageText(const Model& m) {
  const std::string out = consoleText(m);
  const size_t from = out.find("\nAnalyzing connectivity");
  const size_t to = std::min(out.find("\nWriting file", from), out.find("Placed ", from));
  if (from == std::string::npos || to == std::string::npos) return "<missing>\n" + out;
  return out.substr(from, to - from);
}

// ---- 1. the chunk report against the written model ------------------------------------------

struct ReportCase {
  const char* name;
  RunShape shape;
  int64_t iterations, chunks;
  bool early = false;  // the repair connects everything before its last iteration
};

std::ostream& operator<<(std::ostream& o, const ReportCase& c) { return o << c.name; }

const ReportCase kReportCases[] = {
    {"striped_sphere_i0_c1", {Shape::StripedSphere, 20}, 0, 1},
    {"striped_sphere_i0_c3", {Shape::StripedSphere, 20}, 0, 3},
    {"striped_sphere_i2_c1", {Shape::StripedSphere, 20}, 2, 1},
    {"striped_sphere_i2_c3", {Shape::StripedSphere, 20}, 2, 3},
    {"torus_i0_c1", {Shape::Torus, 18}, 0, 1},
    {"torus_i0_c3", {Shape::Torus, 18}, 0, 3},
    {"torus_i2_c1", {Shape::Torus, 18}, 2, 1},
    {"torus_i2_c3", {Shape::Torus, 20}, 2, 3},
    {"torus_i1_c2", {Shape::Torus, 18}, 1, 2},
    {"torus_i3_c1", {Shape::Torus, 18}, 3, 1},
    {"hollow_torus_i2_c1", {Shape::Torus, 24, true}, 2, 1},
    // Connected in the first iteration of two: the second never runs and
    // only the first report is printed.
    {"sphere24_i2_c1_early", {Shape::Sphere, 24}, 2, 1, true},
    {"striped_sphere16_i2_c1_early", {Shape::StripedSphere, 16}, 2, 1, true},
    // Three chunks allowed, and no more left after the first iteration.
    {"torus_i2_c3_early", {Shape::Torus, 18}, 2, 3, true},
    // Connected in the last iteration allowed, which prints its report.
    {"striped_sphere24_i2_c1", {Shape::StripedSphere, 24}, 2, 1},
    // No chunk counts: every element is broken and merged again, and the
    // report has its first line only.
    {"torus_i2_c0", {Shape::Torus, 18}, 2, 0},
};

json uprightBricksAndPlates(const RunShape& shape, const qntest::TempDir& dir) {
  json j = settingsFor(shape, dir);
  j["parts"] = bricksAndPlates(j["parts"]);
  j["snot"] = false;
  j["upside_down"] = false;
  j["c_void"] = false;
  return j;
}

class ChunkReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ChunkReport, LastReportMatchesTheChunksOfTheWrittenModel) {
  const ReportCase& c = GetParam();
  qntest::TempDir dir;
  json j = uprightBricksAndPlates(c.shape, dir);
  const Written& before = run(j);  // connectivity off: the model the stage starts from
  j["connectivity"] = true;
  j["c_chunks"] = c.chunks;
  j["c_iterations"] = c.iterations;
  const Written& after = run(j);
  for (const Written* w : {&before, &after}) {
    checkCommon(w->model, c.name);
    if (HasFailure()) return;
  }
  const Chunks first = chunksOf(before.model, std::string(c.name) + " before");
  const Chunks last = chunksOf(after.model, c.name);
  const int64_t d0 = disconnectedOf(first, c.chunks), d = disconnectedOf(last, c.chunks);
  std::cout << "[ figures  ] " << c.name << ": " << first.elements << " elements in " << first.sizes.size()
            << " chunks (" << d0 << " disconnected), then " << last.elements << " in " << last.sizes.size() << " ("
            << d << "); " << before.seconds << " s, " << after.seconds << " s\n";
  // The first report describes the model as merged, the last one (when the
  // repair prints one) the model as written.
  std::string want = "\nAnalyzing connectivity\n" + report(first, c.chunks);
  if (c.iterations > 0 && d0 > 0) {
    want += "\nImproving connectivity\n\n";
    if (c.early) {
      // Nothing left disconnected before the last iteration: the loop ends
      // without a report of its own.
      EXPECT_LE(static_cast<int64_t>(last.sizes.size()), c.chunks) << c.name;
      EXPECT_EQ(d, 0) << c.name;
    } else {
      want += report(last, c.chunks);
    }
    if (d < d0) want += "Improved connectivity by " + std::to_string(100 - d * 100 / d0) + "%\n";
  } else {
    // Without a repair the stage leaves the model as it found it.
    const std::string was = qntest::readFile(before.model.path), is = qntest::readFile(after.model.path);
    EXPECT_EQ(is.substr(is.find('\n')), was.substr(was.find('\n'))) << c.name;
  }
  EXPECT_EQ(stageText(after.model), want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Meshes, ChunkReport, ::testing::ValuesIn(kReportCases),
                         [](const ::testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.name); });

// ---- 2, 3. the repair keeps the model's cells and colours ---------------------------------------

// A cell's position key: its centre in LDraw units.
std::array<int64_t, 3> key(const CellBox& c) {
  const Vec p = c.centre();
  return {std::llround(p[0] * 2), std::llround(p[1] * 2), std::llround(p[2] * 2)};
}

std::map<std::array<int64_t, 3>, int64_t> colourByCell(const Model& m, const std::string& what) {
  std::map<std::array<int64_t, 3>, int64_t> out;
  for (const auto& [cell, colour] : m.colouredCells) out[key(cell)] = colour;
  EXPECT_EQ(out.size(), m.colouredCells.size()) << what << ": cells written twice";
  return out;
}

struct KeepCase {
  const char* name;
  RunShape shape;
  bool allParts, snot;
};

std::ostream& operator<<(std::ostream& o, const KeepCase& c) { return o << c.name; }

const KeepCase kKeepCases[] = {
    {"striped_sphere_bricks_and_plates", {Shape::StripedSphere, 20}, false, false},
    {"torus_every_part", {Shape::Torus, 18}, true, false},
    {"striped_sphere_every_part_upsidedown", {Shape::StripedSphere, 20}, true, true},
    {"sphere_every_part_upsidedown", {Shape::Sphere, 18}, true, true},
    {"torus_every_part_upsidedown", {Shape::Torus, 18}, true, true},
    {"hollow_sphere_every_part_upsidedown", {Shape::Sphere, 24, true}, true, true},
};

class RepairKeeps : public ::testing::TestWithParam<KeepCase> {};

// The same model with the stage off and on: no shared space, as many lines
// as the result line counts, the same cells, and every cell whose colour is
// its own (not the neutral colour in the 1 x 1 model) in that colour.
TEST_P(RepairKeeps, CellsAndColoursOfTheModelWithoutTheStage) {
  const KeepCase& c = GetParam();
  qntest::TempDir dir;
  json j = c.allParts ? settingsFor(c.shape, dir) : uprightBricksAndPlates(c.shape, dir);
  j["snot"] = c.snot;
  j["upside_down"] = c.snot;
  j["c_chunks"] = 1;
  const Written& before = run(j);
  j["connectivity"] = true;
  j["c_iterations"] = 2;
  const Written& after = run(j);
  json plain = j;
  plain["parts"] = json::array();
  plain["connectivity"] = false;
  const Written& ones = run(plain);
  for (const Written* w : {&before, &after, &ones}) {
    checkCommon(w->model, c.name);
    if (HasFailure()) return;
  }
  // The repair has something to do.
  EXPECT_NE(consoleText(after.model).find("\nImproving connectivity\n"), std::string::npos) << c.name;

  // A bracket's upright flange stands where the other models have a cell.
  auto flangesOf = [](const Model& m) {
    std::set<std::array<int64_t, 3>> out;
    for (const CellBox& cell : m.cells)
      if (cell.flange) out.insert(key(cell));
    return out;
  };
  const auto flangeBefore = flangesOf(before.model), flangeAfter = flangesOf(after.model);
  const auto was = colourByCell(before.model, c.name), is = colourByCell(after.model, c.name),
             own = colourByCell(ones.model, c.name);
  int64_t lost = 0, gained = 0, recoloured = 0, definite = 0;
  for (const auto& [cell, colour] : was) lost += is.contains(cell) || flangeAfter.contains(cell) ? 0 : 1;
  for (const auto& [cell, colour] : is) gained += was.contains(cell) || flangeBefore.contains(cell) ? 0 : 1;
  EXPECT_EQ(lost, 0) << c.name;
  EXPECT_EQ(gained, 0) << c.name;
  int64_t underFlange = 0;
  for (const auto& [cell, colour] : own) underFlange += flangeAfter.contains(cell) ? 1 : 0;
  EXPECT_EQ(own.size(), is.size() + static_cast<size_t>(underFlange)) << c.name;
  for (const auto& [cell, colour] : own) {
    if (colour == kNeutral) continue;
    ++definite;
    auto w = was.find(cell), i = is.find(cell);
    const bool checkWas = w != was.end(), checkIs = i != is.end();
    if ((checkWas && w->second != colour) || (checkIs && i->second != colour)) {
      if (recoloured < 3)
        ADD_FAILURE() << c.name << ": cell " << cell[0] / 2.0 << "," << cell[1] / 2.0 << "," << cell[2] / 2.0
                      << " is " << colour << " in the 1 x 1 model, "
                      << (checkWas ? std::to_string(w->second) : "a flange") << " without the stage, "
                      << (checkIs ? std::to_string(i->second) : "a flange") << " with it";
      ++recoloured;
    }
  }
  EXPECT_EQ(recoloured, 0) << c.name << " of " << definite;
  if (c.shape.shape == Shape::StripedSphere) {
    EXPECT_GT(definite, 200) << c.name;
  }
  // The same settings give the same file after the header line.
  const Written& again = run(j, true);
  ASSERT_EQ(again.model.status, 0) << c.name;
  const std::string text = qntest::readFile(after.model.path), repeat = qntest::readFile(again.model.path);
  EXPECT_EQ(repeat.substr(repeat.find('\n')), text.substr(text.find('\n'))) << c.name;
  std::cout << "[ figures  ] " << c.name << ": " << before.model.lines << " lines, then " << after.model.lines
            << "; " << is.size() << " cells, " << flangeBefore.size() << " then " << flangeAfter.size()
            << " flange cells, " << definite << " of their own colour; " << before.seconds << " s, "
            << after.seconds << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Meshes, RepairKeeps, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& i) { return std::string(i.param.name); });

// ---- 4. in process: every solid cell held by one instance after each iteration ------------------

using Snapshot = std::array<std::vector<PointT>, 6>;

Snapshot snapshot(const RunContext& ctx) {
  Snapshot s;
  for (size_t g = 0; g < 6; ++g) s[g] = ctx.point[g].data;
  return s;
}

// Every solid cell names a valid instance whose cells at its anchor and turn
// take in this cell, and no other valid instance takes it in (a bracket's
// flange cells in the sideways grid name the bracket without being its own
// cells). Every cell keeps its state, and a solid one its colour. The lines
// the writer would give (valid parts, and solid placeholder cells) are as
// many as the instances the graph holds.
// Whether instance i of part p, valid or not, has the cell at flat index k of
// grid g among its air cells.
bool claims(const Catalogue& cat, int32_t p, int32_t i, int g, const OrientGrid& grid, size_t k) {
  auto it = cat.md.find(p);
  if (it == cat.md.end() || i < 0 || static_cast<size_t>(i) >= it->second.ids.size()) return false;
  const PiID& id = it->second.ids[static_cast<size_t>(i)];
  const size_t turn = static_cast<size_t>((id.q % 10) - 1);
  if (id.orient != g || turn >= it->second.aa.size()) return false;
  for (const Cell& c : it->second.aa[turn])
    if (checkValidIndex(grid, id.x + c[0], id.y + c[1], id.z + c[2]) &&
        static_cast<size_t>(grid.index(id.x + c[0], id.y + c[1], id.z + c[2])) == k)
      return true;
  return false;
}

struct HeldFigures {
  int64_t flange = 0, claimed = 0;
};

void checkHeld(RunContext& ctx, const Snapshot& before, const std::string& what, HeldFigures& figures) {
  const Catalogue& cat = ctx.cat;
  std::array<std::vector<int32_t>, 6> count;
  std::array<std::vector<std::pair<int32_t, int32_t>>, 6> owner;
  for (size_t g = 0; g < 6; ++g) {
    count[g].assign(ctx.point[g].data.size(), 0);
    owner[g].assign(ctx.point[g].data.size(), {0, 0});
  }
  int64_t outside = 0, instances = 0, partLines = 0;
  for (const auto& [p, rec] : cat.md)
    for (size_t i = 0; i < rec.ids.size(); ++i) {
      if (!instanceValid(cat, p, static_cast<int64_t>(i))) continue;
      const PiID& id = rec.ids[i];
      ++instances;
      if (rec.locArr[i].orient != 0) ++partLines;
      const size_t turn = static_cast<size_t>((id.q % 10) - 1);
      if (id.orient < 1 || id.orient > 6 || turn >= rec.pa.size()) {
        ADD_FAILURE() << what << ": instance " << p << "/" << i << " in grid " << id.orient << " turn " << id.q;
        continue;
      }
      const size_t g = static_cast<size_t>(id.orient - 1);
      const OrientGrid& grid = ctx.point[g];
      for (const Cell& c : rec.pa[turn]) {
        const int64_t x = id.x + c[0], y = id.y + c[1], z = id.z + c[2];
        if (!checkValidIndex(grid, x, y, z)) {
          ++outside;
          continue;
        }
        const size_t k = static_cast<size_t>(grid.index(x, y, z));
        count[g][k] += 1;
        owner[g][k] = {id.p, id.i};
      }
    }
  EXPECT_EQ(outside, 0) << what;
  int64_t claimed = 0, solid = 0, unheld = 0, shared = 0, foreign = 0, flange = 0, restated = 0, recoloured = 0, covered = 0,
          placeholderCells = 0;
  for (size_t g = 0; g < 6; ++g) {
    const OrientGrid& grid = ctx.point[g];
    ASSERT_EQ(grid.data.size(), before[g].size()) << what;
    for (size_t k = 0; k < grid.data.size(); ++k) {
      const PointT& now = grid.data[k];
      const PointT& was = before[g][k];
      // A shaped part merged by the repair may claim empty cells as its
      // air; broken again later, it leaves them claimed.
      if (was.s == 0 && now.s == 5 && claims(cat, now.p, now.i, static_cast<int>(g + 1), grid, k)) {
        ++claimed;
      } else if (now.s != was.s) {
        if (restated < 3) {
          const int64_t x = static_cast<int64_t>(k) / (grid.n1 * grid.n2);
          const int64_t y = (static_cast<int64_t>(k) / grid.n2) % grid.n1, z = static_cast<int64_t>(k) % grid.n2;
          ADD_FAILURE() << what << ": cell " << x << "," << y << "," << z << " of grid " << g + 1 << " was state "
                        << int{was.s} << " naming " << was.p << "/" << was.i << ", now " << int{now.s} << " naming "
                        << now.p << "/" << now.i;
        }
        ++restated;
      }
      if (now.s != 1) {
        covered += count[g][k] > 0 ? 1 : 0;
        continue;
      }
      ++solid;
      if (now.c != was.c) ++recoloured;
      if ((now.p == 3024 || now.p == 3070)) ++placeholderCells;
      if (count[g][k] > 1) {
        ++shared;
      } else if (count[g][k] == 1) {
        if (owner[g][k] != std::make_pair(now.p, now.i)) ++foreign;
      } else if (instanceValid(cat, now.p, now.i) && cat.md.at(now.p).t == "SNOT bracket" &&
                 cat.md.at(now.p).ids[static_cast<size_t>(now.i)].orient != static_cast<int16_t>(g + 1)) {
        ++flange;
      } else {
        if (unheld < 3) {
          const int64_t x = static_cast<int64_t>(k) / (grid.n1 * grid.n2);
          const int64_t y = (static_cast<int64_t>(k) / grid.n2) % grid.n1, z = static_cast<int64_t>(k) % grid.n2;
          ADD_FAILURE() << what << ": solid cell " << x << "," << y << "," << z << " of grid " << g + 1 << " names "
                        << now.p << "/" << now.i << (instanceValid(cat, now.p, now.i) ? " (valid)" : " (invalid)")
                        << ", held by no instance";
        }
        ++unheld;
      }
    }
  }
  EXPECT_GT(solid, 0) << what;
  EXPECT_EQ(unheld, 0) << what << " of " << solid << " solid cells";
  EXPECT_EQ(shared, 0) << what;
  EXPECT_EQ(foreign, 0) << what;
  EXPECT_EQ(restated, 0) << what;
  EXPECT_EQ(recoloured, 0) << what;
  EXPECT_EQ(covered, 0) << what << ": cells of valid instances that are not solid";
  // Placeholders are written from their cells, parts from their instances.
  int64_t placeholders = 0;
  for (int64_t p : {3024, 3070}) {
    auto it = cat.md.find(p);
    if (it == cat.md.end()) continue;
    for (size_t i = 0; i < it->second.ids.size(); ++i) placeholders += instanceValid(cat, p, static_cast<int64_t>(i));
  }
  EXPECT_EQ(placeholders + partLines, instances) << what;
  EXPECT_EQ(placeholderCells, placeholders) << what;
  figures.flange = flange;
  figures.claimed = claimed;
}

struct HeldCase {
  const char* name;
  RunShape shape;
  bool allParts, snot, upsideDown;
  int64_t iterations;
  int64_t chunks = 1;
};

std::ostream& operator<<(std::ostream& o, const HeldCase& c) { return o << c.name; }

const HeldCase kHeldCases[] = {
    {"striped_sphere_bricks_and_plates", {Shape::StripedSphere, 20}, false, false, false, 3},
    {"sphere_every_part_upsidedown", {Shape::Sphere, 18}, true, true, true, 3},
    {"striped_sphere_every_part_snot", {Shape::StripedSphere, 20}, true, true, false, 3},
    {"torus_every_part_snot", {Shape::Torus, 18}, true, true, false, 3},
    {"hollow_striped_sphere_every_part_upsidedown", {Shape::StripedSphere, 24, true}, true, true, true, 3},
    // Every instance disconnected: the whole model is broken and merged.
    {"sphere_every_part_upsidedown_no_chunk_kept", {Shape::Sphere, 18}, true, true, true, 2, 0},
};

class RepairHolds : public ::testing::TestWithParam<HeldCase> {};

TEST_P(RepairHolds, EverySolidCellHeldByOneInstanceAfterEachIteration) {
  const HeldCase& c = GetParam();
  qntest::TempDir dir;
  json j = c.allParts ? settingsFor(c.shape, dir) : uprightBricksAndPlates(c.shape, dir);
  j["snot"] = c.snot;
  j["upside_down"] = c.upsideDown;
  j["connectivity"] = false;
  j["c_chunks"] = c.chunks;
  std::ostringstream out, err;
  RunContext ctx(out, err);
  runStartup(ctx, {j.dump()});
  runPipeline(ctx);
  const Snapshot merged = snapshot(ctx);
  HeldFigures figures;
  checkHeld(ctx, merged, std::string(c.name) + " as merged", figures);
  if (HasFailure()) return;
  // The stage as the driver runs it, checked after every iteration.
  processConnectivity(ctx);
  const int64_t d0 = analyzeConnectivity(ctx, false);
  ASSERT_GT(d0, 0) << c.name << ": nothing to repair";
  int64_t ran = 0, d = d0;
  for (int64_t i = 0; i < c.iterations; ++i) {
    reconnect(ctx, i);
    ++ran;
    checkHeld(ctx, merged, std::string(c.name) + " after iteration " + std::to_string(i), figures);
    if (HasFailure()) return;
    processConnectivity(ctx);
    d = analyzeConnectivity(ctx, false);
    if (d == 0) break;
  }
  std::cout << "[ figures  ] " << c.name << ": " << ctx.currentParts.size() << " instances, " << d0
            << " disconnected, " << d << " after " << ran << " iterations; " << figures.flange << " flange cells, "
            << figures.claimed << " empty cells claimed as air\n";
}

INSTANTIATE_TEST_SUITE_P(Meshes, RepairHolds, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qn
