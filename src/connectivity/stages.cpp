#include "connectivity/connectivity.h"

namespace qn {

void processConnectivity(RunContext&) {}
int64_t analyzeConnectivity(RunContext& ctx, bool) { return static_cast<int64_t>(ctx.disconnected.size()); }
void reconnect(RunContext&, int64_t) {}
int64_t cull(RunContext&) { return 0; }

}  // namespace qn
