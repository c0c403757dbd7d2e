// End-to-end runs of the generator on closed shapes and on a mosaic picture,
// checked from the written model file alone: every part line is turned back
// into the cells it covers (from its position, matrix and part), and the
// cells must not overlap, must fill the shape, and must agree with the
// summary and the result line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "import/picture_writers_test.h"
#include "output/output.h"
#include "output/output_fixture.h"
#include "support.h"

namespace qn {
namespace {

using Vec = std::array<double, 3>;

// ---- shapes -------------------------------------------------------------------------

struct Mesh {
  std::vector<Vec> v;
  std::vector<std::array<int, 3>> f;
  void quad(int a, int b, int c, int d) {
    f.push_back({a, b, c});
    f.push_back({a, c, d});
  }
};

Mesh cube(double side) {
  Mesh m;
  for (int i = 0; i < 8; ++i) m.v.push_back({(i & 1) * side, ((i >> 1) & 1) * side, ((i >> 2) & 1) * side});
  m.quad(0, 2, 6, 4);
  m.quad(1, 5, 7, 3);
  m.quad(0, 4, 5, 1);
  m.quad(2, 3, 7, 6);
  m.quad(0, 1, 3, 2);
  m.quad(4, 6, 7, 5);
  return m;
}

Mesh sphere(double r, int lat = 32, int lon = 64) {
  Mesh m;
  m.v.push_back({0, r, 0});
  for (int i = 1; i < lat; ++i)
    for (int j = 0; j < lon; ++j) {
      const double th = std::numbers::pi * i / lat, ph = 2 * std::numbers::pi * j / lon;
      m.v.push_back({r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph)});
    }
  m.v.push_back({0, -r, 0});
  const int south = static_cast<int>(m.v.size()) - 1;
  auto ring = [&](int i, int j) { return 1 + (i - 1) * lon + (j % lon); };
  for (int j = 0; j < lon; ++j) {
    m.f.push_back({0, ring(1, j + 1), ring(1, j)});
    m.f.push_back({south, ring(lat - 1, j), ring(lat - 1, j + 1)});
  }
  for (int i = 1; i < lat - 1; ++i)
    for (int j = 0; j < lon; ++j) m.quad(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j));
  return m;
}

Mesh torus(double R, double r, int nu = 64, int nv = 32) {
  Mesh m;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = 2 * std::numbers::pi * i / nu, w = 2 * std::numbers::pi * j / nv;
      m.v.push_back({(R + r * std::cos(w)) * std::cos(u), r * std::sin(w), (R + r * std::cos(w)) * std::sin(u)});
    }
  auto at = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) m.quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  return m;
}

void writeObj(const std::string& path, const Mesh& m) {
  std::ofstream out(path, std::ios::binary);
  out.precision(17);
  for (const Vec& p : m.v) out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  for (const auto& t : m.f) out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
}

void writeStl(const std::string& path, const Mesh& m) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(80, ' ');
  const uint32_t n = static_cast<uint32_t>(m.f.size());
  out.write(reinterpret_cast<const char*>(&n), 4);
  for (const auto& t : m.f) {
    const float zero[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(zero), 12);
    for (int k : t) {
      const float p[3] = {static_cast<float>(m.v[static_cast<size_t>(k)][0]),
                          static_cast<float>(m.v[static_cast<size_t>(k)][1]),
                          static_cast<float>(m.v[static_cast<size_t>(k)][2])};
      out.write(reinterpret_cast<const char*>(p), 12);
    }
    out.write("\0\0", 2);
  }
}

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
  Reader() : ctx_(out_, err_) {
    instantiatePartLists(ctx_.cat);
    instantiatePartData(ctx_.cat);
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

const Reader& reader() {
  static const Reader r;
  return r;
}

// ---- cells in LDraw units ----------------------------------------------------------------

// A cell as an axis-aligned box in LDraw units (X, Y downward, Z; 20 per
// stud, 8 per plate), tagged with the line it came from.
struct CellBox {
  Vec lo, hi;
  int grid = 0;
  size_t line = 0;
  bool air = false;  // claimed open side of a shaped part
  Vec centre() const { return {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2}; }
};

// The LDraw position of a cell's stud face relative to any other point of
// the same grid: the line writer's mapping is affine in the indices.
Vec place(int g, const Vec& at) {
  const LinePlace<double> p = linePlace<double>(g, 0, 0, at[0], at[1], at[2], 1);
  return {p.X, p.Y, p.Z};
}

// The box of a cell whose stud face centre lies at F: half a stud across,
// one plate deep away from the studs.
void cellExtent(int g, const Vec& F, Vec& lo, Vec& hi) {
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
};

void readLines(std::istream& in, Model& m) {
  std::string line;
  const Reader& r = reader();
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
  }
}

void readModel(Model& m) {
  std::ifstream in(m.path, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << m.path;
  readLines(in, m);
}

// Runs qn on the settings and reads the model file it names.
Model runQn(const nlohmann::json& settings) {
  Model m;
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
nlohmann::json sampleSettings(const qntest::TempDir& assets) {
  std::ifstream in(std::string(QN_ASSET_DIR) + "tst.json");
  const nlohmann::json sample = nlohmann::json::parse(in);
  nlohmann::json j = qntest::baseSettings(assets.path());
  j["parts"] = sample.at("parts");
  j["colors"] = sample.at("colors");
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

Bounds boundsOf(const Model& m, bool withAir = false) {
  Bounds b;
  for (const CellBox& c : m.cells)
    if (withAir || !c.air) b.add(c);
  return b;
}

double volume(const CellBox& b) { return (b.hi[0] - b.lo[0]) * (b.hi[1] - b.lo[1]) * (b.hi[2] - b.lo[2]); }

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
std::vector<std::string> overlaps(const Model& m) {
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

Summary summaryOf(const Model& m) {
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

std::string heightOf(int64_t plates) { return heightText(plates - 1, 0); }

// The checks every run must pass.
void checkCommon(const Model& m, const std::string& what) {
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
int64_t touched(double lo, double hi, double unit) {
  return static_cast<int64_t>(std::ceil(hi / unit - 1e-6) - std::floor(lo / unit + 1e-6));
}

void checkSummary(const Model& m, const std::string& what) {
  const Summary s = summaryOf(m);
  const Bounds b = boundsOf(m);
  EXPECT_EQ(s.x, touched(b.lo[0], b.hi[0], 20)) << what;
  EXPECT_EQ(s.z, touched(b.lo[2], b.hi[2], 20)) << what;
  EXPECT_EQ(s.height, heightOf(touched(b.lo[1], b.hi[1], 8))) << what;
}

double filledVolume(const Model& m) {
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
Vec ldrawOf(const Vec& model, double base, double extentXZ, double smallestExtent) {
  const double f = 200 / smallestExtent;
  const double u = (base - 1) / (extentXZ * f);
  const double off = std::round(2 / u);
  return {20 * (model[0] * f + off) * u, -20 * (model[1] * f + off) * u, 20 * (model[2] * f + off) * u};
}

// The cells a box touches (LDraw bounds, lo <= hi on every axis): stud cell
// floor(s) across, plate floor(t) up, t = -Y / 8.
Bounds touchedCells(const Vec& lo, const Vec& hi) {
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
const Mode kModes[] = {{"SNOT off", false, false}, {"SNOT on", true, false}, {"SNOT upside-down", true, true}};

// ---- reading lines back ----------------------------------------------------------------

// The reading is itself checked: one instance of every part in every
// orientation it can be written with, written by the real writer, must read
// back as exactly the cells that the placeholder lines of its cells read
// back as.
TEST(ShapesRun, EveryWrittenPartReadsBackAsItsCells) {
  outtest::OutRun run(14, 14, 14, true, true);
  RunContext& ctx = run.ctx;
  masterRotate(ctx.cat);
  ctx.settings.instructions = true;  // lines are collected, not written to a file
  const Cell anchor{12, 14, 12};
  auto boxesOf = [](const std::string& text) {
    Model m;
    std::istringstream in(text);
    readLines(in, m);
    EXPECT_TRUE(m.unread.empty()) << text;
    std::vector<std::array<double, 6>> out;
    for (const CellBox& c : m.cells) out.push_back({c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]});
    std::sort(out.begin(), out.end());
    return out;
  };
  int checked = 0;
  for (int64_t part : ctx.cat.mi) {
    Part& rec = ctx.cat.md.at(part);
    if (part == 3024 || part == 3070) continue;
    const bool box = rec.t == "brick" || rec.t == "plate";
    for (int g = 1; g <= 6; ++g)
      for (int64_t q = 1; q <= 4; ++q) {
        if (box && q != 2 && q != 3) continue;
        const int64_t code = 10 * g + q;
        LineKind k{part, g, code};
        std::vector<Cell> filled, claimed;
        Vec origin;
        reader().cells(k, filled, claimed, origin);
        ctx.outputBuffer.clear();
        rec.locArr.assign(1, PartInstance{static_cast<double>(anchor[0]) + origin[0],
                                          static_cast<double>(anchor[1]) + origin[1],
                                          static_cast<double>(anchor[2]) + origin[2], static_cast<int32_t>(code),
                                          false, true});
        rec.c.assign(1, 4);
        if (box)
          placeN(ctx, part);
        else
          placeS(ctx, part, ctx.cat.md);
        rec.locArr.clear();
        rec.c.clear();
        const auto got = boxesOf(ctx.outputBuffer);
        // The same cells as placeholder lines, written the way the cell
        // writer writes them.
        const OrientGrid& grid = ctx.grid(g);
        std::string cells;
        filled.insert(filled.end(), claimed.begin(), claimed.end());
        for (const Cell& c : filled) {
          const LinePlace<int64_t> at =
              linePlace<int64_t>(g, grid.n0, grid.n1, anchor[0] + c[0], anchor[1] + c[1], anchor[2] + c[2], 1);
          std::ostringstream line;
          line << "\n1 4 " << at.X << " " << at.Y << " " << at.Z;
          for (int v : *faceMatrix(g)) line << " " << v;
          line << " 3024.dat";
          cells += line.str();
        }
        ASSERT_EQ(got, boxesOf(cells)) << part << " code " << code;
        ++checked;
      }
  }
  EXPECT_GT(checked, 2000);
}

// ---- the runs --------------------------------------------------------------------------

// The box of a cube of side 10 in the model file, in LDraw units.
struct CubeRun {
  double base;
  Vec lo, hi;
  explicit CubeRun(double b) : base(b), lo(ldrawOf({0, 0, 0}, b, 10, 10)), hi(ldrawOf({10, 10, 10}, b, 10, 10)) {
    std::swap(lo[1], hi[1]);  // LDraw Y grows downward
  }
  Model run(bool snot, bool upsideDown, bool hollow) const {
    qntest::TempDir dir;
    writeObj(dir.file("cube.obj"), cube(10));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("cube.obj");
    j["base_size"] = base;
    j["snot"] = snot;
    j["upside_down"] = upsideDown;
    j["hollow"] = hollow;
    j["wall"] = 3;
    j["floor"] = 3;
    return runQn(j);
  }
  // Distance of a point inside the cube from its nearest face along x or z,
  // and along the height.
  double acrossDepth(const Vec& p) const { return std::min({p[0] - lo[0], hi[0] - p[0], p[2] - lo[2], hi[2] - p[2]}); }
  double upDepth(const Vec& p) const { return std::min(p[1] - lo[1], hi[1] - p[1]); }
  bool inside(const Vec& p) const {
    for (size_t a = 0; a < 3; ++a)
      if (p[a] < lo[a] || p[a] > hi[a]) return false;
    return true;
  }
};

// The cube's sizes (a fractional "base_size") keep its faces off the cell
// borders: 11.5 studs from 2.01 to 13.51 on every axis.
TEST(ShapesRun, CubeFillsItsBoxInEveryMode) {
  const CubeRun cube(12.5);
  for (const Mode& mode : kModes) {
    const Model m = cube.run(mode.snot, mode.upsideDown, false);
    checkCommon(m, mode.name);
    if (HasFailure()) return;
    checkSummary(m, mode.name);
    const Bounds b = boundsOf(m);
    if (!mode.snot) {
      // Exactly the cells the cube touches, and without overlaps a union
      // whose volume is its bounding box's is that box.
      const Bounds want = touchedCells(cube.lo, cube.hi);
      EXPECT_EQ(b.lo, want.lo);
      EXPECT_EQ(b.hi, want.hi);
      EXPECT_DOUBLE_EQ(filledVolume(m), b.size(0) * b.size(1) * b.size(2));
      continue;
    }
    // The sideways grids count the height in studs and their stud axis in
    // plates, so the faces are cut to other steps there: every cell lies
    // within the studs the cube touches, and every point of the cube more
    // than half a stud inside it is filled.
    for (const CellBox& c : m.cells)
      for (size_t a = 0; a < 3; ++a) {
        ASSERT_GE(c.lo[a], 20 * std::floor(cube.lo[a] / 20)) << mode.name << " line " << c.line;
        ASSERT_LE(c.hi[a], 20 * std::floor(cube.hi[a] / 20) + 20) << mode.name << " line " << c.line;
      }
    const Occupancy occ(m);
    for (double x = cube.lo[0] + 11; x < cube.hi[0] - 10; x += 5)
      for (double y = cube.lo[1] + 11; y < cube.hi[1] - 10; y += 5)
        for (double z = cube.lo[2] + 11; z < cube.hi[2] - 10; z += 5)
          ASSERT_TRUE(occ.covered({x, y, z})) << mode.name << " at " << x << "," << y << "," << z;
  }
}

// Wall and floor 3: the shell is filled; deep inside, past the wall, the
// floor and (with SNOT) the two voxels that build sideways at the faces, the
// cube is empty.
TEST(ShapesRun, HollowCubeKeepsAShellOfWallAndFloorThickness) {
  const CubeRun cube(20.5);
  for (const Mode& mode : kModes) {
    const Model m = cube.run(mode.snot, mode.upsideDown, true);
    checkCommon(m, mode.name);
    if (HasFailure()) return;
    checkSummary(m, mode.name);
    const double sideways = mode.snot ? 80 : 0;
    const Occupancy occ(m);
    int deep = 0;
    for (double x = cube.lo[0] + 1; x < cube.hi[0]; x += 6)
      for (double y = cube.lo[1] + 1; y < cube.hi[1]; y += 6)
        for (double z = cube.lo[2] + 1; z < cube.hi[2]; z += 6) {
          const Vec p{x, y, z};
          const double across = cube.acrossDepth(p), up = cube.upDepth(p);
          if (std::min(across, up) > 10 && std::min(across, up) < 20) {
            ASSERT_TRUE(occ.covered(p)) << mode.name << " shell at " << x << "," << y << "," << z;
          }
          if (across > sideways + 60 + 20 && up > sideways + 24 + 8) {
            ASSERT_FALSE(occ.covered(p)) << mode.name << " hollow at " << x << "," << y << "," << z;
            ++deep;
          }
        }
    EXPECT_GT(deep, 10) << mode.name;
  }
}

// A sphere of 16.3 studs whose centre lies off the cell borders: every cell
// within one stud of its surface or inside it, and every point more than a
// voxel (two studs) inside it filled.
TEST(ShapesRun, SphereCellsLieInsideItsSurface) {
  for (const Mode& mode : kModes) {
    qntest::TempDir dir;
    writeObj(dir.file("sphere.obj"), sphere(5));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("sphere.obj");
    j["base_size"] = 17.3;
    j["snot"] = mode.snot;
    j["upside_down"] = mode.upsideDown;
    const Model m = runQn(j);
    checkCommon(m, mode.name);
    if (HasFailure()) return;
    checkSummary(m, mode.name);
    const Vec c = ldrawOf({5, 5, 5}, 17.3, 10, 10);
    const double R = 16.3 * 20 / 2;
    for (const CellBox& cell : m.cells) {
      if (cell.air) continue;
      const Vec p = cell.centre();
      ASSERT_LE(std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]), R + 20) << mode.name << " line " << cell.line;
    }
    // Sample points lie off the cell borders (all at multiples of 4 units).
    const Occupancy occ(m);
    for (double x = c[0] - R + 1; x <= c[0] + R; x += 5)
      for (double y = c[1] - R + 1; y <= c[1] + R; y += 5)
        for (double z = c[2] - R + 1; z <= c[2] + R; z += 5)
          if (std::hypot(x - c[0], y - c[1], z - c[2]) < R - 40) {
            ASSERT_TRUE(occ.covered({x, y, z})) << mode.name << " at " << x << "," << y << "," << z;
          }
  }
}

TEST(ShapesRun, TorusKeepsItsHoleAndHollowSphereItsShell) {
  {
    qntest::TempDir dir;
    writeStl(dir.file("torus.stl"), torus(6, 2.5));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("torus.stl");
    j["format"] = "stl";
    j["base_size"] = 21.3;
    j["snot"] = true;
    j["upside_down"] = true;
    const Model m = runQn(j);
    checkCommon(m, "torus");
    if (!HasFailure()) {
      checkSummary(m, "torus");
      const Bounds b = boundsOf(m);
      const Occupancy occ(m);
      const Vec c = ldrawOf({8.5, 2.5, 8.5}, 21.3, 17, 5);
      const double unit = 20 * 20.3 / 17;  // model units to LDraw units
      // The hole (3.5 model units around the axis) is empty; the tube's core
      // (6 units out) is filled; every cell lies within a stud of the tube.
      for (double y = b.lo[1] + 2; y < b.hi[1]; y += 4)
        for (double d = -2.5; d <= 2.5; d += 0.5) {
          EXPECT_FALSE(occ.covered({c[0] + d * unit + 1, y, c[2] + 1})) << y << " " << d;
          EXPECT_FALSE(occ.covered({c[0] + 1, y, c[2] + d * unit + 1})) << y << " " << d;
        }
      for (double a = 0; a < 2 * std::numbers::pi; a += 0.1)
        EXPECT_TRUE(occ.covered({c[0] + 6 * unit * std::cos(a) + 1, c[1] + 1, c[2] + 6 * unit * std::sin(a) + 1}))
            << a;
      for (const CellBox& cell : m.cells) {
        const Vec p = cell.centre();
        const double ring = std::hypot(p[0] - c[0], p[2] - c[2]) - 6 * unit;
        ASSERT_LE(std::hypot(ring, p[1] - c[1]), 2.5 * unit + 20) << "line " << cell.line;
      }
    }
  }
  {
    qntest::TempDir dir;
    writeObj(dir.file("sphere.obj"), sphere(5));
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = dir.file("sphere.obj");
    j["base_size"] = 21.3;
    j["snot"] = true;
    j["hollow"] = true;
    j["wall"] = 2;
    j["floor"] = 2;
    const Model m = runQn(j);
    checkCommon(m, "hollow sphere");
    if (!HasFailure()) {
      const Occupancy occ(m);
      const Vec c = ldrawOf({5, 5, 5}, 21.3, 10, 10);
      const double R = 20.3 * 20 / 2;
      // Empty around the centre (inside the two-stud wall and the voxels
      // that take the sideways directions), filled at the surface.
      for (double d = -41; d <= 40; d += 10) {
        EXPECT_FALSE(occ.covered({c[0] + d, c[1] + 1, c[2] + 1})) << d;
        EXPECT_FALSE(occ.covered({c[0] + 1, c[1] + d, c[2] + 1})) << d;
      }
      for (const Vec& dir : {Vec{1, 0, 0}, Vec{-1, 0, 0}, Vec{0, 1, 0}, Vec{0, -1, 0}, Vec{0, 0, 1}, Vec{0, 0, -1}})
        EXPECT_TRUE(occ.covered({c[0] + 1 + dir[0] * (R - 10), c[1] + 1 + dir[1] * (R - 10),
                                 c[2] + 1 + dir[2] * (R - 10)}));
    }
  }
}

// ---- mosaic --------------------------------------------------------------------------------

// A picture of four coloured quarters becomes one flat layer of elements in
// the nearest colours, quarter by quarter, and the temporary model goes.
// (At sizes where twice the mosaic's model-to-grid scale divides evenly, the
// layer's plane lies exactly on a cell border and the tilt splits it between
// two neighbouring layers; size 8 keeps it clear of that.)
TEST(ShapesRun, MosaicIsAFlatLayerInThePicturesColours) {
  qntest::TempDir dir;
  const uint32_t w = 16, h = 16;
  // Red, green, blue and yellow quarters (top left, top right, bottom left,
  // bottom right): LDraw colours 4, 2, 1 and 14 are among the sample's
  // colours and nearest to them.
  const std::array<std::array<uint8_t, 3>, 4> quarter{{{201, 26, 9}, {35, 120, 65}, {0, 85, 191}, {242, 205, 55}}};
  const int64_t code[4] = {4, 2, 1, 14};
  std::vector<uint8_t> px;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto& q = quarter[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
      px.insert(px.end(), q.begin(), q.end());
    }
  pictest::writeRgbPng(dir.file("pic.png"), w, h, px);
  nlohmann::json j = sampleSettings(dir);
  j["mosaic"] = true;
  j["image"] = dir.file("pic.png");
  j["base_size"] = 8;
  const Model m = runQn(j);
  checkCommon(m, "mosaic");
  if (HasFailure()) return;
  EXPECT_FALSE(std::filesystem::exists(dir.file("QuarnelTempObj.obj")));
  // One layer, one stud deep along x, standing upright: the picture's width
  // runs along z, its height up.
  const Bounds b = boundsOf(m);
  EXPECT_EQ(b.size(0), 20);
  EXPECT_GE(b.size(1), 6 * 20);
  EXPECT_GE(b.size(2), 6 * 20);
  const double midZ = (b.lo[2] + b.hi[2]) / 2, midY = (b.lo[1] + b.hi[1]) / 2;
  int checked = 0;
  for (const auto& [cell, colour] : m.colouredCells) {
    const Vec c = cell.centre();
    if (std::fabs(c[2] - midZ) < 20 || std::fabs(c[1] - midY) < 20) continue;  // the quarters' borders
    const bool top = c[1] < midY, left = c[2] < midZ;  // LDraw Y grows downward
    EXPECT_EQ(colour, code[(top ? 0 : 2) + (left ? 0 : 1)]) << c[1] << " " << c[2];
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace qn
