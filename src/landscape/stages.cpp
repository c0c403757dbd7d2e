/*
 * Landscape stage entry points with empty bodies: each takes the run context, some also take a
 * grid or two strings, and none of them changes anything.
 */
#include "landscape/landscape.h"

namespace qn {

void lsFill5(RunContext&) {}
void lsFillN(RunContext&, OrientGrid&) {}
void lsFixTiles(RunContext&, OrientGrid&) {}
void lsTileSurface(RunContext&, OrientGrid&) {}
void lsFixMaterialGaps(RunContext&, OrientGrid&) {}
void lsObjectReplace(RunContext&, const std::string&, const std::string&) {}
void lsSkin(RunContext&, OrientGrid&) {}
void lsRecolorInterior(RunContext&) {}
void lsRestructureUnderstructure(RunContext&) {}
void lsObjectPlace(RunContext&) {}

}  // namespace qn
