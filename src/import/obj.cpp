// Wavefront OBJ reader: vertices, texture coordinates, objects, faces.
#include <algorithm>
#include <cctype>
#include <map>

#include "import/import.h"
#include "import/mesh_io.h"

namespace qn {

namespace {

using meshio::startsWith;

// The material name of a "usemtl" line: what follows its seventh character
// once the line is trimmed, so a trailing blank or tab is no part of it.
std::string materialName(std::string_view line) {
  const std::string t = replaceAll(trimBlanksAndTabs(line), "\\n", "");
  return t.size() > 7 ? t.substr(7) : std::string();
}

// The group rule sees lines with doubled blanks halved once and trimmed.
std::string groupForm(std::string_view line) { return std::string(trimBlanks(replaceAll(line, "  ", " "))); }

bool endsObject(std::string_view line) {
  return startsWith(line, "g ") || startsWith(line, "o ") || line.find("object") != std::string_view::npos;
}

struct FirstPass {
  std::vector<Vertex> vertices;
  std::vector<bool> named;  // per vertex: whether a face line names it
  std::vector<TextureCoordinate> textures;
  std::vector<ObjNumberLine> vertexFaults, textureFaults;  // in file order
  bool textureLines = false;
  int64_t objectLines = 0;
  int64_t groupBlocks = 0;
};

FirstPass readVerticesAndCounts(RunContext& ctx, const std::string& path, bool readTextures) {
  FirstPass p;
  bool groupArmed = true;
  std::vector<int64_t> ahead;  // corners naming a vertex further down the file
  meshio::forEachLine(ctx, path, [&](const std::string& line, int64_t n) {
    if (objKeyword(line, "v")) {
      // The first three numbers: "v x y z w" and "v x y z r g b" keep their
      // coordinates.
      const std::vector<std::string> f = oSplit(line);
      if (f.size() < 4) meshio::fileFatal(ctx, path, vf("line %v: a vertex line needs three coordinates", n));
      double c[3];
      if (const ObjNumberFault fault = readObjNumbers(f, 3, c))
        p.vertexFaults.push_back({p.vertices.size(), n, fault});
      p.vertices.push_back({c[0], c[1], c[2]});
      p.named.push_back(false);
    } else if (objKeyword(line, "f")) {
      markObjCorners(line, p.named, ahead);
    } else if (objKeyword(line, "vt")) {
      p.textureLines = true;
      if (readTextures) {
        const std::vector<std::string> f = oSplit(line);
        if (f.size() < 2)
          meshio::fileFatal(ctx, path, vf("line %v: a texture coordinate line needs a coordinate", n));
        double t[2];
        if (const ObjNumberFault fault = readObjNumbers(f, 2, t))
          p.textureFaults.push_back({p.textures.size(), n, fault});
        p.textures.push_back({t[0], t[1]});
      }
    }
    if (startsWith(line, "o ")) ++p.objectLines;
    // Only a line whose first non-blank is "g" or "f" can matter to the
    // group rule; the rest need no normalising.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || (line[first] != 'g' && line[first] != 'f')) return;
    const std::string g = groupForm(line);
    if (startsWith(g, "group ") || startsWith(g, "g ")) {
      if (groupArmed) ++p.groupBlocks;
      groupArmed = false;
    } else if (objKeyword(g, "f")) {
      groupArmed = true;
    }
  });
  markObjCornersAhead(ahead, p.named);
  return p;
}

// A coordinate that is no finite number would build some other shape than
// the file's (a decimal comma reads as 0): a vertex that a face uses with
// one stops the run, naming the first such line. Every face line's corners
// count, also those of a face the structure pass would refuse.
void refuseFaultyVertices(RunContext& ctx, const std::string& path, const FirstPass& p) {
  if (const ObjNumberLine* f = firstUsed(p.vertexFaults, p.named))
    meshio::fileFatal(ctx, path, vf("line %v: %v", f->line, objNumberFaultText(f->fault, true)));
}

// A vertex that no face names plays no part in the model: it takes the place
// of one that a face names, so that the pre-scale, the shift and the maxima,
// and through them the refusals of the sizing, see only the faces' vertices.
// Without a face there is nothing to stand in for it, and the model is
// refused for that.
void standInForUnnamed(std::vector<Vertex>& vertices, const std::vector<bool>& named) {
  size_t first = 0;
  while (first < named.size() && !named[first]) ++first;
  if (first == named.size()) return;
  for (size_t i = 0; i < named.size(); ++i)
    if (!named[i]) vertices[i] = vertices[first];
}

struct Corner {
  int64_t vertex = 0;   // 1-based, checked
  int64_t texture = 0;  // 1-based as written, negative counting back; 0 when none or not a number
  bool hasTexture = false;
};

class StructureReader {
 public:
  StructureReader(RunContext& ctx, const std::string& path, const std::vector<Vertex>& vertices,
                  const std::vector<TextureCoordinate>& textures, const std::vector<ObjNumberLine>& textureFaults,
                  bool useTextures, MeshRead& out, const std::array<double, 3>& modelMax)
      : ctx_(ctx), path_(path), vertices_(vertices), textures_(textures), textureFaults_(textureFaults),
        useTextures_(useTextures), out_(out), modelMax_(modelMax) {}

  void run() {
    startObject();
    meshio::forEachLine(ctx_, path_, [&](const std::string& line, int64_t n) { take(line, n); });
    while (started_ < ctx_.objs) startObject();
    finishObject();
  }

 private:
  // A face listed twice would count twice in the inside test.
  void finishObject() {
    dropDoubledFaces(out_.faces.back(), polygons_);
    polygons_.clear();
  }

  void startObject() {
    if (started_ > 0) finishObject();
    ++started_;
    out_.faces.emplace_back();
    out_.maxDim.push_back(modelMax_);
    say(ctx_, vf("Reading structure for object %v of %v", started_, ctx_.objs));
  }

  void take(const std::string& line, int64_t n) {
    if (objKeyword(line, "v")) ++vCount_;
    if (objKeyword(line, "vt")) ++vtCount_;
    if (reading_) {
      // Faces after the last counted object stay in that object.
      if (endsObject(line) && started_ < ctx_.objs) {
        reading_ = false;
        startObject();
      } else {
        if (objKeyword(line, "f"))
          face(line, n);
        else if (startsWith(line, "usemtl"))
          useMaterial(line);
        return;
      }
    }
    // Between objects: up to the next face line.
    if (startsWith(line, "usemtl")) {
      useMaterial(line);
    } else if (objKeyword(line, "f")) {
      reading_ = true;
      face(line, n);
    }
  }

  void useMaterial(const std::string& line) { material_ = materialId(materialName(line)); }

  // The index of a material name in out_.materialNames, added when new.
  uint32_t materialId(const std::string& name) {
    auto it = materialIds_.find(name);
    if (it != materialIds_.end()) return it->second;
    const auto id = static_cast<uint32_t>(out_.materialNames.size());
    out_.materialNames.push_back(name);
    materialIds_.emplace(name, id);
    return id;
  }

  // The texture coordinate that number t names: (0, 0) when it names no
  // entry. One with a number that is no finite number would colour the face
  // from some other pixel, so a face that uses it stops the run.
  TextureCoordinate texture(int64_t t) const {
    if (t < 0) t = vtCount_ + 1 + t;
    if (t < 1 || t > static_cast<int64_t>(textures_.size())) return {};
    const auto entry = static_cast<size_t>(t - 1);
    if (!textureFaults_.empty()) {
      auto it = std::lower_bound(textureFaults_.begin(), textureFaults_.end(), entry,
                                 [](const ObjNumberLine& f, size_t e) { return f.entry < e; });
      if (it != textureFaults_.end() && it->entry == entry)
        meshio::fileFatal(ctx_, path_, vf("line %v: %v", it->line, objNumberFaultText(it->fault, false)));
    }
    return textures_[entry];
  }

  void face(const std::string& line, int64_t n) {
    const std::vector<std::string> f = oSplit(line);
    const std::string fault =
        objFaceVertices(f, vCount_, static_cast<int64_t>(vertices_.size()), cornerVertices_);
    if (!fault.empty()) meshio::fileFatal(ctx_, path_, vf("line %v: %v", n, fault));
    std::vector<Corner> cs(f.size() - 1);
    for (size_t i = 1; i < f.size(); ++i) {
      const std::vector<std::string_view> pieces = splitAt(f[i], "/");
      Corner& c = cs[i - 1];
      c.vertex = cornerVertices_[i - 1];
      if (pieces.size() > 1 && !pieces[1].empty()) {
        c.hasTexture = true;
        // A texture number that is no number names no entry.
        if (!integerField(pieces[1], c.texture)) c.texture = 0;
      }
    }
    std::vector<TextureCoordinate> ts(cs.size());
    if (useTextures_) {
      // Without a texture number on the first corner, the first three
      // corners take entry 1, whatever the next two name.
      for (size_t i = 0; i < cs.size(); ++i)
        if (cs[0].hasTexture || i == 0 || i > 2) ts[i] = texture(cs[i].hasTexture ? cs[i].texture : 1);
      if (!cs[0].hasTexture) ts[1] = ts[2] = ts[0];
    }
    auto v = [&](size_t i) -> const Vertex& { return vertices_[static_cast<size_t>(cs[i].vertex - 1)]; };
    std::vector<Face>& obj = out_.faces.back();
    if (cs.size() > 3) polygons_.push_back({obj.size(), cs.size()});
    obj.push_back(faceC(v(0), v(1), v(2), ts[0], ts[1], ts[2], material_));
    for (size_t k = 3; k < cs.size(); ++k)
      obj.push_back(faceC(v(k - 1), v(k), v(0), ts[k - 1], ts[k], ts[0], material_));
  }

  RunContext& ctx_;
  const std::string& path_;
  const std::vector<Vertex>& vertices_;
  const std::vector<TextureCoordinate>& textures_;
  const std::vector<ObjNumberLine>& textureFaults_;  // by entry
  const bool useTextures_;
  MeshRead& out_;
  const std::array<double, 3> modelMax_;
  int64_t started_ = 0;
  bool reading_ = false;
  int64_t vCount_ = 0, vtCount_ = 0;
  std::vector<int64_t> cornerVertices_;
  std::vector<FaceFan> polygons_;  // the current object's polygons of four corners or more
  std::map<std::string, uint32_t> materialIds_{{"", 0}};  // out_.materialNames, by name
  // The material in force.
  uint32_t material_ = materialId("117unspecified");
};

}  // namespace

std::string mtlFileNameFor(const std::string& filePath) {
  std::vector<std::string_view> parts = splitAt(filePath, "/");
  if (parts.size() == 1) parts = splitAt(filePath, "\\");
  std::string name(parts.back());
  // Only the extension: "my.objects.obj" keeps its middle, "ship.OBJ" is
  // still a model file name.
  if (name.size() >= 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".obj") name.replace(name.size() - 4, 4, ".mtl");
  }
  return name;
}

MeshRead objParse(RunContext& ctx) {
  Settings& s = ctx.settings;
  const std::string path = s.filePath;
  MeshRead r;
  r.mtlFileName = mtlFileNameFor(path);

  // Vertices, texture coordinates and the object and group counts in one pass.
  FirstPass p = readVerticesAndCounts(ctx, path, s.doColor || s.landscape);
  refuseFaultyVertices(ctx, path, p);
  standInForUnnamed(p.vertices, p.named);
  std::vector<bool>().swap(p.named);
  {
    // The pre-scale measures the coordinates as the file gives them.
    std::vector<Vertex> raw = p.vertices;
    ctx.utilityScale = getScaleFactor(raw, s.landscape);
  }
  ctx.objs = std::max(p.objectLines, p.groupBlocks);
  if (ctx.objs == 0) ctx.objs = 1;
  // Landscape materials are sampled through texture coordinates.
  const bool hasTexture = s.landscape || p.textureLines;
  if (s.landscape) s.doColor = true;
  const bool useTextures = s.doColor && hasTexture;
  if (!useTextures) {
    std::vector<TextureCoordinate>().swap(p.textures);
    std::vector<ObjNumberLine>().swap(p.textureFaults);
  }

  say(ctx, vf("Objects: %v", ctx.objs));
  say(ctx, "Collating objects");
  say(ctx, "Analyzing vertices");
  std::vector<Vertex>& vs = p.vertices;
  rotateProcess(vs, s.rx, s.ry, s.rz);
  scale(vs, ctx.utilityScale);
  const std::array<double, 3> modelMax = vertexTransform(vs, s.landscape).maxima;
  r.maxDim.push_back(modelMax);
  say(ctx, vf("Vertices: %v", vs.size()));
  say(ctx, "Reading texture information");

  StructureReader(ctx, path, vs, p.textures, p.textureFaults, useTextures, r, modelMax).run();
  return r;
}

}  // namespace qn
