// The material steps of an OBJ import and the single texture picture.
#include <string>
#include <utility>

#include "core/core.h"
#include "import/import.h"

namespace qn {

namespace {

// The model's folder: the path up to and including its last "/", or else its
// last "\", or else nothing.
std::string modelFolder(const std::string& filePath) {
  size_t cut = filePath.rfind('/');
  if (cut == std::string::npos) cut = filePath.rfind('\\');
  return cut == std::string::npos ? std::string() : filePath.substr(0, cut + 1);
}

}  // namespace

void importMaterials(RunContext& ctx) {
  Settings& s = ctx.settings;
  const std::string path = modelFolder(s.filePath) + ctx.mtlFileName;
  say(ctx, vf("Searching for material information at %v", oneLine(path)));
  const MtlParseResult r = mtlParse(ctx, path);
  ctx.imageCount = r.count;
  if (r.status == "No MTL file found") {
    say(ctx, "\nNo .mtl file found. Proceeding without texture.");
    s.doMTL = false;
    s.doColor = false;
    return;
  }
  const int64_t materials = static_cast<int64_t>(ctx.mtlIndex.size());
  say(ctx, vf("\nUsing %v material%v and %v image%v\n", materials, plural(materials), ctx.imageCount,
              plural(ctx.imageCount)));
  // The material of the faces before the first "usemtl" line: no colour.
  ctx.mtlIndex.insert_or_assign("117unspecified", MtlMaterial{});
  if (ctx.imageCount > 0) {
    say(ctx, "Collecting image textures");
    collectMTLImagesMap(ctx);
    if (s.doColorPreSmooth) colorPreSmooth(ctx);
    const int64_t images = static_cast<int64_t>(ctx.imgIndex.size());
    say(ctx, vf("Located %v image%v\n", images, plural(images)));
  }
}

void collectMTLImagesMap(RunContext& ctx) {
  for (auto& [name, material] : ctx.mtlIndex) {
    if (!material.tex) continue;
    // Materials that share a picture share its decoded table.
    if (ctx.imgIndex.find(material.img) != ctx.imgIndex.end()) continue;
    MtlImage image;
    std::string error;
    if (!decodePicture(material.img, image, error, ctx.pictureBudget)) {
      say(ctx, "Failed to open " + oneLine(material.img));
      warn(ctx, oneLine(material.img) + ": " + error);
      material.tex = false;
      continue;
    }
    // One budget for all the pictures of a run.
    ctx.pictureBudget -= static_cast<double>(image.tx) * static_cast<double>(image.ty);
    ctx.imgIndex.emplace(material.img, std::move(image));
  }
}

void loadSingleTexture(RunContext& ctx) {
  Settings& s = ctx.settings;
  // Landscape colours come from the landscape materials; the picture would
  // never be sampled.
  if (s.landscape) return;
  Picture16 picture;
  std::string error;
  if (!decodePicture(s.textureFile, picture, error, ctx.pictureBudget)) {
    // A mosaic is nothing without its picture.
    if (s.mosaic) fatal(ctx, vf("Could not read texture picture %v: %v", oneLine(s.textureFile), error));
    say(ctx, vf("\nCould not read texture picture %v. Proceeding without texture.", oneLine(s.textureFile)));
    warn(ctx, oneLine(s.textureFile) + ": " + error);
    s.doColor = false;
    return;
  }
  ctx.pictureBudget -= static_cast<double>(picture.tx) * static_cast<double>(picture.ty);
  ctx.pixArr0 = std::move(picture.pixArr);
  ctx.texturex0 = picture.tx;
  ctx.texturey0 = picture.ty;
}

}  // namespace qn
