#include "landscape/landscape.h"

namespace qn {

void lsSetup(RunContext&) {}
void lsVoxelCascade(RunContext&) {}
void lsElevation(RunContext&) {}
void lsEdgeSNOT(RunContext&) {}
void lsFill5(RunContext&) {}
void lsFillN(RunContext&, OrientGrid&) {}
void lsFixTiles(RunContext&, OrientGrid&) {}
void lsMaterialEdgeFeather(RunContext&, OrientGrid&) {}
void lsPatch(RunContext&) {}
void lsPatchApply(RunContext&, OrientGrid&) {}
void lsTileSurface(RunContext&, OrientGrid&) {}
void lsFixMaterialGaps(RunContext&, OrientGrid&) {}
void lsSUVoxels(RunContext&) {}
void lsObjectReplace(RunContext&, const std::string&, const std::string&) {}
void lsSkin(RunContext&, OrientGrid&) {}
void lsRecolorInterior(RunContext&) {}
void lsRestructureUnderstructure(RunContext&) {}
void lsObjectPlace(RunContext&) {}

}  // namespace qn
