// Landscape mode: data loader, terrain, materials, dressing, objects,
// understructure.
#pragma once

#include <string>

#include "core/core.h"

namespace qn {

void lsSetup(RunContext& ctx);
void lsVoxelCascade(RunContext& ctx);
void lsElevation(RunContext& ctx);
void lsEdgeSNOT(RunContext& ctx);
void lsFill5(RunContext& ctx);
void lsFillN(RunContext& ctx, OrientGrid& grid);
void lsFixTiles(RunContext& ctx, OrientGrid& grid);
void lsMaterialEdgeFeather(RunContext& ctx, OrientGrid& grid);
void lsPatch(RunContext& ctx);
void lsPatchApply(RunContext& ctx, OrientGrid& grid);
void lsTileSurface(RunContext& ctx, OrientGrid& grid);
void lsFixMaterialGaps(RunContext& ctx, OrientGrid& grid);
void lsSUVoxels(RunContext& ctx);
void lsObjectReplace(RunContext& ctx, const std::string& object, const std::string& material);
void lsSkin(RunContext& ctx, OrientGrid& grid);
void lsRecolorInterior(RunContext& ctx);
void lsRestructureUnderstructure(RunContext& ctx);
void lsObjectPlace(RunContext& ctx);

}  // namespace qn
