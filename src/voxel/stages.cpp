#include "voxel/voxel.h"

namespace qn {

void gridGen(RunContext&, int) {}
void edgeFill(RunContext&, OrientGrid&) {}
void snotInterior(RunContext&, OrientGrid&) {}
void snotInterior2(RunContext&) {}
void fixTiles(RunContext&, OrientGrid&) {}
void voidInterior(RunContext&) {}

}  // namespace qn
