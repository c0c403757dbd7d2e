#include <gtest/gtest.h>

#include "output_fixture.h"

namespace qn {
namespace {

using outtest::OutRun;

struct Buffered {
  const char* line;
  int digit;
  double key;
};

// Runs the building-step writer on the given buffered lines; the file holds
// only what the writer wrote.
std::string steps(const std::vector<Buffered>& lines, int64_t perStep, bool landscape = false,
                  const std::vector<std::string>& objects = {}) {
  OutRun r;
  r.ctx.settings.instructions = true;
  r.ctx.settings.partsPerStep = perStep;
  r.ctx.settings.landscape = landscape;
  for (const Buffered& b : lines) {
    r.ctx.outputBuffer += std::string("\n") + b.line;
    r.ctx.outputSNOT.push_back(static_cast<int8_t>(b.digit));
    r.ctx.outputRelativeY.push_back(b.key);
  }
  for (const std::string& o : objects) r.ctx.outputLSBuffer.push_back({o, 0, 0, 0});
  r.openModel();
  fileWriteInstructions(r.ctx);
  return r.closeAndRead();
}

std::string breaks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\n0 STEP";
  return s;
}

TEST(BuildingSteps, HeightRuleBreaksAfterTheFirstLineOfANewHeight) {
  EXPECT_EQ(steps({{"A", 5, 0}, {"B", 5, 0}, {"C", 5, 8}, {"D", 5, 8}}, 50),
            "\nA\n0 STEP\nB\nC\n0 STEP\nD\n0 STEP" + breaks(5));
}

TEST(BuildingSteps, BucketsInOrderFiveOneTwoThreeFourSixEachSortedUp) {
  const std::vector<Buffered> lines = {{"a", 1, 16}, {"b", 5, 8}, {"c", 5, 0}, {"d", 6, -40}, {"e", 2, 0}};
  EXPECT_EQ(steps(lines, 50),
            "\nc\n0 STEP\nb\n0 STEP\n0 STEP"   // bucket 5
            "\na\n0 STEP\n0 STEP"              // bucket 1
            "\ne\n0 STEP\n0 STEP"              // bucket 2
            "\n0 STEP\n0 STEP"                 // buckets 3 and 4, empty
            "\nd\n0 STEP\n0 STEP");            // bucket 6
  // One part per step: a break after every line and none after a bucket.
  EXPECT_EQ(steps(lines, 1), "\nc\n0 STEP\nb\n0 STEP\na\n0 STEP\ne\n0 STEP\nd\n0 STEP");
}

TEST(BuildingSteps, CountRuleRunsAcrossBuckets) {
  const std::vector<Buffered> lines = {{"A", 5, 0}, {"B", 5, 0}, {"C", 1, 0}, {"D", 1, 0}, {"E", 1, 0}};
  // P = 3 breaks after the 2nd and 5th line; a bucket end where the rule
  // holds adds nothing, and so do the empty buckets after the 5th line.
  EXPECT_EQ(steps(lines, 3), "\nA\n0 STEP\nB\n0 STEP\nC\nD\nE\n0 STEP");
  // Negative counts never hold: height changes and bucket ends only.
  for (int64_t p : {-1, -5})
    EXPECT_EQ(steps(lines, p), "\nA\n0 STEP\nB\n0 STEP\nC\nD\nE\n0 STEP" + breaks(4)) << p;
}

TEST(BuildingSteps, NoLines) {
  EXPECT_EQ(steps({}, 50), breaks(6));
  EXPECT_EQ(steps({}, 1), "");
  EXPECT_EQ(steps({}, 50, true), breaks(7));
}

TEST(BuildingSteps, LandscapeObjectsLastNewestFirstTopDown) {
  const std::vector<std::string> objects = {
      "\n1 4 0 -8 0 1 0 0 0 1 0 0 0 1 a.dat\n1 4 0 -24 0 1 0 0 0 1 0 0 0 1 b.dat",
      "",  // an object whose parts were all dropped
      "\n1 2 10 5.5 0 1 0 0 0 1 0 0 0 1 x.dat",
  };
  EXPECT_EQ(steps({{"P", 5, 0}}, 50, true, objects),
            "\nP\n0 STEP\n0 STEP" + breaks(5) +  // parts: the line, bucket 5's end, five empty buckets
                "\n0 STEP"                         // between the parts and the objects
                "\n1 2 10 5.5 0 1 0 0 0 1 0 0 0 1 x.dat\n0 STEP"
                "\n0 STEP"
                "\n1 4 0 -24 0 1 0 0 0 1 0 0 0 1 b.dat\n1 4 0 -8 0 1 0 0 0 1 0 0 0 1 a.dat\n0 STEP");
  // With P = 2 the count rule decides object breaks too.
  EXPECT_EQ(steps({}, 2, true, objects),
            breaks(6) + "\n0 STEP"
                        "\n1 2 10 5.5 0 1 0 0 0 1 0 0 0 1 x.dat\n0 STEP"
                        "\n1 4 0 -24 0 1 0 0 0 1 0 0 0 1 b.dat\n1 4 0 -8 0 1 0 0 0 1 0 0 0 1 a.dat\n0 STEP");
}

}  // namespace
}  // namespace qn
