/*
 * Ends a generator run. runQN calls startup, the pipeline, model writing and finishRun in that
 * order, and turns any exception into one error line and exit status 1. On success, finishRun
 * builds the summary from the context's extents and part counts, closes the model and removes the
 * temporary mosaic OBJ. On failure, the half-written model file is deleted too.
 */
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <ostream>

#include "driver/driver.h"
#include "landscape/landscape.h"
#include "output/output.h"

namespace qn {

const char* const kFailureText =
    "Generation has failed. Your model may be too small at the length you selected, or your 3D model file may "
    "have missing or corrupted data. $Please try importing your 3D model file into Blender and re-exporting it "
    "as an .obj, then reattempt generation with a desired maximum dimension of at least 20.$";

// Height is given in thirds: H is the inclusive span, printed as whole H/3 plus any remainder;
// largestY 7 and smallestY 0 give H 8, B 2, "2 2/3".
std::string heightText(int64_t largestY, int64_t smallestY) {
  const int64_t H = largestY - smallestY + 1;
  if (H < 0) return "0";
  const int64_t B = H % 3;
  std::string out = fmtV((H - B) / 3);
  if (B > 0) out += vf(" %v/3", B);
  return out;
}

std::string summaryText(RunContext& ctx, double elapsedSeconds) {
  const std::vector<int64_t>& hi = ctx.extentMax;
  const std::vector<int64_t>& lo = ctx.extentMin;
  // Spans are inclusive (max - min + 1), and an inverted extent clamps to 0.
  const int64_t X = std::max<int64_t>(hi[0] - lo[0] + 1, 0);
  const int64_t Z = std::max<int64_t>(hi[2] - lo[2] + 1, 0);
  // This changes ctx.partsPlaced[1] itself, so it must run only once per run; finishRun is its one
  // caller here.
  if (ctx.settings.brickMode) ctx.partsPlaced[1] -= 1;
  const int64_t E = ctx.partsPlaced[0], S = ctx.partsPlaced[1];
  std::string closing;
  // With no element placed, the run is reported as failed instead of giving dimensions.
  if (E != 0)
    closing = vf("Created a model with dimensions %v x %v x %v studs using %v element%v in %v shape%v.", X,
                 heightText(hi[1], lo[1]), Z, E, plural(E), S, plural(S));
  else
    closing = kFailureText;
  return closing + "$Time elapsed: " + elapsedText(elapsedSeconds);
}

void finishRun(RunContext& ctx) {
  // Time is taken before the model is closed, so closing is not counted.
  const double elapsed = std::chrono::duration<double>(Clock::now() - ctx.startTime).count();
  const std::string closing = summaryText(ctx, elapsed);
  closeModel(ctx);
  if (!ctx.tempMosaicObjPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(ctx.tempMosaicObjPath, ec);
  }
  say(ctx, "FINISHED");
  // In mosaic mode the last field is the aspect ratio, not the summary.
  const std::string third = ctx.settings.mosaic ? fmtV(ctx.mAspectRatio) : closing;
  say(ctx, vf("%v - %v - %v", oneLine(ctx.settings.tempFileName), ctx.partsPlaced[0], third));
}

int runQN(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RunContext ctx(out, err);
  return runQN(ctx, args);
}

int runQN(RunContext& ctx, const std::vector<std::string>& args) {
  std::ostream& err = *ctx.err;
  try {
    runStartup(ctx, args);
    runPipeline(ctx);
    writeModel(ctx, lsObjectPlace);
    finishRun(ctx);
    return 0;
  } catch (const RunAbort& a) {
    // One line, even when a text from the settings holds a line break.
    err << oneLine(a.line) << '\n';
  } catch (const std::bad_alloc&) {
    err << logPrefix(Clock::now()) << " Out of memory: the model is too large for this machine\n";
  } catch (const std::exception& e) {
    // A fault of ours, not of the input; it still ends like a refusal.
    err << logPrefix(Clock::now()) << " internal error: " << oneLine(e.what()) << '\n';
  } catch (...) {
    err << logPrefix(Clock::now()) << " internal error: unknown exception\n";
  }
  err.flush();
  // Never leave a half result or the mosaic's temporary model behind.
  std::error_code ec;
  // An open model file counts as half written; it is closed before removal, and removal errors go
  // to ec so cleanup never throws.
  if (ctx.modelFileOpen) {
    closeModel(ctx);
    std::filesystem::remove(ctx.settings.tempFileName, ec);
  }
  if (!ctx.tempMosaicObjPath.empty()) std::filesystem::remove(ctx.tempMosaicObjPath, ec);
  return 1;
}

}  // namespace qn
