#include "catalogue/catalogue.h"

namespace qn {

void makePlaceholder(Catalogue& cat, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int64_t partNumber) {
  Part& rec = cat.md.at(partNumber);
  PiID id;
  id.p = static_cast<int32_t>(partNumber);
  id.i = static_cast<int32_t>(rec.ct);
  id.x = static_cast<int32_t>(mx);
  id.y = static_cast<int32_t>(my);
  id.z = static_cast<int32_t>(mz);
  id.q = 1;
  id.orient = static_cast<int16_t>(grid.number);
  PointT& cell = grid.at(mx, my, mz);
  cell.p = id.p;
  cell.i = id.i;
  rec.locArr.push_back(PartInstance{0, 0, 0, 0, false, true});
  rec.ids.push_back(id);
  rec.ct += 1;
}

}  // namespace qn
