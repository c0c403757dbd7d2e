// Generation driver: start-up, settings, mosaic source, sizing, the ordered
// pipeline, the summary and the result line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/core.h"

namespace qn {

// ---- settings -------------------------------------------------------------------

// args: the program's arguments after its name.
void readJSON(RunContext& ctx, const std::vector<std::string>& args);
// The built-in asset folder followed directly by "tst.json".
std::string fallbackSettingsPath(const RunContext& ctx);

// ---- start-up -------------------------------------------------------------------

void mosaicSetup(RunContext& ctx);
// Ends the run when the mosaic of n x n grid points, with its model and its
// subdivided faces, would not fit the run's memory limit or one grid's cells.
void refuseOversizedMosaic(RunContext& ctx, int64_t n);
void printStartupReport(RunContext& ctx);
// Sizing from maxDim (not for QNVS): scale, offsets and extents.
void sizeModel(RunContext& ctx);
// Ends the run when the grids of a model of these extents (studs, in floating
// point) would not fit the run's memory limit.
void refuseOversizedGrids(RunContext& ctx, double X, double Y, double Z);
// "Approx. %vGB RAM recommended" value, from the extents and the file size.
int64_t memoryRecommendationGB(bool snot, bool upsideDown, int64_t domx, int64_t domz, double fileBytes);
// The "Approx. %vGB RAM recommended" line of a sized model.
void memoryLine(RunContext& ctx);
void allocateGrids(RunContext& ctx);
void runStartup(RunContext& ctx, const std::vector<std::string>& args);

// ---- pipeline ---------------------------------------------------------------------

void forceOrient(RunContext& ctx, int orientation);
void backupOrient(RunContext& ctx);
void reorientUpsideDown(RunContext& ctx);
void lsSNOT(RunContext& ctx);
// The grids of a merge pass as pointList indices (grid number minus 1),
// ascending: 4 alone without SNOT, 0 to 4 with it, 0 to 5 with it and
// upside-down building.
std::vector<int> gridSequence(bool snot, bool upsideDown);
void runPipeline(RunContext& ctx);

// ---- summary ----------------------------------------------------------------------

extern const char* const kFailureText;
// The middle figure of the result line's dimensions: the height in whole
// bricks (three plates) and " B/3" for the B plates left over.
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
