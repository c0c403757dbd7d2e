// The real program builds the catalogue between its start-up report and the
// voxel analysis.
#include <gtest/gtest.h>

#include <algorithm>

#include "support.h"

namespace {

TEST(CatalogueRun, ReportsTheCatalogueStepsInOrder) {
  qntest::TempDir dir;
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["filepath"] = std::string(QN_ASSET_DIR) + "sample.obj";
  j["base_size"] = 6;
  j["parts"] = nlohmann::json::array({"3001", "3024", "3070b", "nope"});
  qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  auto at = std::find(lines.begin(), lines.end(), "Instantiated datasets");
  ASSERT_NE(at, lines.end()) << r.out;
  ASSERT_GE(lines.end() - at, 3);
  // Without availability checks nothing stands between the two lines, and the
  // second is followed by an empty line.
  EXPECT_EQ(at[1], "Instantiated parts");
  EXPECT_EQ(at[2], "");
  // The unknown part is warned about on the error stream only.
  EXPECT_NE(r.err.find("\"nope\""), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("nope"), std::string::npos);
}

}  // namespace
