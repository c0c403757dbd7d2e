// Mesh import: model readers, materials and pictures, subdivision, colour
// sampling, the QNVS reader.
#pragma once

#include "driver/model.h"

namespace qn {

// The model import by format (and the material steps of an OBJ model).
void importModel(RunContext& ctx);
// The material steps of an OBJ import ("material" on): material file,
// pictures, pre-smoothing, and their console lines.
void importMaterials(RunContext& ctx);
// The single texture picture: colour on, material off, not QNVS.
void loadSingleTexture(RunContext& ctx);
// Reads the QNVS file; sets domx, domy, domz from its header.
void parseQNVS(RunContext& ctx);
// Puts the QNVS records into the upright grid.
void createQNVSStructure(RunContext& ctx);
// Subdivides the faces until every edge is short enough.
void interpolateFaces(RunContext& ctx);
// Drops the faces, subdivided faces, materials, pictures and slice caches.
void releaseMeshTables(RunContext& ctx);

}  // namespace qn
