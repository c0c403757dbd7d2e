#include "placement/placement.h"

namespace qn {

void replaceSB(RunContext&, int64_t, OrientGrid&, const OrientRow&, bool) {}
void replaceSNOT(RunContext&, int64_t, OrientGrid&, const OrientRow&, bool) {}
void replaceSlope(RunContext&, int64_t, OrientGrid&, bool) {}
void tileOver(RunContext&, OrientGrid&) {}
void replaceT(RunContext&, int64_t, OrientGrid&, bool) {}
void replaceN(RunContext&, int64_t, OrientGrid&, bool, bool) {}
void replaceNSkin(RunContext&, int64_t, const OrientRow&) {}
void brickTransform(RunContext&, OrientGrid&) {}

}  // namespace qn
