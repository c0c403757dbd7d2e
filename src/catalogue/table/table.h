// The part geometry table: scalar values, placement order and the turn-0
// cell lists of every family.
#pragma once

#include "catalogue/catalogue.h"

namespace qn {

// Turn-0 cell lists of the rule-built families (wedge and special bricks,
// slopes, curved slopes, wedge and round plates) for every record of `cat.md`
// that belongs to them.
void applyShapedCellLists(Catalogue& cat);

// Turn-0 cell lists, side-stud rows and levels of the SNOT parts and the
// bracket, and the turn-0 lists of the tiles and the 1 x 1 tile.
void applySnotAndTileCellLists(Catalogue& cat);

}  // namespace qn
