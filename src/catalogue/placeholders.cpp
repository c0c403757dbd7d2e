#include "catalogue/catalogue.h"

namespace qn {

void makePlaceholder(Catalogue& cat, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int64_t partNumber) {
  Part& rec = cat.md.at(partNumber);
  const PiID id = instanceId(partNumber, rec.ct, mx, my, mz, 1, grid.number);
  PointT& cell = grid.at(mx, my, mz);
  cell.p = id.p;
  cell.i = id.i;
  rec.locArr.push_back(PartInstance{0, 0, 0, 0, false, true});
  rec.ids.push_back(id);
  rec.ct += 1;
}

}  // namespace qn
