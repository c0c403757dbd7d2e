// Whole landscape runs of the real program on the sample's data: a scratch
// copy of the sample with the generated terrain, the sample's data as the
// program loads them, where the terrain lies in the model, and what the
// sample's objects may write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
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
// generator (or the one given), and the sample's settings pointed at it.
inline nlohmann::json scratchSample(const qntest::TempDir& dir, bool snot, const lstest::Terrain& t = lstest::terrain()) {
  fs::copy(kSample + "QNL", dir.file("QNL"), fs::copy_options::recursive);
  fs::copy_file(kSample + "qncvd.qec", dir.file("qncvd.qec"));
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

// ---- part lines and the objects among them -------------------------------------------

// One type-1 line of a model file as written: colour, position, matrix and
// part file, and the text itself.
struct PartLine {
  std::string text;
  int64_t colour = 0;
  std::array<double, 3> pos{};
  std::array<double, 9> m{};
  std::string file;
};

// The lines of a model file after its header, split at their line breaks.
inline std::vector<std::string> linesAfterHeader(const std::string& fileText) {
  std::vector<std::string> out;
  std::istringstream in(afterHeader(fileText));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A part line has exactly fifteen fields separated by single blanks.
inline bool parsePartLine(const std::string& text, PartLine& out) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(' ', start);
    f.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  if (f.size() != 15 || f[0] != "1") return false;
  try {
    size_t used = 0;
    out.colour = std::stoll(f[1], &used);
    if (used != f[1].size()) return false;
    for (size_t a = 0; a < 12; ++a) {
      const double v = std::stod(f[2 + a], &used);
      if (used != f[2 + a].size()) return false;
      if (a < 3) out.pos[a] = v; else out.m[a - 3] = v;
    }
  } catch (const std::exception&) {
    return false;
  }
  out.file = f[14];
  out.text = text;
  return true;
}

// One written object: its name, turn, the point its parts are placed from
// (the centre of its ground cell's top face, LDraw units) and the part lines
// that are its own.
struct WrittenObject {
  std::string name;
  size_t turn = 0;
  std::array<double, 3> base{};
  std::vector<PartLine> parts;
};

// The sample's objects as the program loads them, and the recognition of
// their written lines: a line belongs to part i of an object in turn k with
// base b when file, matrix, position b + l[k][i] and colour (its own, or one
// of its substitutions) all agree. Lines with a keep probability may be
// missing, the others never.
class ObjectShapes {
 public:
  ObjectShapes() {
    Loaded l;
    data_ = l.ctx.lsObjectDataDict;
    objectMat_ = l.ctx.lsObjectMatDict;
    patches_ = l.ctx.lsPatchDict;
  }
  const std::map<std::string, LsObjectDataT>& data() const { return data_; }

  // The materials whose object list names the object or an object it is
  // an alternate of.
  std::set<std::string> materialsOf(const std::string& object) const {
    std::set<std::string> out;
    for (const auto& [material, names] : objectMat_)
      for (const std::string& n : names) {
        if (n == object) out.insert(material);
        auto it = data_.find(n);
        if (it != data_.end() && std::find(it->second.alt.begin(), it->second.alt.end(), object) != it->second.alt.end())
          out.insert(material);
      }
    return out;
  }
  // The materials whose patch list names the material.
  std::set<std::string> patchedBy(const std::string& material) const {
    std::set<std::string> out;
    for (const auto& [m, list] : patches_)
      if (std::find(list.begin(), list.end(), material) != list.end()) out.insert(m);
    return out;
  }

  // The objects written one after another from lines[from] on, each the
  // longest reading of the lines at its start; stops at the first line that
  // starts no object. `end` is where it stopped.
  std::vector<WrittenObject> readRun(const std::vector<PartLine>& lines, size_t from, size_t& end) const {
    std::vector<WrittenObject> out;
    size_t at = from;
    while (at < lines.size()) {
      WrittenObject best;
      for (const auto& [name, d] : data_)
        for (size_t k = 0; k < 4; ++k)
          for (size_t first = 0; first < d.id.size(); ++first) {
            if (!fits(d, k, first, lines[at], baseOf(d, k, first, lines[at]))) continue;
            const std::array<double, 3> base = baseOf(d, k, first, lines[at]);
            bool ok = onLattice(base);
            for (size_t i = 0; i < first && ok; ++i) ok = d.sp.contains(d.id[i]);
            size_t j = at + 1;
            for (size_t i = first + 1; i < d.id.size() && ok; ++i) {
              if (j < lines.size() && fits(d, k, i, lines[j], base))
                ++j;
              else
                ok = d.sp.contains(d.id[i]);
            }
            if (ok && j - at > best.parts.size()) {
              best.name = name;
              best.turn = k;
              best.base = base;
              best.parts.assign(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin() + static_cast<std::ptrdiff_t>(j));
            }
          }
      if (best.parts.empty()) break;
      at += best.parts.size();
      out.push_back(std::move(best));
    }
    end = at;
    return out;
  }

 private:
  static std::array<double, 3> baseOf(const LsObjectDataT& d, size_t k, size_t i, const PartLine& line) {
    const auto& l = d.l[k][i];
    return {line.pos[0] - l[0], line.pos[1] - l[1], line.pos[2] - l[2]};
  }
  // Ground cells are whole cells: the base lies on a stud centre and a plate
  // boundary.
  static bool onLattice(const std::array<double, 3>& b) {
    auto whole = [](double v, double unit, double offset) {
      const double q = (v - offset) / unit;
      return std::abs(q - std::round(q)) < 1e-9;
    };
    return whole(b[0], 20, 10) && whole(b[1], 8, 0) && whole(b[2], 20, 10);
  }
  static bool fits(const LsObjectDataT& d, size_t k, size_t i, const PartLine& line, const std::array<double, 3>& base) {
    if (line.file != d.id[i] + ".dat") return false;
    for (size_t a = 0; a < 9; ++a)
      if (line.m[a] != d.r[k][i][a]) return false;
    for (size_t a = 0; a < 3; ++a)
      if (std::abs(line.pos[a] - (base[a] + d.l[k][i][a])) > 1e-9) return false;
    auto sub = d.sc.find(d.id[i]);
    if (sub != d.sc.end() && !sub->second.empty())
      return std::find(sub->second.begin(), sub->second.end(), line.colour) != sub->second.end();
    return line.colour == d.c[i];
  }

  std::map<std::string, LsObjectDataT> data_;
  std::map<std::string, std::vector<std::string>> objectMat_, patches_;
};

// ---- the sample's bands in a written landscape -------------------------------------

// The sample's bands along model z, in studs: the material of a point away
// from the band borders and the terrain's outline.
struct Bands {
  double x0, x1, z0, z1, border1, border2;
  explicit Bands(const Frame& f)
      : x0(f.studX(0)), x1(f.studX(32)), z0(f.studZ(0)), z1(f.studZ(48)), border1(f.studZ(16)), border2(f.studZ(32)) {}
  // "" within `margin` studs of a border or the outline.
  std::string at(double sx, double sz, double margin) const {
    if (sx < x0 + margin || sx > x1 - margin || sz < z0 + margin || sz > z1 - margin) return "";
    if (std::abs(sz - border1) < margin || std::abs(sz - border2) < margin) return "";
    return sz < border1 ? "Meadow" : (sz < border2 ? "Beach" : "Cliff");
  }
};

}  // namespace lsrun
