#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>

#include "catalogue/catalogue.h"
#include "driver/driver.h"

namespace qn {

namespace {

using json = nlohmann::json;

// Parts accepted from "parts" in brick mode besides the category "bricks".
const std::vector<std::string> brickModeIncludes = {
    "3040",  "4286",  "60477", "3039",  "3045",  "3046", "3038",  "3037", "23949", "4445",  "3298",
    "4161",  "3675",  "99301", "3297",  "30363", "60481", "3678b", "4460b", "3684c", "3685", "3665",
    "4287",  "2341",  "3660",  "3747b", "2449",  "6565", "6564",  "30505", "41768", "41767", "2577"};

bool containsI(const std::vector<int64_t>& v, int64_t x) {
  for (int64_t e : v)
    if (e == x) return true;
  return false;
}
bool containsS(const std::vector<std::string>& v, const std::string& x) {
  for (const auto& e : v)
    if (e == x) return true;
  return false;
}

[[noreturn]] void badKey(const std::string& key, const std::string& why) {
  stopRun("Invalid generation preferences: key \"" + key + "\" " + why);
}

const json& need(const json& obj, const std::string& key) {
  auto it = obj.find(key);
  if (it == obj.end()) badKey(key, "is missing");
  return *it;
}

// bEv: a key read as a boolean.
bool bEv(const json& obj, const std::string& key) {
  const json& v = need(obj, key);
  if (!v.is_boolean()) badKey(key, "must be true or false");
  return v.get<bool>();
}
const json& number(const json& obj, const std::string& key) {
  const json& v = need(obj, key);
  if (!v.is_number()) badKey(key, "must be a number");
  return v;
}
double num(const json& obj, const std::string& key) { return number(obj, key).get<double>(); }
std::string str(const json& obj, const std::string& key) {
  const json& v = need(obj, key);
  if (!v.is_string()) badKey(key, "must be a text");
  return v.get<std::string>();
}
const json& arr(const json& obj, const std::string& key) {
  const json& v = need(obj, key);
  if (!v.is_array()) badKey(key, "must be an array");
  return v;
}

// An integer setting: the number truncated toward zero. One outside the
// 64-bit range has no such integer (1e20 would otherwise be written as some
// other colour code), so it stops the run naming its key. A whole number the
// JSON reader holds as an integer is taken exactly, not through a double
// that may round it (one past the range it holds as a double already).
int64_t integerOf(const json& v, const std::string& key, const char* why) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) badKey(key, why);
    return static_cast<int64_t>(u);
  }
  const double d = v.get<double>();
  // -2^63 is the least 64-bit integer and 2^63 the first past the greatest.
  constexpr double two63 = 9223372036854775808.0;
  if (!(d >= -two63 && d < two63)) badKey(key, why);
  return static_cast<int64_t>(std::trunc(d));
}
int64_t intKey(const json& obj, const std::string& key) {
  return integerOf(number(obj, key), key, "is outside the 64-bit integer range");
}

}  // namespace

std::string fallbackSettingsPath(const RunContext& ctx) { return ctx.builtInAssetDir + "tst.json"; }

void readJSON(RunContext& ctx, const std::vector<std::string>& args) {
  Settings& s = ctx.settings;
  std::string text;
  if (!args.empty() && !args[0].empty()) {
    text = args[0];
  } else {
    std::string path = fallbackSettingsPath(ctx);
    say(ctx, oneLine(path));
    InputFile in(path);
    if (!in.readAll(text)) fatal(ctx, "Could not read generation preferences");
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) j = json::object();

  s.mosaic = bEv(j, "mosaic");
  s.landscape = bEv(j, "qnl");
  s.supportGrid = intKey(j, "grid");
  s.doSupportGrid = bEv(j, "support");
  s.doSNOT = bEv(j, "snot");
  s.doVoid = bEv(j, "hollow");
  s.voidX = intKey(j, "wall");
  s.voidZ = s.voidX;
  s.voidY = intKey(j, "floor");
  s.doUpsideDown = bEv(j, "upside_down");
  s.rx = (-num(j, "xrot") * std::numbers::pi) / 180;
  s.ry = (num(j, "yrot") * std::numbers::pi) / 180;
  s.rz = (-num(j, "zrot") * std::numbers::pi) / 180;
  s.assetPath = str(j, "ap");
  s.fileFormat = str(j, "format");
  s.textureFile = str(j, "image");
  s.desiredMaxDimension = num(j, "base_size");
  s.filePath = str(j, "filepath");
  s.mosaicObjFilepath = str(j, "mosaic_obj_path");
  s.doMTL = bEv(j, "material");
  s.doColor = bEv(j, "color");
  s.brickMode = bEv(j, "brick");
  s.shellOnly = bEv(j, "shell");
  const json& colors = arr(j, "colors");
  const json& parts = arr(j, "parts");
  s.versionID = str(j, "vid");
  s.tileSurface = bEv(j, "tile");
  s.connectivity = bEv(j, "connectivity");
  s.connectivityIterations = intKey(j, "c_iterations");
  s.connectivityChunks = intKey(j, "c_chunks");
  s.cullVoid = bEv(j, "c_void");
  s.cullPasses = intKey(j, "c_v_passes");
  s.maxHeightMode = bEv(j, "height");
  s.instructions = bEv(j, "instructions");
  s.partsPerStep = intKey(j, "i_parts");
  s.neutralColor = intKey(j, "neutral");
  if (s.neutralColor < 0) s.neutralColor = 1;
  s.doColorPreSmooth = bEv(j, "presmooth");
  s.colorSmoothRadius = intKey(j, "presmooth_radius");
  s.validateColors = bEv(j, "validate");
  s.priceCap = num(j, "v_pricecap");
  s.useCheapest = bEv(j, "cheapest");
  s.limitPricePerVolume = bEv(j, "v_limit");
  s.pricePerVolume = num(j, "v_pvcap");
  s.ignorePPVThreshold = intKey(j, "v_ppv_threshold");
  s.objScale = bEv(j, "obj_scale");
  s.objScaleFactor = num(j, "obj_scale_factor");

  // A QNVS file names its cells itself: it is built in brick mode, with no
  // landscape, SNOT or cull.
  if (s.fileFormat == "qnvs") {
    say(ctx, "QNVS Mode");
    s.doQNVS = true;
    s.landscape = false;
    s.doSNOT = false;
    s.brickMode = true;
    s.cullVoid = false;
  }
  // Picture references of the material file.
  if (s.doMTL && s.fileFormat == "obj") {
    const json& m = need(j, "image_map");
    if (!m.is_object()) badKey("image_map", "must be an object");
    s.imageMap.clear();
    for (auto it = m.begin(); it != m.end(); ++it) {
      if (it.value().is_null()) continue;  // a null entry counts as no entry
      if (!it.value().is_string()) badKey("image_map", "must map every picture name to a text or null");
      s.imageMap[it.key()] = it.value().get<std::string>();
    }
  }
  // Colours.
  for (const json& e : colors) {
    if (!e.is_number()) badKey("colors", "must hold only numbers");
    const int64_t c = integerOf(e, "colors", "must hold only numbers within the 64-bit integer range");
    if (s.validateColors && !containsI(cValC, c)) continue;
    auto it = ctx.cat.cd.find(c);
    if (it == ctx.cat.cd.end()) {
      warn(ctx, vf("Ignoring colour %v of \"colors\": it is not in the colour table", c));
      continue;
    }
    it->second.enabled = 1;
  }
  // SNOT and the mosaic turn brick mode off before the parts are chosen.
  if (s.doSNOT || s.mosaic) s.brickMode = false;
  // Parts: in brick mode only the bricks and the brick-shaped parts above.
  for (const json& e : parts) {
    if (!e.is_string()) badKey("parts", "must hold only texts");
    std::string p = e.get<std::string>();
    auto it = ctx.cat.pdp.find(p);
    bool wanted = !s.brickMode || containsS(brickModeIncludes, p) ||
                  (it != ctx.cat.pdp.end() && it->second.category == "bricks");
    if (!wanted) continue;
    if (it == ctx.cat.pdp.end()) {
      warn(ctx, vf("Ignoring part \"%v\" of \"parts\": it is not in the part list", p));
      continue;
    }
    it->second.enabled = 1;
  }
  // Brick mode always has the 1 x 1 brick and tiles no surface.
  if (s.brickMode) {
    auto it = ctx.cat.pdp.find("3005");
    if (it != ctx.cat.pdp.end()) it->second.enabled = 1;
    s.tileSurface = false;
  }
  // A mosaic is one flat picture, never terrain: landscape mode would force
  // validation and the cheapest colours on below, and its terrain steps
  // would paint over the picture.
  if (s.mosaic) s.landscape = false;
  // Landscape mode.
  if (s.landscape) {
    s.connectivity = false;
    s.cullVoid = false;
    s.validateColors = true;
    s.doVoid = false;
    s.tileSurface = false;
    s.useCheapest = true;
    s.doSupportGrid = false;
    s.lsDirectory = s.assetPath + kPathSeparator + "QNL";
  }
  // Surface tiling lets the first SNOT pass place parts on voxels that are
  // not fully built.
  s.bypassSNOTFirstPassRestrictions = s.tileSurface;
  // Without material or colour no cell has a colour of its own, so there is
  // no shell to write.
  if (!s.doMTL && !s.doColor) s.shellOnly = false;
  // A shell writes only part of the model: no links, hollowing, cull or
  // support grid.
  if (s.shellOnly) {
    s.connectivity = false;
    s.doVoid = false;
    s.cullVoid = false;
    s.doSupportGrid = false;
  }

  // Values that a later stage would divide by or cannot size a model with.
  // The mosaic source forces several of these modes off, so they only matter
  // outside mosaic mode.
  const bool mosaic = s.mosaic;
  // Any other format would import nothing and leave no model to size.
  if (!mosaic && s.fileFormat != "obj" && s.fileFormat != "stl" && s.fileFormat != "qnvs")
    badKey("format", "must be \"obj\", \"stl\" or \"qnvs\"");
  if (s.desiredMaxDimension <= 1 && !(s.doQNVS && !mosaic)) badKey("base_size", "must be greater than 1");
  if (!mosaic && s.doSupportGrid && s.doVoid && s.supportGrid < 1)
    badKey("grid", "must be at least 1 with \"support\" and \"hollow\"");
  if (!mosaic && s.instructions && s.partsPerStep < 1) badKey("i_parts", "must be at least 1");
  if (!mosaic && s.doVoid && s.voidX < 1) badKey("wall", "must be at least 1 with \"hollow\"");
  if (!mosaic && s.doVoid && s.voidY < 1) badKey("floor", "must be at least 1 with \"hollow\"");
  if (!mosaic && s.doColorPreSmooth && s.colorSmoothRadius < 0) badKey("presmooth_radius", "must not be negative");
  // A turn so large that its radians overflow has no sine or cosine: the two
  // coordinates it turns would be NaN (the axis it turns about keeps its own).
  // Mosaic and QNVS runs turn nothing.
  if (!mosaic && !s.doQNVS) {
    for (const auto& [key, radians] : {std::pair{"xrot", s.rx}, std::pair{"yrot", s.ry}, std::pair{"zrot", s.rz}})
      if (!std::isfinite(radians)) badKey(key, "is too large: its turn in radians is not a finite number");
  }
  if (!mosaic && s.objScale && s.objScaleFactor <= 0) badKey("obj_scale_factor", "must be greater than 0");
  // The system reads a path only up to a NUL: "m.obj\u0000x" would open
  // "m.obj".
  auto noNul = [](const std::string& key, const std::string& path) {
    if (path.find('\0') != std::string::npos) badKey(key, "must not hold a NUL character");
  };
  noNul("filepath", s.filePath);
  noNul("ap", s.assetPath);
  noNul("image", s.textureFile);
  noNul("mosaic_obj_path", s.mosaicObjFilepath);
  for (const auto& [name, path] : s.imageMap) noNul("image_map", path);

  // The working model file, named by the time the settings were loaded.
  s.tempFileName = s.assetPath + "QuarnelWorking" + timeOfDayDots(Clock::now()) + ".ldr";
}

}  // namespace qn
