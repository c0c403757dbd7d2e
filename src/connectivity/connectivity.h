// Connectivity: connection graph, chunk analysis, repair, cull.
#pragma once

#include "core/core.h"

namespace qn {

// Box cell lists of every "brick", "plate" and part 3024.
void generateBPConnectivityData(Catalogue& cat);
void processConnectivity(RunContext& ctx);
// Returns the number of disconnected instances.
int64_t analyzeConnectivity(RunContext& ctx, bool print);
void reconnect(RunContext& ctx, int64_t iteration);
// Returns the number of instances removed.
int64_t cull(RunContext& ctx);

}  // namespace qn
