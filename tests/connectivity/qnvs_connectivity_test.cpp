// The connectivity stage run by the real program on small QNVS models (brick
// mode): the console text of the analysis and repair, and the part lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using nlohmann::json;

std::vector<std::string> modelLines(const std::string& out) {
  const std::string last = out.substr(out.rfind("\n", out.size() - 2) + 1);
  std::ifstream in(last.substr(0, last.find(" - ")), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (!lines.empty()) lines.erase(lines.begin());  // the header
  return lines;
}

// The connectivity stage's own output: up to the writer's "\nWriting file",
// or the brick-mode last pass's report line.
std::string stageText(const std::string& out) {
  const size_t from = out.find("\nAnalyzing connectivity");
  const size_t to = std::min(out.find("\nWriting file", from), out.find("Placed ", from));
  if (from == std::string::npos || to == std::string::npos) return "<missing>\n" + out;
  return out.substr(from, to - from);
}

struct QnRun {
  std::string out;
  std::vector<std::string> model;
};

QnRun runQnvs(const std::string& file, int64_t iterations, bool connectivity = true) {
  qntest::TempDir dir;
  dir.write("m.qnvs", file);
  json s = qntest::baseSettings(dir.path());
  s["format"] = "qnvs";
  s["filepath"] = dir.file("m.qnvs");
  s["parts"] = json::array({"3004"});
  s["validate"] = false;
  s["connectivity"] = connectivity;
  s["c_iterations"] = iterations;
  s["c_chunks"] = 1;
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {s.dump()});
  EXPECT_EQ(r.status, 0) << r.err;
  return {r.out, modelLines(r.out)};
}

// Three columns of three plates on x 1..3, the ones on x 2 and 3 three plates
// taller: the brick pass leaves two 1 x 2 bricks on x 2-3 and a loose 1 x 1
// brick at x 1.
std::string stepFile() {
  std::string s = "x 5\ny 3\nz 3\n";
  for (int x = 1; x <= 3; ++x)
    for (int y = 0; y <= 2; ++y) s += "p " + std::to_string(x) + " 4 1 " + std::to_string(y) + "\n";
  for (int x = 2; x <= 3; ++x)
    for (int y = 3; y <= 5; ++y) s += "p " + std::to_string(x) + " 4 1 " + std::to_string(y) + "\n";
  return s + "end\n";
}

const std::string kFirstReport = "\nAnalyzing connectivity\n\n2 separate chunks\n66% connected \n1 parts disconnected\n\n";
const std::vector<std::string> kBefore = {
    "1 4 60.0 -24.0 30.0 1 0 0 0 1 0 0 0 1 3004.dat",
    "1 4 60.0 -48.0 30.0 1 0 0 0 1 0 0 0 1 3004.dat",
    "1 4 30.0 -24.0 30.0 0 0 1 0 1 0 -1 0 0 3005.dat",
};

TEST(ConnectivityRun, RepairJoinsTheLooseBrick) {
  struct Case {
    int64_t iterations;
    std::string text;
    std::vector<std::string> model;
  };
  const std::vector<std::string> repaired = {
      "1 4 60.0 -48.0 30.0 1 0 0 0 1 0 0 0 1 3004.dat",
      "1 4 40.0 -24.0 30.0 1 0 0 0 1 0 0 0 1 3004.dat",
      "1 4 70.0 -24.0 30.0 0 0 1 0 1 0 -1 0 0 3005.dat",
  };
  const std::string improved = "\nImproving connectivity\n\n";
  const std::vector<Case> cases = {
      {1, kFirstReport + improved + "\n1 chunk\n100% connected \n0 parts disconnected\n\nImproved connectivity by 100%\n",
       repaired},
      // Iteration 0 leaves nothing loose and ends the loop without a report.
      {2, kFirstReport + improved + "Improved connectivity by 100%\n", repaired},
      {0, kFirstReport, kBefore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    const QnRun r = runQnvs(stepFile(), c.iterations);
    EXPECT_EQ(stageText(r.out), c.text);
    EXPECT_EQ(r.model, c.model);
  }
}

TEST(ConnectivityRun, ConnectivityOffLeavesThePartsAsPlaced) {
  const QnRun r = runQnvs(stepFile(), 1, false);
  EXPECT_EQ(r.out.find("Analyzing connectivity"), std::string::npos);
  EXPECT_EQ(r.model, kBefore);
}

// Two layers too low for a brick: five 1 x 1 plates in three chunks. The
// repair breaks the loose plates into new plates in the same cells, which
// changes nothing, so the report repeats without an improvement line, for any
// number of iterations.
TEST(ConnectivityRun, RepairThatChangesNothingRepeatsTheReport) {
  const std::string file = "x 5\ny 2\nz 3\np 1 4 1 0\np 2 4 1 0\np 3 4 1 0\np 2 4 1 1\np 3 4 1 1\nend\n";
  const std::string report = "\n3 separate chunks\n40% connected \n3 parts disconnected\n\n";
  const QnRun before = runQnvs(file, 0);
  EXPECT_EQ(stageText(before.out), "\nAnalyzing connectivity\n" + report);
  for (int64_t iterations : {int64_t{1}, int64_t{1000000000000000000}}) {
    SCOPED_TRACE(iterations);
    const QnRun r = runQnvs(file, iterations);
    EXPECT_EQ(stageText(r.out), "\nAnalyzing connectivity\n" + report + "\nImproving connectivity\n\n" + report);
    EXPECT_EQ(r.model, before.model);
  }
}

}  // namespace
