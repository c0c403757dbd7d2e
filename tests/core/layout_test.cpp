// Every folder under src/ includes only itself and the folders below it, so
// the ground (core/) never depends on a stage and no stage on the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Bottom to top; the estimator stands on core/ alone.
const std::map<std::string, int> kRank = {{"core", 0},      {"catalogue", 1},    {"import", 2},
                                          {"voxel", 3},     {"output", 4},       {"placement", 5},
                                          {"connectivity", 6}, {"landscape", 7}, {"driver", 8}};

bool allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  if (from == "estimator") return to == "core";
  auto f = kRank.find(from), t = kRank.find(to);
  return f != kRank.end() && t != kRank.end() && t->second < f->second;
}

TEST(Layout, IncludesPointOnlyDownward) {
  const fs::path src = fs::path(QN_TEST_DATA) / ".." / ".." / "src";
  ASSERT_TRUE(fs::is_directory(src));
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    const std::string from = fs::relative(e.path(), src).begin()->string();
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const std::string target = line.substr(10, line.find('"', 10) - 10);
      const std::string to = target.substr(0, target.find('/'));
      EXPECT_TRUE(allowed(from, to)) << e.path() << " includes " << target;
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
