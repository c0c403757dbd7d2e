// Helpers of the model output tests: a run context with its grids and
// catalogue, a model file in a temporary folder, part lines as fields.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "output/output.h"
#include "support.h"
#include "voxel/voxel.h"

namespace outtest {

struct OutRun {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
  qntest::TempDir dir;

  // A catalogue as a run has it, the grids of the given extents allocated.
  explicit OutRun(int64_t x = 6, int64_t y = 4, int64_t z = 5, bool snot = false, bool upsideDown = false) {
    qn::instantiatePartLists(ctx.cat);
    qn::instantiatePartData(ctx.cat);
    ctx.settings.doSNOT = snot;
    ctx.settings.doUpsideDown = upsideDown;
    ctx.settings.tempFileName = dir.file("model.ldr");
    ctx.domx = x;
    ctx.domy = y;
    ctx.domz = z;
    qn::allocateGrids(ctx);
  }
  // Opens the model file as the writing stage does, for the line writer alone.
  void openModel() { qn::createModelFile(ctx); }
  std::string closeAndRead() {
    qn::closeModel(ctx);
    return qntest::readFile(ctx.settings.tempFileName);
  }
  std::vector<std::string> consoleLines() const {
    std::vector<std::string> r;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  // A placeholder cell as the fills make it.
  void placeholder(int g, int64_t x, int64_t y, int64_t z, int64_t part, int64_t colour) {
    qn::OrientGrid& grid = ctx.grid(g);
    qn::makePlaceholder(ctx.cat, grid, x, y, z, part);
    grid.at(x, y, z).s = 1;
    grid.at(x, y, z).c = static_cast<int16_t>(colour);
  }
};

// The pieces after each line break (the first piece, before any break, is
// returned as well, at index 0).
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> r;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  r.push_back(cur);
  return r;
}

inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> r;
  std::istringstream in(line);
  for (std::string f; in >> f;) r.push_back(f);
  return r;
}

}  // namespace outtest
