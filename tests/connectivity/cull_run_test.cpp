// The cull end to end: hollow models built of bricks and plates, run with
// the cull off and on. What the cull removed is checked against a replay of
// the cull worked out from the cull-off model file alone: the cells of its
// part lines, the studs of the real LDraw parts, and the hollow cells, which
// are the cells a run without hollowing fills and the cull-off run leaves
// empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "support.h"
#include "voxel/model_readback.h"

namespace qn {
namespace {

using namespace readback;
using Key = std::array<int64_t, 3>;  // index 0, plate layer, index 2 of the upright grid

// The upright grid's cell under a point in LDraw units: a cell spans 20 units
// across and one plate (8 units) in height, layer 0 ending at Y 0.
Key keyAt(double x, double y, double z) {
  return {static_cast<int64_t>(std::floor(x / 20)), static_cast<int64_t>(std::floor(-y / 8)),
          static_cast<int64_t>(std::floor(z / 20))};
}
Key keyOf(const CellBox& c) {
  const Vec p = c.centre();
  return keyAt(p[0], p[1], p[2]);
}

// ---- the studs on top of the real parts ------------------------------------------------

// The top studs of an LDraw part in its own frame (their centres on the top
// face), subfiles and stud groups resolved. Tubes (stud3, stud4 and their
// groups) are no studs.
class TopStuds {
 public:
  TopStuds() {
    const std::filesystem::path root = std::filesystem::path(QN_TEST_DATA) / "ldraw";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file()) files_[lower(std::filesystem::relative(e.path(), root).generic_string())] = e.path();
  }

  const std::vector<Vec>& of(const std::string& ref) {
    const std::string k = lower(ref);
    auto it = cache_.find(k);
    if (it != cache_.end()) return it->second;
    std::vector<Vec> out;
    std::ifstream in(resolve(k), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "missing LDraw file " << ref;
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      int type = -1, colour = 0;
      if (!(w >> type) || type != 1) continue;
      double v[12];
      w >> colour;
      for (double& d : v) w >> d;
      std::string file;
      std::getline(w >> std::ws, file);
      while (!file.empty() && (file.back() == '\r' || file.back() == ' ')) file.pop_back();
      std::replace(file.begin(), file.end(), '\\', '/');
      const std::string f = lower(file);
      const std::string base = f.substr(f.find_last_of('/') + 1);
      std::vector<Vec> inner;
      if (base == "stud.dat" || base == "stud2.dat" || base == "stud2a.dat") {
        // A stud stands up its own -Y; keep it only when it still points up.
        if (v[4] != 0 || v[7] != 1 || v[10] != 0) continue;
        inner.push_back({0, 0, 0});
      } else if (base.rfind("stud", 0) == 0) {
        continue;
      } else {
        inner = of(f);
        if (v[7] <= 0) inner.clear();
      }
      for (const Vec& p : inner)
        out.push_back({v[0] + v[3] * p[0] + v[4] * p[1] + v[5] * p[2], v[1] + v[6] * p[0] + v[7] * p[1] + v[8] * p[2],
                       v[2] + v[9] * p[0] + v[10] * p[1] + v[11] * p[2]});
    }
    return cache_.emplace(k, std::move(out)).first->second;
  }

 private:
  static std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }
  std::filesystem::path resolve(const std::string& ref) {
    for (const char* dir : {"parts/", "p/", ""}) {
      auto it = files_.find(dir + ref);
      if (it != files_.end()) return it->second;
    }
    return ref;
  }
  std::map<std::string, std::filesystem::path> files_;
  std::map<std::string, std::vector<Vec>> cache_;
};

TopStuds& topStuds() {
  static TopStuds t;
  return t;
}

// ---- the model file as elements ------------------------------------------------------------

struct Element {
  std::string line;          // the part line as written
  std::vector<Key> cells;    // filled cells
  std::vector<Key> studs;    // the cells its top studs stand in
  std::vector<Key> bottoms;  // its cells of the lowest layer
};

struct Elements {
  std::vector<Element> list;
  std::map<Key, size_t> at;  // filled cell -> element
};

std::vector<std::string> partLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("1 ", 0) == 0) out.push_back(line);
  return out;
}

Elements elementsOf(const Model& m) {
  Elements e;
  const std::vector<std::string> lines = partLines(m.path);
  EXPECT_EQ(lines.size(), m.lines);
  e.list.resize(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) e.list[k].line = lines[k];
  for (const CellBox& c : m.cells) {
    if (c.air) continue;
    const Key k = keyOf(c);
    e.list[c.line].cells.push_back(k);
    EXPECT_TRUE(e.at.emplace(k, c.line).second) << "two lines fill one cell";
  }
  for (size_t k = 0; k < e.list.size(); ++k) {
    Element& el = e.list[k];
    int64_t low = INT64_MAX, top = INT64_MIN;
    for (const Key& c : el.cells) {
      low = std::min(low, c[1]);
      top = std::max(top, c[1]);
    }
    for (const Key& c : el.cells)
      if (c[1] == low) el.bottoms.push_back(c);
    const Model::Pose& pose = m.poses[k];
    for (const Vec& s : topStuds().of(pose.file)) {
      Vec p{};
      for (size_t r = 0; r < 3; ++r)
        p[r] = pose.pos[r] + pose.m[r * 3] * s[0] + pose.m[r * 3 + 1] * s[1] + pose.m[r * 3 + 2] * s[2];
      // Half a plate above the top face: the cell the stud stands in.
      const Key studCell = keyAt(p[0], p[1] - 4, p[2]);
      EXPECT_EQ(studCell[1], top + 1) << pose.file << ": a stud off the top face";
      el.studs.push_back(studCell);
    }
    EXPECT_FALSE(el.studs.empty()) << pose.file;
  }
  return e;
}

// Links as the connection graph finds them in the cells: an element lists
// the elements its studs stand in and the elements right below its bottom.
std::vector<std::set<size_t>> linksOf(const Elements& e) {
  std::vector<std::set<size_t>> links(e.list.size());
  for (size_t k = 0; k < e.list.size(); ++k) {
    for (const Key& s : e.list[k].studs)
      if (auto it = e.at.find(s); it != e.at.end()) links[k].insert(it->second);
    for (const Key& b : e.list[k].bottoms)
      if (auto it = e.at.find({b[0], b[1] - 1, b[2]}); it != e.at.end()) links[k].insert(it->second);
  }
  return links;
}

// Chunks over mutual links; each element's chunk number.
std::vector<size_t> chunksOf(const std::vector<std::set<size_t>>& links, size_t& count) {
  std::vector<size_t> chunk(links.size(), SIZE_MAX);
  count = 0;
  for (size_t s = 0; s < links.size(); ++s) {
    if (chunk[s] != SIZE_MAX) continue;
    std::vector<size_t> stack{s};
    chunk[s] = count;
    while (!stack.empty()) {
      const size_t a = stack.back();
      stack.pop_back();
      for (size_t b : links[a])
        if (chunk[b] == SIZE_MAX && links[b].count(a)) {
          chunk[b] = count;
          stack.push_back(b);
        }
    }
    ++count;
  }
  return chunk;
}

constexpr std::array<Key, 6> kFaces{Key{1, 0, 0}, Key{-1, 0, 0}, Key{0, 1, 0},
                                    Key{0, -1, 0}, Key{0, 0, 1},  Key{0, 0, -1}};

// The cells beside an element across a face of one of its cells.
std::set<Key> besideOf(const std::vector<Key>& own) {
  const std::set<Key> ownSet(own.begin(), own.end());
  std::set<Key> out;
  for (const Key& c : own)
    for (const Key& d : kFaces) {
      const Key n{c[0] + d[0], c[1] + d[1], c[2] + d[2]};
      if (!ownSet.count(n)) out.insert(n);
    }
  return out;
}

// The cull replayed on the cull-off model: every pass decides on the cells as
// the pass before left them; a stud or bottom cell passes when it is hollow.
// A part with any cell beside it on the open air (neither filled nor hollow,
// the cells outside the grid among them) shows and stays. Returns the culled
// elements; `removing` counts the passes that removed something.
std::vector<bool> replayCull(const Elements& e, const std::set<Key>& hollow, int64_t passes, int64_t& removing) {
  const std::vector<std::set<size_t>> links = linksOf(e);
  std::set<Key> h = hollow;
  std::vector<bool> culled(e.list.size(), false);
  auto passes_ = [&](const Key& c) { return h.count(c) > 0; };
  auto openAir = [&](const Key& c) { return !h.count(c) && !e.at.count(c); };
  removing = 0;
  for (int64_t pass = 0; pass < passes; ++pass) {
    std::vector<size_t> chosen;
    for (size_t k = 0; k < e.list.size(); ++k) {
      const Element& el = e.list[k];
      if (culled[k] || links[k].size() >= 2 || el.studs.empty()) continue;
      bool studSide = true, tubeSide = true, shows = false;
      for (const Key& s : el.studs) studSide = studSide && passes_(s);
      for (const Key& b : el.bottoms) tubeSide = tubeSide && passes_({b[0], b[1] - 1, b[2]});
      for (const Key& n : besideOf(el.cells)) shows = shows || openAir(n);
      if (!shows && (studSide || tubeSide)) chosen.push_back(k);
    }
    if (chosen.empty()) break;
    ++removing;
    for (size_t k : chosen) {
      culled[k] = true;
      for (const Key& c : e.list[k].cells) h.insert(c);
    }
  }
  return culled;
}

// ---- the runs ----------------------------------------------------------------------------

enum class Shape { Sphere, Torus };

struct CullCase {
  const char* name;
  Shape shape;
  double base;
  int64_t passesOff;  // passes that remove something with connectivity off, at least
};

std::ostream& operator<<(std::ostream& o, const CullCase& c) { return o << c.name; }

// A second pass finds nothing more on these shapes: the floor under the
// parts the first pass takes from it stands on the open air, and shows.
const CullCase kCases[] = {{"sphere", Shape::Sphere, 20, 1}, {"torus", Shape::Torus, 22, 1}};

constexpr int64_t kPasses = 3;

// Only bricks and plates: every part line is a box with a stud on each of its
// top cells.
nlohmann::json boxParts(const nlohmann::json& sample) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  instantiatePartLists(ctx.cat);
  instantiatePartData(ctx.cat);
  std::set<std::string> boxes;
  for (const auto& [number, rec] : ctx.cat.md)
    if (rec.t == "brick" || rec.t == "plate") boxes.insert(rec.app);
  nlohmann::json parts = nlohmann::json::array();
  for (const auto& p : sample)
    if (boxes.count(p.get<std::string>())) parts.push_back(p);
  return parts;
}

nlohmann::json settingsFor(const CullCase& c, const qntest::TempDir& dir) {
  nlohmann::json j = sampleSettings(dir);
  j["parts"] = boxParts(j.at("parts"));
  j["base_size"] = c.base;
  j["hollow"] = true;
  j["wall"] = 2;
  j["floor"] = 2;
  j["c_v_passes"] = kPasses;
  if (c.shape == Shape::Sphere) {
    writeObj(dir.file("m.obj"), sphere(5));
    j["filepath"] = dir.file("m.obj");
  } else {
    writeStl(dir.file("m.stl"), torus(6, 2.5));
    j["filepath"] = dir.file("m.stl");
    j["format"] = "stl";
  }
  return j;
}

// A run in a folder of its own (the file name holds only the time to the
// second), its model read back.
struct Run {
  qntest::TempDir out;
  Model model;
  std::vector<std::string> lines;
};
std::unique_ptr<Run> run(nlohmann::json j) {
  auto r = std::make_unique<Run>();
  j["ap"] = r->out.path();
  r->model = runQn(j);
  if (!r->model.path.empty()) r->lines = partLines(r->model.path);
  return r;
}

// The count of the cull's console line, or -1 when there is none.
int64_t removedCount(const Model& m) {
  std::string text;
  for (const std::string& l : m.console) text += l + "\n";
  const std::string head = "\nRemoved ", tail = " aesthetically and structurally superfluous parts\n\n";
  const size_t a = text.find(head);
  if (a == std::string::npos) return -1;
  const size_t b = text.find(tail, a);
  EXPECT_NE(b, std::string::npos) << "the line ends otherwise";
  if (b == std::string::npos) return -1;
  const std::string number = text.substr(a + head.size(), b - a - head.size());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
  EXPECT_EQ(text.find(head, b), std::string::npos) << "printed twice";
  return std::stoll(number);
}

// The same settings run with the cull off and on, both checked.
struct CullPair {
  std::unique_ptr<Run> off, on;
};
CullPair runOffAndOn(nlohmann::json j) {
  CullPair p;
  j["c_void"] = false;
  p.off = run(j);
  j["c_void"] = true;
  p.on = run(j);
  checkCommon(p.off->model, "cull off");
  checkCommon(p.on->model, "cull on");
  return p;
}

// The lines the cull took: the cull only removes, so every cull-on line is a
// cull-off line, and what is left of those is what it removed.
std::multiset<std::string> culledLines(const CullPair& p) {
  std::multiset<std::string> rest(p.off->lines.begin(), p.off->lines.end());
  for (const std::string& l : p.on->lines) {
    auto it = rest.find(l);
    EXPECT_NE(it, rest.end()) << "a line the cull-off run did not write: " << l;
    if (it != rest.end()) rest.erase(it);
  }
  return rest;
}

class CullRun : public ::testing::TestWithParam<CullCase> {};

TEST_P(CullRun, RemovesWhatTheReplayPredicts) {
  const CullCase& c = GetParam();
  qntest::TempDir dir;
  const nlohmann::json base = settingsFor(c, dir);
  nlohmann::json solid = base;
  solid["hollow"] = false;
  const auto filled = run(solid);
  checkCommon(filled->model, std::string(c.name) + " without hollowing");
  if (HasFailure()) return;
  const Elements full = elementsOf(filled->model);

  for (bool connectivity : {false, true}) {
    SCOPED_TRACE(connectivity ? "connectivity on" : "connectivity off");
    nlohmann::json j = base;
    j["connectivity"] = connectivity;
    const CullPair runs = runOffAndOn(j);
    if (HasFailure()) return;
    const auto& off = runs.off;
    const auto& on = runs.on;
    const Elements before = elementsOf(off->model);
    std::set<Key> hollow;
    for (const auto& [cell, line] : full.at)
      if (!before.at.count(cell)) hollow.insert(cell);
    ASSERT_FALSE(hollow.empty());
    // Hollowing only empties cells.
    for (const auto& [cell, line] : before.at) EXPECT_TRUE(full.at.count(cell)) << "a cell the solid run left empty";

    // What the cull removed is what the replay culls.
    const std::multiset<std::string> rest = culledLines(runs);
    int64_t removing = 0;
    const std::vector<bool> culled = replayCull(before, hollow, kPasses, removing);
    std::multiset<std::string> predicted;
    for (size_t k = 0; k < culled.size(); ++k)
      if (culled[k]) predicted.insert(before.list[k].line);
    EXPECT_EQ(rest, predicted);
    if (!connectivity) {
      EXPECT_GE(removing, c.passesOff);
    }
    EXPECT_GT(predicted.size(), 0u) << "nothing to cull: the case tests nothing";
    EXPECT_EQ(removedCount(on->model), static_cast<int64_t>(rest.size()));
    EXPECT_EQ(removedCount(off->model), -1);

    // The cull never splits a chunk: what is left of a chunk stays one.
    size_t chunksBefore = 0, chunksAfter = 0;
    const std::vector<size_t> chunkBefore = chunksOf(linksOf(before), chunksBefore);
    const Elements after = elementsOf(on->model);
    const std::vector<size_t> chunkAfter = chunksOf(linksOf(after), chunksAfter);
    std::map<std::string, size_t> lineIndex;
    for (size_t k = 0; k < before.list.size(); ++k) lineIndex[before.list[k].line] = k;
    std::map<size_t, size_t> survivorChunk;  // chunk before -> chunk after
    for (size_t k = 0; k < after.list.size(); ++k) {
      const size_t was = chunkBefore.at(lineIndex.at(after.list[k].line));
      const auto it = survivorChunk.emplace(was, chunkAfter[k]).first;
      EXPECT_EQ(it->second, chunkAfter[k]) << "a chunk came apart";
    }
    EXPECT_EQ(survivorChunk.size(), chunksAfter);
  }
}

// Without repair iterations the connectivity stage only builds the links the
// cull would otherwise build for itself: the same model either way.
TEST_P(CullRun, NoRepairGivesTheSameCullWithOrWithoutConnectivity) {
  const CullCase& c = GetParam();
  qntest::TempDir dir;
  nlohmann::json j = settingsFor(c, dir);
  j["c_void"] = true;
  j["c_iterations"] = 0;
  j["connectivity"] = false;
  const auto without = run(j);
  j["connectivity"] = true;
  const auto with = run(j);
  checkCommon(without->model, "connectivity off");
  checkCommon(with->model, "connectivity on");
  if (HasFailure()) return;
  EXPECT_EQ(with->lines, without->lines);
  EXPECT_GT(removedCount(without->model), 0);
  EXPECT_EQ(removedCount(with->model), removedCount(without->model));
}

// Without hollowing there is no interior for a part to face: the cull takes
// nothing from the sample house. Its outside holds parts without tube cells
// whose studs face the open air: brackets with their side studs out at 48
// with SNOT, and slopes on the roof at 60 without.
TEST(CullRunHouse, WithoutHollowingEveryPartStays) {
  struct Case {
    double base;
    bool snot, tile;
    const char* part;  // a part of the outer wall the cull must leave
  };
  for (const Case& c : {Case{48, true, false, "41682.dat"}, Case{60, false, false, "3039.dat"}}) {
    SCOPED_TRACE(c.base);
    qntest::TempDir dir;
    std::filesystem::copy_file(std::string(QN_ASSET_DIR) + "sample.obj", dir.file("sample.obj"));
    std::filesystem::copy_file(std::string(QN_ASSET_DIR) + "sample.mtl", dir.file("sample.mtl"));
    nlohmann::json j = nlohmann::json::parse(qntest::readFile(std::string(QN_ASSET_DIR) + "tst.json"));
    j["ap"] = dir.path();
    j["filepath"] = dir.file("sample.obj");
    j["color"] = false;
    j["base_size"] = c.base;
    j["snot"] = c.snot;
    j["tile"] = c.tile;
    j["hollow"] = false;
    std::vector<std::string> lines[2];
    for (bool cull : {false, true}) {
      j["c_void"] = cull;
      const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()}, dir.path());
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.find("superfluous"), std::string::npos);
      const std::string result = r.lines().back();
      lines[cull] = partLines(result.substr(0, result.find(" - ")));
    }
    EXPECT_TRUE(lines[true] == lines[false])
        << lines[false].size() - lines[true].size() << " part lines fewer with the cull on";
    EXPECT_GT(std::count_if(lines[true].begin(), lines[true].end(),
                            [&](const std::string& l) { return l.ends_with(c.part); }),
              0);
  }
}

// The crate example's settings (every part, SNOT, the crate's pictures),
// hollowed: `model` replaces the crate when given.
nlohmann::json crateSettings(const qntest::TempDir& dir, const std::string& model = "") {
  const std::string examples = std::string(QN_ASSET_DIR) + "examples/";
  nlohmann::json j = nlohmann::json::parse(qntest::readFile(examples + "crate.json"));
  j["ap"] = dir.path();
  j["filepath"] = model.empty() ? examples + "crate.obj" : model;
  j["image_map"] = {{"crate.png", examples + "crate.png"}};
  j["hollow"] = true;
  return j;
}

// The colour borders of the crate's pictures cut its top and bottom rows into
// parts that lie wholly over the hollow, studs or undersides to the open air.
// They show, so the cull takes none of them: the file keeps every part line
// of the run without the cull, SNOT on as in the example and off.
TEST(CullRunCrate, PartsThatShowStay) {
  for (bool snot : {true, false}) {
    SCOPED_TRACE(snot ? "SNOT on" : "SNOT off");
    qntest::TempDir dir;
    nlohmann::json j = crateSettings(dir);
    j["snot"] = snot;
    const CullPair runs = runOffAndOn(j);
    if (HasFailure()) return;
    EXPECT_EQ(removedCount(runs.on->model), -1);
    EXPECT_GT(runs.on->lines.size(), 500u);
    EXPECT_TRUE(runs.on->lines == runs.off->lines)
        << runs.off->lines.size() << " part lines without the cull, " << runs.on->lines.size() << " with it";
  }
}

// The cells a run fills, its reserved air left out.
std::set<Key> filledCells(const Model& m) {
  std::set<Key> out;
  for (const CellBox& c : m.cells)
    if (!c.air) out.insert(keyOf(c));
  return out;
}

// The filled cells of each part line of a model.
std::map<size_t, std::vector<Key>> cellsByLine(const Model& m) {
  std::map<size_t, std::vector<Key>> out;
  for (const CellBox& c : m.cells)
    if (!c.air) out[c.line].push_back(keyOf(c));
  return out;
}

// Every cell beside a removed part, across any face, is one that the run
// without hollowing fills: the cull took no part with a face on the open air.
// Returns the removed parts' cells, by line of the cull-off run.
std::map<size_t, std::vector<Key>> expectRemovedPartsHidden(const Model& solid, const Run& off,
                                                            const std::multiset<std::string>& removed) {
  const std::set<Key> model = filledCells(solid);
  const std::map<size_t, std::vector<Key>> cells = cellsByLine(off.model);
  std::map<size_t, std::vector<Key>> out;
  for (size_t k = 0; k < off.lines.size(); ++k) {
    if (!removed.count(off.lines[k])) continue;
    const auto it = cells.find(k);
    if (it == cells.end()) {
      ADD_FAILURE() << off.lines[k] << ": a removed line with no cells";
      continue;
    }
    out[k] = it->second;
    size_t open = 0;
    for (const Key& n : besideOf(it->second)) open += model.count(n) ? 0 : 1;
    EXPECT_EQ(open, 0u) << off.lines[k] << ": faces on the open air";
  }
  return out;
}

// The settings run without hollowing, then hollowed with the cull off and on,
// and the lines the cull took, checked against its console line.
struct HollowedRuns {
  std::unique_ptr<Run> solid;
  CullPair runs;
  std::multiset<std::string> removed;
};
HollowedRuns runSolidThenHollowed(nlohmann::json j) {
  HollowedRuns h;
  j["hollow"] = false;
  j["c_void"] = false;
  h.solid = run(j);
  checkCommon(h.solid->model, "solid");
  j["hollow"] = true;
  h.runs = runOffAndOn(j);
  h.removed = culledLines(h.runs);
  EXPECT_EQ(removedCount(h.runs.on->model), static_cast<int64_t>(h.removed.size()));
  return h;
}

// A box under a pyramid roof, hollowed: the parts at the top of the hollow
// hang under the roof's solid plates, with the hollow below them. Nothing
// beside them is open air, so the cull still takes them.
TEST(CullRunCrate, APartHangingInTheHollowStillGoes) {
  qntest::TempDir dir;
  {
    std::ofstream obj(dir.file("roof.obj"), std::ios::binary);
    obj << "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 10 10\nv 5 16 5\n"
           "usemtl m\nf 1 4 3 2\nf 1 2 6 5\nf 1 5 8 4\nf 2 3 7 6\nf 5 6 7 8\n"
           "f 4 8 9\nf 8 7 9\nf 7 3 9\nf 3 4 9\n";
    std::ofstream mtl(dir.file("roof.mtl"), std::ios::binary);
    mtl << "newmtl m\nKd 0.8 0.1 0.1\n";
  }
  nlohmann::json j = crateSettings(dir, dir.file("roof.obj"));
  j["snot"] = false;
  j["base_size"] = 12;
  const HollowedRuns h = runSolidThenHollowed(j);
  if (HasFailure()) return;
  ASSERT_GT(h.removed.size(), 0u) << "nothing culled: the fixture shows nothing";
  const CullPair& runs = h.runs;
  const std::set<Key> filledOff = filledCells(runs.off->model);
  for (const auto& [line, own] : expectRemovedPartsHidden(h.solid->model, *runs.off, h.removed)) {
    // At the top of the hollow: the roof fills every cell above the part,
    // and the hollow lies right below it.
    const std::set<Key> ownSet(own.begin(), own.end());
    for (const Key& c : own) {
      if (!ownSet.count({c[0], c[1] + 1, c[2]})) {
        EXPECT_TRUE(filledOff.count({c[0], c[1] + 1, c[2]})) << runs.off->lines[line] << ": not under the roof";
      }
      if (!ownSet.count({c[0], c[1] - 1, c[2]})) {
        EXPECT_FALSE(filledOff.count({c[0], c[1] - 1, c[2]})) << runs.off->lines[line] << ": not over the hollow";
      }
    }
  }
}

// The tower example with its walls and floors one cell thick: the ring of
// 75-degree slopes round its foot, and the wall bricks, stand between the
// hollow and the open air with only a side or a slope on the air. The cull
// leaves every one of them and takes only what is hidden.
TEST(CullRunTower, ThinWallsKeepEveryPartThatShows) {
  qntest::TempDir dir;
  const std::string examples = std::string(QN_ASSET_DIR) + "examples/";
  nlohmann::json j = nlohmann::json::parse(qntest::readFile(examples + "tower.json"));
  j["ap"] = dir.path();
  j["filepath"] = examples + "tower.stl";
  j["snot"] = false;
  j["wall"] = 1;
  j["floor"] = 1;
  j["base_size"] = 24;
  const HollowedRuns h = runSolidThenHollowed(j);
  if (HasFailure()) return;
  ASSERT_GT(h.removed.size(), 0u) << "nothing culled: the fixture shows nothing";
  expectRemovedPartsHidden(h.solid->model, *h.runs.off, h.removed);
  // The ring of slopes is still there.
  EXPECT_GT(std::count_if(h.runs.on->lines.begin(), h.runs.on->lines.end(),
                          [](const std::string& l) { return l.ends_with("3684c.dat"); }),
            0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CullRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CullCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qn
