// The extent of the built model, for the run's closing summary.
#include "voxel/voxel.h"

namespace qn {

namespace {

// Positions along a model axis in a unit that both a stud (5) and a plate (2)
// divide, so sideways and upright cells compare exactly.
constexpr int64_t kStud = 5, kPlate = 2;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

struct Span {
  int64_t lo = 0, hi = 0;  // [lo, hi) in the common unit
};
Span studSpan(int64_t cell) { return {cell * kStud, cell * kStud + kStud}; }
Span plateSpan(int64_t plate) { return {plate * kPlate, plate * kPlate + kPlate}; }

// The model-axis spans (x, y, z) of one cell of a sideways or downward grid,
// by the same axis map the voxel links and the part-line writer use.
void modelSpans(int grid, int64_t L0, int64_t L1, int64_t i0, int64_t i1, int64_t i2, Span out[3]) {
  switch (grid) {
    case 1:
      out[0] = studSpan(L0 - 18 - i0), out[1] = studSpan(i2), out[2] = plateSpan(i1);
      break;
    case 2:
      out[0] = plateSpan(L1 - 18 - i1), out[1] = studSpan(i2), out[2] = studSpan(L0 - 17 - i0);
      break;
    case 3:
      out[0] = studSpan(i0), out[1] = studSpan(i2), out[2] = plateSpan(L1 - 18 - i1);
      break;
    case 4:
      out[0] = plateSpan(i1), out[1] = studSpan(i2), out[2] = studSpan(i0);
      break;
    default:  // 6
      out[0] = studSpan(L0 - 17 - i0), out[1] = plateSpan(L1 - 18 - i1), out[2] = studSpan(i2);
      break;
  }
}

}  // namespace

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
  // Sideways and downward cells are not in the upright grid. Their solid
  // coarse voxels would count whole voxels that are only partly built, up to
  // three bricks too much, so every built cell enters with the studs (x, z)
  // and plates (y) it touches.
  if (ctx.settings.doSNOT) {
    for (int grid : {1, 2, 3, 4, 6}) {
      const OrientGrid& g = ctx.grid(grid);
      for (int64_t i0 = 0; i0 < g.n0; ++i0)
        for (int64_t i1 = 0; i1 < g.n1; ++i1)
          for (int64_t i2 = 0; i2 < g.n2; ++i2) {
            if (g.at(i0, i1, i2).s != 1) continue;
            Span s[3];
            modelSpans(grid, g.n0, g.n1, i0, i1, i2, s);
            for (int axis = 0; axis < 3; ++axis) {
              const int64_t unit = axis == 1 ? kPlate : kStud;
              take(axis, floorDiv(s[axis].lo, unit));
              take(axis, ceilDiv(s[axis].hi, unit) - 1);
            }
          }
    }
  }
  ctx.extentMax = hi;
  ctx.extentMin = lo;
}

}  // namespace qn
