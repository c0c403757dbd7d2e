// The estimator's own model readers. They need only the vertices, so normals,
// texture coordinates and materials are never read; faces only to know which
// vertices they use and to refuse those the generator refuses. Detection,
// whitespace and face rules are the generator's, so both programs see the
// same model.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "core/face_rules.h"
#include "core/files.h"
#include "core/util.h"
#include "estimator/estimator.h"

namespace qne {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void cannotRead(const std::string& path, int errnum) {
  throw EstimateError("cannot read model file " + path + ": " + std::strerror(errnum));
}

FilePtr openModel(const std::string& path) {
  // As the generator: a device or a pipe would be read for ever, and a NUL
  // would cut the name short.
  std::string why;
  FilePtr f(qn::openInputStream(path, why));
  if (!f) throw EstimateError("cannot read model file " + qn::oneLine(path) + ": " + why);
  return f;
}

// Feeds every line of the file (without its line feed, any length) to `onLine`
// in one pass; a read error is reported instead of being taken for the end of
// the file. (A folder in place of the file is refused when it is opened.)
template <class F>
void forEachLine(const std::string& path, F&& onLine) {
  FilePtr f = openModel(path);
  std::string pending;
  std::vector<char> chunk(1 << 16);
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f.get())) > 0) {
    size_t scanFrom = pending.size();
    pending.append(chunk.data(), n);
    size_t start = 0;
    for (;;) {
      const size_t nl = pending.find('\n', scanFrom);
      if (nl == std::string::npos) break;
      onLine(std::string_view(pending).substr(start, nl - start));
      start = scanFrom = nl + 1;
    }
    pending.erase(0, start);
  }
  if (std::ferror(f.get())) cannotRead(path, errno);
  if (!pending.empty()) onLine(std::string_view(pending));
}

std::string readWhole(const std::string& path) {
  FilePtr f = openModel(path);
  std::string data;
  std::vector<char> chunk(1 << 16);
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f.get())) > 0) data.append(chunk.data(), n);
  if (std::ferror(f.get())) cannotRead(path, errno);
  return data;
}

std::string_view dropCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

[[noreturn]] void shortVertexLine(const std::string& path, size_t lineNo) {
  throw EstimateError(qn::vf("model file %v, line %v: vertex line with fewer than three coordinates", path, lineNo));
}

// Coordinates the generator cannot turn into grid extents.
constexpr double kLargestCoordinate = 1e15;

// The smallest coordinate k of the vertices, so that each axis is measured
// from its own, however far from the origin the model lies; 1e12 when there
// is none to compare (the readers refuse a model without vertices before
// they measure it, so only a direct call of vertexTransformT meets that).
double smallest(const std::vector<Vertex>& vs, size_t k) {
  double mn = std::numeric_limits<double>::infinity();
  for (const Vertex& v : vs)
    if (v[k] < mn) mn = v[k];
  return mn == std::numeric_limits<double>::infinity() ? 1e12 : mn;
}

// The steps by which the generator sizes a mesh, on vertices [x, y, z].
void shiftToOrigin(std::vector<Vertex>& vs) {
  for (size_t k = 0; k < 3; ++k) {
    const double mn = smallest(vs, k);
    for (Vertex& v : vs) v[k] -= mn;
  }
}

void tilt(std::vector<Vertex>& vs) {
  for (Vertex& v : vs) qn::tiltPoint(v[0], v[1], v[2]);
}

// The largest coordinate per axis, the search starting at -1e12.
std::array<double, 3> largest(const std::vector<Vertex>& vs) {
  std::array<double, 3> m{-1e12, -1e12, -1e12};
  for (const Vertex& v : vs)
    for (size_t k = 0; k < 3; ++k)
      if (v[k] > m[k]) m[k] = v[k];
  return m;
}

// The largest coordinates of the model as the generator sizes it when no
// setting turns it: the pre-scale from the spans of the shifted and tilted
// vertices, taken for an OBJ model as the file gives them and for an STL
// model with x and z exchanged; then the vertices with x and z exchanged are
// pre-scaled, shifted to the origin and tilted.
std::array<double, 3> generatorMaxima(const std::vector<Vertex>& file, bool stl) {
  std::vector<Vertex> vs = file;
  auto exchangeXZ = [&] {
    for (Vertex& v : vs) std::swap(v[0], v[2]);
  };
  if (stl) exchangeXZ();
  shiftToOrigin(vs);
  tilt(vs);
  const std::array<double, 3> hi = largest(vs);
  const double factor =
      qn::preScaleFactor({hi[0] - smallest(vs, 0), hi[1] - smallest(vs, 1), hi[2] - smallest(vs, 2)});
  if (!stl) {
    vs = file;
    exchangeXZ();
  }
  for (Vertex& v : vs)
    for (double& c : v) c *= factor;
  shiftToOrigin(vs);
  tilt(vs);
  return largest(vs);
}

[[noreturn]] void noVertex(const std::string& path) { throw EstimateError("model file " + path + " holds no vertex"); }

// `vertices` are those the faces use: as in the generator, a vertex that no
// face uses plays no part in the model's size, its refusals or the estimate.
ModelRead finish(const std::string& path, std::vector<Vertex>&& vertices, bool stl) {
  // The generator refuses such models, so there is nothing to estimate.
  for (const Vertex& v : vertices)
    for (double c : v)
      if (!std::isfinite(c)) throw EstimateError("model file " + path + ": a coordinate is not a finite number");
  if (vertices.empty()) throw EstimateError("model file " + path + " holds no face");
  for (double m : generatorMaxima(vertices, stl))
    if (!(m < kLargestCoordinate)) throw EstimateError("model file " + path + ": coordinates too large");
  ModelRead r;
  r.vertices = std::move(vertices);
  r.maxDim = vertexTransformT(r.vertices);
  return r;
}

uint32_t le32(const std::string& d, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(d[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}

[[noreturn]] void notANumber(const std::string& path, size_t lineNo, size_t axis) {
  throw EstimateError(qn::vf("model file %v, line %v: the %v coordinate of a vertex line is not a number", path, lineNo,
                             std::string(1, "xyz"[axis])));
}

// Indented vertex lines are the common form, so blanks and tabs may come
// before the keyword; a blank, a tab or the line end must follow it.
bool isStlVertexLine(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  line.remove_prefix(b);
  return line.starts_with("vertex") && (line.size() == 6 || line[6] == ' ' || line[6] == '\t');
}

void readAsciiStl(const std::string& path, std::string_view data, std::vector<Vertex>& vertices) {
  size_t start = 0, lineNo = 0;
  qn::StlFacets facets;
  auto facetFault = [&](int64_t vertices, size_t at) {
    throw EstimateError(qn::vf("model file %v, line %v: a facet ends after %v vertex line%v, not three", path, at,
                               vertices, qn::plural(vertices)));
  };
  while (start <= data.size()) {
    size_t nl = data.find('\n', start);
    if (nl == std::string_view::npos) nl = data.size();
    std::string_view line = dropCarriageReturn(data.substr(start, nl - start));
    start = nl + 1;
    ++lineNo;
    if (!isStlVertexLine(line)) {
      if (const int64_t n = facets.other(line); n >= 0) facetFault(n, lineNo);
      continue;
    }
    facets.vertex();
    // Runs of blanks and tabs separate the fields, as "% f" and column
    // aligning writers leave them.
    const auto fields = qn::splitAtBlankRuns(line);
    if (fields.size() < 4) shortVertexLine(path, lineNo);
    Vertex v;
    for (size_t k = 0; k < 3; ++k) {
      const std::optional<double> c = qn::decimalField(fields[k + 1]);
      if (!c) notANumber(path, lineNo, k);
      v[k] = *c;
    }
    vertices.push_back(v);
  }
  if (const int64_t n = facets.end(); n >= 0) facetFault(n, lineNo);
}

}  // namespace

std::array<double, 3> vertexTransformT(std::vector<Vertex>& vertices) {
  shiftToOrigin(vertices);
  for (Vertex& v : vertices)
    for (double& c : v) c += 1;
  std::array<double, 3> maxim{-2147483648.0, -2147483648.0, -2147483648.0};
  for (const Vertex& v : vertices)
    for (int k = 0; k < 3; ++k)
      if (v[k] > maxim[k]) maxim[k] = v[k];
  return maxim;
}

ModelRead stlParseT(const std::string& path) {
  const std::string data = readWhole(path);
  const uint64_t size = data.size();
  const uint64_t count = size >= 84 ? le32(data, 80) : 0;
  std::vector<Vertex> vertices;
  if (const std::optional<std::string_view> text = qn::stlAsciiText(data)) {
    readAsciiStl(path, *text, vertices);
  } else {
    if (size < 84)
      throw EstimateError(qn::vf("model file %v is too short for a binary STL file; %v", path, qn::kStlReadAsBinary));
    if (size < 84 + 50 * count)
      throw EstimateError(
          qn::vf("model file %v is too short for its %v triangles; %v", path, count, qn::kStlReadAsBinary));
    vertices.reserve(3 * count);
    for (uint64_t i = 0; i < count; ++i) {
      const size_t at = 84 + 50 * i + 12;
      for (size_t c = 0; c < 3; ++c) {
        Vertex v;
        for (size_t k = 0; k < 3; ++k) v[k] = std::bit_cast<float>(le32(data, at + 12 * c + 4 * k));
        vertices.push_back(v);
      }
    }
  }
  if (vertices.empty()) noVertex(path);
  // Every three vertices in a row make a face, vertex lines outside a facet
  // too; a last one or two make none.
  vertices.resize(vertices.size() - vertices.size() % 3);
  return finish(path, std::move(vertices), true);
}

ModelRead objParseT(const std::string& path) {
  std::vector<Vertex> vertices;
  std::vector<bool> used;      // per vertex: whether a face line names it
  std::vector<int64_t> ahead;  // corners naming a vertex further down the file
  // Vertex lines with a coordinate that is no finite number, in file order:
  // the generator refuses the first that a face uses.
  std::vector<qn::ObjNumberLine> bad;
  size_t lineNo = 0;
  // A face naming no vertex makes the generator refuse the model. A corner
  // may name a vertex further down, so a face that fails against the
  // vertices read so far is judged again once all are counted; after one
  // that fails whatever follows, no later face can be the first fault.
  struct Pending {
    size_t lineNo;
    int64_t before;
    std::vector<std::string> fields;
  };
  std::vector<Pending> pending;
  bool settled = false;
  std::vector<int64_t> corners;
  forEachLine(path, [&](std::string_view raw) {
    ++lineNo;
    std::string_view line = dropCarriageReturn(raw);
    if (lineNo == 1 && line.starts_with(qn::kByteOrderMark)) line.remove_prefix(qn::kByteOrderMark.size());
    if (qn::objKeyword(line, "f")) {
      qn::markObjCorners(line, used, ahead);
      if (settled) return;
      const auto before = static_cast<int64_t>(vertices.size());
      std::vector<std::string> fields = qn::oSplit(line);
      if (qn::objFaceVertices(fields, before, before, corners).empty()) return;
      settled = !qn::objFaceVertices(fields, before, std::numeric_limits<int64_t>::max(), corners).empty();
      pending.push_back({lineNo, before, std::move(fields)});
      return;
    }
    if (!qn::objKeyword(line, "v")) return;
    // A vertex line may carry a weight or a vertex colour after x, y and z,
    // so its first three numbers are the coordinates.
    const auto fields = qn::oSplit(line);
    if (fields.size() < 4) shortVertexLine(path, lineNo);
    Vertex v;
    if (const qn::ObjNumberFault fault = qn::readObjNumbers(fields, 3, v.data()))
      bad.push_back({vertices.size(), static_cast<int64_t>(lineNo), fault});
    vertices.push_back(v);
    used.push_back(false);
  });
  if (vertices.empty()) noVertex(path);
  qn::markObjCornersAhead(ahead, used);
  if (const qn::ObjNumberLine* b = qn::firstUsed(bad, used))
    throw EstimateError(qn::vf("model file %v, line %v: %v", path, b->line, qn::objNumberFaultText(b->fault, true)));
  const auto total = static_cast<int64_t>(vertices.size());
  for (const Pending& p : pending) {
    const std::string fault = qn::objFaceVertices(p.fields, p.before, total, corners);
    if (!fault.empty()) throw EstimateError(qn::vf("model file %v, line %v: %v", path, p.lineNo, fault));
  }
  size_t kept = 0;
  for (size_t i = 0; i < vertices.size(); ++i)
    if (used[i]) vertices[kept++] = vertices[i];
  vertices.resize(kept);
  return finish(path, std::move(vertices), false);
}

}  // namespace qne
