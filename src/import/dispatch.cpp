// The model import by format, the check that a mesh can be sized, and the
// release of the mesh tables once the grids are filled.
#include <cmath>

#include "core/core.h"
#include "import/import.h"

namespace qn {

namespace {

// Coordinates beyond this cannot be turned into grid extents.
constexpr double kLargestCoordinate = 1e15;

// A mesh must give the sizing something to divide by; anything else stops
// here, naming the file, instead of deep inside the grid code.
void checkUsableGeometry(RunContext& ctx) {
  const Settings& s = ctx.settings;
  auto refuse = [&](const std::string& why) { fatal(ctx, s.filePath + " holds no usable geometry (" + why + ")"); };
  size_t count = 0;
  for (const auto& obj : ctx.faces) {
    count += obj.size();
    for (const Face& f : obj)
      for (const Vertex* v : {&f.a, &f.b, &f.c})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
          refuse("a coordinate is not a finite number");
  }
  if (count == 0) refuse("no faces");
  double X = 0, Y = 0, Z = 0;
  for (const auto& m : ctx.maxDim) {
    if (!(m[0] < kLargestCoordinate && m[1] < kLargestCoordinate && m[2] < kLargestCoordinate))
      refuse("coordinates too large");
    X = std::max(X, m[0]);
    Y = std::max(Y, m[1]);
    Z = std::max(Z, m[2]);
  }
  const double largest = std::max(std::max(X, Y), Z);
  if (s.maxHeightMode) {
    if (!(largest > 0)) refuse("its largest extent is 0");
  } else {
    // The tilt alone leaves about 1e-7 of the height in the footprint of an
    // upright line; that is no footprint to size by.
    if (!(std::max(X, Z) > 1e-6 * largest)) refuse("its footprint has no extent");
  }
}

}  // namespace

void importModel(RunContext& ctx) {
  Settings& s = ctx.settings;
  if (s.doQNVS) return;
  if (s.fileFormat == "stl") {
    say(ctx, "Parsing .stl file\n");
    MeshRead r = stlParse(ctx);
    ctx.faces = std::move(r.faces);
    ctx.maxDim = std::move(r.maxDim);
    ctx.faceMaterialNames = std::move(r.materialNames);
    s.doColor = false;  // an STL model carries no colour
    checkUsableGeometry(ctx);
  } else if (s.fileFormat == "obj") {
    say(ctx, "Parsing .obj file\n");
    MeshRead r = objParse(ctx);
    ctx.faces = std::move(r.faces);
    ctx.maxDim = std::move(r.maxDim);
    ctx.faceMaterialNames = std::move(r.materialNames);
    ctx.mtlFileName = std::move(r.mtlFileName);
    checkUsableGeometry(ctx);
    if (s.doMTL) importMaterials(ctx);
  }
  // Any other format imports nothing.
}

void releaseSubdividedFaces(RunContext& ctx) { std::vector<FaceList>().swap(ctx.interpolationArr); }

// Once the orientation grids are filled nothing samples the mesh again: the
// faces, their subdivision, the materials and their pictures go. (The inside
// test's cached sections go with them, released by the voxel analysis.)
void releaseMeshTables(RunContext& ctx) {
  std::vector<std::vector<Face>>().swap(ctx.faces);
  std::vector<FaceList>().swap(ctx.interpolationArr);
  std::map<std::string, MtlMaterial>().swap(ctx.mtlIndex);
  std::map<std::string, MtlImage>().swap(ctx.imgIndex);
}

}  // namespace qn
