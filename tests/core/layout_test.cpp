// Every folder under src/ includes only itself and the folders below it, so
// the ground (core/) never depends on a stage and no stage on the driver.
// The estimator includes only three headers of core/, which include no other
// header of the project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top; the estimator stands on core/ alone.
const std::map<std::string, int> kRank = {{"core", 0},      {"catalogue", 1},    {"import", 2},
                                          {"voxel", 3},     {"output", 4},       {"placement", 5},
                                          {"connectivity", 6}, {"landscape", 7}, {"driver", 8}};

// The headers of core/ the estimator may include.
const std::set<std::string> kEstimatorHeaders = {"core/util.h", "core/files.h", "core/face_rules.h"};

fs::path srcRoot() { return fs::path(QN_TEST_DATA) / ".." / ".." / "src"; }

// The targets of the file's `#include "..."` lines, as written.
std::vector<std::string> projectIncludes(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#include \"", 0) != 0) continue;
    out.push_back(line.substr(10, line.find('"', 10) - 10));
  }
  return out;
}

bool allowed(const std::string& from, const std::string& target) {
  const std::string to = target.substr(0, target.find('/'));
  if (from == to) return true;
  if (from == "estimator") return kEstimatorHeaders.count(target) > 0;
  auto f = kRank.find(from), t = kRank.find(to);
  return f != kRank.end() && t != kRank.end() && t->second < f->second;
}

TEST(Layout, IncludesPointOnlyDownward) {
  const fs::path src = srcRoot();
  ASSERT_TRUE(fs::is_directory(src));
  int files = 0, estimatorFiles = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    const std::string from = fs::relative(e.path(), src).begin()->string();
    if (from == "estimator") ++estimatorFiles;
    for (const std::string& target : projectIncludes(e.path()))
      EXPECT_TRUE(allowed(from, target)) << e.path() << " includes " << target;
  }
  EXPECT_GT(files, 50);
  EXPECT_GT(estimatorFiles, 0);
}

// What the estimator includes from core/ brings nothing else of the project
// with it.
TEST(Layout, EstimatorHeadersIncludeNoOtherProjectHeader) {
  for (const std::string& header : kEstimatorHeaders) {
    const fs::path file = srcRoot() / header;
    ASSERT_TRUE(fs::is_regular_file(file)) << header;
    for (const std::string& target : projectIncludes(file))
      EXPECT_TRUE(kEstimatorHeaders.count(target) > 0) << header << " includes " << target;
  }
}

}  // namespace
