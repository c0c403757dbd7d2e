// The extent of the built model, for the run's closing summary.
#include "voxel/voxel.h"

namespace qn {

void checkDims(RunContext& ctx) {
  std::vector<int64_t> hi{0, 0, 0};
  std::vector<int64_t> lo{100000000, 100000000, 100000000};
  auto take = [&](int axis, int64_t value) {
    if (value > hi[static_cast<size_t>(axis)]) hi[static_cast<size_t>(axis)] = value;
    if (value < lo[static_cast<size_t>(axis)]) lo[static_cast<size_t>(axis)] = value;
  };
  const OrientGrid& up = ctx.grid(5);
  for (int64_t x = 0; x < up.n0; ++x)
    for (int64_t y = 0; y < up.n1; ++y)
      for (int64_t z = 0; z < up.n2; ++z)
        if (up.at(x, y, z).s == 1) {
          take(0, x);
          take(1, y);
          take(2, z);
        }
  // Sideways cells are not in the upright grid; their solid voxels stand for
  // them. A voxel's y index counts stud pitches, so it enters with the plates
  // it spans, lowest and highest.
  if (ctx.settings.doSNOT && !ctx.pointv.empty()) {
    for (int64_t x = 1; x < ctx.domx && x < ctx.pointv.n0; x += 2)
      for (int64_t y = 1; y < ctx.domy && y < ctx.pointv.n1; y += 2)
        for (int64_t z = 1; z < ctx.domz && z < ctx.pointv.n2; z += 2)
          if (ctx.pointv.at(x, y, z).s == 1) {
            take(0, x);
            take(2, z);
            const int64_t bottom = 5 * (y - 1) / 2;
            take(1, bottom);
            take(1, bottom + 4);
          }
  }
  ctx.extentMax = hi;
  ctx.extentMin = lo;
}

}  // namespace qn
