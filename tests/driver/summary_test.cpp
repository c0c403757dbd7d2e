/*
 * Checks the closing text of a run and the result lines a finished run prints. It covers the
 * brick-height fraction, the summary sentence with its element and shape counts and elapsed time,
 * and the mosaic result line. It also runs the built program end to end on the bundled sample.
 * Each summary case fills the extents, placed counts and brick mode on a fresh RunContext before
 * formatting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "driver/driver.h"
#include "support.h"

namespace qn {
namespace {

TEST(Summary, HeightInThirdsOfABrick) {
  struct Case {
    int64_t hi, lo;
    const char* want;
  };
  // Heights count hi - lo + 1 thirds of a brick: 9 gives 10 thirds, "3 1/3"; 0 gives "0 1/3"; and
  // -5 gives "0", not a negative.
  const Case cases[] = {{9, 0, "3 1/3"}, {8, 0, "3"}, {1, 0, "0 2/3"}, {0, 0, "0 1/3"}, {5, 3, "1"}, {-5, 0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(heightText(c.hi, c.lo), c.want) << c.hi << " " << c.lo;
}

struct SummaryCase {
  const char* name;
  std::vector<int64_t> hi, lo;
  int64_t elements, shapes;
  bool brick;
  double seconds;
  std::string want;
};

TEST(Summary, ClosingText) {
  const std::string fail = kFailureText;
  // Each dimension is hi - lo + 1, with the middle one in thirds. Brick mode reports one shape
  // fewer, and zero elements give the failure text. Elapsed time rounds to whole seconds, so 59.5
  // shows as 1m0s and 125 as 2m5s.
  const SummaryCase cases[] = {
      {"plural", {11, 9, 7}, {0, 0, 0}, 240, 15, false, 5,
       "Created a model with dimensions 12 x 3 1/3 x 8 studs using 240 elements in 15 shapes.$Time elapsed: 5s"},
      {"singular", {0, 0, 0}, {0, 0, 0}, 1, 1, false, 0.2,
       "Created a model with dimensions 1 x 0 1/3 x 1 studs using 1 element in 1 shape.$Time elapsed: 0s"},
      {"brick mode counts one shape less", {3, 2, 1}, {0, 0, 0}, 7, 3, true, 125,
       "Created a model with dimensions 4 x 1 x 2 studs using 7 elements in 2 shapes.$Time elapsed: 2m5s"},
      {"empty extents", {-1, -1, -1}, {0, 0, 0}, 2, 0, false, 3607,
       "Created a model with dimensions 0 x 0 x 0 studs using 2 elements in 0 shapes.$Time elapsed: 1h0m7s"},
      {"nothing written", {3, 3, 3}, {0, 0, 0}, 0, 2, false, 59.5, fail + "$Time elapsed: 1m0s"},
  };
  for (const SummaryCase& c : cases) {
    std::ostringstream out, err;
    RunContext ctx(out, err);
    ctx.extentMax = c.hi;
    ctx.extentMin = c.lo;
    ctx.partsPlaced = {c.elements, c.shapes};
    ctx.settings.brickMode = c.brick;
    EXPECT_EQ(summaryText(ctx, c.seconds), c.want) << c.name;
  }
  EXPECT_EQ(fail,
            "Generation has failed. Your model may be too small at the length you selected, or your 3D model file "
            "may have missing or corrupted data. $Please try importing your 3D model file into Blender and "
            "re-exporting it as an .obj, then reattempt generation with a desired maximum dimension of at least "
            "20.$");
}

TEST(Summary, ResultLineOfAMosaicCarriesTheAspectRatio) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  ctx.settings.mosaic = true;
  ctx.settings.tempFileName = "/a/QuarnelWorking01.02.03.ldr";
  ctx.mAspectRatio = 0.75;
  ctx.partsPlaced = {12, 1};
  finishRun(ctx);
  // A mosaic's result line is the temp file, the element count and the aspect ratio, joined by " -
  // ".
  EXPECT_EQ(out.str(), "FINISHED\n/a/QuarnelWorking01.02.03.ldr - 12 - 0.75\n");
}

// The real program with no argument: the fallback settings of the built-in
// asset folder and the bundled sample, whose relative paths are read from
// the working folder: a scratch copy of the repository's assets, so that
// the checkout never holds a model, whatever becomes of the test.
TEST(EndToEnd, NoArgumentRunsTheBundledSample) {
  const std::string assets = QN_ASSET_DIR;
  // No argument at all and a single empty argument both take the fallback settings.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    qntest::TempDir root;
    std::filesystem::copy(assets, root.file("assets"), std::filesystem::copy_options::recursive);
    qntest::RunResult r = qntest::runProgram(QN_BIN_QN, args, root.path());
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_GE(lines.size(), 20u);
    // The first line is the path of the fallback settings file, printed before the version.
    EXPECT_EQ(lines[0], assets + "tst.json");
    EXPECT_EQ(lines[1], "Quarnel 1.0.15");
    EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
    const std::string& result = lines.back();
    // The result line names the written model relative to the working folder, so the file is
    // looked up under the scratch root.
    ASSERT_EQ(result.rfind("assets/QuarnelWorking", 0), 0u) << result;
    const std::string file = result.substr(0, result.find(" - "));
    EXPECT_TRUE(std::filesystem::is_regular_file(root.file(file))) << file;
    EXPECT_NE(result.find("$Time elapsed: "), std::string::npos);
  }
}

}  // namespace
}  // namespace qn
