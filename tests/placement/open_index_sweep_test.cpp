// The merge sweeps through the index of open placeholders place the same
// parts at the same anchors in the same order as sweeps over every cell.
#include <gtest/gtest.h>

#include <vector>

#include "placement_fixture.h"

namespace {

using placetest::Bench;

// An irregular lump of plate placeholders in a few colours with holes, and
// tile placeholders on its top layer.
void fill(Bench& b) {
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int64_t x = 0; x < 20; ++x)
    for (int64_t y = 0; y < 12; ++y)
      for (int64_t z = 0; z < 18; ++z) {
        const uint32_t r = next();
        if (r % 9 == 0) continue;
        const int64_t colour = (x / 7 + z / 5) % 3 == 0 ? -1 : (x / 7 + z / 5) % 3 == 1 ? 4 : 1;
        b.put(x, y, z, colour, y == 11 ? 3070 : 3024);
      }
}

struct Placed {
  std::vector<int64_t> cells;  // occupant, instance and state per cell
  std::vector<std::vector<int32_t>> anchors;
  bool operator==(const Placed&) const = default;
};

Placed sweepAll(bool indexed, bool brickMode) {
  const std::initializer_list<int64_t> parts = {3001, 3003, 3004, 3022, 3020, 3068, 3069, 3024};
  auto b = placetest::bench(22, 6, 20, parts);
  b->ctx.settings.brickMode = brickMode;
  fill(*b);
  qn::OrientGrid& g = b->grid();
  if (indexed) g.open.build(g);
  qn::replaceT(b->ctx, 3068, g, false);
  qn::replaceT(b->ctx, 3069, g, false);
  for (int64_t p : {3001, 3003, 3004, 3022}) qn::replaceN(b->ctx, p, g, false, false);
  // The repair's sweep runs its layers the other way round.
  qn::replaceN(b->ctx, 3020, g, false, true);
  qn::replaceN(b->ctx, 3024, g, false, false);
  EXPECT_EQ(qn::firstUnindexedPlaceholder(b->ctx), "");
  Placed r;
  for (const qn::PointT& c : g.data) r.cells.push_back((int64_t{c.p} * 100000 + c.i) * 8 + c.s);
  for (int64_t p : parts)
    for (const qn::PiID& id : b->rec(p).ids) r.anchors.push_back({id.p, id.i, id.x, id.y, id.z, id.q});
  return r;
}

TEST(IndexedSweeps, PlaceLikeFullSweeps) {
  for (bool brickMode : {false, true}) {
    const Placed full = sweepAll(false, brickMode), indexed = sweepAll(true, brickMode);
    EXPECT_GT(full.anchors.size(), 200u);
    EXPECT_TRUE(full == indexed) << (brickMode ? "brick mode" : "plates");
  }
}

}  // namespace
