// The progress rule shared by every long pass.
#include <gtest/gtest.h>

#include <sstream>

#include "core/core.h"

namespace qn {
namespace {

// Building the text through a counted callable lets the test prove that the line is only built
// when it is printed.
TEST(Progress, PrintsAtMostOncePerSecondAndBuildsTheLineOnlyThen) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  int built = 0;
  auto line = [&](const char* text) {
    return [&built, text] {
      ++built;
      return std::string(text);
    };
  };
  // With the refresh clock set to now, the call falls inside the one-second window, so nothing
  // prints.
  ctx.printRefreshClock = Clock::now();
  progress(ctx, line("Scoped 12.5% of points for object 1"));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(built, 0);
  // Backdated by 1001 ms, the clock is past the second, so this call prints.
  ctx.printRefreshClock = Clock::now() - std::chrono::milliseconds(1001);
  progress(ctx, line("Scoped 50% of points for object 1"));
  EXPECT_EQ(out.str(), "Scoped 50% of points for object 1\n");
  // The print just made restarts the window, so this call, made at once, prints nothing and never
  // builds its line.
  progress(ctx, line("Scoped 60% of points for object 1"));
  EXPECT_EQ(out.str(), "Scoped 50% of points for object 1\n");
  EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace qn
