// The test build's cell check: quiet on a consistent model, and naming the
// first cell a valid instance lost.
#include <gtest/gtest.h>

#include "connectivity/connectivity.h"
#include "placement/placement_fixture.h"

namespace {

TEST(CellCheck, NamesTheFirstCellAValidInstanceLost) {
  struct Case {
    const char* what;
    uint8_t state;
    int32_t part;
    bool stray;
  };
  const Case cases[] = {
      {"as placed", 1, 3024, false},
      {"hollowed under a valid placeholder", 2, 3024, true},
      {"emptied", 0, 3024, true},
      {"taken by another part", 1, 3020, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    placetest::Bench b(3, 2, 3, {3024});
    qn::generateBPConnectivityData(b.ctx.cat);
    b.box(0, 2, 0, 2, 0, 2, 4);
    qn::PointT& cell = b.cell(1, 1, 1);
    cell.s = c.state;
    cell.p = c.part;
    const std::string stray = qn::firstStrayCell(b.ctx);
    EXPECT_EQ(stray.empty(), !c.stray) << stray;
    if (c.stray) {
      EXPECT_TRUE(stray.starts_with("cell (1, 1, 1) of grid 5")) << stray;
    }
  }
  // An invalid instance claims nothing.
  placetest::Bench b(3, 2, 3, {3024});
  qn::generateBPConnectivityData(b.ctx.cat);
  b.put(1, 1, 1, 4);
  b.rec(3024).locArr.back().v = false;
  b.cell(1, 1, 1).s = 2;
  EXPECT_EQ(qn::firstStrayCell(b.ctx), "");
}

}  // namespace
