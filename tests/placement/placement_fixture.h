// Fixtures of the placement tests: a run context with the built catalogue, a
// chosen set of enabled parts and allocated grids, and cells filled by hand.
#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "output/output.h"
#include "placement/placement.h"

namespace placetest {

struct Bench {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};

  // The model extents in studs (grid 5 is x + 17 by P(y) + 17 by z + 17),
  // the grids of the given modes and only `parts` enabled.
  Bench(int64_t x, int64_t y, int64_t z, std::initializer_list<int64_t> parts, bool snot = false,
        bool upsideDown = false) {
    qn::instantiatePartLists(ctx.cat);
    qn::instantiatePartData(ctx.cat);
    qn::masterRotate(ctx.cat);
    for (auto& [number, rec] : ctx.cat.md) rec.a = 0;
    for (int64_t p : parts) ctx.cat.md.at(p).a = 1;
    ctx.settings.doSNOT = snot;
    ctx.settings.doUpsideDown = upsideDown;
    ctx.domx = x;
    ctx.domy = y;
    ctx.domz = z;
    qn::allocateGrids(ctx);
  }

  qn::OrientGrid& grid(int g = 5) { return ctx.grid(g); }
  qn::PointT& cell(int64_t x, int64_t y, int64_t z, int g = 5) { return ctx.grid(g).at(x, y, z); }
  qn::Part& rec(int64_t part) { return ctx.cat.md.at(part); }

  // A solid 1 x 1 placeholder (3024 or 3070) of the given colour.
  void put(int64_t x, int64_t y, int64_t z, int64_t colour, int64_t part = 3024, int g = 5) {
    qn::PointT& c = cell(x, y, z, g);
    c.s = 1;
    c.c = static_cast<int16_t>(colour);
    qn::makePlaceholder(ctx.cat, ctx.grid(g), x, y, z, part);
  }
  // Plate placeholders over a box, bounds inclusive.
  void box(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t z0, int64_t z1, int64_t colour = -1, int g = 5) {
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t z = z0; z <= z1; ++z) put(x, y, z, colour, 3024, g);
  }

  // The part lines the writer makes of a part's instances.
  std::vector<std::string> written(int64_t part) {
    ctx.settings.instructions = true;  // lines into the buffer
    ctx.outputBuffer.clear();
    qn::placeN(ctx, part);
    std::vector<std::string> r;
    std::istringstream in(ctx.outputBuffer);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) r.push_back(l);
    return r;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
};

inline std::unique_ptr<Bench> bench(int64_t x, int64_t y, int64_t z, std::initializer_list<int64_t> parts,
                                    bool snot = false, bool upsideDown = false) {
  return std::make_unique<Bench>(x, y, z, parts, snot, upsideDown);
}

inline int64_t validCount(const qn::Part& p) {
  int64_t n = 0;
  for (const qn::PartInstance& i : p.locArr) n += i.v ? 1 : 0;
  return n;
}

}  // namespace placetest
