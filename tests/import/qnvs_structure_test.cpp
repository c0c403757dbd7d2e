#include <gtest/gtest.h>

#include "qnvs_fixture.h"
#include "voxel/voxel.h"

namespace qn {
namespace {

using qnvstest::runQnvs;

int64_t validCount(const Part& p) {
  int64_t n = 0;
  for (const PartInstance& i : p.locArr) n += i.v ? 1 : 0;
  return n;
}

TEST(QnvsStructure, RecordTypesMakeCells) {
  auto r = runQnvs(
      "x 6\ny 3\nz 6\n"
      "t 1 15 1 0\n"
      "p 2 4 1 0\n"
      "l 3 7 1 0\n"
      "tile 4 2 1 0\n"  // a longer word is no placeholder type
      "P 5 3 1 0\n"     // nor an upper-case letter
      "x 1 -1 2 0\n");
  ASSERT_EQ(r->status, 0) << r->err.str();
  OrientGrid& g = r->ctx.grid(5);
  struct Want {
    int64_t x;
    int32_t part;
    int16_t colour;
  };
  const Want want[] = {{1, 3070, 15}, {2, 3024, 4}, {3, 3024, -1}, {4, 0, 2}, {5, 0, 3}};
  for (const Want& w : want) {
    const PointT& c = g.at(w.x, 0, 1);
    EXPECT_EQ(c.s, 1) << w.x;
    EXPECT_EQ(c.p, w.part) << w.x;
    EXPECT_EQ(c.c, w.colour) << w.x;
  }
  EXPECT_EQ(g.at(1, 0, 2).p, 0);
  EXPECT_EQ(g.at(1, 0, 2).c, -1);
  // The record of type "l" keeps its colour in the record only.
  EXPECT_EQ(r->ctx.pointsQNVS[2].c, 7);
  // Placeholder instances: identity in the cell and the record, colour in the cell.
  const Part& plate = r->ctx.cat.md.at(3024);
  ASSERT_EQ(plate.ids.size(), 2u);
  EXPECT_TRUE(plate.c.empty());
  const PiID& id = plate.ids[1];
  EXPECT_EQ(id.p, 3024);
  EXPECT_EQ(id.i, 1);
  EXPECT_EQ(id.x, 3);
  EXPECT_EQ(id.y, 0);
  EXPECT_EQ(id.z, 1);
  EXPECT_EQ(id.q, 1);
  EXPECT_EQ(id.orient, 5);
  EXPECT_EQ(g.at(3, 0, 1).i, 1);
  EXPECT_EQ(plate.locArr[1].orient, 0);
  EXPECT_TRUE(plate.locArr[1].v);
  // Cells without a part are not written: two plates and one tile.
  EXPECT_EQ(r->ctx.partsPlaced[0], 3);
}

TEST(QnvsStructure, VoxelsAreMarkedOnceWithStudsUp) {
  // (0, 0, 0) and (1, 4, 1) share voxel (1, 1, 1); (2, 5, 0) lies in (3, 3, 1).
  auto r = runQnvs("x 4\ny 3\nz 4\np 0 1 0 0\nxx 1 1 1 4\np 2 1 0 5\n");
  ASSERT_EQ(r->status, 0) << r->err.str();
  EXPECT_EQ(r->ctx.solidVoxels, 2);
  int64_t solid = 0;
  for (int64_t x = 0; x < r->ctx.pointv.n0; ++x)
    for (int64_t y = 0; y < r->ctx.pointv.n1; ++y)
      for (int64_t z = 0; z < r->ctx.pointv.n2; ++z) {
        const PointvT& v = r->ctx.pointv.at(x, y, z);
        if (v.s != 1) continue;
        ++solid;
        EXPECT_EQ(v.orient, 5);
        EXPECT_TRUE((x == 1 && y == 1 && z == 1) || (x == 3 && y == 3 && z == 1)) << x << y << z;
      }
  EXPECT_EQ(solid, 2);
}

TEST(QnvsStructure, ALaterRecordForTheSameCellWins) {
  auto r = runQnvs(
      "x 4\ny 2\nz 4\n"
      "p 1 15 1 0\n"
      "t 1 4 1 0\n"   // replaces the plate
      "p 2 4 1 0\n"
      "q 2 9 1 0\n"   // replaces the plate with a cell without a part
      "t 3 4 3 0\n"
      "t 3 5 3 0\n");  // a tile again, in another colour
  ASSERT_EQ(r->status, 0) << r->err.str();
  OrientGrid& g = r->ctx.grid(5);
  EXPECT_EQ(g.at(1, 0, 1).p, 3070);
  EXPECT_EQ(g.at(1, 0, 1).c, 4);
  EXPECT_EQ(g.at(2, 0, 1).p, 0);
  EXPECT_EQ(g.at(2, 0, 1).c, 9);
  EXPECT_EQ(g.at(3, 0, 3).p, 3070);
  EXPECT_EQ(g.at(3, 0, 3).c, 5);
  // The replaced placeholders are retired, so the counts stay true.
  const Part& plate = r->ctx.cat.md.at(3024);
  const Part& tile = r->ctx.cat.md.at(3070);
  EXPECT_EQ(validCount(plate), 0);
  EXPECT_EQ(validCount(tile), 2);
  EXPECT_FALSE(tile.locArr[static_cast<size_t>(1)].v);
  EXPECT_EQ(g.at(3, 0, 3).i, 2);
  const auto lines = r->lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Placed 2 of part 3070b Tile 1x1"), 1);
  for (const std::string& l : lines) EXPECT_EQ(l.find("of part 3024"), std::string::npos) << l;
  EXPECT_EQ(r->ctx.partsPlaced[0], 2);
}

TEST(QnvsStructure, NoRecordsBuildsAnEmptyModel) {
  auto r = runQnvs("x 4\ny 2\nz 4\nend\n");
  ASSERT_EQ(r->status, 0) << r->err.str();
  EXPECT_EQ(r->ctx.solidVoxels, 0);
  EXPECT_EQ(r->ctx.partsPlaced[0], 0);
  const auto lines = r->lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
  EXPECT_NE(lines.back().find(" - 0 - Generation has failed."), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace qn
