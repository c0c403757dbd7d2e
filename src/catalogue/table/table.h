// The part geometry table: scalar values, placement order and the turn-0
// cell lists of every family.
#pragma once

#include <optional>
#include <vector>

#include "catalogue/catalogue.h"

namespace qn {

// Turn-0 cell lists of the rule-built families (wedge and special bricks,
// slopes, curved slopes, wedge and round plates) for every record of `cat.md`
// that belongs to them.
void applyShapedCellLists(Catalogue& cat);

// ---- rule-built cell lists ------------------------------------------------------

// The turn-0 lists of one rule-built part.
struct ShapedCells {
  std::vector<Cell> pa, aa, pv, av, tubes, studs;
  // The lists were moved by minus this vector so that an occupied cell is the
  // anchor; the part's origin offset moves by the same vector (the written
  // LDraw origin stays where it was).
  Cell shift{0, 0, 0};
};

// One builder per family; each gives the lists of a part of its family and
// nothing for any other part.
std::optional<ShapedCells> wedgeBrickCells(int64_t part);  // wedges, cheese slopes, corner bricks and plates, tall brick
std::optional<ShapedCells> slopeCells(int64_t part);       // straight, inverted and corner slopes
std::optional<ShapedCells> curvedSlopeCells(int64_t part);
std::optional<ShapedCells> wedgePlateCells(int64_t part);  // wedge and round plates
// Whichever family the part belongs to.
std::optional<ShapedCells> shapedCells(int64_t part);

// Appends every cell of the box, dx from x1 down to x0 (outermost), then dz
// rising, then dy rising (innermost).
void addBox(std::vector<Cell>& out, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t z0, int64_t z1);
// Moves the lists so that the first occupied cell in row order (largest dx,
// then smallest dz) is the anchor, when the anchor is an air or must-be-empty
// cell (such a part could never be placed: anchors hold placeholders).
void anchorOnOccupiedCell(ShapedCells& c);

// Turn-0 cell lists, side-stud rows and levels of the SNOT parts and the
// bracket, and the turn-0 lists of the tiles and the 1 x 1 tile.
void applySnotAndTileCellLists(Catalogue& cat);

}  // namespace qn
