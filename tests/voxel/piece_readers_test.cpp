// The readers of the subdivided faces, the coarse voxel marking and the
// surface plating, make the pieces again on every pass: on a model whose
// faces split into thousands of pieces they must mark, plate and colour
// exactly what they would from a stored list of the pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "import/import.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace {

using namespace qn;

// A run on a unit frame, 12 studs each way, all six grids, colour from a
// 2 x 2 picture: a box (object 1) and a textured upright sliver through it
// (object 2).
struct Reading {
  std::unique_ptr<vox::TestRun> run = vox::makeRun();
  RunContext& ctx = run->ctx;
  std::vector<std::vector<Face>> model;

  Reading() {
    ctx.settings.doColor = true;
    ctx.settings.doMTL = true;
    ctx.univScale = 1;
    ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
    instantiatePartLists(ctx.cat);
    instantiatePartData(ctx.cat);
    for (int64_t c : {4, 1, 15, 14}) ctx.cat.cd.at(c).enabled = 1;
    vox::allocateAll(ctx, 12, 12, 12);
    MtlImage img;
    img.tx = img.ty = 2;
    for (int64_t code : {4, 1, 15, 14}) {
      const ColorEntry& e = ctx.cat.cd.at(code);
      for (double v : {e.r, e.g, e.b}) img.pixArr.push_back(static_cast<uint8_t>(v * 255 + 0.5));
    }
    ctx.imgIndex["four.png"] = img;
    ctx.mtlIndex["pic"] = MtlMaterial{true, false, "four.png", 0, 0, 0};
    ctx.faceMaterialNames.push_back("pic");
    Face sliver = faceC({5.13, 1.2, 5.71}, {5.31, 1.25, 5.69}, {5.2, 10.7, 5.77}, {0.1, 0.1}, {0.9, 0.2}, {0.6, 0.95}, 1);
    model = {vox::tilted(vox::box({2.1, 2.3, 2.2}, {9.7, 9.4, 9.9})), {sliver}};
    // No progress line: the two runs' consoles are compared whole.
    ctx.printRefreshClock = Clock::now() + std::chrono::hours(1);
    for (int g = 1; g <= 6; ++g) voxelStamp(ctx, ctx.grid(g));
  }

  // The marking, a stud direction for every marked voxel, the plating of
  // every grid: what the pipeline does with the pieces.
  void read() {
    edgeGenV(ctx);
    for (int64_t x = 1; x < ctx.domx; x += 2)
      for (int64_t y = 1; y < ctx.domy; y += 2)
        for (int64_t z = 1; z < ctx.domz; z += 2) {
          PointvT& v = ctx.pointv.at(x, y, z);
          if (v.s == 1) v.orient = static_cast<uint8_t>(1 + (x / 2 + y / 2 + z / 2) % 6);
        }
    for (int g : {5, 1, 2, 3, 4, 6}) edgeGenS(ctx, ctx.grid(g));
  }
};

using Instance = std::tuple<int32_t, int32_t, int32_t, int32_t, int16_t, int16_t>;
std::vector<Instance> instances(const RunContext& ctx, int64_t part) {
  std::vector<Instance> out;
  for (const PiID& id : ctx.cat.md.at(part).ids) out.emplace_back(id.i, id.x, id.y, id.z, id.q, id.orient);
  return out;
}

TEST(PieceReaders, WalkedPiecesMarkAndPlateAsStoredOnes) {
  Reading walked;
  walked.ctx.faces = walked.model;
  interpolateFaces(walked.ctx);
  walked.run->out.str("");
  walked.read();

  // The same pieces, stored in full: every piece given as a face of its own.
  Reading stored;
  size_t pieces = 0;
  for (const std::vector<Face>& object : stored.model) {
    FaceList list;
    for (const Face& f : object) {
      std::vector<Face> split;
      if (densityCheck(f, 0.49))
        split.push_back(f);
      else
        bta(f, split, 0.49);
      for (const Face& p : split) list.push_back(p, 1);
    }
    pieces += list.size();
    stored.ctx.interpolationArr.push_back(std::move(list));
  }
  ASSERT_GT(pieces, 10000u);
  ASSERT_EQ(walked.ctx.interpolationArr.size(), 2u);
  EXPECT_EQ(walked.ctx.interpolationArr[0].size() + walked.ctx.interpolationArr[1].size(), pieces);
  stored.read();

  EXPECT_EQ(walked.run->lines(), stored.run->lines());
  EXPECT_EQ(walked.ctx.solidVoxels, stored.ctx.solidVoxels);
  ASSERT_EQ(walked.ctx.pointv.data.size(), stored.ctx.pointv.data.size());
  for (size_t k = 0; k < walked.ctx.pointv.data.size(); ++k) {
    const PointvT& a = walked.ctx.pointv.data[k];
    const PointvT& b = stored.ctx.pointv.data[k];
    ASSERT_TRUE(a.s == b.s && a.edge == b.edge) << "voxel " << k;
  }
  std::set<int16_t> colours;
  for (int g = 1; g <= 6; ++g) {
    const OrientGrid& a = walked.ctx.grid(g);
    const OrientGrid& b = stored.ctx.grid(g);
    ASSERT_EQ(a.data.size(), b.data.size());
    int64_t plated = 0;
    for (size_t k = 0; k < a.data.size(); ++k) {
      const PointT& p = a.data[k];
      const PointT& q = b.data[k];
      ASSERT_TRUE(p.s == q.s && p.p == q.p && p.i == q.i && p.c == q.c) << "grid " << g << " cell " << k;
      plated += p.s;
      if (p.s == 1) colours.insert(p.c);
    }
    EXPECT_GT(plated, 0) << "grid " << g;
  }
  // The placeholders in the order the corners reached their cells.
  EXPECT_EQ(instances(walked.ctx, 3024), instances(stored.ctx, 3024));
  EXPECT_EQ(instances(walked.ctx, 3070), instances(stored.ctx, 3070));
  // The texture positions of the pieces chose the colours.
  EXPECT_GE(colours.size(), 3u);
}

}  // namespace
