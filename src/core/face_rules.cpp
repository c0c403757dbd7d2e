#include "core/face_rules.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/util.h"

namespace qn {

int64_t objCornerVertex(std::string_view corner, int64_t before) {
  // The vertex number comes before any "/texture/normal".
  int64_t i = 0;
  if (!integerField(corner.substr(0, corner.find('/')), i)) return 0;
  if (i < 0) return i < -before ? 0 : before + 1 + i;
  return i;
}

std::string objFaceVertices(const std::vector<std::string>& fields, int64_t before, int64_t total,
                            std::vector<int64_t>& vertices) {
  vertices.clear();
  if (fields.size() < 4) return "a face needs three corners";
  for (size_t k = 1; k < fields.size(); ++k) {
    const int64_t i = objCornerVertex(fields[k], before);
    if (i < 1 || i > total)
      return vf("face corner \"%v\" names no vertex", std::string_view(fields[k]).substr(0, fields[k].find('/')));
    vertices.push_back(i);
  }
  return "";
}

int64_t StlFacets::other(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return -1;
  line.remove_prefix(b);
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  const bool starts = word == "facet", ends = word == "endloop" || word == "endfacet";
  if (!starts && !ends) return -1;
  const int64_t found = open_ && count_ != 3 ? count_ : -1;
  open_ = starts;
  count_ = 0;
  return found;
}

}  // namespace qn
