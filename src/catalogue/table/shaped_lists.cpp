#include "catalogue/table/table.h"

namespace qn {

void applyShapedCellLists(Catalogue&) {}

}  // namespace qn
