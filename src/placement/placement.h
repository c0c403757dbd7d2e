// Part placement: the merge passes and their fit tests.
#pragma once

#include <array>

#include "core/core.h"

namespace qn {

using OrientRow = std::array<int64_t, 5>;


// ---- the report line ------------------------------------------------------------

// "Placed <ct> of part <part> <name>" for a part that has instances, and one
// more shape for the summary. Every placer reports through this.
void reportPlaced(RunContext& ctx, int64_t part);
// Whether grid g is the last a merge pass visits (6 with SNOT and
// upside-down building, else 5): a part is reported once, after it.
bool lastGridOfPass(const Settings& s, int g);

// ---- bricks and plates ------------------------------------------------------------

// Whether the box of a brick or plate fits at an anchor: along the first axis
// (x studs along index 0, y layers, z studs along index 2) and along the third
// (z along index 0, x along index 2), and the colour the part would take.
struct FreeResult {
  bool freex = false;
  bool freez = false;
  int64_t colour = kNeutralColorPlaceholder;
};
FreeResult isFree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t x, int64_t y, int64_t z,
                  const OrientGrid& grid, int64_t part);

// Records a placement whose box is x cells along index 0, y layers and z cells
// along index 2 (a box along the third axis passes (z, y, x)): the identity
// with instance index rec.ct goes into rec.ids, the covered 1 x 1 plates are
// retired and every covered cell names the new instance. The caller appends
// the instance and its colour before and raises rec.ct after.
void updatePosition(RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t part, int64_t x, int64_t y,
                    int64_t z, OrientGrid& grid, int64_t q, int64_t orient, Part& rec);

// Greedy first fit of one brick or plate over a whole grid.
void replaceN(RunContext& ctx, int64_t part, OrientGrid& grid, bool print, bool flip);
// The same at one anchor only (the connectivity repair); acts only on layers
// that are a multiple of 3. `flip` is accepted for the callers' symmetry.
void replaceNi(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, bool flip);
// The landscape skin plates: replaceN on the upright grid with the codes of
// `row` (element 3 along the first axis, element 2 along the third).
void replaceNSkin(RunContext& ctx, int64_t part, const OrientRow& row);

// ---- shaped parts and tiles --------------------------------------------------------

// Slopes, wedges, curved parts, corner and tall bricks, wedge and round
// plates: first fit over the 1 x 1 plates of a whole grid, turns in the order
// 0, 2, 1, 3. One report line after the last grid of the pass when `print`.
void replaceSlope(RunContext& ctx, int64_t part, OrientGrid& grid, bool print);
// The same at one anchor (the connectivity repair); only on layers that are
// a multiple of 3.
void replaceSi(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz);
// Tiles: the same scan over the 1 x 1 tiles, turns in order, every layer.
void replaceT(RunContext& ctx, int64_t part, OrientGrid& grid, bool print);
void replaceTi(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz);

// Which of the four turns of a shaped part (sfree) or a tile (tfree) fit at
// an anchor, index = turn.
std::array<bool, 4> sfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                          int64_t part);
std::array<bool, 4> tfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                          int64_t part);

// Records a placement of a matrix-shaped part with the occupied and claimed
// lists of the chosen turn: the identity (instance index rec.ct, orientation
// code q, grid `orient`) goes into rec.ids and every listed cell; covered
// placeholders are retired, claimed cells become reserved air.
PiID supdatePosition(RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t part,
                     const std::vector<Cell>& posMatrix, const std::vector<Cell>& airMatrix, OrientGrid& grid,
                     int64_t q, int64_t orient, Part& rec);
// Whether a cell of the lists has an empty cell (or the grid's end) above it.
bool isTopS(int64_t mx, int64_t my, int64_t mz, const std::vector<Cell>& posMatrix,
            const std::vector<Cell>& airMatrix, const OrientGrid& grid);
// The part's origin offset turned q quarter turns (x, y, z) -> (-z, y, x).
std::array<double, 3> turnedOffset(const Part& rec, int q);
// One whole placement of turn q with orientation code `code`: recording, top
// test, instance, colour of the anchor and count.
void placeShaped(RunContext& ctx, int64_t part, Part& rec, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz,
                 int q, int64_t code);

// Whether a landscape material admits a shaped part, tile or SNOT part.
bool landscapeAdmits(const RunContext& ctx, int64_t part, uint16_t lsm);

// ---- SNOT parts and brackets -------------------------------------------------------

// The stud direction a side stud faces: grid g's index 2 direction turned
// quad + snotQuad quarter turns.
int faceDirection(int g, int quad, int snotQuad);
// Whether the cell just outside a side stud lies in a voxel the stud can
// join: solid, built, at the part's voxel level, facing the stud's way.
bool voxelSNOT(const RunContext& ctx, const OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int quad,
               int64_t snotLevel, int64_t snotQuad);
// The fit of a SNOT part per turn; `firstPass` restricts it to voxels whose
// fill count is exactly 20 (so not one marked 77 beside a sparse voxel),
// unless surface tiling lifts that.
std::array<bool, 4> snotfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                             int64_t part, bool firstPass);
// First fit of a SNOT part over a grid with the codes of `row`; the report
// line after the last grid of the second pass.
void replaceSNOT(RunContext& ctx, int64_t part, OrientGrid& grid, const OrientRow& row, bool firstPass);

// Brackets on the upright grid: the fit per turn (one turn per anchor
// parity), the flange direction and the flange test.
std::array<bool, 4> sbfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                           int64_t part);
bool sbSNOT(const RunContext& ctx, const OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int quad);
bool sbChecker(const RunContext& ctx, const OrientGrid& grid, const OrientGrid& abovePoint, int64_t mx, int64_t my,
               int64_t mz);
// First fit of a bracket over the upright grid; the flange claims two cells
// of the sideways grid it faces. `firstPass` only times the report line.
void replaceSB(RunContext& ctx, int64_t part, OrientGrid& grid, const OrientRow& row, bool firstPass);

// ---- pre-passes -------------------------------------------------------------------

// Brick mode: the upright grid filled into whole brick heights.
void brickTransform(RunContext& ctx, OrientGrid& grid);
// Surface tiling: every 1 x 1 plate with an empty cell on its stud side
// becomes a 1 x 1 tile placeholder.
void tileOver(RunContext& ctx, OrientGrid& grid);

}  // namespace qn
