// Connectivity: connection graph, chunk analysis, repair, cull.
#pragma once

#include <array>
#include <compare>
#include <string>
#include <vector>

#include "core/core.h"

namespace qn {

// Box cell lists of every "brick", "plate" and part 3024.
void generateBPConnectivityData(Catalogue& cat);

// ---- connection graph --------------------------------------------------------------

// Rebuilds currentParts (every valid instance, parts in placement order) and
// every part's link lists from the grids as they stand.
void processConnectivity(RunContext& ctx);
// The instance a side stud holds: `pti` its target cell and `ai` the part's
// own cell beside it (offsets from the anchor), `vo` the row offset in
// plates. The zero identity when it holds nothing.
PiID getSNOTConnected(const RunContext& ctx, const Cell& pti, const Cell& ai, int orient, int64_t ix, int64_t iy,
                      int64_t iz, int64_t vo);

// Whether (p, i) names an instance that has a record and is still valid. No
// lookup creates a record or a list entry.
bool instanceValid(const Catalogue& cat, int64_t p, int64_t i);
// The links of an instance; empty for one without a record or an entry.
const std::vector<PiID>& linksOf(const Catalogue& cat, const PiID& id);
// One number per instance (part number and index), for sets of instances.
inline uint64_t instanceKey(int64_t p, int64_t i) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p)) << 32) | static_cast<uint32_t>(i);
}
// Whether a link list names instance i of part p.
inline bool listsInstance(const std::vector<PiID>& list, int64_t p, int64_t i) {
  for (const PiID& e : list)
    if (e.p == p && e.i == i) return true;
  return false;
}

// ---- chunk analysis ----------------------------------------------------------------

// Splits currentParts into chunks over mutual links, keeps the "c_chunks"
// largest and lists every other instance in ctx.disconnected. Returns that
// number; prints the report when `print`.
int64_t analyzeConnectivity(RunContext& ctx, bool print);
// The same, handing out the chunks in the order found.
int64_t analyzeConnectivity(RunContext& ctx, bool print, std::vector<std::vector<PiID>>& chains);

// ---- repair --------------------------------------------------------------------------

// One priority cell: indices 0, 1, 2 and the grid number minus 1.
using PriorityCell = std::array<int64_t, 4>;
// Breaks `inst` and its face neighbours of its own grid into 1 x 1
// placeholders (a bracket's flange too); returns the cells of `inst` that lie
// inside its grid, where the repair tries parts first.
std::vector<PriorityCell> breakPartAdjacents(RunContext& ctx, const PiID& inst);
// One repair iteration over ctx.disconnected.
void reconnect(RunContext& ctx, int64_t iteration);

// The repair after the first analysis: up to "c_iterations" iterations over
// ctx.disconnected, stopping once every instance is connected, then the
// improvement line. Once the model comes back to a state it was in, only the
// iterations of that cycle that the last one falls in are run: the file and
// the report are those of running every iteration.
void repairConnectivity(RunContext& ctx);

// A 128-bit hash of the state the repair iteration `nextIteration` starts
// from: everything that iteration and the stages after the repair read, with
// each instance named by its rank among the valid instances of its part
// rather than by its number. That is the valid instances, whether each part
// has made any instance (ct > 0, which the writer's report of the 1 x 1
// placeholders reads after the repair), the cells of the grids in use, the
// voxels' cell counts, ctx.disconnected, and the iteration's parity and
// whether it is one of the first two. Instance numbers only find records,
// tell instances apart and order a part's instances, and new instances are
// numbered after all earlier ones, so two equal states continue alike,
// iteration by iteration; two states with equal hashes are taken to be equal.
struct RepairStateHash {
  uint64_t a = 0, b = 0;
  auto operator<=>(const RepairStateHash&) const = default;
};
RepairStateHash repairStateHash(const RunContext& ctx, int64_t nextIteration);

// ---- cull ----------------------------------------------------------------------------

// One cull pass; returns the number of instances removed.
int64_t cull(RunContext& ctx);

// ---- checks --------------------------------------------------------------------------

// The first cell that a valid instance occupies but that is not solid or
// names another instance, described; empty when there is none.
std::string firstStrayCell(const RunContext& ctx);

}  // namespace qn
