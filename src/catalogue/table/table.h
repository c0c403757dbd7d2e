// The part geometry table: scalar values, placement order and the turn-0
// cell lists of every family.
#pragma once

#include "catalogue/catalogue.h"

namespace qn {

// Turn-0 cell lists of the rule-built families (wedge and special bricks,
// slopes, curved slopes, wedge and round plates) for every record of `cat.md`
// that belongs to them.
void applyShapedCellLists(Catalogue& cat);

}  // namespace qn
