/*
 * Defines replaceSB and replaceSNOT with empty bodies, so calling either leaves its arguments
 * unchanged.
 */
#include "placement/placement.h"

namespace qn {

void replaceSB(RunContext&, int64_t, OrientGrid&, const OrientRow&, bool) {}
void replaceSNOT(RunContext&, int64_t, OrientGrid&, const OrientRow&, bool) {}

}  // namespace qn
