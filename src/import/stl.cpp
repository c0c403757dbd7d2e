// STL reader, ASCII and binary.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "import/import.h"
#include "import/mesh_io.h"

namespace qn {

namespace {

constexpr size_t kHeaderBytes = 84;
constexpr size_t kRecordBytes = 50;

uint32_t readU32(const std::string& d, size_t at) {
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(d[at + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

double readF32(const std::string& d, size_t at) {
  return static_cast<double>(std::bit_cast<float>(readU32(d, at)));
}

// Whether the line, past blanks and tabs, starts with the keyword "vertex"
// followed by a blank, a tab or nothing: the cheap test that spares the
// other lines a split.
bool isVertexLine(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  line.remove_prefix(b);
  return meshio::startsWith(line, "vertex") && (line.size() == 6 || line[6] == ' ' || line[6] == '\t');
}

void readAscii(RunContext& ctx, const std::string& path, std::string_view text, std::vector<Vertex>& vs) {
  size_t pos = 0;
  int64_t lineNo = 0;
  StlFacets facets;
  auto facetFault = [&](int64_t vertices, int64_t at) {
    meshio::fileFatal(ctx, path, vf("line %v: a facet ends after %v vertex line%v, not three", at, vertices,
                                    plural(vertices)));
  };
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    ++lineNo;
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!isVertexLine(line)) {
      if (const int64_t n = facets.other(line); n >= 0) facetFault(n, lineNo);
      continue;
    }
    facets.vertex();
    // Writers pad with runs of blanks ("% f" leaves one before every
    // positive number) or align with tabs, so any run separates two fields.
    const std::vector<std::string_view> f = splitAtBlankRuns(line);
    if (f.size() < 4)
      meshio::fileFatal(ctx, path, vf("line %v: a vertex line needs three coordinates", lineNo));
    double c[3];
    for (size_t k = 0; k < 3; ++k) {
      const std::optional<double> v = decimalField(f[k + 1]);
      if (!v)
        meshio::fileFatal(ctx, path,
                          vf("line %v: the %v coordinate of a vertex line is not a number", lineNo,
                             std::string(1, "xyz"[k])));
      c[k] = *v;
    }
    vs.push_back({c[0], c[1], c[2]});
  }
  if (const int64_t n = facets.end(); n >= 0) facetFault(n, lineNo);
}

void readBinary(RunContext& ctx, const std::string& path, const std::string& data, std::vector<Vertex>& vs) {
  if (data.size() < kHeaderBytes)
    meshio::fileFatal(ctx, path,
                      vf("binary STL file of %v bytes is shorter than its %v-byte header; %v", data.size(),
                         kHeaderBytes, kStlReadAsBinary));
  const uint64_t n = readU32(data, 80);
  const uint64_t need = kHeaderBytes + kRecordBytes * n;
  if (data.size() < need)
    meshio::fileFatal(ctx, path,
                      vf("binary STL file of %v bytes is too short for its %v triangles (%v bytes); %v", data.size(),
                         n, need, kStlReadAsBinary));
  vs.reserve(static_cast<size_t>(n * 3));
  for (uint64_t t = 0; t < n; ++t) {
    const size_t rec = kHeaderBytes + kRecordBytes * static_cast<size_t>(t);
    for (size_t k = 0; k < 3; ++k) {
      const size_t at = rec + 12 + 12 * k;  // past the facet normal
      vs.push_back({readF32(data, at), readF32(data, at + 4), readF32(data, at + 8)});
    }
  }
}

}  // namespace

MeshRead stlParse(RunContext& ctx) {
  const Settings& s = ctx.settings;
  const std::string& path = s.filePath;
  MeshRead r;
  r.faces.emplace_back();
  const std::string data = meshio::readWholeFile(ctx, path);
  std::vector<Vertex> vs;
  if (const std::optional<std::string_view> text = stlAsciiText(data))
    readAscii(ctx, path, *text, vs);
  else
    readBinary(ctx, path, data, vs);
  // A last group of one or two vertices forms no face, so it plays no part
  // in the model's size either.
  vs.resize(vs.size() - vs.size() % 3);

  rotateProcess(vs, s.rx, s.ry, s.rz);
  const double factor = getScaleFactor(vs, s.landscape);
  ctx.utilityScale = factor;
  scale(vs, factor);
  r.maxDim.push_back(vertexTransform(vs, s.landscape).maxima);

  std::vector<Face>& out = r.faces[0];
  out.reserve(vs.size() / 3);
  const TextureCoordinate none;
  // Material 0, the empty name: an STL model has no materials.
  for (size_t i = 0; i + 2 < vs.size(); i += 3) out.push_back(faceC(vs[i], vs[i + 1], vs[i + 2], none, none, none, 0));
  dropDoubledFaces(out);
  return r;
}

}  // namespace qn
