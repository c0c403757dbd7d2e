// The QNVS voxel-structure reader: three header lines with the model extents,
// then one record per cell of the upright grid.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/core.h"
#include "import/import.h"
#include "catalogue/catalogue.h"

namespace qn {

namespace {

// The stored numbers are brought back by this arithmetic; the identity, so a
// file holds extents, cells and colours as they are. A tool that writes QNVS
// files applies the inverse.
constexpr int64_t kExtentOffset[3] = {0, 0, 0};
constexpr int64_t kExtentDivisor[3] = {1, 1, 1};
constexpr int64_t kExtentMargin = 0;
constexpr int64_t kXOffset = 0, kXDivisor = 1;
constexpr int64_t kYDivisor = 1, kYOffset = 0;
constexpr int64_t kZOffset = 0;
constexpr int64_t kColorDivisor = -1, kColorConstant = 0;

int64_t unscrambleExtent(int axis, int64_t v) {
  return (v + kExtentOffset[axis]) / kExtentDivisor[axis] + kExtentMargin;
}
int64_t unscrambleX(int64_t v) { return (v + kXOffset) / kXDivisor; }
int64_t unscrambleY(int64_t v) { return v / kYDivisor + kYOffset; }
int64_t unscrambleZ(int64_t v) { return v + kZOffset; }
int64_t unscrambleColor(int64_t v) { return kColorConstant - v / kColorDivisor; }

// An extent beyond this cannot make a grid that fits in memory anyway, and
// keeps the grid arithmetic far from overflow.
constexpr int64_t kMaxExtent = 1000000;

std::vector<std::string_view> splitBlanks(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

// A signed 64-bit decimal integer filling the whole field.
bool wholeNumber(std::string_view text, int64_t& out) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return false;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

class QnvsFile {
 public:
  QnvsFile(RunContext& ctx, const std::string& path) : ctx_(ctx), path_(path), in_(path) {
    if (!in_.is_open()) fatal(ctx, vf("Could not open the QNVS file %v: %v", oneLine(path), in_.reason()));
  }

  // The next line without its line end; false at the end of the file.
  bool next(std::string& line) {
    if (!std::getline(in_, line)) {
      if (in_.bad()) fail("the file could not be read");
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNo_;
    return true;
  }
  int64_t lineNo() const { return lineNo_; }

  [[noreturn]] void fail(const std::string& why) { fatal(ctx_, vf("QNVS file %v, line %v: %v", path_, lineNo_, why)); }
  [[noreturn]] void failAt(int64_t line, const std::string& why) {
    lineNo_ = line;
    fail(why);
  }

 private:
  RunContext& ctx_;
  std::string path_;
  InputFile in_;
  int64_t lineNo_ = 0;
};

}  // namespace

void parseQNVS(RunContext& ctx) {
  const std::string& path = ctx.settings.filePath;
  QnvsFile file(ctx, path);
  static const char* const axisName[3] = {"x", "y", "z"};
  int64_t extent[3] = {0, 0, 0};
  std::string line;
  for (int a = 0; a < 3; ++a) {
    if (!file.next(line)) {
      file.failAt(file.lineNo() + 1, "the header needs three lines, the x, y and z extents");
    }
    const std::vector<std::string_view> fields = splitBlanks(line);
    if (fields.size() < 2) file.fail(vf("the %v extent line needs a label and the extent", axisName[a]));
    int64_t raw = 0;
    if (!wholeNumber(fields[1], raw))
      file.fail(vf("the %v extent \"%v\" is not a whole number", axisName[a], std::string(fields[1])));
    const int64_t e = unscrambleExtent(a, raw);
    if (e < 1) file.fail(vf("the %v extent %v is below 1", axisName[a], e));
    if (e > kMaxExtent) file.fail(vf("the %v extent %v is above %v", axisName[a], e, kMaxExtent));
    extent[a] = e;
  }
  // The grids must fit the machine and stay addressable by a cell link (32
  // bits); known before a single record is read.
  const GridNeed need = gridNeed(ctx.settings, static_cast<double>(extent[0]), static_cast<double>(extent[1]),
                                 static_cast<double>(extent[2]));
  const double memory = memoryForModel(ctx.memoryLimit);
  const GridRefusal why = gridRefusal(need, need.bytes, memory);
  if (why == GridRefusal::Cells)
    file.failAt(3, vf("the extents %v x %v x %v make a grid of %v cells, more than the %v one grid can hold", extent[0],
                      extent[1], extent[2], fmtWhole(need.largestGridCells), fmtWhole(kMostGridCells)));
  if (why == GridRefusal::Memory) {
    const int d = refusalDecimals({need.bytes}, memory);
    file.failAt(3, vf("the extents %v x %v x %v make grids of %v, more than the %v of this machine",
                      extent[0], extent[1], extent[2], aboutGigabytes(need.bytes, d), gigabytes(memory, d)));
  }

  static const char* const fieldName[5] = {"type", "x", "colour", "z", "y"};
  while (file.next(line)) {
    if (!line.empty() && line[0] == 'e') break;
    const std::vector<std::string_view> fields = splitBlanks(line);
    if (fields.size() < 5) file.fail("a record needs five fields: type, x, colour, z and y");
    int64_t v[5] = {0, 0, 0, 0, 0};
    for (int f = 1; f < 5; ++f)
      if (!wholeNumber(fields[static_cast<size_t>(f)], v[f]))
        file.fail(vf("the %v \"%v\" is not a whole number", fieldName[f], std::string(fields[static_cast<size_t>(f)])));
    if (v[2] == std::numeric_limits<int64_t>::min())
      file.fail(vf("the colour %v is outside the colour codes this program can hold", v[2]));
    RunContext::PointQNVS rec;
    rec.t = std::string(fields[0]);
    rec.mx = unscrambleX(v[1]);
    rec.my = unscrambleY(v[4]);
    rec.mz = unscrambleZ(v[3]);
    rec.c = unscrambleColor(v[2]);
    rec.line = file.lineNo();
    // A cell keeps its colour in 16 bits.
    if (rec.c < std::numeric_limits<int16_t>::min() || rec.c > std::numeric_limits<int16_t>::max())
      file.fail(vf("the colour %v is outside the colour codes this program can hold (%v to %v)", rec.c,
                   std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    ctx.pointsQNVS.push_back(std::move(rec));
  }
  say(ctx, fmtV(static_cast<int64_t>(ctx.pointsQNVS.size())));
  ctx.domx = extent[0];
  ctx.domy = extent[1];
  ctx.domz = extent[2];
}

void createQNVSStructure(RunContext& ctx) {
  OrientGrid& grid = ctx.grid(5);
  const std::string& path = ctx.settings.filePath;
  // Cells beyond the header extents would lie in the spare cells at the high
  // end of the grid, which no stage writes out.
  const int64_t limit[3] = {ctx.domx, platesOf(ctx.domy), ctx.domz};
  for (const RunContext::PointQNVS& r : ctx.pointsQNVS) {
    const int64_t at[3] = {r.mx, r.my, r.mz};
    for (int a = 0; a < 3; ++a) {
      const int64_t len = a == 0 ? grid.n0 : (a == 1 ? grid.n1 : grid.n2);
      if (at[a] < 0 || at[a] >= limit[a] || at[a] >= len)
        fatal(ctx, vf("QNVS file %v, line %v: the cell (%v, %v, %v) lies outside the model: x must be 0 to %v, "
                      "y 0 to %v and z 0 to %v",
                      path, r.line, r.mx, r.my, r.mz, limit[0] - 1, limit[1] - 1, limit[2] - 1));
    }
    PointT& cell = grid.at(r.mx, r.my, r.mz);
    if (cell.v < 0)
      fatal(ctx, vf("QNVS file %v, line %v: the cell (%v, %v, %v) has no coarse voxel", path, r.line, r.mx, r.my,
                    r.mz));
    // A later record for the same cell wins; the earlier placeholder is
    // retired so that the counts stay true.
    if (cell.p == 3024 || cell.p == 3070) {
      Part& old = ctx.cat.md.at(cell.p);
      if (cell.i >= 0 && static_cast<size_t>(cell.i) < old.locArr.size())
        old.locArr[static_cast<size_t>(cell.i)].v = false;
    }
    cell.p = 0;
    cell.i = 0;
    cell.s = 1;
    cell.c = static_cast<int16_t>(r.c);
    if (r.t == "t" || r.t == "p" || r.t == "l") {
      makePlaceholder(ctx.cat, grid, r.mx, r.my, r.mz, r.t == "t" ? 3070 : 3024);
      if (r.t == "l") cell.c = static_cast<int16_t>(kNeutralColorPlaceholder);
    }
    const std::array<int64_t, 3> vx = linkedVoxel(ctx.pointv, cell.v);
    PointvT& voxel = ctx.pointv.at(vx[0], vx[1], vx[2]);
    if (voxel.s == 0) {
      voxel.s = 1;
      voxel.orient = 5;
      ctx.solidVoxels += 1;
    }
  }
}

}  // namespace qn
