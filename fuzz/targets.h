// The fuzz targets: one entry per reader of outside input. Each takes the
// bytes of one input, hands them to the reader the programs run (through a
// file in the target's own temporary folder where the reader reads a file)
// and returns 0. The run's own refusal (RunAbort, EstimateError) is a clean
// end; any other exception escapes and is a finding, as is a sanitizer
// report, a hang or an allocation above the fuzzer's limit. The libFuzzer
// entry points (fuzz/fuzz_<name>.cpp) and the replay test share this code.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "estimator/estimator.h"
#include "import/import.h"
#include "landscape/landscape.h"

namespace qnfuzz {

// The limits every target runs under: far below the fuzzer's malloc and RSS
// limits, so that an input the limits let through and that still allocates
// too much is a finding.
inline constexpr double kMemoryLimit = 64.0 * 1024 * 1024;
inline constexpr double kPictureBudget = 1 << 20;
// QNVS runs the pipeline on its grids: smaller, to keep each input fast.
inline constexpr double kQnvsMemoryLimit = 8.0 * 1024 * 1024;

// The target's temporary folder, made once per process and removed at exit.
inline const std::string& scratchDir() {
  // Never destroyed, so the removal at exit still finds it.
  static const std::string* const dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "qn-fuzz-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratchDir(), ec);
    });
    return new std::string(templ + "/");
  }();
  return *dir;
}

inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = scratchDir() + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

inline std::string asText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Settings every model target starts from: no SNOT, no hollowing, no
// colour, the asset folder the scratch folder.
inline nlohmann::json plainSettings() {
  return {{"mosaic", false}, {"qnl", false}, {"grid", 8}, {"support", false}, {"snot", false}, {"hollow", false},
          {"wall", 3}, {"floor", 3}, {"upside_down", false}, {"xrot", 0}, {"yrot", 0}, {"zrot", 0},
          {"ap", scratchDir()}, {"format", "obj"}, {"image", ""}, {"base_size", 12}, {"filepath", ""},
          {"mosaic_obj_path", ""}, {"material", false}, {"color", false}, {"brick", false}, {"shell", false},
          {"colors", nlohmann::json::array({1, 4, 15})}, {"parts", nlohmann::json::array({"3024", "3005"})},
          {"vid", "fuzz"}, {"tile", false}, {"connectivity", false}, {"c_iterations", 2}, {"c_chunks", 1},
          {"c_void", false}, {"c_v_passes", 2}, {"height", false}, {"instructions", false}, {"i_parts", 50},
          {"neutral", 1}, {"presmooth", false}, {"presmooth_radius", 5}, {"validate", false},
          {"v_pricecap", 0.525}, {"cheapest", false}, {"v_limit", false}, {"v_pvcap", 0.05},
          {"v_ppv_threshold", 7}, {"obj_scale", false}, {"obj_scale_factor", 1.0},
          {"image_map", nlohmann::json::object()}};
}

// A run context writing nowhere, with the targets' limits.
struct Run {
  std::ostream nowhere{nullptr};
  qn::RunContext ctx{nowhere, nowhere};
  Run() {
    ctx.memoryLimit = kMemoryLimit;
    ctx.pictureBudget = kPictureBudget;
    ctx.builtInAssetDir = scratchDir();
  }
  void settings(const nlohmann::json& j) { qn::readJSON(ctx, {j.dump()}); }
};

// Calls fn, taking the run's own refusal for a clean end.
template <class F>
int clean(F&& fn) {
  try {
    fn();
  } catch (const qn::RunAbort&) {
  } catch (const qne::EstimateError&) {
  }
  return 0;
}

// Settings text, then sizing, the memory check and the memory line of a
// fixed small model; never the allocation.
inline int settingsTarget(const uint8_t* data, size_t size) {
  Run r;
  return clean([&] {
    const std::string text = asText(data, size);
    // An empty text would read the fallback file instead.
    qn::readJSON(r.ctx, {text.empty() ? std::string("{}") : text});
    const qn::Vertex a{0, 0, 0}, b{10, 0, 0}, c{0, 12, 8};
    r.ctx.faces = {{qn::faceC(a, b, c, {}, {}, {}, 0)}};
    r.ctx.maxDim = {{10, 12, 8}};
    qn::sizeModel(r.ctx);
    qn::refuseOversizedSubdivision(r.ctx);
    qn::memoryLine(r.ctx);
  });
}

// A mesh file: the reader, the usable-geometry check and the sizing.
inline int meshTarget(const uint8_t* data, size_t size, const char* format) {
  Run r;
  return clean([&] {
    nlohmann::json j = plainSettings();
    j["format"] = format;
    j["filepath"] = writeInput(std::string("model.") + format, data, size);
    r.settings(j);
    qn::importModel(r.ctx);
    qn::sizeModel(r.ctx);
    qn::refuseOversizedSubdivision(r.ctx);
  });
}
inline int objTarget(const uint8_t* data, size_t size) { return meshTarget(data, size, "obj"); }
inline int stlTarget(const uint8_t* data, size_t size) { return meshTarget(data, size, "stl"); }

inline int mtlTarget(const uint8_t* data, size_t size) {
  Run r;
  return clean([&] {
    r.settings(plainSettings());
    qn::mtlParse(r.ctx, writeInput("model.mtl", data, size));
  });
}

// The QNVS reader, the memory check, then with a small limit the grids, the
// records put into them and the rest of the pipeline.
inline int qnvsTarget(const uint8_t* data, size_t size) {
  Run r;
  r.ctx.memoryLimit = kQnvsMemoryLimit;
  return clean([&] {
    nlohmann::json j = plainSettings();
    j["format"] = "qnvs";
    j["filepath"] = writeInput("model.qnvs", data, size);
    qn::instantiatePartLists(r.ctx.cat);
    r.settings(j);
    qn::parseQNVS(r.ctx);
    qn::allocateGrids(r.ctx);
    qn::runPipeline(r.ctx);
  });
}

inline int availabilityTarget(const uint8_t* data, size_t size) {
  Run r;
  return clean([&] {
    writeInput("qncvd.qec", data, size);
    qn::instantiatePartLists(r.ctx.cat);
    r.settings(plainSettings());
    qn::colorValidateLoad(r.ctx);
    qn::calculateCheapestColors(r.ctx);
  });
}

// PNG, JPEG and GIF are told by content, at both channel depths.
inline int pictureTarget(const uint8_t* data, size_t size) {
  const std::string path = writeInput("picture", data, size);
  std::string error;
  qn::MtlImage eight;
  qn::decodePicture(path, eight, error, kPictureBudget);
  qn::Picture16 sixteen;
  qn::decodePicture(path, sixteen, error, kPictureBudget);
  return 0;
}

inline int qneSettingsTarget(const uint8_t* data, size_t size) {
  return clean([&] { qne::parseSettings(asText(data, size)); });
}
inline int qneStlTarget(const uint8_t* data, size_t size) {
  return clean([&] { qne::stlParseT(writeInput("model.stl", data, size)); });
}
inline int qneObjTarget(const uint8_t* data, size_t size) {
  return clean([&] { qne::objParseT(writeInput("model.obj", data, size)); });
}

// The landscape data: the material table, and one object file, both read
// from the data folder under the asset folder.
inline int landscapeTarget(const uint8_t* data, size_t size, const std::string& file,
                           const std::function<void(qn::RunContext&)>& read) {
  Run r;
  return clean([&] {
    std::filesystem::create_directories(scratchDir() + "QNL");
    writeInput("QNL/" + file, data, size);
    // The data folder is known only in landscape mode.
    nlohmann::json j = plainSettings();
    j["qnl"] = true;
    r.settings(j);
    read(r.ctx);
  });
}
inline int landscapeTableTarget(const uint8_t* data, size_t size) {
  return landscapeTarget(data, size, "QNL Landscape Data.csv", [](qn::RunContext& ctx) { qn::lsMaterialLoad(ctx); });
}
inline int landscapeObjectTarget(const uint8_t* data, size_t size) {
  return landscapeTarget(data, size, "tree.qnl", [](qn::RunContext& ctx) { qn::lsObjectLoad(ctx, "tree"); });
}

using Target = int (*)(const uint8_t*, size_t);

// Every target by the name of its folder and binary.
inline const std::map<std::string, Target>& targets() {
  static const std::map<std::string, Target> all = {
      {"settings", settingsTarget},         {"obj", objTarget},         {"mtl", mtlTarget},
      {"stl", stlTarget},                   {"qnvs", qnvsTarget},       {"availability", availabilityTarget},
      {"picture", pictureTarget},           {"qne-settings", qneSettingsTarget},
      {"qne-stl", qneStlTarget},            {"qne-obj", qneObjTarget},
      {"landscape-table", landscapeTableTarget}, {"landscape-object", landscapeObjectTarget}};
  return all;
}

}  // namespace qnfuzz
