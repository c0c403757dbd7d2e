/*
 * Writes the run's console output: report lines and bare text go to ctx.out and warnings, folded
 * to one line, go to ctx.err, each flushed at once. Fatal ends and orderly stops throw RunAbort,
 * and progress lines are throttled by a clock kept in the context.
 */
#include <ostream>

#include "core/core.h"

namespace qn {

void say(RunContext& ctx, const std::string& text) {
  *ctx.out << text << '\n';
  ctx.out->flush();
}

void sayBare(RunContext& ctx, const std::string& text) {
  *ctx.out << text;
  ctx.out->flush();
}

void fatal(RunContext&, const std::string& message) { throw RunAbort{logPrefix(Clock::now()) + " " + message}; }

void stopRun(const std::string& line) { throw RunAbort{line}; }

void warn(RunContext& ctx, const std::string& text) {
  // One line each, whatever a path or a name from the input holds.
  *ctx.err << oneLine(text) << '\n';
  ctx.err->flush();
}

bool progressDue(RunContext& ctx) {
  Clock::time_point now = Clock::now();
  // This is strictly greater, so at exactly the interval no line is due, and the clock resets only
  // when a line is.
  if (std::chrono::duration<double>(now - ctx.printRefreshClock).count() > kPrintIntervalSeconds) {
    ctx.printRefreshClock = now;
    return true;
  }
  return false;
}

void progress(RunContext& ctx, const std::string& line) {
  if (progressDue(ctx)) say(ctx, line);
}

}  // namespace qn
