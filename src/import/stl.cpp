// STL reader, ASCII and binary.
#include <bit>
#include <cstdint>
#include <cstring>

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

void readAscii(RunContext& ctx, const std::string& path, const std::string& data, std::vector<Vertex>& vs) {
  size_t pos = 0;
  int64_t lineNo = 0;
  while (pos <= data.size()) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) nl = data.size();
    ++lineNo;
    // Tabs vanish wherever they stand; blanks may indent the line; a line
    // end of CR LF leaves no CR behind.
    std::string line;
    line.reserve(nl - pos);
    for (size_t i = pos; i < nl; ++i)
      if (data[i] != '\t') line += data[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view l(line);
    l.remove_prefix(std::min(l.find_first_not_of(' '), l.size()));
    if (meshio::startsWith(l, "vertex ")) {
      const std::vector<std::string_view> f = splitAt(l, " ");
      if (f.size() < 4)
        meshio::fileFatal(ctx, path, vf("line %v: a vertex line needs three coordinates", lineNo));
      vs.push_back({parseDecimal(f[1]), parseDecimal(f[2]), parseDecimal(f[3])});
    }
    pos = nl + 1;
  }
}

void readBinary(RunContext& ctx, const std::string& path, const std::string& data, std::vector<Vertex>& vs) {
  if (data.size() < kHeaderBytes)
    meshio::fileFatal(ctx, path,
                      vf("binary STL file of %v bytes is shorter than its %v-byte header", data.size(), kHeaderBytes));
  const uint64_t n = readU32(data, 80);
  const uint64_t need = kHeaderBytes + kRecordBytes * n;
  if (data.size() < need)
    meshio::fileFatal(ctx, path,
                      vf("binary STL file of %v bytes is too short for its %v triangles (%v bytes)", data.size(), n,
                         need));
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
  // Many exporters begin binary files with "solid " too; a size that matches
  // the triangle count exactly marks a binary file.
  const bool exactBinary =
      data.size() >= kHeaderBytes && data.size() == kHeaderBytes + kRecordBytes * uint64_t{readU32(data, 80)};
  if (!exactBinary && data.size() >= 6 && data.compare(0, 6, "solid ") == 0)
    readAscii(ctx, path, data, vs);
  else
    readBinary(ctx, path, data, vs);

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
  return r;
}

}  // namespace qn
