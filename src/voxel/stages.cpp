#include "voxel/voxel.h"

namespace qn {

void edgeGenV(RunContext&) {}
void vGen(RunContext&) {}
void orient(RunContext&) {}
void snotPostprocessExterior(RunContext&) {}
void snotPostprocessInterior(RunContext&) {}
void replacementInterior(RunContext&) {}
void levelSmooth(RunContext&) {}
void edgeGenS(RunContext&, OrientGrid&) {}
void gridGen(RunContext&, int) {}
void edgeFill(RunContext&, OrientGrid&) {}
void snotInterior(RunContext&, OrientGrid&) {}
void snotInterior2(RunContext&) {}
void fixTiles(RunContext&, OrientGrid&) {}
void voidInterior(RunContext&) {}

}  // namespace qn
