#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "import/import.h"
#include "landscape/landscape.h"

namespace qn {

void printStartupReport(RunContext& ctx) {
  const Settings& s = ctx.settings;
  const double toDeg = 180;
  // Settings texts print on one line: a line break in them would start a
  // line the front end reads as a line of its own (a stray "FINISHED").
  say(ctx, vf("Quarnel %v", oneLine(s.versionID)));
  say(ctx, "Started generation " + rfc1123Local(Clock::now()));
  say(ctx, vf("3D model: %v\n", oneLine(s.filePath)));
  say(ctx, vf("SNOT = %v", s.doSNOT));
  say(ctx, vf("Hollow interior = %v", s.doVoid));
  if (s.doVoid) {
    say(ctx, vf("Wall thickness = %v", s.voidX));
    say(ctx, vf("Floor/ceiling thickness = %v", s.voidY));
    say(ctx, vf("\nSupport grid = %v", s.doSupportGrid));
    if (s.doSupportGrid) say(ctx, vf("Support grid interval = %v studs", s.supportGrid));
  }
  if (s.doSNOT) say(ctx, vf("Upside-down SNOT generation = %v", s.doUpsideDown));
  say(ctx, "\nModel rotations:");
  say(ctx, vf("X axis: %v degrees", s.rx * toDeg / std::numbers::pi));
  say(ctx, vf("Y axis: %v degrees", s.ry * toDeg / std::numbers::pi));
  say(ctx, vf("Z axis: %v degrees", s.rz * toDeg / std::numbers::pi));
  say(ctx, vf("\nImage texture = %v", s.doColor));
  say(ctx, vf("Target maximum dimension = %v\n", s.desiredMaxDimension));
}

void sizeModel(RunContext& ctx) {
  Settings& s = ctx.settings;
  s.desiredMaxDimension -= 1;
  double X = 0, Y = 0, Z = 0;
  for (const auto& m : ctx.maxDim) {
    if (m[0] > X) X = m[0];
    if (m[1] > Y) Y = m[1];
    if (m[2] > Z) Z = m[2];
  }
  if (s.objScale)
    ctx.univScale = s.objScaleFactor / ctx.utilityScale;
  else if (s.maxHeightMode)
    ctx.univScale = s.desiredMaxDimension / std::max(std::max(X, Y), Z);
  else
    ctx.univScale = s.desiredMaxDimension / std::max(X, Z);
  const double R = static_cast<double>(roundHalfAway(2 / ctx.univScale));
  // An extent a hair below a whole number is that number. Its fractional
  // part would otherwise be almost 1 where a hair above gives almost 0, and
  // rounding noise in the import (the tilt, the pre-scale) would move the
  // whole model by half a unit: an STL and an OBJ of one cube would differ.
  const double unitsTolerance = kBorderSnap / ctx.univScale;
  auto fraction = [&](double e) {
    const double f = e - std::floor(e);
    return 1 - f <= unitsTolerance ? 0.0 : f;
  };
  ctx.studOffsetI = fraction(X) * 0.5 + R;
  ctx.studOffsetJ = fraction(Y) * 0.5 + R;
  ctx.studOffsetK = fraction(Z) * 0.5 + R;
  // The extents stay in floating point until the grids are known to fit:
  // a huge "base_size" must be refused, not overflow an integer.
  const double dx = std::round(std::round(X) * ctx.univScale) + 4;
  const double dy = std::round(std::round(Y) * ctx.univScale) + 4 + (s.landscape ? kMaxLsObjectHeight : 0);
  const double dz = std::round(std::round(Z) * ctx.univScale) + 4;
  refuseOversizedGrids(ctx, dx, dy, dz);
  ctx.domx = static_cast<int64_t>(dx);
  ctx.domy = static_cast<int64_t>(dy);
  ctx.domz = static_cast<int64_t>(dz);
}

void refuseOversizedGrids(RunContext& ctx, double X, double Y, double Z) {
  const GridNeed need = gridNeed(ctx.settings, X, Y, Z);
  const double memory = memoryForModel(ctx.memoryLimit);
  const GridRefusal why = X >= 1 && Y >= 1 && Z >= 1 ? gridRefusal(need, need.bytes, memory) : GridRefusal::Memory;
  if (why == GridRefusal::Cells)
    fatal(ctx, vf("The model needs a grid of %v cells, more than the %v one grid can hold: lower \"%v\"",
                  fmtWhole(need.largestGridCells), fmtWhole(kMostGridCells), sizingKey(ctx.settings)));
  if (why == GridRefusal::Memory) {
    const int d = refusalDecimals({need.bytes}, memory);
    fatal(ctx, vf("The model needs %v for its grids, more than the %v of this machine: lower \"%v\"",
                  aboutGigabytes(need.bytes, d), gigabytes(memory, d), sizingKey(ctx.settings)));
  }
}

int64_t memoryRecommendationGB(bool snot, bool upsideDown, int64_t domx, int64_t domz, double fileBytes) {
  const double G = snot ? (upsideDown ? 7 : 6) : 2;
  // The recommendation counts the footprint and the file size, not the
  // height: the depth stands in for the height in the volume V.
  const int64_t V = (domz + kTo) * (platesOf(domz) + kTo) * (domx + kTo) * 18;
  const double M = (G + 0.8) * static_cast<double>(V);
  return roundHalfAway((0.6 + 1.5 * fileBytes / 1000000) + 9 * M / 1000000000);
}

void allocateGrids(RunContext& ctx) {
  const Settings& s = ctx.settings;
  const int64_t X = ctx.domx, Y = ctx.domy, Z = ctx.domz;
  ctx.pointv.allocate(X + kTo, platesOf(Y) + kTo, Z + kTo);
  ctx.pointvL.allocate(X + kTo + 4, platesOf(Y) + kTo + 4, Z + kTo + 4, 0);
  struct Extent {
    int64_t a, b, c;
  };
  // Extents per grid number, from the axes each grid runs along.
  const Extent ext[6] = {{X + kTo, platesOf(Z) + kTo, Y + kTo}, {Z + kTo, platesOf(X) + kTo, Y + kTo},
                         {X + kTo, platesOf(Z) + kTo, Y + kTo}, {Z + kTo, platesOf(X) + kTo, Y + kTo},
                         {X + kTo, platesOf(Y) + kTo, Z + kTo}, {X + kTo, platesOf(Y) + kTo, Z + kTo}};
  auto inUse = [&](int g) {
    if (g == 5) return true;
    if (g == 6) return s.doSNOT && s.doUpsideDown;
    return s.doSNOT;
  };
  const int order[6] = {5, 1, 2, 3, 4, 6};
  for (int g : order) {
    OrientGrid& grid = ctx.grid(g);
    grid.number = g;
    if (inUse(g)) grid.allocate(ext[g - 1].a, ext[g - 1].b, ext[g - 1].c);
  }
  if (s.landscape) {
    for (int g = 1; g <= 6; ++g)
      if (inUse(g)) ctx.pointLSD[static_cast<size_t>(g - 1)].allocate(ext[g - 1].a, ext[g - 1].b, ext[g - 1].c, 1);
  }
}

void memoryLine(RunContext& ctx) {
  const Settings& s = ctx.settings;
  std::error_code ec;
  auto size = std::filesystem::file_size(s.filePath, ec);
  double bytes = 0;
  if (ec)
    say(ctx, oneLine(s.filePath) + " " + ec.message());
  else
    bytes = static_cast<double>(size);
  say(ctx, vf("Approx. %vGB RAM recommended\n",
              memoryRecommendationGB(s.doSNOT, s.doUpsideDown, ctx.domx, ctx.domz, bytes)));
}

void runStartup(RunContext& ctx, const std::vector<std::string>& args) {
  Settings& s = ctx.settings;
  instantiatePartLists(ctx.cat);
  readJSON(ctx, args);
  if (s.mosaic) {
    trace(ctx, "mosaicSetup");
    mosaicSetup(ctx);
  }
  if (s.landscape) ctx.rng.seed(100);
  printStartupReport(ctx);
  if (s.landscape) {
    trace(ctx, "lsSetup");
    lsSetup(ctx);
  }
  trace(ctx, "importModel");
  importModel(ctx);
  if (s.doColor && !s.doMTL && !s.doQNVS) {
    trace(ctx, "loadSingleTexture");
    loadSingleTexture(ctx);
  }
  if (s.doQNVS) {
    trace(ctx, "parseQNVS");
    parseQNVS(ctx);
  } else {
    // The import has stopped the run already for a model without usable
    // geometry, so there is always something to size here.
    trace(ctx, "sizeModel");
    sizeModel(ctx);
    refuseOversizedSubdivision(ctx);
    memoryLine(ctx);
    ctx.levels.assign(static_cast<size_t>(ctx.objs), 0);
  }
  trace(ctx, "allocateGrids");
  allocateGrids(ctx);
}

}  // namespace qn
