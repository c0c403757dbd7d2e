// Landscape mode: data loader, terrain, materials, dressing, objects,
// understructure.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"

namespace qn {

// ---- landscape data ----------------------------------------------------------------

// Registers the default material "0", reads the material table, then loads
// every object the materials name and one level of their alternates. A file
// that cannot be read or is malformed ends the run: its path on the console,
// then the fatal line.
void lsSetup(RunContext& ctx);
// The material table, one material per row after the header.
void lsMaterialLoad(RunContext& ctx);
// One object file into lsObjectDataDict under `name`.
void lsObjectLoad(RunContext& ctx, const std::string& name);
// Rotations 1 to 3 of an object from rotation 0 (copies when rotation-locked).
void lsCompleteTurns(LsObjectDataT& object);
// The number form of the landscape files: an optional sign and digits (an
// integer saturates at the 64-bit range), a real with an optional fraction
// and exponent (beyond the double range an infinity); anything else is 0.
int64_t lsInteger(std::string_view field);
double lsReal(std::string_view field);
// A ";"-list of integers; an empty column is one entry, 0.
std::vector<int64_t> lsIntegerList(std::string_view column);

// ---- terrain and materials --------------------------------------------------------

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
// The neighbour offsets of the gap filling: the cube [-5, 5]^3, nearest
// first, equal distances by dx, then dy, then dz.
const std::vector<std::array<int64_t, 3>>& lsGapOffsets();
void lsSUVoxels(RunContext& ctx);
void lsObjectReplace(RunContext& ctx, const std::string& object, const std::string& material);
void lsSkin(RunContext& ctx, OrientGrid& grid);
void lsRecolorInterior(RunContext& ctx);
// Enclosed 1 x 1 plate placeholders of one grid take the neutral colour.
void lsRecolorPlates(RunContext& ctx, OrientGrid& grid);
void lsRestructureUnderstructure(RunContext& ctx);
void lsObjectPlace(RunContext& ctx);

}  // namespace qn
