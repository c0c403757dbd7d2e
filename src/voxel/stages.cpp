/*
 * Two stage entry points whose bodies leave the run context and grid untouched.
 */
#include "voxel/voxel.h"

namespace qn {

void gridGen(RunContext&, int) {}
void edgeFill(RunContext&, OrientGrid&) {}

}  // namespace qn
