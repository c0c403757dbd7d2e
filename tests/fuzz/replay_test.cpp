// Every seed and every kept input goes through the fuzz targets in the
// ordinary test run: an input that once crashed, hung or over-allocated a
// reader must end cleanly for good.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/seeds.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (no header of the compiler
// declares them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

namespace fs = std::filesystem;

// The fuzz run's limits (scripts/fuzz): an input still running after 10 s
// is a hang, and a single allocation above 1024 MB is a finding.
constexpr double kHangSeconds = 10;
constexpr size_t kLargestAllocation = size_t{1024} << 20;

// The input being fed, named for the report of an allocation above the
// limit; null between inputs.
std::atomic<const char*> feeding{nullptr};

#if defined(__SANITIZE_ADDRESS__)
void stopAtLargeAllocation(const volatile void*, size_t size) {
  const char* input = feeding.load(std::memory_order_relaxed);
  if (!input || size <= kLargestAllocation) return;
  // Stopped before a single page of it is touched: a reader that asks for
  // 20 GB again must not take a shared machine's memory to show it. The
  // test process ends as at a crash, which fails the test.
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%s: a single allocation of %zu bytes, above the fuzz run's %zu\n",
                              input, size, kLargestAllocation);
  if (n > 0 && ::write(2, line, static_cast<size_t>(n)) < 0) std::abort();
  std::abort();
}

// The runtime takes a pair of hooks or none.
void onFree(const volatile void*) {}

const bool kAllocationsWatched = __sanitizer_install_malloc_and_free_hooks(stopAtLargeAllocation, onFree) != 0;
#else
// Without the sanitizer runtime only a crash, an exception or a hang shows.
const bool kAllocationsWatched = true;
#endif

// Processor time of the calling thread, the one the targets run on.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void feed(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string input = target + "/" + name;
  SCOPED_TRACE(input);
  ASSERT_TRUE(kAllocationsWatched);
  // A sanitizer report ends the process before the test can name the input,
  // so the name goes first, unbuffered; the console shows it only when the
  // test fails.
  std::fprintf(stderr, "feeding %s\n", input.c_str());
  const double start = threadSeconds();
  feeding = input.c_str();
  // Anything but the run's own refusal escapes the target and fails here.
  EXPECT_NO_THROW(qnfuzz::targets().at(target)(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  feeding = nullptr;
  // Judged by this thread's processor time, not the wall clock: on a machine
  // shared with other builds the wall clock counts their time too. The
  // sanitized build is slower than the fuzz build, so only a clear hang
  // shows here.
  EXPECT_LT(threadSeconds() - start, kHangSeconds);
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
  bool any = false;
  for (const auto& e : fs::directory_iterator(root)) {
    const std::string entry = e.path().filename().string();
    // Inputs live only in a target's folder: one anywhere else is never fed.
    if (!e.is_directory()) {
      EXPECT_EQ(entry, "README");
      continue;
    }
    ASSERT_TRUE(qnfuzz::targets().count(entry)) << "no fuzz target named " << entry;
    for (const auto& f : fs::directory_iterator(e.path())) {
      EXPECT_TRUE(f.is_regular_file()) << f.path();
      if (!f.is_regular_file()) continue;
      feed(entry, f.path().filename().string(), bytesOf(f.path()));
      any = true;
    }
  }
  // An empty folder would pass while checking nothing.
  EXPECT_TRUE(any) << "no kept input under " << root;
}

}  // namespace
