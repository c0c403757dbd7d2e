// The connectivity repair loop: once the model comes back to a state it was
// in, the loop skips the rest of the cycle and still ends with the file and
// the console of running every iteration.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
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

// 100 models, each with 1 to 12 iterations (one test per count): the runs
// that skip write what the plain loop writes, line for line. Every skip
// takes two equal states as the same, so this table also checks that equal
// states continue alike, through the last iteration, the report and the
// file.
class RepairCycleSkip : public ::testing::TestWithParam<int> {};

constexpr uint32_t kModels = 100;

TEST_P(RepairCycleSkip, SameFileAndConsoleAsEveryIteration) {
  const int64_t iterations = GetParam();
  int skipped = 0, differ = 0;
  for (uint32_t seed = 1; seed <= kModels; ++seed) {
    qntest::TempDir dir;
    dir.write("m.qnvs", randomModel(seed));
    const json s = brickSettings(dir, iterations);
    const Outcome plain = runInProcess(s, false), skip = runInProcess(s, true);
    ASSERT_EQ(plain.status, 0) << "seed " << seed << ": " << plain.err << randomModel(seed);
    ASSERT_EQ(skip.status, 0) << "seed " << seed;
    skipped += skip.iterations < plain.iterations;
    const bool same = plain.console == skip.console && plain.result == skip.result && plain.file == skip.file;
    if (!same && differ++ < 3)
      ADD_FAILURE() << "seed " << seed << ": " << plain.iterations << " iterations against " << skip.iterations
                    << (plain.console == skip.console ? "" : ", the console differs")
                    << (plain.file == skip.file ? "" : ", the file differs");
  }
  std::cout << "[ figures  ] " << iterations << " iterations: " << skipped << " of " << kModels
            << " runs skip part of a cycle\n";
  EXPECT_EQ(differ, 0);
  // The state after the fourth iteration is the first that can repeat an
  // earlier one, so from six iterations on runs save some.
  if (iterations >= 6) {
    EXPECT_GT(skipped, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Iterations, RepairCycleSkip, ::testing::Range(1, 13));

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

// The plain loop run by hand for 30 iterations on each of 40 models, the
// state after each iteration kept: wherever two states are equal, every
// later pair the same distance apart is equal too, and so are the models
// they show and the number of instances left disconnected.
TEST(RepairState, EqualStatesContinueAlike) {
  int pairs = 0, models = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    qntest::TempDir dir;
    dir.write("m.qnvs", randomModel(seed));
    json s = brickSettings(dir, 0);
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
    constexpr int64_t kIterations = 30;
    std::vector<RepairState> state;
    std::vector<std::string> shown;
    std::vector<int64_t> loose;
    for (int64_t i = 0; i < kIterations; ++i) {
      reconnect(ctx, i);
      processConnectivity(ctx);
      loose.push_back(analyzeConnectivity(ctx, false));
      state.push_back(repairState(ctx, i + 1));
      shown.push_back(visible(ctx));
      if (loose.back() == 0) break;
    }
    const size_t n = state.size();
    for (size_t j = 0; j < n; ++j)
      for (size_t i = j + 1; i < n; ++i) {
        if (state[i] != state[j]) continue;
        ++pairs;
        for (size_t m = 0; i + m < n; ++m) {
          ASSERT_EQ(state[i + m] == state[j + m], true) << "seed " << seed << ": after " << i << " and " << j << ", +" << m;
          ASSERT_EQ(shown[i + m], shown[j + m]) << "seed " << seed << ": after " << i << " and " << j << ", +" << m;
          ASSERT_EQ(loose[i + m], loose[j + m]) << "seed " << seed;
        }
      }
  }
  std::cout << "[ figures  ] " << models << " models, " << pairs << " pairs of equal states\n";
  EXPECT_GT(pairs, 100);
}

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
