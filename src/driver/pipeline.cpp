#include <cstdlib>
#include <set>

#include "catalogue/catalogue.h"
#include "connectivity/connectivity.h"
#include "driver/driver.h"
#include "import/import.h"
#include "landscape/landscape.h"
#include "placement/placement.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

// The grids in use: 5, then the sideways grids with SNOT, then 6 with SNOT
// and upside-down building. The stamping, the surface plating, the fill counts, the tile
// fixes and the surface tiling visit them in this order; the other per-grid
// steps (the grid fills, the merge and SNOT passes, the repair, the writer)
// keep orders of their own.
std::vector<int> stampOrder(const Settings& s) {
  std::vector<int> g{5};
  if (s.doSNOT) {
    g.insert(g.end(), {1, 2, 3, 4});
    if (s.doUpsideDown) g.push_back(6);
  }
  return g;
}

// The sideways grids with SNOT, then 6 when `withSix` and upside-down; none
// without SNOT. Grid 5 is not among them: each caller runs it on its own,
// before or after these.
std::vector<int> sidewaysThenUp(const Settings& s, bool withSix) {
  std::vector<int> g;
  if (s.doSNOT) {
    g = {1, 2, 3, 4};
    if (withSix && s.doUpsideDown) g.push_back(6);
  }
  return g;
}

bool isType(const Part& p, std::initializer_list<const char*> types) {
  for (const char* t : types)
    if (p.t == t) return true;
  return false;
}

void runCatalogue(RunContext& ctx) {
  const Settings& s = ctx.settings;
  say(ctx, "Instantiated datasets");
  trace(ctx, "instantiatePartData");
  instantiatePartData(ctx.cat);
  if (s.brickMode) {
    trace(ctx, "brickModeInstantiate");
    brickModeInstantiate(ctx.cat);
  }
  trace(ctx, "generateBPConnectivityData");
  generateBPConnectivityData(ctx.cat);
  if (s.validateColors) {
    trace(ctx, "colorValidateLoad");
    colorValidateLoad(ctx);
    trace(ctx, "calculateCheapestColors");
    calculateCheapestColors(ctx);
    say(ctx, "Loaded part availability data");
    // The filter needs loaded data: the loader turns validation off when the
    // file is missing, and then every colour would drop out.
    if (s.brickMode && ctx.settings.validateColors) {
      trace(ctx, "brickColorFilter");
      for (auto& [code, entry] : ctx.cat.cd)
        if (!colorValidate(ctx, 3005, code)) entry.enabled = 0;
    }
  }
  trace(ctx, "masterRotate");
  masterRotate(ctx.cat);
  say(ctx, "Instantiated parts\n");
  for (int g : stampOrder(s)) {
    trace(ctx, "voxelStamp " + std::to_string(g));
    voxelStamp(ctx, ctx.grid(g));
  }
}

void runQNVSPath(RunContext& ctx) {
  const Settings& s = ctx.settings;
  trace(ctx, "createQNVSStructure");
  createQNVSStructure(ctx);
  if (s.doVoid && !s.landscape) {
    say(ctx, "Hollowing interior");
    trace(ctx, "void");
    voidInterior(ctx);
  }
}

void runMeshPath(RunContext& ctx) {
  Settings& s = ctx.settings;
  trace(ctx, "interpolateFaces");
  interpolateFaces(ctx);
  trace(ctx, "edgeGenV");
  edgeGenV(ctx);
  if (!s.mosaic) {
    trace(ctx, "vGen");
    vGen(ctx);
  }
  if (ctx.solidVoxels == 0) s.doSNOT = false;
  if (!s.doSNOT) {
    trace(ctx, "forceOrient");
    forceOrient(ctx, 5);
    if (!s.landscape) {
      trace(ctx, "backupOrient");
      backupOrient(ctx);
    }
  } else {
    trace(ctx, "orient");
    orient(ctx);
    if (!s.landscape) {
      say(ctx, "Processing voxel orientations");
      trace(ctx, "snotPostprocessExterior");
      snotPostprocessExterior(ctx);
      trace(ctx, "snotPostprocessExterior");
      snotPostprocessExterior(ctx);
      trace(ctx, "snotPostprocessInterior");
      snotPostprocessInterior(ctx);
    }
    if (!s.doUpsideDown) {
      trace(ctx, "reorientUpsideDown");
      reorientUpsideDown(ctx);
    }
    say(ctx, "Optimizing interior\n");
    trace(ctx, "replacementInterior");
    replacementInterior(ctx);
    if (s.landscape) {
      trace(ctx, "lsVoxelCascade");
      lsVoxelCascade(ctx);
      trace(ctx, "lsSNOT");
      lsSNOT(ctx);
    }
    trace(ctx, "levelSmooth");
    levelSmooth(ctx);
  }
  if (s.landscape) {
    trace(ctx, "lsElevation");
    lsElevation(ctx);
    trace(ctx, "lsEdgeSNOT");
    lsEdgeSNOT(ctx);
  }
  for (int g : stampOrder(s)) {
    trace(ctx, "edgeGenS " + std::to_string(g));
    edgeGenS(ctx, ctx.grid(g));
  }
  // The surface plating is the last reader of the subdivided faces (the
  // faces they are made from and their piece counts).
  releaseSubdividedFaces(ctx);
  if (s.doSNOT && !s.landscape && !s.mosaic) {
    static const char* const gens[] = {"oneGen", "twoGen", "threeGen", "fourGen", "fiveGen", "sixGen"};
    for (int g : sidewaysThenUp(s, true)) {
      trace(ctx, gens[g - 1]);
      gridGen(ctx, g);
      trace(ctx, "edgeFill " + std::to_string(g));
      edgeFill(ctx, ctx.grid(g));
    }
  }
  if (ctx.solidVoxels != 0 && !s.mosaic) {
    trace(ctx, "fiveGen");
    fiveGen(ctx);
    trace(ctx, "edgeFill 5");
    edgeFill(ctx, ctx.grid(5));
  }
  for (int g : stampOrder(s)) {
    trace(ctx, "voxelStamp " + std::to_string(g));
    voxelStamp(ctx, ctx.grid(g));
  }
  if (s.doSNOT) say(ctx, "Analyzing SNOT connections");
  for (int g : stampOrder(s)) {
    trace(ctx, "snotInterior " + std::to_string(g));
    snotInterior(ctx, ctx.grid(g));
  }
  trace(ctx, "snotInterior2");
  snotInterior2(ctx);
  trace(ctx, "releaseMeshTables");
  releaseMeshTables(ctx);
  releaseSlices(ctx);
  for (int g : stampOrder(s)) {
    trace(ctx, "voxelStamp " + std::to_string(g));
    voxelStamp(ctx, ctx.grid(g));
  }
  say(ctx, "Eliminating collisions");
  for (int g : stampOrder(s)) {
    trace(ctx, "fixTiles " + std::to_string(g));
    fixTiles(ctx, ctx.grid(g));
  }
  if (s.doVoid && !s.landscape) {
    say(ctx, "Hollowing interior");
    trace(ctx, "void");
    voidInterior(ctx);
  }
  if (s.landscape) {
    trace(ctx, "lsFill5");
    lsFill5(ctx);
    for (int g : sidewaysThenUp(s, false)) {
      trace(ctx, "lsFillN " + std::to_string(g));
      lsFillN(ctx, ctx.grid(g));
    }
    for (int g : stampOrder(s)) {
      trace(ctx, "lsFixTiles " + std::to_string(g));
      lsFixTiles(ctx, ctx.grid(g));
    }
    trace(ctx, "void");
    voidInterior(ctx);
    trace(ctx, "lsMaterialEdgeFeather");
    lsMaterialEdgeFeather(ctx, ctx.grid(5));
    trace(ctx, "lsPatch");
    lsPatch(ctx);
    trace(ctx, "lsPatchApply");
    lsPatchApply(ctx, ctx.grid(5));
  }
  if (s.brickMode && !s.landscape) {
    trace(ctx, "brickTransform");
    brickTransform(ctx, ctx.grid(5));
  }
  say(ctx, "Postprocessing coloration\n");
}

// The test build stops at the first stage after which `find` names a fault;
// the release build skips the search.
template <class Find>
void internalCheck([[maybe_unused]] const RunContext& ctx, [[maybe_unused]] const char* stage,
                   [[maybe_unused]] Find find) {
#ifndef NDEBUG
  const std::string fault = find(ctx);
  if (fault.empty()) return;
  *ctx.err << "internal check failed after " << stage << ": " << fault << std::endl;
  std::abort();
#endif
}

// An open placeholder missing from its grid's index would be stepped over
// by the sweeps, and the model would only show it as a part that should
// have been merged.
void checkOpenIndex(const RunContext& ctx, const char* stage) {
  internalCheck(ctx, stage, firstUnindexedPlaceholder);
}

// One merge pass: for each part of the placement order that passes `want`,
// every grid of the grid sequence.
template <class Want, class Place>
void mergePass(RunContext& ctx, const char* stage, Want want, Place place) {
  const Settings& s = ctx.settings;
  const std::vector<int> seq = gridSequence(s.doSNOT, s.doUpsideDown);
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end() || it->second.a != 1 || !want(it->second)) continue;
    for (int idx : seq) place(p, it->second, ctx.pointList(idx + 1));
  }
  checkOpenIndex(ctx, stage);
}

void snotPass(RunContext& ctx, bool firstPass, const char* label) {
  const Settings& s = ctx.settings;
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end() || it->second.a != 1 || it->second.t != "SNOT bracket") continue;
    trace(ctx, std::string(label) + " replaceSB");
    replaceSB(ctx, p, ctx.grid(5), rd[4], firstPass);
  }
  std::vector<int> grids{1, 2, 3, 4, 5};
  if (s.doUpsideDown) grids.push_back(6);
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end() || it->second.a != 1 || it->second.t != "SNOT") continue;
    for (int g : grids) {
      trace(ctx, std::string(label) + " replaceSNOT " + std::to_string(g));
      replaceSNOT(ctx, p, ctx.grid(g), rd[static_cast<size_t>(g - 1)], firstPass);
    }
  }
  checkOpenIndex(ctx, firstPass ? "the first SNOT pass" : "the second SNOT pass");
}

void runMergePasses(RunContext& ctx) {
  Settings& s = ctx.settings;
  // From here on every stage that opens or covers a placeholder keeps the
  // index current, and the sweeps visit only what it holds.
  for (OrientGrid& g : ctx.point)
    if (!g.empty()) g.open.build(g);
  if (s.doSNOT) snotPass(ctx, true, "M1");
  // M2: empty the grids not in use, then pointList exists.
  if (s.doSNOT && !s.doUpsideDown) ctx.grid(6).release();
  if (!s.doSNOT)
    for (int g : {1, 2, 3, 4, 6}) ctx.grid(g).release();
  ctx.pointListBuilt = true;
  trace(ctx, "pointList");
  if (s.tileSurface) {
    mergePass(ctx, "the first slope pass", [](const Part& p) { return p.t == "c slope"; },
              [&](int64_t p, Part&, OrientGrid& g) {
                trace(ctx, "M3 replaceSlope " + std::to_string(g.number));
                replaceSlope(ctx, p, g, true);
              });
    for (int g : stampOrder(s)) {
      trace(ctx, "tileOver " + std::to_string(g));
      tileOver(ctx, ctx.grid(g));
    }
    checkOpenIndex(ctx, "the surface tiling");
  }
  mergePass(ctx, "the slope pass",
            [](const Part& p) { return isType(p, {"w plate", "slope", "i slope", "w slope", "c slope"}); },
            [&](int64_t p, Part&, OrientGrid& g) {
              trace(ctx, "M4 replaceSlope " + std::to_string(g.number));
              replaceSlope(ctx, p, g, true);
            });
  if (s.doSNOT) snotPass(ctx, false, "M5");
  if (s.landscape) {
    trace(ctx, "lsTileSurface");
    lsTileSurface(ctx, ctx.grid(5));
    checkOpenIndex(ctx, "the landscape tiles");
  }
  mergePass(ctx, "the tile pass", [](const Part& p) { return p.t == "tile"; },
            [&](int64_t p, Part&, OrientGrid& g) {
              trace(ctx, "M7 replaceT " + std::to_string(g.number));
              replaceT(ctx, p, g, true);
            });
  const bool landscape = s.landscape;
  mergePass(ctx, "the brick and plate pass",
            [&](const Part& p) {
              return isType(p, {"brick", "plate", "s brick", "c plate"}) || (p.t == "c brick" && !landscape);
            },
            [&](int64_t p, Part& rec, OrientGrid& g) {
              if (isType(rec, {"brick", "plate"})) {
                trace(ctx, "M8 replaceN " + std::to_string(g.number));
                replaceN(ctx, p, g, true, false);
              } else {
                trace(ctx, "M8 replaceSlope " + std::to_string(g.number));
                replaceSlope(ctx, p, g, true);
              }
            });
}

void runLandscapeFinish(RunContext& ctx) {
  const Settings& s = ctx.settings;
  for (int g : sidewaysThenUp(s, false)) {
    trace(ctx, "lsFixMaterialGaps " + std::to_string(g));
    lsFixMaterialGaps(ctx, ctx.grid(g));
  }
  trace(ctx, "lsFixMaterialGaps 5");
  lsFixMaterialGaps(ctx, ctx.grid(5));
  trace(ctx, "lsSUVoxels");
  lsSUVoxels(ctx);
  // Every material name once, in table order: a name given on two rows has
  // one object list (its last row's), and counting rows against distinct
  // names would both repeat it and miss the table's last rows.
  std::set<std::string> visited;
  for (const auto& [index, name] : ctx.lsmi) {
    if (!visited.insert(name).second) continue;
    auto objs = ctx.lsObjectMatDict.find(name);
    if (objs == ctx.lsObjectMatDict.end()) continue;
    const std::vector<std::string> names = objs->second;  // the count is taken once
    for (const std::string& o : names) {
      trace(ctx, "lsObjectReplace");
      lsObjectReplace(ctx, o, name);
    }
  }
  trace(ctx, "lsSkin");
  lsSkin(ctx, ctx.grid(5));
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end() || it->second.a != 1 || it->second.t != "plate") continue;
    trace(ctx, "replaceNSkin");
    replaceNSkin(ctx, p, rd[4]);
  }
}

void runConnectivity(RunContext& ctx) {
  say(ctx, "\nAnalyzing connectivity");
  trace(ctx, "processConnectivity");
  processConnectivity(ctx);
  trace(ctx, "analyzeConnectivity");
  analyzeConnectivity(ctx, true);
  repairConnectivity(ctx);
}

void runCull(RunContext& ctx) {
  int64_t total = 0;
  // Without the connectivity stage the cull counts links of its own,
  // built once before the first pass.
  if (!ctx.settings.connectivity && ctx.settings.cullPasses > 0) {
    trace(ctx, "processConnectivity");
    processConnectivity(ctx);
  }
  for (int64_t i = 0; i < ctx.settings.cullPasses; ++i) {
    trace(ctx, "cull");
    const int64_t removed = cull(ctx);
    total += removed;
    // A pass that removed nothing leaves the model for the next one as it
    // found it.
    if (removed == 0) break;
  }
  if (total > 0) sayBare(ctx, vf("\nRemoved %v aesthetically and structurally superfluous parts\n\n", total));
}

}  // namespace

void forceOrient(RunContext& ctx, int orientation) {
  oddVoxelSweep(ctx, [&](int64_t, int64_t, int64_t, PointvT& v) {
    if (v.s == 1) v.orient = static_cast<uint8_t>(orientation);
  });
}

void backupOrient(RunContext& ctx) {
  oddVoxelSweep(ctx, [](int64_t, int64_t, int64_t, PointvT& v) {
    if (v.orient == 0) v.orient = 5;
  });
}

void reorientUpsideDown(RunContext& ctx) {
  oddVoxelSweep(ctx, [](int64_t, int64_t, int64_t, PointvT& v) {
    if (v.orient == 6) v.orient = 5;
  });
}

void lsSNOT(RunContext& ctx) {
  oddVoxelSweep(ctx, [&](int64_t x, int64_t y, int64_t z, PointvT& v) {
    const uint16_t m = ctx.pointvL.at(x, y, z);
    if (m >= ctx.lsMaterialNames.size()) return;
    auto it = ctx.landscapeSnotDict.find(ctx.lsMaterialNames[m]);
    if (it != ctx.landscapeSnotDict.end() && it->second == 5) v.orient = 5;
  });
}

std::vector<int> gridSequence(bool snot, bool upsideDown) {
  std::vector<int> seq;
  int i = snot ? 0 : 4;
  while (i < 6) {
    seq.push_back(i);
    if (!snot)
      i += 2;
    else if (i == 4 && !upsideDown)
      i += 2;
    else
      i += 1;
  }
  return seq;
}

// After a stage that rewrites cells: every valid instance holds each cell it
// occupies (a repair or cull that lost track of a cell would otherwise show
// up only as a missing or doubled part line), and the index holds every open
// placeholder.
void checkCells(const RunContext& ctx, const char* stage) {
  internalCheck(ctx, stage, firstStrayCell);
  checkOpenIndex(ctx, stage);
}

void runPipeline(RunContext& ctx) {
  const Settings& s = ctx.settings;
  runCatalogue(ctx);
  if (s.doQNVS)
    runQNVSPath(ctx);
  else
    runMeshPath(ctx);
  trace(ctx, "checkDims");
  checkDims(ctx);
  runMergePasses(ctx);
  checkCells(ctx, "the merge passes");
  if (s.landscape) {
    runLandscapeFinish(ctx);
    checkCells(ctx, "the landscape finish");
  }
  if (s.connectivity) {
    runConnectivity(ctx);
    checkCells(ctx, "the connectivity stage");
  }
  if (s.cullVoid) {
    runCull(ctx);
    checkCells(ctx, "the cull");
  }
  if (s.landscape) {
    trace(ctx, "lsRecolorInterior");
    lsRecolorInterior(ctx);
    trace(ctx, "lsRestructureUnderstructure");
    lsRestructureUnderstructure(ctx);
    checkCells(ctx, "the understructure");
  }
  if (s.brickMode) {
    for (int64_t p : ctx.cat.mi) {
      auto it = ctx.cat.md.find(p);
      if (it == ctx.cat.md.end() || it->second.a != 1 || it->second.t != "brick") continue;
      trace(ctx, "U2 replaceN");
      replaceN(ctx, p, ctx.grid(5), false, false);
    }
    checkCells(ctx, "the last brick pass");
  }
}

}  // namespace qn
