/*
 * Applies the OBJ and STL face rules. objCornerVertex turns a corner field into a vertex number.
 * objFaceVertices uses it to check a face, and markObjCorners uses it to record used vertices,
 * leaving forward references for markObjCornersAhead. readObjNumbers and objNumberFaultText find
 * and word the first bad coordinate, firstUsed picks the earliest fault on a used entry,
 * stlAsciiText tells ASCII from binary STL, and StlFacets counts the vertices of each facet.
 */
#include "core/face_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util.h"

namespace qn {

int64_t objCornerVertex(std::string_view corner, int64_t before) {
  // The vertex number comes before any "/texture/normal".
  int64_t i = 0;
  if (!integerField(corner.substr(0, corner.find('/')), i)) return 0;
  // A negative number counts back: with before 10, -1 gives 10 and -10 gives 1, while -11 passes
  // the first vertex and gives 0.
  if (i < 0) return i < -before ? 0 : before + 1 + i;
  return i;
}

std::string objFaceVertices(const std::vector<std::string>& fields, int64_t before, int64_t total,
                            std::vector<int64_t>& vertices) {
  vertices.clear();
  // fields holds the keyword first, so three corners need four fields.
  if (fields.size() < 4) return "a face needs three corners";
  for (size_t k = 1; k < fields.size(); ++k) {
    const int64_t i = objCornerVertex(fields[k], before);
    if (i < 1 || i > total)
      return vf("face corner \"%v\" names no vertex", std::string_view(fields[k]).substr(0, fields[k].find('/')));
    vertices.push_back(i);
  }
  return "";
}

void markObjCorners(std::string_view line, std::vector<bool>& named, std::vector<int64_t>& ahead) {
  const auto before = static_cast<int64_t>(named.size());
  auto mark = [&](std::string_view corner) {
    const int64_t i = objCornerVertex(corner, before);
    if (i < 1) return;
    if (i <= before)
      named[static_cast<size_t>(i - 1)] = true;
    else
      ahead.push_back(i);
  };
  // The fields oSplit gives, without making them; the keyword first.
  std::string scratch;
  bool keyword = true;
  forEachBlankRunField(oSplitText(line, scratch), [&](std::string_view field) {
    if (!keyword) mark(field);
    keyword = false;
  });
}

void markObjCornersAhead(const std::vector<int64_t>& ahead, std::vector<bool>& named) {
  for (const int64_t c : ahead)
    if (c <= static_cast<int64_t>(named.size())) named[static_cast<size_t>(c - 1)] = true;
}

ObjNumberFault readObjNumbers(const std::vector<std::string>& fields, size_t count, double* values) {
  ObjNumberFault fault;
  for (size_t k = 0; k < count; ++k) {
    values[k] = 0;
    if (k + 1 >= fields.size()) continue;
    const std::optional<double> v = decimalField(fields[k + 1]);
    if (v) values[k] = *v;
    // Only the first bad field is kept, but a parsed value that is infinite or NaN is still stored
    // in values.
    if (!fault && !(v && std::isfinite(*v))) {
      fault.field = static_cast<uint8_t>(k + 1);
      fault.infinite = v.has_value();
    }
  }
  return fault;
}

std::string objNumberFaultText(ObjNumberFault fault, bool vertexLine) {
  // This indexes by field - 1, so it needs a fault whose field is set.
  const char axis = (vertexLine ? "xyz" : "uvw")[fault.field - 1];
  return vf("the %v coordinate of a %v line is not a %vnumber", std::string(1, axis),
            vertexLine ? "vertex" : "texture coordinate", fault.infinite ? "finite " : "");
}

const ObjNumberLine* firstUsed(const std::vector<ObjNumberLine>& faults, const std::vector<bool>& used) {
  for (const ObjNumberLine& f : faults)
    if (used[f.entry]) return &f;
  return nullptr;
}

std::optional<std::string_view> stlAsciiText(std::string_view data) {
  if (data.size() >= 84) {
    uint64_t count = 0;
    for (size_t k = 0; k < 4; ++k) count |= uint64_t{static_cast<unsigned char>(data[80 + k])} << (8 * k);
    // A size of exactly 84 plus 50 per triangle, with the count read little-endian from bytes 80
    // to 83, marks a binary file.
    if (data.size() == 84 + 50 * count) return std::nullopt;
  }
  if (data.starts_with(kByteOrderMark)) data.remove_prefix(kByteOrderMark.size());
  if (!data.starts_with("solid ")) return std::nullopt;
  return data;
}

int64_t StlFacets::other(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return -1;
  line.remove_prefix(b);
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  const bool starts = word == "facet", ends = word == "endloop" || word == "endfacet";
  if (!starts && !ends) return -1;
  // A facet that does not have three vertices is reported by the line that closes it. An endloop
  // followed by endfacet reports once, because the first line clears open_.
  const int64_t found = open_ && count_ != 3 ? count_ : -1;
  open_ = starts;
  count_ = 0;
  return found;
}

}  // namespace qn
