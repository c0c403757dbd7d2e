// A QNVS model merged into bricks by the real program (QNVS input always
// builds in brick mode): the console report and the part lines, exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using nlohmann::json;
using qntest::fileLines;

// A 4 x 4 block of neutral cells, six plates high (x 1..4, z 1..4), with one
// cell of colour 4 and one of colour 15, beside a column of colour 14 capped
// by one cell of colour 2 (records: type, x, colour, z, y).
std::string blockFile() {
  std::string s = "x 7\ny 3\nz 6\n";
  for (int x = 1; x <= 4; ++x)
    for (int z = 1; z <= 4; ++z)
      for (int y = 0; y <= 5; ++y) {
        int colour = -1;
        if (x == 1 && z == 3 && y == 3) colour = 4;
        if (x == 2 && z == 2 && y == 1) colour = 15;
        s += "p " + std::to_string(x) + " " + std::to_string(colour) + " " + std::to_string(z) + " " +
             std::to_string(y) + "\n";
      }
  s += "p 5 14 1 0\np 5 14 1 1\np 5 14 1 2\np 5 2 1 3\nend\n";
  return s;
}

TEST(QnvsBricks, BlockMergesIntoBricksByTheLayerRules) {
  qntest::TempDir dir;
  dir.write("block.qnvs", blockFile());
  std::ifstream sample(std::string(QN_ASSET_DIR) + "tst.json");
  json s = qntest::baseSettings(dir.path());
  s["format"] = "qnvs";
  s["filepath"] = dir.file("block.qnvs");
  s["parts"] = json::array({"3001"});
  s["colors"] = json::parse(sample).at("colors");
  s["neutral"] = 71;
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {s.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  auto at = std::find(lines.begin(), lines.end(), "Instantiated parts");
  ASSERT_NE(at, lines.end()) << r.out;
  ASSERT_GE(lines.end() - at, 9) << r.out;
  // Layer 0 runs backward with the turned box first: the brick at (3, 0, 1)
  // took colour 14 from (5, 0, 1) in its failing first-axis test, the one at
  // (1, 0, 1) colour 15 from its own box. Layer 3 runs forward: the brick at
  // (1, 3, 1) lies along the first axis but took colour 4 from its turned box.
  // The column of 14 is one 1 x 1 brick, its cap stays a 1 x 1 plate.
  const std::vector<std::string> report(at, at + 6);
  EXPECT_EQ(report, (std::vector<std::string>{"Instantiated parts", "", "Placed 4 of part 3001 Brick 2 x 4",
                                              "Placed 1 of part 3005 Brick 1 x 1",
                                              "Placed 1 of part 3024 Plate 1x1", ""}));
  EXPECT_EQ(at[6], "Writing file");
  const std::string& result = lines.back();
  EXPECT_TRUE(qntest::likeLayout(result,
                                 "*QuarnelWorking??.??.??.ldr - 6 - Created a model with dimensions 5 x 2 x 4 studs "
                                 "using 6 elements in 2 shapes.$Time elapsed: *"))
      << result;
  const std::string path = result.substr(0, result.find(" - "));
  std::vector<std::string> file = fileLines(path);
  ASSERT_FALSE(file.empty());
  file.erase(file.begin());  // the header
  EXPECT_EQ(file, (std::vector<std::string>{
                      "1 2 110.0 -32.0 30.0 1 0 0 0 1 0 0 0 1 3024.dat",
                      "1 14 80.0 -24.0 60.0 0 0 1 0 1 0 -1 0 0 3001.dat",
                      "1 15 40.0 -24.0 60.0 0 0 1 0 1 0 -1 0 0 3001.dat",
                      "1 4 60.0 -48.0 40.0 1 0 0 0 1 0 0 0 1 3001.dat",
                      "1 4 60.0 -48.0 80.0 1 0 0 0 1 0 0 0 1 3001.dat",
                      "1 14 110.0 -24.0 30.0 0 0 1 0 1 0 -1 0 0 3005.dat",
                  }));
}

// A column of nine plates (three bricks) beside one of six: in brick mode
// 3040 is a slope one brick high whose open side is the three cells beside
// its column, over a solid cell. Layers 0 and 3 have no room for it (the
// cells beside are solid); layer 6 has, over the shorter column.
TEST(QnvsBricks, BrickModeSlopeOverTheShorterColumn) {
  std::string file = "x 3\ny 4\nz 4\n";
  for (int y = 0; y <= 8; ++y) file += "p 1 4 1 " + std::to_string(y) + "\n";
  for (int y = 0; y <= 5; ++y) file += "p 1 4 2 " + std::to_string(y) + "\n";
  file += "end\n";
  qntest::TempDir dir;
  dir.write("slope.qnvs", file);
  json s = qntest::baseSettings(dir.path());
  s["format"] = "qnvs";
  s["filepath"] = dir.file("slope.qnvs");
  s["parts"] = json::array({"3040", "3004"});
  s["validate"] = false;
  s["connectivity"] = false;
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {s.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  auto at = std::find(lines.begin(), lines.end(), "Instantiated parts");
  ASSERT_NE(at, lines.end()) << r.out;
  ASSERT_GE(lines.end() - at, 6) << r.out;
  EXPECT_EQ(std::vector<std::string>(at, at + 6),
            (std::vector<std::string>{"Instantiated parts", "", "Placed 1 of part 3040 Slope 1x2",
                                      "Placed 2 of part 3004 Brick 1 x 2", "", "Writing file"}));
  const std::string& result = lines.back();
  EXPECT_TRUE(qntest::likeLayout(result,
                                 "*QuarnelWorking??.??.??.ldr - 3 - Created a model with dimensions 1 x 3 x 2 studs "
                                 "using 3 elements in 2 shapes.$Time elapsed: *"))
      << result;
  std::vector<std::string> model = fileLines(result.substr(0, result.find(" - ")));
  ASSERT_FALSE(model.empty());
  model.erase(model.begin());
  EXPECT_EQ(model, (std::vector<std::string>{
                       "1 4 30.0 -72.0 30.0 -1 0 0 0 1 0 0 0 -1 3040.dat",
                       "1 4 30.0 -24.0 40.0 0 0 1 0 1 0 -1 0 0 3004.dat",
                       "1 4 30.0 -48.0 40.0 0 0 1 0 1 0 -1 0 0 3004.dat",
                   }));
}

}  // namespace
