// Rewrites of the placeholders: whole brick heights for brick mode, before
// any part is merged; tile placeholders on exposed stud faces for surface
// tiling, once the first SNOT pass and the first pass of the "c slope" parts
// have taken their cells, so that only the plates they leave become tiles.
#include "catalogue/catalogue.h"
#include "placement/placement.h"

namespace qn {

namespace {

constexpr int32_t kPlate = 3024;
constexpr int32_t kTile = 3070;
// No colour met yet in a brick slot; never stored.
constexpr int64_t kNoColour = -28;

}  // namespace

void brickTransform(RunContext& ctx, OrientGrid& grid) {
  const int64_t endX = grid.n0 - kTo, endZ = grid.n2 - kTo;
  // Slots of three layers from layer 0; the last slot stays below the spare
  // layers.
  for (int64_t my = 0; my < grid.n1 - kTo - 2; my += 3)
    for (int64_t mx = 0; mx < endX; ++mx)
      for (int64_t mz = 0; mz < endZ; ++mz) {
        PointT* slot[3] = {&grid.at(mx, my, mz), &grid.at(mx, my + 1, mz), &grid.at(mx, my + 2, mz)};
        if (slot[0]->s != 1 && slot[1]->s != 1 && slot[2]->s != 1) continue;
        // The slot takes the colour of its topmost solid cell that has one.
        int64_t col = kNoColour;
        for (int64_t i = 0; i < 3; ++i) {
          PointT& c = *slot[i];
          if (c.s == 0 || c.s == 2) {
            c.s = 1;
            makePlaceholder(ctx.cat, grid, mx, my + i, mz, kPlate);
          } else if (c.c != kNeutralColorPlaceholder) {
            col = c.c;
          }
        }
        if (col < 0) col = kNeutralColorPlaceholder;
        for (PointT* c : slot) c->c = static_cast<int16_t>(col);
      }
}

void tileOver(RunContext& ctx, OrientGrid& grid) {
  const int64_t endX = grid.n0 - kTo, endY = grid.n1 - kTo - 1, endZ = grid.n2 - kTo;
  for (int64_t mx = 0; mx < endX; ++mx)
    for (int64_t my = 0; my < endY; ++my)
      for (int64_t mz = 0; mz < endZ; ++mz) {
        PointT& c = grid.at(mx, my, mz);
        // Only an empty cell leaves the studs bare: under hollow cells or
        // reserved air a plate stays a plate.
        if (c.s != 1 || c.p != kPlate || grid.at(mx, my + 1, mz).s != 0) continue;
        retirePlaceholder(ctx.cat, c);
        makePlaceholder(ctx.cat, grid, mx, my, mz, kTile);
      }
}

}  // namespace qn
