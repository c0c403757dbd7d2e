// Voxel analysis: inside test, coarse voxel grid, stud directions, surface
// plating, grid fills, tile fix, model extent, hollowing.
#pragma once

#include "driver/model.h"

namespace qn {

// The one way a 1 x 1 placeholder (part 3024 or 3070) is made: its identity
// goes into the cell and into the part record, with a valid placeholder
// instance. The caller sets the cell's state and colour.
void makePlaceholder(Catalogue& cat, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int64_t partNumber);

void voxelStamp(RunContext& ctx, OrientGrid& grid);
void edgeGenV(RunContext& ctx);
void vGen(RunContext& ctx);
void orient(RunContext& ctx);
void snotPostprocessExterior(RunContext& ctx);
void snotPostprocessInterior(RunContext& ctx);
void replacementInterior(RunContext& ctx);
void levelSmooth(RunContext& ctx);
void edgeGenS(RunContext& ctx, OrientGrid& grid);
// The interior fill of orientation grid g (oneGen .. sixGen).
void gridGen(RunContext& ctx, int g);
inline void oneGen(RunContext& ctx) { gridGen(ctx, 1); }
inline void twoGen(RunContext& ctx) { gridGen(ctx, 2); }
inline void threeGen(RunContext& ctx) { gridGen(ctx, 3); }
inline void fourGen(RunContext& ctx) { gridGen(ctx, 4); }
inline void fiveGen(RunContext& ctx) { gridGen(ctx, 5); }
inline void sixGen(RunContext& ctx) { gridGen(ctx, 6); }
void edgeFill(RunContext& ctx, OrientGrid& grid);
void snotInterior(RunContext& ctx, OrientGrid& grid);
void snotInterior2(RunContext& ctx);
void fixTiles(RunContext& ctx, OrientGrid& grid);
// Interior hollowing with the support grid ("void").
void voidInterior(RunContext& ctx);
// The largest and smallest x, y, z of the filled cells, into extentMax/Min.
void checkDims(RunContext& ctx);

}  // namespace qn
