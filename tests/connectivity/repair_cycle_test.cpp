// The connectivity repair loop: once the model comes back to a state it was
// in, the loop skips the rest of the cycle and still ends with the file and
// the console of running every iteration.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "connectivity/connectivity.h"
#include "driver/driver.h"
#include "support.h"
#include "voxel/closed_meshes.h"

namespace qn {
namespace {

using nlohmann::json;

// ---- random small QNVS models ------------------------------------------------------

// 3-7 x 2-4 x 2-5 (studs, voxel layers, studs), every column a random height
// of plates, nine cells in ten filled, red and blue at random.
std::string randomModel(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t lo, uint32_t hi) { return static_cast<int>(lo + rng() % (hi - lo + 1)); };
  const int X = pick(3, 7), Y = pick(2, 4), Z = pick(2, 5);
  const int plates = static_cast<int>(intRound(2.5 * Y));
  std::ostringstream s;
  s << "x " << X << "\ny " << Y << "\nz " << Z << "\n";
  for (int x = 0; x < X; ++x)
    for (int z = 0; z < Z; ++z) {
      const int h = pick(1, static_cast<uint32_t>(plates));
      for (int y = 0; y < h; ++y)
        if (rng() % 10 != 0) s << "p " << x << " " << (rng() % 2 ? 4 : 1) << " " << z << " " << y << "\n";
    }
  s << "end\n";
  return s.str();
}

json brickSettings(const qntest::TempDir& dir, int64_t iterations) {
  json s = qntest::baseSettings(dir.path());
  s["format"] = "qnvs";
  s["filepath"] = dir.file("m.qnvs");
  s["brick"] = true;
  s["parts"] = json::array({"3004", "3010", "3001", "3003", "3622", "3009"});
  s["colors"] = json::array({4, 1});
  s["connectivity"] = true;
  s["c_chunks"] = 1;
  s["c_iterations"] = iterations;
  return s;
}

// ---- random small meshes built sideways ----------------------------------------------

// A closed blob: a sphere of 4-8 bands and 5-10 meridians whose vertices
// lie at 0.5 to 1.5 times its radius, each face red or blue at random,
// written as an OBJ with its MTL.
void writeBlob(const qntest::TempDir& dir, std::mt19937& rng) {
  auto pick = [&](uint32_t lo, uint32_t hi) { return static_cast<int>(lo + rng() % (hi - lo + 1)); };
  readback::Mesh m = readback::sphere(10, pick(4, 8), pick(5, 10));
  for (readback::Vec& v : m.v) {
    const double k = 0.5 + static_cast<double>(rng() % 1001) / 1000;
    for (double& c : v) c *= k;
  }
  std::ostringstream obj;
  obj.precision(17);
  for (const readback::Vec& v : m.v) obj << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
  for (const auto& f : m.f)
    obj << "usemtl " << (rng() % 2 ? "red" : "blue") << "\nf " << f[0] + 1 << ' ' << f[1] + 1 << ' ' << f[2] + 1 << '\n';
  dir.write("m.obj", obj.str());
  dir.write("m.mtl", "newmtl red\nKd 0.8 0.05 0.05\nnewmtl blue\nKd 0.05 0.1 0.8\n");
}

// Plate mode with studs in four sideways directions and, one run in three,
// downward too, 6 to 11 studs across, the sample's catalogue.
json sidewaysSettings(const qntest::TempDir& dir, std::mt19937& rng, int64_t iterations) {
  std::ifstream in(std::string(QN_ASSET_DIR) + "tst.json");
  json s = json::parse(in);
  s["ap"] = dir.path();
  s["filepath"] = dir.file("m.obj");
  s["material"] = true;
  s["colors"] = json::array({4, 1});
  s["snot"] = true;
  s["upside_down"] = rng() % 3 == 0;
  s["base_size"] = 6 + static_cast<int>(rng() % 6);
  s["connectivity"] = true;
  s["c_chunks"] = 1;
  s["c_iterations"] = iterations;
  return s;
}

// The two columns of the repair table. Brick-mode QNVS models reverse the
// order of the refilled cells from the third iteration on; plate mode with
// SNOT fills sideways grids and turns the plates' orientation with every
// iteration's parity.
enum class Models { kBrickQnvs, kSidewaysMesh };

std::string modelsName(Models m) { return m == Models::kBrickQnvs ? "BrickQnvs" : "SidewaysMesh"; }
void PrintTo(Models m, std::ostream* os) { *os << modelsName(m); }

// The settings of model `seed` of a column, its files written to `dir`.
json modelFor(Models kind, uint32_t seed, const qntest::TempDir& dir, int64_t iterations) {
  if (kind == Models::kBrickQnvs) {
    dir.write("m.qnvs", randomModel(seed));
    return brickSettings(dir, iterations);
  }
  std::mt19937 rng(seed);
  writeBlob(dir, rng);
  return sidewaysSettings(dir, rng, iterations);
}

// The console lines that do not depend on the clock: the start line names
// the time, and progress lines come when a second has passed.
std::vector<std::string> untimed(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.find("% of ") == std::string::npos && l.rfind("Started generation ", 0) != 0) out.push_back(l);
  return out;
}

// One whole run in this process: the console without its result line (which
// names the file and the time taken), the file after its dated header, and
// how many repair iterations ran.
struct Outcome {
  int status = -1;
  std::vector<std::string> console;
  std::string result, file, err;
  int64_t iterations = 0;
};

Outcome runInProcess(const json& settings, bool skip) {
  Outcome o;
  std::ostringstream out;
  std::ostringstream err;
  RunContext ctx(out, err);
  ctx.repairCycleSkip = skip;
  std::vector<std::string> log;
  ctx.stageLog = &log;
  o.status = runQN(ctx, {settings.dump()});
  o.err = err.str();
  for (const std::string& s : log) o.iterations += s == "reconnect";
  o.console = untimed(out.str());
  if (o.status != 0 || o.console.empty()) return o;
  const std::string last = o.console.back();
  o.console.pop_back();
  const size_t a = last.find(" - ");
  o.result = last.substr(a, last.find("$Time") - a);
  o.file = qntest::readFile(last.substr(0, a));
  o.file = o.file.substr(o.file.find('\n'));
  return o;
}

// The models of a column: the first 100 (brick) or 40 (sideways), and
// brick models kept because they reach two equal states, once the
// iteration's phase is left out, that continue differently within 12
// iterations: at an odd distance (466, 3354) or the state after the first
// iteration coming back later (1059, 4622).
std::vector<uint32_t> seedsOf(Models kind) {
  std::vector<uint32_t> seeds;
  for (uint32_t seed = 1; seed <= (kind == Models::kBrickQnvs ? 100u : 40u); ++seed) seeds.push_back(seed);
  if (kind == Models::kBrickQnvs) seeds.insert(seeds.end(), {466, 3354, 1059, 4622});
  return seeds;
}

// Each column's models, each with 1 to 12 iterations (one test per count
// and column): the runs that skip write what the plain loop writes, line for
// line. Every skip takes two equal states as the same, so this table also
// checks that equal states continue alike, through the last iteration, the
// report and the file.
class RepairCycleSkip : public ::testing::TestWithParam<std::tuple<int, Models>> {};

TEST_P(RepairCycleSkip, SameFileAndConsoleAsEveryIteration) {
  const auto [iterations, kind] = GetParam();
  const std::vector<uint32_t> seeds = seedsOf(kind);
  const int models = static_cast<int>(seeds.size());
  int skipped = 0, differ = 0;
  for (uint32_t seed : seeds) {
    qntest::TempDir dir;
    const json s = modelFor(kind, seed, dir, iterations);
    const Outcome plain = runInProcess(s, false), skip = runInProcess(s, true);
    ASSERT_EQ(plain.status, 0) << "seed " << seed << ": " << plain.err;
    ASSERT_EQ(skip.status, 0) << "seed " << seed;
    skipped += skip.iterations < plain.iterations;
    const bool same = plain.console == skip.console && plain.result == skip.result && plain.file == skip.file;
    if (!same && differ++ < 3)
      ADD_FAILURE() << "seed " << seed << ": " << plain.iterations << " iterations against " << skip.iterations
                    << (plain.console == skip.console ? "" : ", the console differs")
                    << (plain.file == skip.file ? "" : ", the file differs");
  }
  std::cout << "[ figures  ] " << modelsName(kind) << ", " << iterations << " iterations: " << skipped << " of "
            << models << " runs skip part of a cycle\n";
  EXPECT_EQ(differ, 0);
  // A brick model's state after the fourth iteration is the first that can
  // repeat an earlier one, so from six iterations on runs save some; the
  // sideways models come back a little later.
  if (iterations >= (kind == Models::kBrickQnvs ? 6 : 7)) {
    EXPECT_GT(skipped, models / 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Iterations, RepairCycleSkip,
                         ::testing::Combine(::testing::Range(1, 13),
                                            ::testing::Values(Models::kBrickQnvs, Models::kSidewaysMesh)),
                         [](const ::testing::TestParamInfo<RepairCycleSkip::ParamType>& info) {
                           return modelsName(std::get<1>(info.param)) + "_" +
                                  std::to_string(std::get<0>(info.param));
                         });

// ---- equal states continue alike -----------------------------------------------------

// What the written file would show of the model: each valid instance's part,
// place, turn and colour, in the order the writer visits them.
std::string visible(const RunContext& ctx) {
  std::ostringstream o;
  for (const auto& [p, rec] : ctx.cat.md)
    for (size_t i = 0; i < rec.locArr.size(); ++i) {
      if (!instanceValid(ctx.cat, p, static_cast<int64_t>(i))) continue;
      const PiID& id = rec.ids[i];
      o << p << ' ' << id.x << ' ' << id.y << ' ' << id.z << ' ' << id.q << ' ' << id.orient << ' '
        << (i < rec.c.size() ? rec.c[i] : -1000) << '\n';
    }
  return o.str();
}

// Everything the repair iteration `next` reads, written out in full where
// the hash only digests it: the iteration's parity and whether it is one of
// the first two, each part's valid instances by rank, every cell of the
// grids in use (with its voxel link, which no stage after the voxels
// changes), the voxels' cell counts and the disconnected instances by rank.
std::string stateInFull(const RunContext& ctx, int64_t next) {
  std::string out;
  auto put = [&](int64_t w) { out.append(reinterpret_cast<const char*>(&w), sizeof w); };
  auto putReal = [&](double d) { put(std::bit_cast<int64_t>(d)); };
  put(next % 2);
  put(next < 2);
  std::map<int64_t, std::vector<int32_t>> rank;
  for (const auto& [p, rec] : ctx.cat.md) {
    std::vector<int32_t>& r = rank[p];
    r.assign(rec.ids.size(), -1);
    int32_t valid = 0;
    put(p);
    put(rec.ct > 0);
    for (size_t i = 0; i < rec.ids.size(); ++i) {
      if (!instanceValid(ctx.cat, p, static_cast<int64_t>(i))) continue;
      r[i] = valid++;
      const PiID& id = rec.ids[i];
      const PartInstance& at = rec.locArr[i];
      for (int64_t w : {int64_t{id.p}, int64_t{id.x}, int64_t{id.y}, int64_t{id.z}, int64_t{id.q},
                        int64_t{id.orient}, int64_t{at.orient}, int64_t{at.top}})
        put(w);
      putReal(at.x);
      putReal(at.y);
      putReal(at.z);
      put(i < rec.c.size() ? rec.c[i] : -1000);
    }
    put(valid);
  }
  auto ranked = [&](int64_t p, int64_t i) -> int64_t {
    auto it = rank.find(p);
    return it == rank.end() || i < 0 || static_cast<size_t>(i) >= it->second.size()
               ? -1
               : it->second[static_cast<size_t>(i)];
  };
  for (int g = 1; g <= 6; ++g) {
    const OrientGrid* grid = ctx.gridInUse(g);
    if (!grid) continue;
    put(g);
    out.reserve(out.size() + grid->data.size() * 17);
    int32_t lastP = 0;
    int32_t lastI = -1, r = -1;
    for (const PointT& c : grid->data) {
      // Neighbouring cells mostly name one instance: its rank is looked up
      // once per run of them.
      if (c.p != lastP || c.i != lastI) {
        lastP = c.p;
        lastI = c.i;
        r = static_cast<int32_t>(ranked(c.p, c.i));
      }
      char cell[17];
      std::memcpy(cell, &c.p, 4);
      std::memcpy(cell + 4, &r, 4);
      std::memcpy(cell + 8, &c.v, 4);
      std::memcpy(cell + 12, &c.c, 2);
      std::memcpy(cell + 14, &c.lsm, 2);
      std::memcpy(cell + 16, &c.s, 1);
      out.append(cell, sizeof cell);
    }
  }
  for (const PointvT& v : ctx.pointv.data) put(v.sPtCt);
  put(static_cast<int64_t>(ctx.disconnected.size()));
  for (const PiID& d : ctx.disconnected) {
    put(d.p);
    put(ranked(d.p, d.i));
  }
  return out;
}

// The models of a column the state test runs, and for how many iterations.
// Brick models are cheap: the first 40, for 30 iterations. A sideways model
// costs about ten times as much, and far fewer catch all that the first 40
// catch: each settles within a few iterations into a cycle of two models or
// on one model, each catches a hash blind to a sideways grid through its
// changed cell, and models 2 and 34, the two of the first 40 that settle on
// one model, catch a hash that leaves out the iteration's parity (as many
// brick models do). So the sideways column runs models 1 to 4 and 34, for
// 20 iterations: those catches, and still several hundred pairs of equal
// states, in a tenth of the time of the first 40.
struct StatesSize {
  std::vector<uint32_t> seeds;
  int64_t iterations = 0;
};

StatesSize statesSizeOf(Models kind) {
  if (kind == Models::kSidewaysMesh) return {{1, 2, 3, 4, 34}, 20};
  StatesSize size{{}, 30};
  for (uint32_t seed = 1; seed <= 40; ++seed) size.seeds.push_back(seed);
  return size;
}

// The plain loop run by hand on each of a column's models, the state after
// each iteration kept. Two states hash alike exactly when they are equal in
// full, and wherever two are equal, every later pair the same distance
// apart is equal too, and so are the models they show and the number of
// instances left disconnected. Equal states at an odd distance, or a state
// after the first iteration that comes back later, tell whether the hash
// counts the iteration's phase.
class RepairStates : public ::testing::TestWithParam<Models> {};

TEST_P(RepairStates, EqualHashesAreEqualStatesThatContinueAlike) {
  const Models kind = GetParam();
  const StatesSize size = statesSizeOf(kind);
  int pairs = 0, models = 0;
  for (uint32_t seed : size.seeds) {
    qntest::TempDir dir;
    json s = modelFor(kind, seed, dir, 0);
    s["connectivity"] = false;
    std::ostringstream out, err;
    RunContext ctx(out, err);
    try {
      runStartup(ctx, {s.dump()});
    } catch (const std::exception& e) {
      FAIL() << e.what() << err.str();
    }
    runPipeline(ctx);
    processConnectivity(ctx);
    if (analyzeConnectivity(ctx, false) == 0) continue;
    ++models;
    std::vector<RepairStateHash> state;
    // Each state in full is kept once: a state stands for the number of the
    // first equal one.
    std::unordered_map<std::string, size_t> distinct;
    std::vector<size_t> full;
    std::vector<std::string> shown;
    std::vector<int64_t> loose;
    for (int64_t i = 0; i < size.iterations; ++i) {
      reconnect(ctx, i);
      processConnectivity(ctx);
      loose.push_back(analyzeConnectivity(ctx, false));
      state.push_back(repairStateHash(ctx, i + 1));
      full.push_back(distinct.emplace(stateInFull(ctx, i + 1), distinct.size()).first->second);
      shown.push_back(visible(ctx));
      if (loose.back() == 0) break;
    }
    const size_t n = state.size();
    for (size_t j = 0; j < n; ++j)
      for (size_t i = j + 1; i < n; ++i) {
        ASSERT_EQ(state[i] == state[j], full[i] == full[j]) << "seed " << seed << ": after " << i << " and " << j;
        if (state[i] != state[j]) continue;
        ++pairs;
        for (size_t m = 0; i + m < n; ++m) {
          ASSERT_EQ(state[i + m] == state[j + m], true) << "seed " << seed << ": after " << i << " and " << j << ", +" << m;
          ASSERT_EQ(shown[i + m], shown[j + m]) << "seed " << seed << ": after " << i << " and " << j << ", +" << m;
          ASSERT_EQ(loose[i + m], loose[j + m]) << "seed " << seed;
        }
      }
    // No run met so far reaches two states that differ in a sideways grid
    // alone, so one changed cell in each grid in use stands in for them.
    const RepairStateHash last = repairStateHash(ctx, n);
    for (int g = 1; g <= 6; ++g) {
      OrientGrid* grid = ctx.gridInUse(g);
      if (!grid) continue;
      PointT& c = grid->data[grid->data.size() / 2];
      c.c = static_cast<int16_t>(c.c ^ 1);
      EXPECT_NE(repairStateHash(ctx, n), last) << "seed " << seed << ": a cell of grid " << g;
      c.c = static_cast<int16_t>(c.c ^ 1);
    }
  }
  std::cout << "[ figures  ] " << modelsName(kind) << ": " << models << " models, " << pairs
            << " pairs of equal states\n";
  EXPECT_GT(pairs, 100);
}

INSTANTIATE_TEST_SUITE_P(Models, RepairStates, ::testing::Values(Models::kBrickQnvs, Models::kSidewaysMesh),
                         [](const ::testing::TestParamInfo<Models>& info) { return modelsName(info.param); });

// ---- a cube that alternates for ever ---------------------------------------------------

// Processor time (user and system) of the child processes waited for so far.
double childSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// A 12-stud cube with the bundled sample's settings: its repair falls into
// two alternating states. A billion iterations, or one more, end within
// seconds with the file of 40 (or 41) iterations run one by one.
TEST(RepairCycleSkip, CubeEndsAtOnceWithTheFileOfTheSameParity) {
  qntest::TempDir dir;
  readback::writeObj(dir.file("cube.obj"), readback::cube(10));
  std::ifstream in(std::string(QN_ASSET_DIR) + "tst.json");
  json s = json::parse(in);
  s["ap"] = dir.path();
  s["filepath"] = dir.file("cube.obj");
  s["base_size"] = 12;
  s["connectivity"] = true;
  Outcome plain[2];
  for (int k = 0; k < 2; ++k) {
    s["c_iterations"] = 40 + k;
    plain[k] = runInProcess(s, false);
    ASSERT_EQ(plain[k].status, 0) << plain[k].err;
    ASSERT_EQ(plain[k].iterations, 40 + k);
  }
  EXPECT_NE(plain[0].file, plain[1].file) << "the two states are alike";
  for (int k = 0; k < 2; ++k) {
    const int64_t n = 1000000000 + k;
    s["c_iterations"] = n;
    // Judged by the program's processor time: on a busy machine the wall
    // clock counts the others' work too.
    const double before = childSeconds();
    const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {s.dump()});
    const double seconds = childSeconds() - before;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(seconds, 10) << n << " iterations";
    std::vector<std::string> console = untimed(r.out);
    const std::string last = console.back();
    console.pop_back();
    const size_t a = last.find(" - ");
    std::string file = qntest::readFile(last.substr(0, a));
    EXPECT_EQ(console, plain[k].console) << n << " iterations";
    EXPECT_EQ(last.substr(a, last.find("$Time") - a), plain[k].result);
    EXPECT_TRUE(file.substr(file.find('\n')) == plain[k].file) << n << " iterations: another file";
    std::cout << "[ figures  ] " << n << " iterations: " << seconds << " s\n";
  }
}

}  // namespace
}  // namespace qn
