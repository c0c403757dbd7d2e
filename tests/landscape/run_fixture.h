// Whole landscape runs of the real program on the sample's data: a scratch
// copy of the sample with the generated terrain, the sample's data as the
// program loads them, where the terrain lies in the model, and what the
// sample's objects may write.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"

namespace lsrun {

using namespace qn;
namespace fs = std::filesystem;

inline const std::string kSample = std::string(QN_ASSET_DIR) + "landscape/";

inline nlohmann::json sampleJson() {
  std::ifstream in(kSample + "landscape.json");
  return nlohmann::json::parse(in);
}

// A copy of the sample in a scratch asset folder, its terrain made by the
// generator, and the sample's settings pointed at it.
inline nlohmann::json scratchSample(const qntest::TempDir& dir, bool snot) {
  fs::copy(kSample + "QNL", dir.file("QNL"), fs::copy_options::recursive);
  fs::copy_file(kSample + "qncvd.qec", dir.file("qncvd.qec"));
  const lstest::Terrain t = lstest::terrain();
  dir.write("terrain.obj", t.obj);
  dir.write("terrain.mtl", t.mtl);
  nlohmann::json j = sampleJson();
  j["ap"] = dir.path();
  j["filepath"] = dir.file("terrain.obj");
  j["snot"] = snot;
  return j;
}

// The sample's data as the program loads them (in-process, no model run).
struct Loaded {
  std::unique_ptr<lstest::TestRun> run = lstest::makeRun();
  RunContext& ctx = run->ctx;
  Loaded() {
    qntest::TempDir unused;
    ctx.settings.landscape = true;
    ctx.settings.assetPath = kSample;
    ctx.settings.lsDirectory = kSample + kPathSeparator + "QNL";
    lsSetup(ctx);
  }
};

// Where the generated terrain lies in the upright grid's columns.
struct Frame {
  double u = 0, I = 0, K = 0, util = 1;
  // Model x is the terrain's OBJ z, model z its OBJ x (the import swaps them).
  double studX(double objZ) const { return (objZ * util + I) * u; }
  double studZ(double objX) const { return (objX * util + K) * u; }
};

inline Frame frameOf(const nlohmann::json& settings) {
  auto r = lstest::makeRun();
  runStartup(r->ctx, {settings.dump()});
  return Frame{r->ctx.univScale, r->ctx.studOffsetI, r->ctx.studOffsetK, r->ctx.utilityScale};
}

inline std::string afterHeader(const std::string& text) { return text.substr(text.find('\n') + 1); }

// What the sample's objects may write: their part names and colours. Their
// lines are no cells, and their turned matrices are none the cell reader
// knows.
struct ObjectParts {
  std::set<std::string> ids;
  std::set<int64_t> colours;
  ObjectParts() {
    Loaded l;
    for (const auto& [name, d] : l.ctx.lsObjectDataDict) {
      for (const std::string& id : d.id) ids.insert(id + ".dat");
      colours.insert(d.c.begin(), d.c.end());
      for (const auto& [part, list] : d.sc) colours.insert(list.begin(), list.end());
    }
  }
  bool objectLine(const std::string& line) const {
    std::istringstream w(line);
    std::vector<std::string> f;
    for (std::string t; w >> t;) f.push_back(t);
    return f.size() == 15 && f[0] == "1" && ids.contains(f[14]) && colours.contains(std::stoll(f[1]));
  }
  std::vector<std::string> otherUnread(const std::vector<std::string>& unread) const {
    std::vector<std::string> r;
    for (const std::string& l : unread)
      if (!objectLine(l)) r.push_back(l);
    return r;
  }
};

}  // namespace lsrun
