// Every seed and every kept fuzz finding goes through the fuzz targets in the
// ordinary test run: an input that once crashed, hung or over-allocated
// must end cleanly for good.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/seeds.h"

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void feed(const std::string& target, const std::string& name, const std::string& bytes) {
  SCOPED_TRACE(target + " " + name);
  const auto start = std::chrono::steady_clock::now();
  // Anything but the run's own refusal escapes the target and fails here.
  EXPECT_NO_THROW(qnfuzz::targets().at(target)(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // The fuzz run counts 10 s as a hang; the sanitized build is slower, so
  // only a clear hang shows here.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
}

TEST(FuzzReplay, SeedsEndCleanly) {
  for (const auto& [target, fn] : qnfuzz::targets()) {
    const qnfuzz::Seeds seeds = qnfuzz::seedsFor(target);
    EXPECT_FALSE(seeds.empty()) << target;
    for (const auto& [name, bytes] : seeds) feed(target, name, bytes);
  }
}

TEST(FuzzReplay, KeptFindingsEndCleanly) {
  const fs::path root = fs::path(QN_TEST_DATA) / "fuzz";
  ASSERT_TRUE(fs::exists(root / "README"));
  for (const auto& e : fs::directory_iterator(root)) {
    if (!e.is_directory()) continue;
    const std::string target = e.path().filename().string();
    ASSERT_TRUE(qnfuzz::targets().count(target)) << "no fuzz target named " << target;
    for (const auto& f : fs::directory_iterator(e.path()))
      if (f.is_regular_file()) feed(target, f.path().filename().string(), bytesOf(f.path()));
  }
}

}  // namespace
