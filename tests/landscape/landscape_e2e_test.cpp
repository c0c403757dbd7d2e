// Whole landscape runs read back from the model file alone: with sideways
// building off, on and on with studs down, with building steps and as a
// shell. No two written bodies share space (by the real LDraw geometry, the
// objects' lines included), every object stands on the terrain in a band
// that names it, the objects come first or, with building steps, last, and
// every run writes the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "../output/ldraw_library.h"
#include "catalogue/catalogue.h"
#include "run_fixture.h"

namespace {

using namespace qn;
using namespace lsrun;
using Vec = std::array<double, 3>;

// Small enough for the sanitized build, large enough for the beach and the
// cliff to hold several objects.
constexpr int kBaseSize = 32;

struct Case {
  const char* name;
  bool snot = false, upsideDown = false, steps = false, shell = false;
  // The meadow tiled at random instead of everywhere: a tile takes the stud
  // that an object needs, so only then do the meadow's objects appear.
  bool meadowHalfTiled = false;
};

const Case kUpright{"Upright"};
const Case kSideways{"Sideways", true};
const Case kStudsDown{"SidewaysStudsDown", true, true};
const Case kUprightSteps{"UprightSteps", false, false, true};
const Case kStudsDownSteps{"SidewaysStudsDownSteps", true, true, true};
const Case kShell{"SidewaysShell", true, false, false, true};
const Case kMeadow{"UprightMeadowHalfTiled", false, false, false, false, true};

// The table with the meadow's tile probability (column 10) at one half.
std::string meadowHalfTiled(const std::string& table) {
  std::istringstream in(table);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Meadow,", 0) == 0) {
      size_t at = 0;
      for (int k = 0; k < 9; ++k) at = line.find(',', at) + 1;
      line.replace(at, line.find(',', at) - at, "0.5");
    }
    out += line + "\n";
  }
  return out;
}

nlohmann::json settingsOf(const qntest::TempDir& dir, const Case& c) {
  nlohmann::json j = scratchSample(dir, c.snot);
  j["base_size"] = kBaseSize;
  j["upside_down"] = c.upsideDown;
  j["instructions"] = c.steps;
  // No step break by count: the breaks left mark heights, groups and objects.
  j["i_parts"] = 1000000;
  j["shell"] = c.shell;
  if (c.meadowHalfTiled) {
    const std::string table = dir.file("QNL/QNL Landscape Data.csv");
    const std::string edited = meadowHalfTiled(qntest::readFile(table));
    EXPECT_NE(edited, qntest::readFile(table));
    dir.write("QNL/QNL Landscape Data.csv", edited);
  }
  return j;
}

// One run of a program on a case's settings, in a scratch folder of its own.
struct QnRun {
  qntest::TempDir dir;
  qntest::RunResult result;
  std::string path, text;
  std::vector<std::string> lines;  // after the header
  std::vector<PartLine> parts;
  int64_t elements = -1;  // the result line's count
  bool ok = false;
};

// `settings` is made for the run's own folder.
template <class Settings>
std::unique_ptr<QnRun> runIn(Settings settings) {
  auto r = std::make_unique<QnRun>();
  r->result = qntest::runProgram(QN_BIN_QN, {settings(r->dir).dump()});
  const std::vector<std::string> console = r->result.lines();
  if (r->result.status != 0 || console.size() < 2 || console[console.size() - 2] != "FINISHED") return r;
  const std::string& last = console.back();
  const size_t a = last.find(" - "), b = last.find(" - ", a + 3);
  if (a == std::string::npos || b == std::string::npos) return r;
  r->path = last.substr(0, a);
  r->elements = std::stoll(last.substr(a + 3, b - a - 3));
  r->text = qntest::readFile(r->path);
  r->lines = linesAfterHeader(r->text);
  for (const std::string& l : r->lines) {
    PartLine p;
    if (parsePartLine(l, p)) r->parts.push_back(p);
  }
  r->ok = true;
  return r;
}

std::unique_ptr<QnRun> runCase(const Case& c) {
  return runIn([&](const qntest::TempDir& dir) { return settingsOf(dir, c); });
}

// One run per case, shared by every check on it.
const QnRun& sharedRun(const Case& c) {
  static std::map<std::string, std::unique_ptr<QnRun>> runs;
  std::unique_ptr<QnRun>& r = runs[c.name];
  if (!r) r = runCase(c);
  return *r;
}

#define ASSERT_RAN(run)                                                            \
  ASSERT_TRUE((run).ok) << "status " << (run).result.status << "\n" << (run).result.out \
                        << "\n" << (run).result.err

// ---- bodies -----------------------------------------------------------------------------

struct Box {
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
};

std::string text(const Box& b) {
  std::ostringstream s;
  s << "[" << b.lo[0] << ".." << b.hi[0] << ", " << b.lo[1] << ".." << b.hi[1] << ", " << b.lo[2] << ".." << b.hi[2]
    << "]";
  return s.str();
}

// The body of a part file (studs left out) as columns of whole studs in its
// own frame: its box cut into 20 x 20 columns across its own x and z, each
// column as high as the faces that rays along its own y through nine points
// of it meet. So a corner plate leaves its open corner out, and a slope plate
// its low side's air.
class BodyColumns {
 public:
  BodyColumns() : root_(std::filesystem::path(QN_TEST_DATA) / "ldraw") {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.is_regular_file()) byName_[ldrawtest::lower(std::filesystem::relative(e.path(), root_).generic_string())] = e.path();
  }

  const std::vector<Box>& of(const std::string& file) {
    const std::string key = ldrawtest::lower(file);
    auto it = columns_.find(key);
    if (it != columns_.end()) return it->second;
    std::vector<Tri> tris;
    faces(key, tris);
    Box all;
    for (const Tri& t : tris)
      for (const Vec& p : t)
        for (size_t a = 0; a < 3; ++a) {
          all.lo[a] = std::min(all.lo[a], p[a]);
          all.hi[a] = std::max(all.hi[a], p[a]);
        }
    std::vector<Box> out;
    const int nx = static_cast<int>(std::ceil((all.hi[0] - all.lo[0]) / 20 - 1e-6));
    const int nz = static_cast<int>(std::ceil((all.hi[2] - all.lo[2]) / 20 - 1e-6));
    for (int i = 0; i < nx; ++i)
      for (int k = 0; k < nz; ++k) {
        Box c;
        c.lo[0] = all.lo[0] + 20 * i;
        c.hi[0] = std::min(all.hi[0], c.lo[0] + 20);
        c.lo[2] = all.lo[2] + 20 * k;
        c.hi[2] = std::min(all.hi[2], c.lo[2] + 20);
        for (double fx : {0.1, 0.5, 0.9})
          for (double fz : {0.1, 0.5, 0.9}) {
            const double x = c.lo[0] + fx * (c.hi[0] - c.lo[0]), z = c.lo[2] + fz * (c.hi[2] - c.lo[2]);
            double y = 0;
            for (const Tri& t : tris)
              if (meets(t, x, z, y)) {
                c.lo[1] = std::min(c.lo[1], y);
                c.hi[1] = std::max(c.hi[1], y);
              }
          }
        if (c.lo[1] <= c.hi[1]) out.push_back(c);
      }
    return columns_.emplace(key, std::move(out)).first->second;
  }

 private:
  using Tri = std::array<Vec, 3>;
  // Whether the ray along y through (x, z) meets the triangle, and where.
  static bool meets(const Tri& t, double x, double z, double& y) {
    const double ex = t[1][0] - t[0][0], ez = t[1][2] - t[0][2], fx = t[2][0] - t[0][0], fz = t[2][2] - t[0][2];
    const double det = ex * fz - ez * fx;
    if (std::abs(det) < 1e-9) return false;
    const double ux = x - t[0][0], uz = z - t[0][2];
    const double s = (ux * fz - uz * fx) / det, r = (ex * uz - ez * ux) / det;
    const double e = 1e-9;
    if (s < -e || r < -e || s + r > 1 + e) return false;
    y = t[0][1] + s * (t[1][1] - t[0][1]) + r * (t[2][1] - t[0][1]);
    return true;
  }
  std::filesystem::path resolve(const std::string& ref) {
    for (const char* dir : {"parts/", "p/"}) {
      auto it = byName_.find(dir + ref);
      if (it != byName_.end()) return it->second;
    }
    return root_ / ref;
  }
  // The triangles and quads of a file in its own frame, subfiles resolved,
  // studs left out.
  void faces(const std::string& ref, std::vector<Tri>& out) {
    std::ifstream in(resolve(ref), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "missing LDraw file " << ref;
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      int type = -1, colour = 0;
      if (!(w >> type >> colour)) continue;
      if (type == 1) {
        double v[12];
        for (double& d : v) w >> d;
        std::string file;
        std::getline(w >> std::ws, file);
        while (!file.empty() && (file.back() == '\r' || file.back() == ' ')) file.pop_back();
        std::replace(file.begin(), file.end(), '\\', '/');
        file = ldrawtest::lower(file);
        if (ldrawtest::isStud(file)) continue;
        std::vector<Tri> inner;
        faces(file, inner);
        for (Tri& t : inner) {
          for (Vec& p : t)
            p = {v[3] * p[0] + v[4] * p[1] + v[5] * p[2] + v[0], v[6] * p[0] + v[7] * p[1] + v[8] * p[2] + v[1],
                 v[9] * p[0] + v[10] * p[1] + v[11] * p[2] + v[2]};
          out.push_back(t);
        }
      } else if (type == 3 || type == 4) {
        Vec p[4];
        for (int k = 0; k < type; ++k) w >> p[k][0] >> p[k][1] >> p[k][2];
        out.push_back({p[0], p[1], p[2]});
        if (type == 4) out.push_back({p[0], p[2], p[3]});
      }
    }
  }

  std::filesystem::path root_;
  std::map<std::string, std::filesystem::path> byName_;
  std::map<std::string, std::vector<Box>> columns_;
};

BodyColumns& columns() {
  static BodyColumns c;
  return c;
}

Box placed(const PartLine& l, const Box& own) {
  Box b;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec p{corner & 1 ? own.hi[0] : own.lo[0], corner & 2 ? own.hi[1] : own.lo[1],
                corner & 4 ? own.hi[2] : own.lo[2]};
    const Vec q{l.m[0] * p[0] + l.m[1] * p[1] + l.m[2] * p[2] + l.pos[0],
                l.m[3] * p[0] + l.m[4] * p[1] + l.m[5] * p[2] + l.pos[1],
                l.m[6] * p[0] + l.m[7] * p[1] + l.m[8] * p[2] + l.pos[2]};
    for (size_t a = 0; a < 3; ++a) {
      b.lo[a] = std::min(b.lo[a], q[a]);
      b.hi[a] = std::max(b.hi[a], q[a]);
    }
  }
  return b;
}

// A line's body as boxes where the line puts it: its columns.
std::vector<Box> bodyOf(const PartLine& l) {
  std::vector<Box> out;
  for (const Box& c : columns().of(l.file)) out.push_back(placed(l, c));
  return out;
}

// Faces that touch are no overlap; anything deeper than this is.
constexpr double kEps = 0.05;

bool share(const Box& a, const Box& b) {
  for (size_t ax = 0; ax < 3; ++ax)
    if (a.lo[ax] + kEps >= b.hi[ax] - kEps || b.lo[ax] + kEps >= a.hi[ax] - kEps) return false;
  return true;
}

// Pairs of lines whose bodies share space, found through buckets of 40
// units: a pair is tested in the first bucket both boxes reach.
std::vector<std::pair<size_t, size_t>> overlapping(const std::vector<Box>& boxes) {
  auto cell = [](double v) { return static_cast<int64_t>(std::floor(v / 40)); };
  std::map<std::array<int64_t, 3>, std::vector<size_t>> buckets;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    for (int64_t x = cell(b.lo[0] + kEps); x <= cell(b.hi[0] - kEps); ++x)
      for (int64_t y = cell(b.lo[1] + kEps); y <= cell(b.hi[1] - kEps); ++y)
        for (int64_t z = cell(b.lo[2] + kEps); z <= cell(b.hi[2] - kEps); ++z) buckets[{x, y, z}].push_back(i);
  }
  std::vector<std::pair<size_t, size_t>> out;
  for (const auto& [key, list] : buckets)
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) {
        const Box &a = boxes[list[i]], &b = boxes[list[j]];
        if (!share(a, b)) continue;
        const std::array<int64_t, 3> first{cell(std::max(a.lo[0], b.lo[0]) + kEps),
                                           cell(std::max(a.lo[1], b.lo[1]) + kEps),
                                           cell(std::max(a.lo[2], b.lo[2]) + kEps)};
        if (first == key) out.push_back({list[i], list[j]});
      }
  return out;
}

// Whether `top` rests on `below`: its body's underside lies on the other's
// top face (LDraw y points down) and their footprints overlap.
bool restsOn(const Box& top, const Box& below) {
  if (std::abs(top.hi[1] - below.lo[1]) > kEps) return false;
  for (size_t ax : {size_t{0}, size_t{2}})
    if (std::min(top.hi[ax], below.hi[ax]) - std::max(top.lo[ax], below.lo[ax]) < 1) return false;
  return true;
}

// The catalogue's kind of each part file the program writes.
const std::map<std::string, std::string>& kindOfFile() {
  static const std::map<std::string, std::string> kinds = [] {
    std::map<std::string, std::string> m;
    auto r = lstest::makeRun();
    instantiatePartLists(r->ctx.cat);
    instantiatePartData(r->ctx.cat);
    for (const auto& [number, rec] : r->ctx.cat.md) m[rec.app + ".dat"] = rec.t;
    return m;
  }();
  return kinds;
}

// ---- every run ---------------------------------------------------------------------------

class LandscapeWholeRun : public ::testing::TestWithParam<Case> {};

// Every line is a part line (or a step break), every part file is a real
// one, the result line counts every part line, and no two bodies share space.
TEST_P(LandscapeWholeRun, EveryBodyApartEveryLineCounted) {
  const QnRun& run = sharedRun(GetParam());
  ASSERT_RAN(run);
  EXPECT_EQ(run.result.err, "");
  std::vector<std::string> strange;
  for (const std::string& l : run.lines) {
    PartLine p;
    if (!parsePartLine(l, p) && !(GetParam().steps && l == "0 STEP")) strange.push_back(l);
  }
  EXPECT_TRUE(strange.empty()) << strange.size() << " other lines, first \"" << strange.front() << "\"";
  EXPECT_EQ(run.elements, static_cast<int64_t>(run.parts.size()));
  ASSERT_GT(run.parts.size(), 500u);

  std::set<std::string> files;
  std::vector<Box> boxes;
  std::vector<size_t> owner;
  for (size_t i = 0; i < run.parts.size(); ++i) {
    files.insert(run.parts[i].file);
    for (const Box& b : bodyOf(run.parts[i])) {
      boxes.push_back(b);
      owner.push_back(i);
    }
  }
  for (const std::string& f : files) EXPECT_FALSE(columns().of(f).empty()) << f;

  std::vector<std::pair<size_t, size_t>> clash;
  for (const auto& [a, b] : overlapping(boxes))
    if (owner[a] != owner[b]) clash.emplace_back(a, b);
  for (size_t k = 0; k < std::min<size_t>(clash.size(), 5); ++k) {
    const auto [a, b] = clash[k];
    ADD_FAILURE() << "\"" << run.parts[owner[a]].text << "\" " << text(boxes[a]) << " and \"" << run.parts[owner[b]].text
                  << "\" " << text(boxes[b]);
  }
  EXPECT_EQ(clash.size(), 0u);
}

// A second run in another folder writes the same file.
TEST_P(LandscapeWholeRun, EveryRunWritesTheSameFile) {
  const QnRun& run = sharedRun(GetParam());
  ASSERT_RAN(run);
  const std::unique_ptr<QnRun> again = runCase(GetParam());
  ASSERT_RAN(*again);
  EXPECT_NE(again->path, run.path);
  EXPECT_TRUE(afterHeader(again->text) == afterHeader(run.text)) << "the second run's file differs";
}

INSTANTIATE_TEST_SUITE_P(Runs, LandscapeWholeRun,
                         ::testing::Values(kUpright, kSideways, kStudsDown, kUprightSteps, kStudsDownSteps, kShell, kMeadow),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// ---- objects -------------------------------------------------------------------------------

// The sample's bands along OBJ x, in OBJ units.
struct Band {
  const char* material;
  double from, to;
};
constexpr Band kBands[] = {{"Meadow", 0, 16}, {"Beach", 16, 32}, {"Cliff", 32, 48}};

class LandscapeRunObjects : public ::testing::TestWithParam<Case> {};

// Without building steps the objects' lines come right after the header.
// Each object's parts at its base (every object of the sample has some)
// rest on a terrain element with studs, its other parts on its own parts;
// and its base lies in a band whose material, or a patch material of it,
// names the object (or an object it is an alternate of).
TEST_P(LandscapeRunObjects, StandOnTheTerrainInTheirBands) {
  const QnRun& run = sharedRun(GetParam());
  ASSERT_RAN(run);
  ASSERT_FALSE(run.lines.empty());
  PartLine first;
  ASSERT_TRUE(parsePartLine(run.lines.front(), first)) << run.lines.front();
  const ObjectShapes shapes;
  size_t end = 0;
  const std::vector<WrittenObject> objects = shapes.readRun(run.parts, 0, end);
  std::map<std::string, int> byName;
  for (const WrittenObject& o : objects) ++byName[o.name];
  // The beach's and the cliff's objects at this size, and the meadow's
  // where tiles leave studs free.
  std::string seen;
  for (const auto& [name, n] : byName) seen += " " + name + " " + std::to_string(n);
  EXPECT_GE(objects.size(), 5u) << seen;
  EXPECT_TRUE(byName.contains("bench") && byName.contains("beacon")) << seen;
  if (GetParam().meadowHalfTiled) {
    EXPECT_TRUE(byName.contains("flowers") && (byName.contains("tree") || byName.contains("bush"))) << seen;
  }

  std::vector<Box> terrain;
  std::vector<size_t> terrainLine;
  for (size_t i = end; i < run.parts.size(); ++i)
    for (const Box& b : bodyOf(run.parts[i])) {
      terrain.push_back(b);
      terrainLine.push_back(i);
    }
  const std::map<std::string, std::string>& kinds = kindOfFile();

  qntest::TempDir unused;
  const Frame f = frameOf(settingsOf(unused, GetParam()));
  const double x0 = f.studX(0), x1 = f.studX(32);
  int failures = 0;
  auto fail = [&](const WrittenObject& o, const std::string& why) {
    if (failures++ < 8)
      ADD_FAILURE() << o.name << " turn " << o.turn << " at " << o.base[0] << "," << o.base[1] << "," << o.base[2]
                    << ": " << why;
  };
  for (const WrittenObject& o : objects) {
    // The sample's objects are built of bricks and plates: one box each.
    std::vector<Box> own;
    for (const PartLine& p : o.parts) {
      const std::vector<Box> b = bodyOf(p);
      own.push_back(b.front());
      for (const Box& c : b)
        for (size_t a = 0; a < 3; ++a) {
          own.back().lo[a] = std::min(own.back().lo[a], c.lo[a]);
          own.back().hi[a] = std::max(own.back().hi[a], c.hi[a]);
        }
    }
    bool onBase = false;
    for (size_t i = 0; i < own.size(); ++i) {
      if (std::abs(own[i].hi[1] - o.base[1]) <= kEps) {
        onBase = true;
        bool held = false;
        for (size_t t = 0; t < terrain.size() && !held; ++t) {
          auto kind = kinds.find(run.parts[terrainLine[t]].file);
          held = restsOn(own[i], terrain[t]) && kind != kinds.end() && kind->second != "tile";
        }
        if (!held) fail(o, "\"" + o.parts[i].text + "\" stands on no terrain element with studs");
      } else {
        bool held = false;
        for (size_t j = 0; j < own.size() && !held; ++j) held = j != i && restsOn(own[i], own[j]);
        if (!held) fail(o, "\"" + o.parts[i].text + "\" rests on none of the object's parts");
      }
    }
    if (!onBase) fail(o, "no part stands on its base");

    // Where the base lies, in studs; a band's border cells may take either
    // side's material.
    const double sx = o.base[0] / 20, sz = o.base[2] / 20;
    if (std::floor(sx) < std::floor(x0) || std::floor(sx) > std::floor(x1)) fail(o, "outside the terrain");
    const std::set<std::string> naming = shapes.materialsOf(o.name);
    bool inBand = false;
    for (const Band& b : kBands) {
      bool names = naming.contains(b.material);
      for (const std::string& m : naming) names = names || shapes.patchedBy(m).contains(b.material);
      if (names && sz > f.studZ(b.from) - 2 && sz < f.studZ(b.to) + 2) inBand = true;
    }
    if (!inBand) fail(o, "in a band that does not name it");
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LandscapeRunObjects, ::testing::Values(kUpright, kSideways, kStudsDown, kShell, kMeadow),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// ---- building steps ------------------------------------------------------------------------

struct StepPair {
  Case plain, steps;
};

class LandscapeRunSteps : public ::testing::TestWithParam<StepPair> {};

double heightKey(const PartLine& l) { return l.pos[1]; }

// With building steps the same lines are written: the objects last, in the
// reverse of their order without steps, each object's lines by their height
// field ascending and closed by a step break, after two breaks that close
// the last group of the other lines.
TEST_P(LandscapeRunSteps, ObjectsLastEachByHeight) {
  const QnRun& plain = sharedRun(GetParam().plain);
  const QnRun& steps = sharedRun(GetParam().steps);
  ASSERT_RAN(plain);
  ASSERT_RAN(steps);
  const ObjectShapes shapes;
  size_t end = 0;
  const std::vector<WrittenObject> objects = shapes.readRun(plain.parts, 0, end);
  ASSERT_FALSE(objects.empty());

  std::vector<std::string> lines = steps.lines;
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  auto breaks = [&]() {
    size_t n = 0;
    for (; !lines.empty() && lines.back() == "0 STEP"; ++n) lines.pop_back();
    return n;
  };
  for (size_t k = 0; k < objects.size(); ++k) {
    const WrittenObject& o = objects[k];
    ASSERT_GE(breaks(), 1u) << "no step break after object " << k;
    ASSERT_GE(lines.size(), o.parts.size());
    std::vector<PartLine> block;
    for (size_t i = lines.size() - o.parts.size(); i < lines.size(); ++i) {
      PartLine p;
      ASSERT_TRUE(parsePartLine(lines[i], p)) << "object " << k << ": \"" << lines[i] << "\"";
      block.push_back(p);
    }
    lines.resize(lines.size() - o.parts.size());
    std::multiset<std::string> want, got;
    for (const PartLine& p : o.parts) want.insert(p.text);
    for (const PartLine& p : block) got.insert(p.text);
    EXPECT_EQ(got, want) << "object " << k << " from the last";
    EXPECT_TRUE(std::is_sorted(block.begin(), block.end(),
                               [](const PartLine& a, const PartLine& b) { return heightKey(a) < heightKey(b); }))
        << "object " << k << " from the last is not ordered by its height field";
  }
  EXPECT_GE(breaks(), 2u) << "the objects do not follow a group's break and their own";

  std::multiset<std::string> want, got;
  for (size_t i = end; i < plain.parts.size(); ++i) want.insert(plain.parts[i].text);
  for (const std::string& l : lines) {
    PartLine p;
    if (parsePartLine(l, p)) got.insert(l);
  }
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the other lines differ from those written without steps";
  EXPECT_EQ(steps.elements, plain.elements);
}

INSTANTIATE_TEST_SUITE_P(Runs, LandscapeRunSteps,
                         ::testing::Values(StepPair{kUpright, kUprightSteps}, StepPair{kStudsDown, kStudsDownSteps}),
                         [](const ::testing::TestParamInfo<StepPair>& i) { return std::string(i.param.steps.name); });

// ---- shell -----------------------------------------------------------------------------------

// The hidden understructure takes the neutral colour, which is written as
// the cheapest colour of each part (72 in the sample's data, 36 for the 1 x 1
// plate); no palette or object uses either. As a shell those parts are left
// out, and the objects still stand on written terrain (checked above).
TEST(LandscapeRunShell, HiddenUnderstructureLeftOut) {
  const QnRun& full = sharedRun(kSideways);
  const QnRun& shell = sharedRun(kShell);
  ASSERT_RAN(full);
  ASSERT_RAN(shell);
  auto hidden = [](const QnRun& r) {
    return std::count_if(r.parts.begin(), r.parts.end(),
                         [](const PartLine& l) { return l.colour == 72 || (l.colour == 36 && l.file == "3024.dat"); });
  };
  EXPECT_GT(hidden(full), 50);
  EXPECT_EQ(hidden(shell), 0);
  EXPECT_LT(shell.parts.size(), full.parts.size());
}

// ---- terrain columns -------------------------------------------------------------------------

// The sample's own terrain and a square one of gentle slopes, at several
// sizes, with sideways building off and on.
struct ColumnCase {
  bool gentle;
  int base;
  bool snot;
};

std::string caseName(const ColumnCase& c) {
  return std::string(c.gentle ? "Gentle" : "Sample") + std::to_string(c.base) + (c.snot ? "Sideways" : "Upright");
}

std::vector<ColumnCase> columnCases() {
  std::vector<ColumnCase> out;
  for (bool gentle : {false, true})
    for (int base : {24, 40, 48, 64})
      for (bool snot : {false, true}) out.push_back({gentle, base, snot});
  return out;
}

class LandscapeColumns : public ::testing::TestWithParam<ColumnCase> {};

// Every column of the footprint that lies three or more studs inside the
// terrain's outline holds a body at some height, the written parts read with
// their real geometry, the objects left out. The surface's corners are
// rounded to plates a little higher than its voxels were, so on a gentle
// slope many of them land in the voxel above the terrain's top.
TEST_P(LandscapeColumns, NoColumnInsideTheOutlineLeftEmpty) {
  const ColumnCase c = GetParam();
  const lstest::Terrain terrain = c.gentle ? lstest::gentleTerrain()
                                           : lstest::Terrain{qntest::readFile(kSample + "terrain.obj"),
                                                             qntest::readFile(kSample + "terrain.mtl")};
  auto settings = [&](const qntest::TempDir& dir) {
    nlohmann::json j = scratchSample(dir, c.snot, terrain);
    j["base_size"] = c.base;
    return j;
  };
  const std::unique_ptr<QnRun> run = runIn(settings);
  ASSERT_RAN(*run);
  size_t end = 0;
  ObjectShapes().readRun(run->parts, 0, end);
  // The columns a body covers the centre of, in studs (20 LDraw units).
  std::set<std::pair<int64_t, int64_t>> held;
  for (size_t i = end; i < run->parts.size(); ++i)
    for (const Box& b : bodyOf(run->parts[i]))
      for (int64_t x = static_cast<int64_t>(std::floor(b.lo[0] / 20)); 20 * x + 10 < b.hi[0]; ++x)
        for (int64_t z = static_cast<int64_t>(std::floor(b.lo[2] / 20)); 20 * z + 10 < b.hi[2]; ++z)
          if (20 * x + 10 > b.lo[0] && 20 * z + 10 > b.lo[2]) held.insert({x, z});

  // The outline in studs: model x runs along OBJ z, model z along OBJ x.
  qntest::TempDir unused;
  const Frame f = frameOf(settings(unused));
  const double depth = c.gentle ? 48 : 32;
  const double x0 = f.studX(0) + 3, x1 = f.studX(depth) - 3, z0 = f.studZ(0) + 3, z1 = f.studZ(48) - 3;
  int64_t inside = 0;
  std::vector<std::string> empty;
  for (int64_t x = static_cast<int64_t>(std::ceil(x0)); x + 1 <= x1; ++x)
    for (int64_t z = static_cast<int64_t>(std::ceil(z0)); z + 1 <= z1; ++z) {
      ++inside;
      if (!held.contains({x, z})) empty.push_back(std::to_string(x) + "," + std::to_string(z));
    }
  std::cout << "[ figures  ] " << caseName(c) << ": " << empty.size() << " of " << inside << " columns empty\n";
  EXPECT_GT(inside, 100);
  EXPECT_TRUE(empty.empty()) << empty.size() << " empty columns, first at stud " << empty.front();
}

INSTANTIATE_TEST_SUITE_P(Terrains, LandscapeColumns, ::testing::ValuesIn(columnCases()),
                         [](const ::testing::TestParamInfo<ColumnCase>& i) { return caseName(i.param); });

}  // namespace
