// Reading a written model file back into the cells it covers: every part
// line is turned, from its position, matrix and part, into boxes in LDraw
// units, which the end-to-end runs check for overlaps, coverage and
// agreement with the summary and the result line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "output/output.h"
#include "support.h"
#include "voxel/closed_meshes.h"

namespace qn::readback {

// ---- the catalogue as the model file is read back --------------------------------------

// What a part line can stand for: the part, its grid and orientation code
// (0 for a placeholder cell), read from the part file name and the matrix.
struct LineKind {
  int64_t part = 0;
  int grid = 0;
  int64_t code = 0;
};

class Reader {
 public:
  // `brick`: the records as brick mode rewrites them (its slopes are whole
  // brick heights).
  explicit Reader(bool brick = false) : ctx_(out_, err_) {
    instantiatePartLists(ctx_.cat);
    instantiatePartData(ctx_.cat);
    if (brick) brickModeInstantiate(ctx_.cat);
    masterRotate(ctx_.cat);
    for (const auto& [number, rec] : ctx_.cat.md) {
      const std::string file = rec.app + ".dat";
      if (number == 3024 || number == 3070) {
        for (int g = 1; g <= 6; ++g) kinds_[{file, *faceMatrix(g)}] = {number, g, 0};
        continue;
      }
      const bool box = rec.t == "brick" || rec.t == "plate";
      for (int g = 1; g <= 6; ++g)
        for (int q = 1; q <= 4; ++q) {
          if (box && q != 2 && q != 3) continue;
          const int64_t code = 10 * g + q;
          kinds_[{file, *orientMatrix(code)}] = {number, g, code};
        }
    }
  }

  const Part& part(int64_t number) const { return ctx_.cat.md.at(number); }

  bool kind(const std::string& file, const Matrix3& m, LineKind& out) const {
    auto it = kinds_.find({file, m});
    if (it == kinds_.end()) return false;
    out = it->second;
    return true;
  }

  // The cells an element covers, relative to its anchor, and the position of
  // its written origin relative to the anchor (both in grid indices).
  void cells(const LineKind& k, std::vector<Cell>& filled, std::vector<Cell>& claimed, Vec& origin) const {
    const Part& rec = part(k.part);
    filled.clear();
    claimed.clear();
    if (k.code == 0) {
      filled.push_back({0, 0, 0});
      origin = {0, 0, 0};
      return;
    }
    const int64_t q = k.code % 10;
    if (rec.t == "brick" || rec.t == "plate") {
      const int64_t x = static_cast<int64_t>(rec.x), y = static_cast<int64_t>(rec.y), z = static_cast<int64_t>(rec.z);
      const int64_t a = q == 3 ? x : z, b = q == 3 ? z : x;
      for (int64_t i = 0; i < a; ++i)
        for (int64_t h = 0; h < y; ++h)
          for (int64_t j = 0; j < b; ++j) filled.push_back({i, h, j});
      origin = {static_cast<double>(a - 1) / 2, static_cast<double>(y - 1), static_cast<double>(b - 1) / 2};
      return;
    }
    const size_t turn = static_cast<size_t>(q - 1);
    filled = rec.pa[turn];
    if (turn < rec.aa.size()) claimed = rec.aa[turn];
    std::vector<PointF> off{{rec.x, rec.y, rec.z}};
    for (size_t t = 0; t < turn; ++t) off = rotate90f(off);
    origin = {off[0][0], off[0][1] - 1, off[0][2]};
  }

 private:
  std::ostringstream out_, err_;
  RunContext ctx_;
  std::map<std::pair<std::string, Matrix3>, LineKind> kinds_;
};

inline const Reader& reader(bool brick = false) {
  static const Reader r(false), b(true);
  return brick ? b : r;
}

// ---- cells in LDraw units ----------------------------------------------------------------

// A cell as an axis-aligned box in LDraw units (X, Y downward, Z; 20 per
// stud, 8 per plate), tagged with the line it came from.
struct CellBox {
  Vec lo, hi;
  int grid = 0;
  size_t line = 0;
  bool air = false;     // claimed open side of a shaped part
  bool flange = false;  // a bracket's upright flange, in the sideways grid it faces
  Vec centre() const { return {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2}; }
};

// The LDraw position of a cell's stud face relative to any other point of
// the same grid: the line writer's mapping is affine in the indices.
inline Vec place(int g, const Vec& at) {
  const LinePlace<double> p = linePlace<double>(g, 0, 0, at[0], at[1], at[2], 1);
  return {p.X, p.Y, p.Z};
}

// The box of a cell whose stud face centre lies at F: half a stud across,
// one plate deep away from the studs.
inline void cellExtent(int g, const Vec& F, Vec& lo, Vec& hi) {
  for (size_t a = 0; a < 3; ++a) {
    lo[a] = F[a] - 10;
    hi[a] = F[a] + 10;
  }
  // Stud axis in LDraw (Y points down) and whether the studs face +.
  static const size_t axis[6] = {2, 0, 2, 0, 1, 1};
  static const bool plus[6] = {true, false, false, true, false, true};
  const size_t s = axis[g - 1];
  if (plus[g - 1]) {
    lo[s] = F[s] - 8;
    hi[s] = F[s];
  } else {
    lo[s] = F[s];
    hi[s] = F[s] + 8;
  }
}

struct Model {
  std::vector<std::string> console;
  int status = -1;
  std::string err;
  std::string path;
  size_t lines = 0;          // part lines of the file
  std::vector<CellBox> cells;  // every cell of every line
  std::vector<std::string> unread;  // lines that are no known part in a known orientation
  std::vector<std::pair<CellBox, int64_t>> colouredCells;
  bool brick = false;  // written in brick mode: read with the brick-mode records
  // Per part line: its part file, position and matrix.
  struct Pose {
    std::string file;
    Vec pos;
    Matrix3 m;
  };
  std::vector<Pose> poses;
};

// The bracket's flange as its part file draws it: 40 across, 20 above the
// base and 8 thick, centred over the base; read as two sideways cells.
inline void addFlange(Model& m, const Matrix3& mx, const Vec& pos, size_t line, int grid) {
  for (double x0 : {-20.0, 0.0}) {
    const Vec a{x0, -20, -4}, b{x0 + 20, 0, 4};
    CellBox box;
    for (size_t r = 0; r < 3; ++r) {
      double p = pos[r], q = pos[r];
      for (size_t c = 0; c < 3; ++c) {
        const double w = mx[r * 3 + c];
        p += w * a[c];
        q += w * b[c];
      }
      box.lo[r] = std::min(p, q);
      box.hi[r] = std::max(p, q);
    }
    box.grid = grid;
    box.line = line;
    box.flange = true;
    m.cells.push_back(box);
  }
}

inline void readLines(std::istream& in, Model& m) {
  std::string line;
  const Reader& r = reader(m.brick);
  std::vector<Cell> filled, claimed;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    int type = -1;
    if (!(w >> type) || type != 1) continue;
    int64_t colour = 0;
    Vec pos{};
    Matrix3 mx{};
    std::string file;
    w >> colour >> pos[0] >> pos[1] >> pos[2];
    for (int& v : mx) {
      double d = 0;
      w >> d;
      v = static_cast<int>(std::lround(d));
    }
    w >> file;
    const size_t index = m.lines++;
    m.poses.push_back({file, pos, mx});
    LineKind k;
    if (!r.kind(file, mx, k)) {
      m.unread.push_back(line);
      continue;
    }
    Vec origin;
    r.cells(k, filled, claimed, origin);
    const Vec o = place(k.grid, origin);
    auto add = [&](const Cell& c, bool air) {
      const Vec p = place(k.grid, {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])});
      CellBox b;
      cellExtent(k.grid, {pos[0] + p[0] - o[0], pos[1] + p[1] - o[1], pos[2] + p[2] - o[2]}, b.lo, b.hi);
      b.grid = k.grid;
      b.line = index;
      b.air = air;
      m.cells.push_back(b);
      if (!air) m.colouredCells.push_back({b, colour});
    };
    for (const Cell& c : filled) add(c, false);
    for (const Cell& c : claimed) add(c, true);
    if (k.part == 41682) addFlange(m, mx, pos, index, static_cast<int>(k.code - 50));
  }
}

inline void readModel(Model& m) {
  std::ifstream in(m.path, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << m.path;
  readLines(in, m);
}

// Runs qn on the settings and reads the model file it names.
inline Model runQn(const nlohmann::json& settings) {
  Model m;
  m.brick = settings.value("brick", false) || settings.value("format", "") == "qnvs";
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {settings.dump()});
  m.status = r.status;
  m.err = r.err;
  m.console = r.lines();
  if (r.status != 0 || m.console.size() < 2 || m.console[m.console.size() - 2] != "FINISHED") return m;
  const std::string& result = m.console.back();
  m.path = result.substr(0, result.find(" - "));
  readModel(m);
  return m;
}

// The settings of the bundled sample: every part and colour enabled.
inline nlohmann::json sampleSettings(const qntest::TempDir& assets) {
  std::ifstream in(std::string(QN_ASSET_DIR) + "tst.json");
  const nlohmann::json sample = nlohmann::json::parse(in);
  nlohmann::json j = qntest::baseSettings(assets.path());
  j["parts"] = sample.at("parts");
  j["colors"] = sample.at("colors");
  return j;
}

// A bundled settings file (`name` under the asset folder) as a user runs it
// from the repository root: its paths under "assets/" made absolute, the
// pictures of "image_map" among them, and its model written to `dir`.
inline nlohmann::json bundledSettings(const std::string& name, const qntest::TempDir& dir) {
  const std::string assets = QN_ASSET_DIR;
  nlohmann::json j = nlohmann::json::parse(qntest::readFile(assets + name));
  auto absolute = [&](nlohmann::json& v) {
    const std::string path = v;
    if (path.starts_with("assets/")) v = assets + path.substr(7);
  };
  for (const char* key : {"filepath", "image"}) absolute(j[key]);
  for (auto& [picture, path] : j["image_map"].items()) absolute(path);
  j["ap"] = dir.path();
  return j;
}

// ---- checks ----------------------------------------------------------------------------

struct Bounds {
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  void add(const CellBox& b) {
    for (size_t a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], b.lo[a]);
      hi[a] = std::max(hi[a], b.hi[a]);
    }
  }
  double size(size_t a) const { return hi[a] - lo[a]; }
};

inline Bounds boundsOf(const Model& m, bool withAir = false) {
  Bounds b;
  for (const CellBox& c : m.cells)
    if (withAir || !c.air) b.add(c);
  return b;
}

inline double volume(const CellBox& b) { return (b.hi[0] - b.lo[0]) * (b.hi[1] - b.lo[1]) * (b.hi[2] - b.lo[2]); }

// The cells of a model bucketed by coarse voxel: every cell lies in one
// voxel (40 units each way), so a point or a cell needs only the cells of
// its voxel.
class VoxelBuckets {
 public:
  VoxelBuckets(const Model& m, bool withAir) {
    Bounds b = boundsOf(m, true);
    if (m.cells.empty()) return;
    for (size_t a = 0; a < 3; ++a) {
      lo_[a] = static_cast<int64_t>(std::floor(b.lo[a] / 40));
      n_[a] = static_cast<int64_t>(std::floor(b.hi[a] / 40)) - lo_[a] + 1;
    }
    buckets_.resize(static_cast<size_t>(n_[0] * n_[1] * n_[2]));
    for (const CellBox& c : m.cells)
      if (withAir || !c.air) buckets_[static_cast<size_t>(slot(c.centre()))].push_back(&c);
  }
  // The bucket of the voxel holding p, or nullptr outside the model.
  const std::vector<const CellBox*>* at(const Vec& p) const {
    const int64_t k = slot(p);
    return k < 0 ? nullptr : &buckets_[static_cast<size_t>(k)];
  }
  const std::vector<std::vector<const CellBox*>>& all() const { return buckets_; }

 private:
  int64_t slot(const Vec& p) const {
    int64_t k = 0;
    for (size_t a = 0; a < 3; ++a) {
      const int64_t i = static_cast<int64_t>(std::floor(p[a] / 40)) - lo_[a];
      if (i < 0 || i >= n_[a]) return -1;
      k = k * n_[a] + i;
    }
    return k;
  }
  int64_t lo_[3] = {0, 0, 0}, n_[3] = {0, 0, 0};
  std::vector<std::vector<const CellBox*>> buckets_;
};

// Cells overlapping another cell by more than a sliver.
inline std::vector<std::string> overlaps(const Model& m) {
  const VoxelBuckets buckets(m, true);
  std::vector<std::string> out;
  for (const auto& list : buckets.all())
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) {
        const CellBox &a = *list[i], &b = *list[j];
        bool meet = true;
        for (size_t ax = 0; ax < 3; ++ax)
          if (a.lo[ax] >= b.hi[ax] - 0.5 || b.lo[ax] >= a.hi[ax] - 0.5) meet = false;
        if (meet && out.size() < 10) {
          std::ostringstream s;
          s << "lines " << a.line << " and " << b.line << " share space at " << a.centre()[0] << ","
            << a.centre()[1] << "," << a.centre()[2];
          out.push_back(s.str());
        }
      }
  return out;
}

// The result line's element count, and the summary's dimensions: X and Z in
// studs, the height as written ("8" or "8 2/3").
struct Summary {
  int64_t elements = -1;
  int64_t x = -1, z = -1;
  std::string height;
};

inline Summary summaryOf(const Model& m) {
  Summary s;
  const std::string& result = m.console.back();
  const size_t a = result.find(" - ");
  const size_t b = result.find(" - ", a + 3);
  s.elements = std::stoll(result.substr(a + 3, b - a - 3));
  const std::string key = "dimensions ";
  const size_t d = result.find(key);
  if (d == std::string::npos) return s;
  std::istringstream in(result.substr(d + key.size()));
  std::string word, height;
  in >> s.x >> word;
  while (in >> word && word != "x") height += (height.empty() ? "" : " ") + word;
  s.height = height;
  in >> s.z;
  return s;
}

inline std::string heightOf(int64_t plates) { return heightText(plates - 1, 0); }

// The checks every run must pass.
inline void checkCommon(const Model& m, const std::string& what) {
  ASSERT_EQ(m.status, 0) << what << "\n" << m.err;
  ASSERT_FALSE(m.path.empty()) << what;
  EXPECT_TRUE(m.unread.empty()) << what << ": " << m.unread.front();
  ASSERT_GT(m.lines, 0u) << what;
  const Summary s = summaryOf(m);
  EXPECT_EQ(s.elements, static_cast<int64_t>(m.lines)) << what;
  const std::vector<std::string> clash = overlaps(m);
  EXPECT_TRUE(clash.empty()) << what << ": " << clash.size() << " overlaps, first " << clash.front();
}

// The summary's dimensions against the cells' extent. Every cell boundary lies
// on a stud (20 units) or plate (8 units) line of the model's grid; a sideways
// plate or stud reaches partly into a stud column or plate layer, and the
// summary counts every column and layer that a built cell touches.
inline int64_t touched(double lo, double hi, double unit) {
  return static_cast<int64_t>(std::ceil(hi / unit - 1e-6) - std::floor(lo / unit + 1e-6));
}

inline void checkSummary(const Model& m, const std::string& what) {
  const Summary s = summaryOf(m);
  const Bounds b = boundsOf(m);
  EXPECT_EQ(s.x, touched(b.lo[0], b.hi[0], 20)) << what;
  EXPECT_EQ(s.z, touched(b.lo[2], b.hi[2], 20)) << what;
  EXPECT_EQ(s.height, heightOf(touched(b.lo[1], b.hi[1], 8))) << what;
}

inline double filledVolume(const Model& m) {
  double v = 0;
  for (const CellBox& c : m.cells)
    if (!c.air) v += volume(c);
  return v;
}

// True when some filled cell holds the point.
class Occupancy {
 public:
  explicit Occupancy(const Model& m) : buckets_(m, false) {}
  bool covered(const Vec& p) const {
    const std::vector<const CellBox*>* list = buckets_.at(p);
    if (!list) return false;
    for (const CellBox* c : *list)
      if (p[0] >= c->lo[0] && p[0] < c->hi[0] && p[1] >= c->lo[1] && p[1] < c->hi[1] && p[2] >= c->lo[2] &&
          p[2] < c->hi[2])
        return true;
    return false;
  }

 private:
  VoxelBuckets buckets_;
};

// Where a point of the model file lands in LDraw units. The importer scales
// a model whose smallest extent is below 200 up to 200 (f = 200 / that
// extent); the sizing then puts a scaled coordinate c at (c + offset) * u
// studs, u = ("base_size" - 1) / the larger scaled x and z extent, offset =
// round(2 / u) (the shapes here have whole extents, so the fractional term is
// nothing).
inline Vec ldrawOf(const Vec& model, double base, double extentXZ, double smallestExtent) {
  const double f = 200 / smallestExtent;
  const double u = (base - 1) / (extentXZ * f);
  const double off = std::round(2 / u);
  return {20 * (model[0] * f + off) * u, -20 * (model[1] * f + off) * u, 20 * (model[2] * f + off) * u};
}

// The cells a box touches (LDraw bounds, lo <= hi on every axis): stud cell
// floor(s) across, plate floor(t) up, t = -Y / 8.
inline Bounds touchedCells(const Vec& lo, const Vec& hi) {
  Bounds b;
  for (size_t a : {size_t{0}, size_t{2}}) {
    b.lo[a] = 20 * std::floor(lo[a] / 20);
    b.hi[a] = 20 * std::floor(hi[a] / 20) + 20;
  }
  const double bottom = -hi[1] / 8, top = -lo[1] / 8;
  b.lo[1] = -8 * std::floor(top) - 8;
  b.hi[1] = -8 * std::floor(bottom);
  return b;
}

struct Mode {
  const char* name;
  bool snot, upsideDown;
};
inline constexpr Mode kModes[] = {
    {"SNOT off", false, false}, {"SNOT on", true, false}, {"SNOT upside-down", true, true}};

}  // namespace qn::readback
