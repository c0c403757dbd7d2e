#include "core/core.h"

namespace qn {

std::vector<double> getAbsoluteCoordinates(const RunContext& ctx, int oid, int64_t mx, int64_t my, int64_t mz) {
  if (oid < 1 || oid > 6) return {};
  const OrientGrid& g = ctx.point[static_cast<size_t>(oid - 1)];
  const int64_t L0 = g.n0, L1 = g.n1;
  // The mirrored axes use L0 - 18 in grid 1 but L0 - 17 in grids 2 and 6:
  // the same mapping the voxel links and the part-line writer use, so that
  // all three agree on where a cell lies.
  auto d = [](int64_t v) { return static_cast<double>(v); };
  double X = 0, Y = 0, Z = 0;
  switch (oid) {
    case 1:
      X = d(L0 - 18 - mx) + 0.5;
      Y = d(mz) + 0.5;
      Z = d(my) / 2.5 + 0.4;
      break;
    case 2:
      X = d(L1 - 18 - my) / 2.5;
      Y = d(mz) + 0.5;
      Z = d(L0 - 17 - mx) + 0.5;
      break;
    case 3:
      X = d(mx) + 0.5;
      Y = d(mz) + 0.5;
      Z = d(L1 - 18 - my) / 2.5;
      break;
    case 4:
      X = d(my) / 2.5 + 0.4;
      Y = d(mz) + 0.5;
      Z = d(mx) + 0.5;
      break;
    case 5:
      X = d(mx) + 0.5;
      Y = d(my) / 2.5 + 0.4;
      Z = d(mz) + 0.5;
      break;
    case 6:
      X = d(L0 - 17 - mx) + 0.5;
      Y = d(L1 - 18 - my) / 2.5;
      Z = d(mz) + 0.5;
      break;
  }
  return {X / ctx.univScale - ctx.studOffsetI, Y / ctx.univScale - ctx.studOffsetJ,
          Z / ctx.univScale - ctx.studOffsetK};
}

}  // namespace qn
