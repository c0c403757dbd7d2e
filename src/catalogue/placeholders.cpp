/*
 * Puts a placeholder instance of a part into a grid cell, and later clears the v flag of a 3024 or
 * 3070 cell's instance entry.
 */
#include "catalogue/catalogue.h"

namespace qn {

void makePlaceholder(Catalogue& cat, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int64_t partNumber) {
  Part& rec = cat.md.at(partNumber);
  // The id uses the count before the increment below, and the two pushes keep locArr and ids
  // index-aligned.
  const PiID id = instanceId(partNumber, rec.ct, mx, my, mz, 1, grid.number);
  grid.occupy(mx, my, mz, id);
  rec.locArr.push_back(PartInstance{0, 0, 0, 0, false, true});
  rec.ids.push_back(id);
  rec.ct += 1;
}

void retirePlaceholder(Catalogue& cat, const PointT& cell) {
  // Cells of other parts, or with an index outside locArr, are left untouched.
  if (cell.p != 3024 && cell.p != 3070) return;
  Part& rec = cat.md.at(cell.p);
  if (cell.i >= 0 && static_cast<size_t>(cell.i) < rec.locArr.size()) rec.locArr[static_cast<size_t>(cell.i)].v = false;
}

}  // namespace qn
