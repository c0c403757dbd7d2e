// The ground every stage stands on: the run context with its grids and
// records, the console and the fatal path, the grid-to-model coordinates.
// Nothing here knows of settings loading, start-up, the pipeline or the
// summary.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "core/face_rules.h"
#include "core/files.h"
#include "core/model.h"
#include "core/util.h"

namespace qn {

// ---- console and fatal path ----------------------------------------------------

// One report line: the text, a line break, flushed at once for the front end.
void say(RunContext& ctx, const std::string& text);
// The text as it is, without an added line break.
void sayBare(RunContext& ctx, const std::string& text);

// Thrown to end a run with exit status 1; runQN writes `line` to the error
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
// The progress rule of every long pass: makeLine() is built and printed
// only when a progress line is due.
template <class F>
void progress(RunContext& ctx, F&& makeLine) {
  if (progressDue(ctx)) say(ctx, makeLine());
}

// Model-frame coordinates of cell (mx, my, mz) of orientation grid oid: the
// cell's centre along the stud axes, its face toward the studs along the
// plate axis. Empty for a grid number outside 1 to 6.
std::vector<double> getAbsoluteCoordinates(const RunContext& ctx, int oid, int64_t mx, int64_t my, int64_t mz);

// ---- memory limits ---------------------------------------------------------------

// What the grids of a model of extents X x Y x Z studs would take, worked
// out in floating point so that no extent has to fit an integer first.
struct GridNeed {
  double bytes = 0;             // every grid the run allocates
  double largestGridCells = 0;  // cells of its largest grid
};
GridNeed gridNeed(const Settings& s, double X, double Y, double Z);
// A cell links its voxel by a 32-bit index; every grid is held to that
// bound.
inline constexpr double kMostGridCells = 2147483647.0;
// Why a model is refused for its grids: `bytes` (its grids and what is held
// beside them) beyond `limit`, or else a grid past the cells a link can
// address, which the line names instead of the machine's memory.
enum class GridRefusal { None, Memory, Cells };
GridRefusal gridRefusal(const GridNeed& need, double bytes, double limit);
// What a model may take of `limit`, the memory the run may use: its grids
// and what is held beside them (a mosaic's model, the subdivision's pieces)
// get four fifths, and the refusals name that share as the machine's memory.
double memoryForModel(double limit);
// Bytes as whole gigabytes in plain digits ("76 GB", "1764781 GB") below
// 10^15 GB, tenths below one ("0.3 GB"), and "more than 10^15 GB" from there
// on; with `decimals` of 0 or more, that many decimals below 10^15 GB.
std::string gigabytes(double bytes, int decimals = -1);
// An estimate of bytes: "about 76 GB", or "more than 10^15 GB".
std::string aboutGigabytes(double bytes, int decimals = -1);
// The decimals for the figures of a memory refusal, so that what the model
// needs (the sum of `need`, each part printed) reads larger than `free`:
// -1, the plain form, where it already does, else the fewest that make it.
int refusalDecimals(std::initializer_list<double> need, double free);
// The setting that sizes a mesh model: "obj_scale_factor" with "obj_scale"
// on, where "base_size" plays no part, else "base_size".
const char* sizingKey(const Settings& s);

// Records a stage name when the run keeps a stage log.
inline void trace(RunContext& ctx, const std::string& name) {
  if (ctx.stageLog) ctx.stageLog->push_back(name);
}

}  // namespace qn
