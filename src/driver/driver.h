// Generation driver: start-up, settings, mosaic source, sizing, the ordered
// pipeline, the summary and the result line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "driver/model.h"

namespace qn {

// ---- console and fatal path ----------------------------------------------------

// One report line: the text, a line break, flushed at once for the front end.
void say(RunContext& ctx, const std::string& text);
// The text as it is, without an added line break.
void sayBare(RunContext& ctx, const std::string& text);

// Thrown to end a run with exit status 1; main writes `line` to the error
// stream. Nothing after the throw point is written.
struct RunAbort {
  std::string line;
};
// The fatal logger: date and time prefix, then the message.
[[noreturn]] void fatal(RunContext& ctx, const std::string& message);
// An orderly stop: the line as it is.
[[noreturn]] void stopRun(const std::string& line);
// A warning that is not part of the console protocol.
void warn(RunContext& ctx, const std::string& text);

// Throttled progress: true, with the shared clock reset, when strictly more
// than a second has passed since the last progress line.
bool progressDue(RunContext& ctx);
// Prints `line` when a progress line is due.
void progress(RunContext& ctx, const std::string& line);

// Model-frame coordinates of cell (mx, my, mz) of orientation grid oid: the
// cell's centre along the stud axes, its face toward the studs along the
// plate axis. Empty for a grid number outside 1 to 6.
std::vector<double> getAbsoluteCoordinates(const RunContext& ctx, int oid, int64_t mx, int64_t my, int64_t mz);

// ---- settings -------------------------------------------------------------------

// args: the program's arguments after its name.
void readJSON(RunContext& ctx, const std::vector<std::string>& args);
// The built-in asset folder followed directly by "tst.json".
std::string fallbackSettingsPath(const RunContext& ctx);

// ---- start-up -------------------------------------------------------------------

void mosaicSetup(RunContext& ctx);
void printStartupReport(RunContext& ctx);
// Sizing from maxDim (not for QNVS): scale, offsets and extents.
void sizeModel(RunContext& ctx);
// "Approx. %vGB RAM recommended" value, from the extents and the file size.
int64_t memoryRecommendationGB(bool snot, bool upsideDown, int64_t domx, int64_t domz, double fileBytes);
void allocateGrids(RunContext& ctx);
void runStartup(RunContext& ctx, const std::vector<std::string>& args);

// Records a stage name when the run keeps a stage log.
inline void trace(RunContext& ctx, const std::string& name) {
  if (ctx.stageLog) ctx.stageLog->push_back(name);
}

// ---- pipeline ---------------------------------------------------------------------

void forceOrient(RunContext& ctx, int orientation);
void backupOrient(RunContext& ctx);
void reorientUpsideDown(RunContext& ctx);
void lsSNOT(RunContext& ctx);
// Visits pointList indices of a merge pass in ascending order.
std::vector<int> gridSequence(bool snot, bool upsideDown);
void runPipeline(RunContext& ctx);

// ---- summary ----------------------------------------------------------------------

extern const char* const kFailureText;
// "%v x %v%v x %v" height part: whole thirds and the " B/3" fraction.
std::string heightText(int64_t largestY, int64_t smallestY);
std::string summaryText(RunContext& ctx, double elapsedSeconds);
void finishRun(RunContext& ctx);

// ---- whole run ----------------------------------------------------------------------

// Runs the generator; returns the exit status.
int runQN(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same on a run context the caller prepared (tests keep a stage log or
// point the built-in asset folder elsewhere).
int runQN(RunContext& ctx, const std::vector<std::string>& args);

}  // namespace qn
