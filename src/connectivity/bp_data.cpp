#include <cmath>

#include "connectivity/connectivity.h"

namespace qn {

namespace {

// Four lists: the cells as given in lists 0 and 2, the same cells with the
// first and third components exchanged in lists 1 and 3 (the box with its
// length along the grid's third index).
CellList alongBothAxes(const std::vector<Cell>& cells) {
  std::vector<Cell> swapped;
  swapped.reserve(cells.size());
  for (const Cell& c : cells) swapped.push_back({c[2], c[1], c[0]});
  return CellList{cells, swapped, cells, swapped};
}

}  // namespace

void generateBPConnectivityData(Catalogue& cat) {
  for (auto& [part, rec] : cat.md) {
    if (rec.t != "brick" && rec.t != "plate" && part != 3024) continue;
    const int64_t X = static_cast<int64_t>(std::trunc(rec.x));
    const int64_t Y = static_cast<int64_t>(std::trunc(rec.y));
    const int64_t Z = static_cast<int64_t>(std::trunc(rec.z));
    std::vector<Cell> pa, tubes, studs;
    for (int64_t dx = 0; dx < X; ++dx)
      for (int64_t dy = 0; dy < Y; ++dy)
        for (int64_t dz = 0; dz < Z; ++dz) pa.push_back({dx, dy, dz});
    for (int64_t dx = 0; dx < X; ++dx)
      for (int64_t dz = 0; dz < Z; ++dz) {
        tubes.push_back({dx, 0, dz});
        // One plate above the top layer, where the studs stand.
        studs.push_back({dx, Y, dz});
      }
    // A size of 0 on any axis gives empty lists, not a row of studs.
    if (Y <= 0) {
      tubes.clear();
      studs.clear();
    }
    rec.pa = alongBothAxes(pa);
    rec.tubes = alongBothAxes(tubes);
    rec.studs = alongBothAxes(studs);
  }
}

}  // namespace qn
